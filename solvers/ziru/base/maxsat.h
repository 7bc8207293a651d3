#pragma once
// omsat::MaxSAT: the base of every MaxSAT search algorithm. It owns the
// working formula, the two SAT units (GLCS through glcs::i_solver, CDST
// through cdst::cd_solver) with the encoder bound to them, and the answer
// handed to the component (witness data). Algorithms talk to their SAT unit
// only through the forwarding operations here: variables, clauses, time
// limits, solving under assumptions, models, cores and costs.
//
// Life cycle: construct, init, loadFormula, setup_formula, search,
// printAnswer; the component then reads `witness` and the bounds.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/events/timer.h"
#include "core/services/algorithm_types.h"
#include "model/witness_data.h"
#include "solvers/ziru/encodings/encoder.h"
#include "solvers/ziru/formula/maxsat_formula.h"
#include "solvers/ziru/prepro/preprocessor_interface.h"

namespace omsat {

// The literal is true in the model (an undefined or missing value is not).
inline bool lit_true(glcs::Lit l, const zb::zb_vector<glcs::lbool>& model) {
    const auto v = static_cast<std::size_t>(glcs::var(l));
    if (v >= model.size()) return false;
    const glcs::lbool value = model[v];
    return glcs::sign(l) ? value == glcs::l_False : value == glcs::l_True;
}

class MaxSAT {
public:
    MaxSAT() = default;
    MaxSAT(const MaxSAT&) = delete;
    MaxSAT& operator=(const MaxSAT&) = delete;
    virtual ~MaxSAT();

    static const char* get_algorithm_name() { return "ZIRU"; }

    virtual bool init();
    virtual void printConfiguration() {}
    virtual zb::result_status search();
    virtual void printAnswer(zb::result_status status);

    void loadFormula(const std::shared_ptr<MaxSATFormula>& formula);

    // ---- solver units ----
    void create_new_sat_solver(solver_unit_type unit);
    std::shared_ptr<glcs::i_solver> new_glcs_solver();
    std::shared_ptr<cdst::cd_solver> new_cdst_solver();
    void add_new_solver_variables(int n, solver_unit_type unit);
    bool add_new_solver_clause(const zb::zb_vector<glcs::Lit>& clause, solver_unit_type unit);
    void reserve_sat_variables(std::size_t vars, std::size_t clauses, solver_unit_type unit);
    int get_solver_variable_count(solver_unit_type unit) const;
    std::int64_t get_solver_clause_count(solver_unit_type unit) const;
    std::int64_t get_solver_unit_clause_count(solver_unit_type unit) const;
    std::int64_t get_solver_degenerate_clause_count(solver_unit_type unit) const;
    static void new_sat_variables(std::shared_ptr<glcs::i_solver>& solver, std::size_t n);
    void set_solution_based_phase_saving(bool on, solver_unit_type unit);
    void set_solver_time_budget(solver_unit_type unit, bool budget, double seconds);

    zb::result_status search_sat_solver(solver_unit_type unit, const zb::zb_vector<glcs::Lit>& assumptions);
    zb::result_status search_glcs_sat_solver(std::shared_ptr<glcs::i_solver>& solver,
                                             const zb::zb_vector<glcs::Lit>& assumptions);
    zb::result_status search_cdst_sat_solver(std::shared_ptr<cdst::cd_solver>& solver,
                                             const zb::zb_vector<glcs::Lit>& assumptions);
    zb::result_status searchSATSolverE(std::shared_ptr<glcs::i_solver>& solver) {
        return search_glcs_sat_solver(solver, {});
    }
    zb::zb_vector<glcs::lbool>& get_solver_model(solver_unit_type unit);
    bool get_core_list(solver_unit_type unit, const zb::zb_vector<glcs::Lit>& assumptions,
                       zb::zb_vector<glcs::Lit>& core);

    // ---- costs ----
    weight_t computeCostModel(const zb::zb_vector<glcs::lbool>& model, weight_t weight = c_weight_max) const;
    weight_t computeCostOriginalClauses(const zb::zb_vector<glcs::lbool>& model) const;
    // Cost of a search model as the witness it becomes: over the loaded
    // soft clauses, after mapping it back when the search runs on the
    // preprocessed instance (whose variables are numbered apart).
    weight_t computeCostWitness(const zb::zb_vector<glcs::lbool>& model);
    // Weight the lower bound holds beyond the working instance's soft
    // clauses: cancelled soft units and the preprocessor's removed weight.
    weight_t lowerBoundOffset() const { return objective_offset + (preprocessing ? removed_weight : 0); }
    bool literalTrueInModel(glcs::Lit l, const zb::zb_vector<glcs::lbool>& model) const;
    weight_t computeCostObjective(const zb::zb_vector<glcs::lbool>& model) const;

    // ---- setup and answers ----
    bool setup_formula();
    std::shared_ptr<MaxSATFormula> standardized_formula();
    bool isBMO(bool keep);
    // Logs a bound: the cost, plus `constant` (an OPB objective's constant,
    // which may take the value below 0).
    void printBound(weight_t bound, std::int64_t constant = 0);
    bool print_model(zb::result_status status, bool hard_unsat);
    double compare_prefatory_and_witness();
    void printStats();
    void print_AMO_configuration(int kind);
    void print_PB_configuration(int kind);
    void print_Card_configuration(int kind);
    void printSoftClause(const Soft& soft, std::string& text) const;
    void printUnsatisfiedSoftClauses();
    static void solClause2ppClause(const zb::zb_vector<glcs::Lit>& in, zb::zb_vector<int>& out);
    static void ppClause2SolClause(zb::zb_vector<glcs::Lit>& out, const zb::zb_vector<int>& in);
    // ---- preprocessing ----
    void set_preprocessing_parameters(bool bve_gate, bool match_labels, int skip);
    std::shared_ptr<MaxSATFormula> preprocessed_formula();
    // A model of the preprocessed formula mapped onto the loaded formula's
    // variables, appended to `out` (emptied first when `clear`).
    void reconstruct_model_prepro(const zb::zb_vector<glcs::lbool>& model, zb::zb_vector<glcs::lbool>& out, bool clear);
    // The working formula's model becomes its reconstruction (once) and
    // ub_cost its cost over the loaded soft clauses.
    void reconstruct_original_model();

    // ---- state (read by the algorithms and the component) ----
    zb::result_status search_status = zb::result_status::unknown;
    int unsat_calls = 0;
    std::uint64_t core_size_sum = 0;
    int sat_calls = 0;
    weight_t ub_cost = 0;
    weight_t lb_cost = 0;
    weight_t removed_weight = 0;
    std::int64_t objective_constant = 0;
    // The loaded OPB formula has an objective line (perhaps without terms).
    bool has_objective_line = false;
    // The soft clauses without literals of the loaded formula: their weight
    // is part of every cost reported.
    zb::zb_vector<weight_t> empty_soft_weights;
    weight_t empty_soft_cost = 0;
    // The file of the unsatisfied soft clauses was asked for and could not be written.
    bool unsat_soft_file_failed = false;
    std::shared_ptr<MaxSATFormula> maxsat_formula;
    std::shared_ptr<MaxSATFormula> objective_formula;
    std::shared_ptr<MaxSATFormula> loaded_softs;
    zb::events::timer run_timer;
    std::shared_ptr<zb::events::timer> global_timer;
    int verbosity = 0;
    bool prefatory_use = false;
    bool preprocess_use = true;
    std::string instance_stem;
    std::shared_ptr<Encoder> encoder;
    int incremental_strategy = 3;
    int cardinality_encoding = 1;
    std::vector<weight_t> ordered_weights;
    bool time_budget_set = false;
    bool preprocessing = false;
    weight_t preprocess_ub = 0;
    std::shared_ptr<mxpr::PreprocessorInterface> preprocessor;
    int preprocess_level = 0;
    double preprocess_build_time = 0.0;
    bool bve_gate_extraction = false;
    bool label_matching = false;
    int skip_technique = 0;
    // Variables of the loaded formula; a reconstructed answer covers them.
    std::int64_t loaded_var_count = 0;
    // OPB input: entry N-1 is the internal index of file variable xN (-1 when
    // unused); empty when the names are not all of that form.
    std::vector<std::int32_t> file_order;
    bool model_reconstructed = false;
    weight_t objective_offset = 0;
    std::shared_ptr<zb::wit::witness_data> witness;
    bool cdst_solver = false;
    std::shared_ptr<glcs::i_solver> glcs_unit;
    std::shared_ptr<cdst::cd_solver> cdst_unit;
    zb::zb_vector<glcs::lbool> cdst_model;

    static std::uint32_t s_solver_index;
    static std::uint32_t s_solver_index2;
};

}  // namespace omsat
