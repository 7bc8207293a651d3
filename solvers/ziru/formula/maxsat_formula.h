#pragma once
// omsat::MaxSATFormula: the weighted MaxSAT instance of the ZIRU solver:
// hard clauses, weighted soft clauses, the pseudo-Boolean constraints and
// objective of OPB input, variable names, warm-start values and the best
// model found. Literals are glcs::Lit codes 2v + s (s = 1 negated); the
// DIMACS literal d is 2(|d| - 1) + (d < 0).
//
// The component fills a formula once from a storage or a file, an algorithm
// loads it, may replace it by a copy, extends it while searching and stores
// its best model in `model`. Weights are unsigned 64-bit counts; the
// producers refuse inputs whose weights or weight sum would not fit, so the
// sums kept here never wrap.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/zb_vector.h"
#include "solvers/glcs/solver_types.h"

namespace omsat {

using weight_t = std::uint64_t;

inline constexpr weight_t c_weight_max = ~weight_t{0};
inline constexpr weight_t c_hard_weight_text = (weight_t{1} << 63) - 1;

// "weight_max", "hard_weight" or the decimal value, in the zb::ssb ring.
const char* weight_text(weight_t w);

// The glcs literal of a non-zero DIMACS literal, and back.
constexpr glcs::Lit dimacs_to_lit(int d) {
    return d > 0 ? glcs::mkLit(d - 1, false) : glcs::mkLit(-d - 1, true);
}
constexpr int lit_to_dimacs(glcs::Lit l) { return glcs::sign(l) ? -(glcs::var(l) + 1) : glcs::var(l) + 1; }

struct Soft {
    Soft() = default;
    Soft(const zb::zb_vector<glcs::Lit>& lits, weight_t w, glcs::Lit assumption,
         const zb::zb_vector<glcs::Lit>& relaxation)
        : clause(lits), weight(w), assumption_var(assumption), relaxation_vars(relaxation) {}

    zb::zb_vector<glcs::Lit> clause;
    weight_t weight = 0;
    glcs::Lit assumption_var = glcs::lit_Undef;
    zb::zb_vector<glcs::Lit> relaxation_vars;
};

struct Hard {
    zb::zb_vector<glcs::Lit> clause;
};

// sum coeffs[i] * lits[i] >= rhs (sign false) or <= rhs (sign true).
struct PB {
    PB() = default;
    PB(const zb::zb_vector<weight_t>& c, const zb::zb_vector<glcs::Lit>& l, std::int64_t r, bool s)
        : coeffs(c), lits(l), rhs(r), sign(s) {}

    // Complements every literal and moves the bound so the meaning stays.
    void changeSign();
    // In ">=" form with bound 1 and unit coefficients; then it stays in that form.
    bool isClause();
    // In ">=" form with unit coefficients; then it stays in that form.
    bool isCardinality();
    std::string print();

    zb::zb_vector<weight_t> coeffs;
    zb::zb_vector<glcs::Lit> lits;
    std::int64_t rhs = 0;
    bool sign = false;
};

// At most rhs of lits are true.
struct Card {
    Card() = default;
    // sign true: the given form is "at least rhs"; it is turned around.
    Card(const zb::zb_vector<glcs::Lit>& l, std::int64_t r, bool sign);
    std::string print() const;

    zb::zb_vector<glcs::Lit> lits;
    std::int64_t rhs = 0;
};

struct PBObjFunction {
    PBObjFunction() = default;
    PBObjFunction(const zb::zb_vector<glcs::Lit>& l, const zb::zb_vector<weight_t>& c, std::int64_t k)
        : coeffs(c), lits(l), constant(k) {}

    zb::zb_vector<weight_t> coeffs;
    zb::zb_vector<glcs::Lit> lits;
    std::int64_t constant = 0;
};

// The SAT back end of an algorithm or an encoding.
enum class solver_unit_type : std::uint8_t { glcs = 0, cdst = 1 };

// "glcs", "cdst", or "" for any other value.
const char* solver_unit_name(solver_unit_type t);

enum class maxsat_formula_type : std::uint8_t { plain = 0, cblin = 1 };

enum formula_format : std::int32_t { FORMAT_MAXSAT = 0, FORMAT_PB = 1 };

class MaxSATFormula {
public:
    MaxSATFormula() = default;
    MaxSATFormula(const MaxSATFormula&) = delete;
    MaxSATFormula& operator=(const MaxSATFormula&) = delete;
    virtual ~MaxSATFormula() = default;

    static std::shared_ptr<MaxSATFormula> create_new_formula(maxsat_formula_type type);

    std::shared_ptr<MaxSATFormula> copySoftsFromFormula() const;
    void copyMaxSATFormula(const std::shared_ptr<MaxSATFormula>& target) const;
    void copySoftClauses(const zb::zb_vector<Soft>& source);
    void copyHardClauses(const zb::zb_vector<Hard>& source) { hard_clauses.assign_from(source); }
    void set_prefatory_values(const zb::zb_vector<int>& values) { prefatory_values.assign(values.begin(), values.end()); }
    void set_prefatory_values2(const std::vector<int>& values) { prefatory_values = values; }

    void addHardClause(const zb::zb_vector<glcs::Lit>& lits);
    void addSoftClause(weight_t weight, const zb::zb_vector<glcs::Lit>& lits);
    void addSoftClause(weight_t weight, const zb::zb_vector<glcs::Lit>& lits,
                       const zb::zb_vector<glcs::Lit>& relaxation);
    glcs::Lit newLiteral(bool sign = false);
    void addSoftClauseAndAssumptionVar(weight_t weight, zb::zb_vector<glcs::Lit>& lits);
    void addPBConstraint(PB& pb);
    int newVarName(const std::string& name);
    int varID(const std::string& name) const;
    // For OPB names x<N>: entry N-1 is the internal index of x<N> (-1 for a
    // number the file does not use), so values are written under the file's
    // numbers. Empty when a name among the first `count` indexes is no such
    // name, two names share a number, or the numbers leave too wide a gap.
    std::vector<std::int32_t> file_numbering(std::int64_t count) const;
    bool convertPBtoMaxSAT();

    void init_assumptions();
    weight_t computeCostCore(const zb::zb_vector<glcs::Lit>& core) const;
    void update_added_counters();
    const char* info_to_string() const;
    void print_statistics() const;

    // v == -1 adds one variable; otherwise the count rises to v.
    void raise_var_count(std::int64_t v);
    void updateSumWeights(weight_t w) {
        if (w != hard_weight) sum_soft_weight += w;
    }
    void setMaximumWeight(weight_t w) {
        if (w != hard_weight) max_soft_weight = w;
    }

    std::string instance_name;
    maxsat_formula_type formula_type = maxsat_formula_type::plain;
    zb::zb_vector<Soft> soft_clauses;
    zb::zb_vector<Hard> hard_clauses;
    std::vector<int> prefatory_values;
    std::map<int, std::uint64_t> assumption_to_soft;  // keyed by literal code
    std::shared_ptr<PBObjFunction> objective;
    zb::zb_vector<std::shared_ptr<Card>> cardinality_constraints;
    zb::zb_vector<std::shared_ptr<PB>> pb_constraints;
    weight_t hard_weight = c_weight_max;
    std::int32_t problem_type = 1;
    std::int64_t var_count = 0;
    std::int64_t initial_var_count = 0;
    weight_t sum_soft_weight = 0;
    weight_t max_soft_weight = 0;
    // Weights of the input's soft clauses without literals: every
    // assignment falsifies them, so the searches leave them out and each
    // answer's cost carries their sum.
    zb::zb_vector<weight_t> empty_soft_weights;
    std::map<std::string, std::int32_t> name_to_index;
    std::map<std::int32_t, std::string> index_to_name;
    std::int32_t format = FORMAT_MAXSAT;
    zb::zb_vector<glcs::lbool> model;
    double model_time = 0.0;
    std::int64_t added_hard_count = 0;
    std::int64_t added_soft_count = 0;
    std::int64_t added_var_count = 0;

protected:
    explicit MaxSATFormula(maxsat_formula_type type) : formula_type(type) {}
};

}  // namespace omsat
