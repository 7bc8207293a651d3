#pragma once
// kis::ksat_algorithm_impl: the KSAT component behind its facade. init
// builds the portfolio (one instance, or up to three preset configurations
// with the (1+1) switch); app_main takes the input storage (or reads the
// file), starts every instance on its own thread, waits until one answers
// 10, 20 or 21 (or all have ended), stops the others and publishes the
// winner's status and witness.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/algorithm_general.h"
#include "formats/cnf_parser.h"
#include "solvers/ksat/component/ksat_instance.h"
#include "solvers/ksat/component/one_plus_one.h"

namespace kis {

// The forms the component's own DIMACS reader (ksat_algorithm_impl_parse.cpp)
// takes beyond the system's reader: a comment after a clause's 0 or inside a
// clause. The witness check re-reads a model file with them.
inline constexpr zb::sat::cnf_leniency c_own_dimacs_forms{.comment_after_a_clause = true,
                                                          .comment_inside_a_clause = true};

class ksat_algorithm_impl : public zb::algorithm_general {
public:
    ksat_algorithm_impl();
    ~ksat_algorithm_impl() override;

    bool init_memory() override;
    bool init() override;
    int app_main() override;
    void destroy() override;
    std::string get_full_name() const override { return "Ksat - CDCL SAT Solver"; }
    std::string get_lib_version() const override { return "3.0.3"; }
    std::string get_copyright() const override;
    // A portfolio's PCS file that cannot be used is refused before the run,
    // with the line at fault.
    std::vector<zb::refused_setting> check_settings() const override;

    bool parse_input();
    // The own DIMACS reader (used when "ksat.univ_cnf_parser_use" is off).
    bool parse_dimacs();
    bool parse_dimacs_inner();
    // Usage texts and option helpers (offered to callers; no step of a run uses them).
    void parse_options();
    std::string print_common_usage() const;
    std::string print_common_dimacs_and_proof_usage() const;
    std::string print_complete_dimacs_and_proof_usage() const;
    std::string print_force_usage() const;
    std::string ksat_configuration_usage() const;
    bool parsed_one_option_and_return_zero_exit_code(const std::string& option) const;
    bool most_likely_existing_cnf_file(const std::string& path) const;

    const std::vector<std::shared_ptr<ksat_instance>>& instances() const { return m_solvers; }
    // Tests: every instance started from now on uses this parameter copy.
    void set_instance_params(std::shared_ptr<zb::store::param_store> store) { m_instance_params = std::move(store); }

private:
    bool init_multi_instance(std::uint32_t& count, std::vector<zb::opo::result_set>& configs);
    bool init_solvers(std::uint32_t count, const std::vector<zb::opo::result_set>& configs);
    // Starts every instance on the shared input; false for a missing one.
    bool start_instances();
    // Every instance ended in an error, one at least for want of memory, and
    // the input's clauses are still there to load again.
    bool all_out_of_memory() const;
    std::uint8_t waiting_for_result();
    // Stops every instance but the best and writes the best one's witness;
    // false where that witness could not be written (memory ran out).
    bool abort_all_solvers_except_best(std::uint32_t best_id);
    void release_instances();

    std::vector<std::shared_ptr<ksat_instance>> m_solvers;
    start_param m_start_param;
    std::shared_ptr<portfolio_signal> m_signal;
    std::shared_ptr<const zb::events::timer> m_global_timer;
    std::shared_ptr<zb::store::param_store> m_instance_params;
    std::uint64_t m_runs = 0;
    // Why the portfolio's PCS file cannot be used (a line at fault), or empty.
    std::string m_pcs_refusal;
    bool m_proof_output = false;
    bool m_quiet = false;
    zb::opo::one_plus_one_generator m_generator;
};

}  // namespace kis
