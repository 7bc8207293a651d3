#pragma once
// Compiles the expression tree of one constraint into its template: a bxpr
// formula over element variables named by their symbolic texts (x(i+1,2)),
// pseudo-Boolean auxiliaries (pb_<n>) and, after the Tseytin
// transformation, Tseytin auxiliaries (bx_<n>). Counters bound by
// generators inside the formula are substituted here; the forall counters
// stay symbolic until the template is instantiated. A soft weighted sum
// compiles to weighted element terms instead.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "encoder/bxpr/bxpr.h"
#include "encoder/formula/compiler/compiler.h"
#include "encoder/pb/pb_constraint.h"

namespace zb::enc {

class template_builder {
public:
    explicit template_builder(compiler& owner) : c(owner) {}

    // Builds the template (or the weighted terms) of the expression; false
    // with the reason recorded in the compiler.
    bool build(const base_expression& expression);

private:
    friend class pb_compiler;

    // How a sub-formula takes part in the whole: the whole can only gain
    // from it being true (positive), only lose (negative, under an odd
    // number of negations), or either way (inside xor, equivalence or a
    // condition). An inequality's clauses carry auxiliary variables that
    // are read as "some values exist", which holds only where the clauses
    // stand positively: a negative inequality is stated through the clauses
    // of its negation, and one on both sides through a variable that the
    // definitions tie to it.
    enum class polarity { positive, negative, both };
    static polarity flipped(polarity p) {
        return p == polarity::positive ? polarity::negative : p == polarity::negative ? polarity::positive : p;
    }

    friend class ranged_const_compiler;

    // A constraint that is one element reference without foralls: its unit
    // clause, resolved at once.
    bool compile_element_array(const elem_array_expr& node);
    bxpr::bx_t get_bx_from_expr(const base_expression& node, known_values& known);
    bxpr::bx_t compile_logic(const logic_expr& node, known_values& known);
    bxpr::bx_t compile_bx_expr(const bx_expr& node, known_values& known);
    bxpr::bx_t compile_inequality(const inequality& node, known_values& known);
    // The clauses of the sum over `literals` compared with `bound`, each with
    // the literals of `guards` appended, added to `out`.
    bool encode_inequality(const std::vector<PBL::WeightedLit>& literals, PBL::Comparator comparator,
                           std::int64_t bound, const std::vector<int>& guards, std::vector<std::vector<int>>& out);
    // Keeps the inequality's text and its auxiliary count for the metrics.
    void record_inequality(const inequality& node, const std::vector<PBL::WeightedLit>& literals,
                           PBL::Comparator comparator, std::int64_t bound, int biggest_before);
    // The clauses as a conjunction of disjunctions over the named variables;
    // an auxiliary of an encoding gets the next pb_ name.
    bxpr::bx_t clauses_to_bx(const std::vector<std::vector<int>>& clauses);
    bxpr::bx_t element_var(const elem_array_expr& node, const known_values& known);
    // Calls body once for every binding of the ranges, the first outermost.
    bool for_each_binding(const std::vector<std::shared_ptr<range>>& ranges, std::size_t level, known_values& known,
                          const std::function<bool()>& body);
    bool is_sum(const base_expression& node) const;
    bxpr::bx_t fail(const std::string& text);

    compiler& c;
    std::uint64_t generated = 0;
    polarity side = polarity::positive;
    // Definitions of the variables that stand for inequalities on both
    // sides; the template is their conjunction with the formula.
    std::vector<bxpr::bx_t> definitions;
};

// The index expression with the known counters replaced by their values and
// constant parts folded.
math_ptr bind_counters(const math_ptr& node, const known_values& known);

}  // namespace zb::enc
