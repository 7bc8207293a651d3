#pragma once
// plps::plps_algorithm_impl: the implementation of the PLPS component. The
// runner calls init_memory, init, hands over the input LP storage and calls
// app_main, which converts the storage into a model, presolves it through
// the wrapper and keeps the presolved model as the component's LP model.
// The wrapper lives as long as the implementation: its presolve records
// accumulate across runs.

#include <string>

#include "app/algorithm_general.h"
#include "solvers/plps/plps_wrapper.h"
#include "solvers/plps/problem/status.h"

namespace plps {

class plps_algorithm_impl : public zb::algorithm_general {
public:
    plps_algorithm_impl();
    ~plps_algorithm_impl() override;

    bool init_memory() override;
    bool init() override;
    int app_main() override;
    void destroy() override;
    std::string get_full_name() const override;
    std::string get_lib_version() const override;
    std::string get_copyright() const override;

    static std::string get_name() { return "PLPS"; }
    // The answer of a run whose presolve gave no model, by the status of its
    // last cycle: a proven infeasible (20) or unbounded (22) model says so;
    // "unbounded or infeasible" is no answer (0); anything else is a failure
    // (101).
    static zb::result_status answer_without_model(PresolveStatus status);
    plps_wrapper& wrapper() { return m_wrapper; }

private:
    // The presolve's INFEASIBLE or UNBOUNDED (or an "unbounded or
    // infeasible", UNKNOWN) held to a certificate on the model as read: an
    // exact argument or the Farkas ray of a row out of its reach, a point and
    // the ray of an improving column in no row; a claim without one is
    // UNKNOWN, with the verdict's reason. Any other status is returned as it
    // is.
    zb::result_status certified_answer(zb::result_status status);
    // Sets the result status and returns its number.
    int finish(zb::result_status status);

    plps_wrapper m_wrapper;
};

}  // namespace plps
