#pragma once
// zb::kova::kova_algorithm_impl: the implementation of the KOVA component.
// The application's runner calls, on the calling thread, init_memory, init,
// hands over the LP storage or the input LP file name, and calls app_main:
// the storage (or the file, read through the LP parser system) is loaded
// into a simplex_solver and solved; the solver's model, holding the
// solution and its solution information, becomes the component's LP model
// and the outcome its result status. Optimal and feasible outcomes are
// verified and optionally written to a solution file; statistics are saved
// when "kova.saving_statistics" is set. Every init_memory also makes a new
// parallel-MIP controller through the factory the component was given; the
// controller is held until the next init_memory or the component's
// destruction (destroy keeps it), and nothing on the KOVA path uses it.

#include <memory>
#include <string>

#include "app/algorithm_general.h"
#include "app/parallel_mip/parallel_mip_controller.h"
#include "model/answer_verdict.h"

namespace zb::kova {

class simplex_solver;

class kova_algorithm_impl : public zb::algorithm_general {
public:
    explicit kova_algorithm_impl(zb::parallel_mip_factory make_pmip_controller);
    ~kova_algorithm_impl() override;

    bool init_memory() override;
    bool init() override;
    int app_main() override;
    void destroy() override;
    std::string get_full_name() const override;
    std::string get_lib_version() const override;
    std::string get_copyright() const override;

    // Reads the input LP file into the input LP storage.
    bool parse_input();
    // Saves the run's statistics when "kova.saving_statistics" is set.
    bool save_kova_statistics();

    const std::shared_ptr<simplex_solver>& get_solver() const { return solver; }

private:
    // The verdict on the INFEASIBLE that contradictory bounds or borders of
    // the input claim, before anything is solved; the status it leaves.
    zb::result_status settle_input_infeasible(zb::lp::lp_model& input);
    // The verdict on the solver's answer with its certificate; a claim whose
    // certificate fails is solved once more with the scaling the other way,
    // and answers UNKNOWN when that claim fails too.
    zb::result_status settle_certified(zb::result_status outcome);
    // The solver's proof of `outcome`; for an OPTIMUM the first that proves
    // the claim of: the row duals of the final basis refined on the model as
    // read, those with the reduced costs they leave taken up by rows that do
    // not bind, those in double length (two refinement steps).
    zb::lp::answer_certificate certificate_of(zb::result_status outcome, const zb::lp::answer_claim& claim) const;

    zb::parallel_mip_factory pmip_factory;
    std::shared_ptr<zb::parallel_mip_controller> pmip_controller;
    std::shared_ptr<simplex_solver> solver;
};

}  // namespace zb::kova
