#pragma once
// cdst::cdst_algorithm_impl: the CDST component behind its facade. The runner
// drives it as every component: init_memory (a fresh DIMACS reader and a new
// cd_solver bound to it), init, hand-over of a CNF storage or a file name,
// then app_main, which loads the clauses into the solver, solves once (or
// checks a given solution file) and leaves the status and the witness.

#include <cstdint>
#include <memory>
#include <string>

#include "app/algorithm_general.h"

namespace cdst {

class cd_solver;
class propagator_one;

class cdst_algorithm_impl : public zb::algorithm_general {
public:
    cdst_algorithm_impl();
    ~cdst_algorithm_impl() override;

    static const char* get_name() { return "CDST"; }

    bool init_memory() override;
    bool init() override;
    int app_main() override;
    void destroy() override;
    std::string get_full_name() const override { return "CDST Radically Simplified CDCL SAT Solver"; }
    std::string get_lib_version() const override { return "1.8.0"; }
    std::string get_copyright() const override;

    // Reads the input file into the reader's storage.
    bool parse_input();

    const std::shared_ptr<cd_solver>& get_solver() const { return solver; }
    const std::shared_ptr<propagator_one>& get_pb_propagator() const { return pb_propagator; }

private:
    zb::result_status run();
    bool feed(zb::sat::cnf_storage& storage);
    void fill_witness_from_solution();

    std::shared_ptr<cd_solver> solver;
    // The pseudo-Boolean propagator of the last run that used one.
    std::shared_ptr<propagator_one> pb_propagator;
    std::uint8_t input_strictness = 0;
};

}  // namespace cdst
