#include "solvers/ziru/formula/wcnf_fill.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "core/services/log.h"
#include "model/sat_limits.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

namespace {
constexpr weight_t c_sum_limit = weight_t{1} << 63;
constexpr zb::u64 c_declared_limit = zb::u64{1} << 24;
}  // namespace

bool weight_from_double(double w, weight_t& out) {
    if (!(w >= 0.0)) return false;
    const double r = std::round(w);
    if (r >= 18446744073709551616.0) return false;
    out = static_cast<weight_t>(r);
    return true;
}

bool fill_maxsat_formula(zb::sat::cnf_parser& parser, MaxSATFormula& formula, const std::string& component) {
    if (!parser.storage) {
        ZB_LOG_AS(msat, error, "fill_maxsat_formula", "Input CNF storage is invalid (fill).");
        return false;
    }
    auto wcnf = std::dynamic_pointer_cast<zb::sat::wcnf_storage>(parser.storage);
    if (!wcnf || wcnf->get_format() == zb::sat::input_sat_format::cnf) {
        parser.check_input_data_format(zb::sat::input_sat_format::wcnf, component);
        wcnf = parser.create_wcnf_storage();
        if (!wcnf) {
            ZB_LOG_AS(msat, error, "fill_maxsat_formula", "Unable to create WCNF storage (fill).");
            return false;
        }
        parser.format = zb::sat::input_sat_format::wcnf;
    }
    zb::sat::wcnf_storage& s = *wcnf;
    ZB_LOG_AS(msat, info, "fill_maxsat_formula", " Maxsat formula : After reading input WCNF storage: %s", s.to_string());
    const zb::u64 used = s.get_received_variable_max_value();
    // The formula sizes its tables from the largest variable: one beyond the
    // limit is refused before anything is sized for it.
    if (used > static_cast<zb::u64>(zb::sat::c_max_variable)) {
        ZB_LOG_AS(msat, error, "fill_maxsat_formula", "Variable of literal <%" PRIu64 "> is too large (limit %d)", used,
                  zb::sat::c_max_variable);
        return false;
    }
    const zb::u64 vars = std::max(s.get_variable_count(), used);
    // Every variable becomes a solver variable: a declared count far beyond
    // the variables the clauses use is refused rather than allocated.
    if (vars > 2147483647u || (vars > used && vars > c_declared_limit)) {
        ZB_LOG_AS(msat, error, "fill_maxsat_formula",
                  "Declared variable count (%" PRIu64 ") is beyond what the formula uses (%" PRIu64 ").", vars, used);
        return false;
    }
    formula.raise_var_count(static_cast<std::int64_t>(vars));

    zb::zb_vector<glcs::Lit> clause;
    std::int64_t hard = 0;
    for (int d : s.get_input_lits()) {
        if (d != 0) {
            clause.push_back(dimacs_to_lit(d));
            continue;
        }
        if (clause.empty()) {
            // An empty hard clause cannot be satisfied: it is kept, so the
            // formula answers unsatisfiable.
            ZB_LOG_AS(msat, warning, "fill_maxsat_formula", "Input WCNF storage contents two zeros in hard clause!");
        }
        formula.addHardClause(clause);
        clause.clear();
        ++hard;
    }
    if (static_cast<zb::u64>(hard) != s.get_hard_clause_count()) {
        ZB_LOG_AS(msat, warning, "fill_maxsat_formula", "WCNF: added hard clauses(%" PRId64 ") != hard clauses count(%" PRIu64 ")",
                  hard, s.get_hard_clause_count());
    }
    if (s.get_fractional_mode()) {
        // The search counts whole weights: a rounded or scaled fraction
        // would be solved and reported as another problem. A file's line is
        // named; a storage built by a caller names the first such weight.
        std::string where = parser.fractional_weight_place;
        if (where.empty()) {
            const auto& softs = s.get_soft_clauses();
            for (std::size_t i = 0; i < softs.size(); ++i) {
                if (softs[i].weight == std::trunc(softs[i].weight)) continue;
                where = zb::ssb("{soft clause <%zu>; weight <%.17g> }", i + 1, softs[i].weight).c_str();
                break;
            }
        }
        ZB_LOG_AS(msat, error, "fill_maxsat_formula",
                  "Fractional soft clause weights are not supported: every weight must be a whole number.%s%s",
                  where.empty() ? "" : " __ Info: ", where);
        return false;
    }
    // The top weight follows the rule of the weights: a fractional one
    // would split whole weights at a bound no weight can name.
    const double limit = s.get_weight_limit();
    if (limit < zb::sat::c_max_weight && limit != std::trunc(limit)) {
        const std::string& where = parser.fractional_top_place;
        ZB_LOG_AS(msat, error, "fill_maxsat_formula",
                  "Fractional top weight (%.17g) is not supported: the top weight must be a whole number, as every "
                  "weight.%s%s",
                  limit, where.empty() ? "" : " __ Info: ", where);
        return false;
    }
    weight_t m = 0;
    if (s.get_soft_clause_count() != 0 && !weight_from_double(s.get_max_weight(), m)) {
        ZB_LOG_AS(msat, error, "fill_maxsat_formula", "Soft clause weight (%.17g) does not fit in 64 bits.", s.get_max_weight());
        return false;
    }
    formula.setMaximumWeight(m);
    weight_t top = 0;
    if (!weight_from_double(s.get_weight_limit() - 1.0, top)) top = c_sum_limit;
    formula.hard_weight = top;
    formula.problem_type = m == 1 ? 0 : 1;

    std::int64_t softs = 0;
    weight_t empty_sum = 0;
    weight_t kept_max = 0;  // the largest weight of a soft clause with literals
    for (const zb::sat::soft_clause& sc : s.get_soft_clauses()) {
        if (sc.weight == 0.0) continue;
        clause.clear();
        for (int d : sc.lits) clause.push_back(dimacs_to_lit(d));
        if (m == 1 || sc.weight < s.get_weight_limit()) {
            weight_t w = 0;
            if (!weight_from_double(sc.weight, w)) {
                ZB_LOG_AS(msat, error, "fill_maxsat_formula", "Soft clause weight (%.17g) does not fit in 64 bits.", sc.weight);
                return false;
            }
            if (w >= c_sum_limit - formula.sum_soft_weight - empty_sum) {
                ZB_LOG_AS(msat, error, "fill_maxsat_formula", "The sum of the soft clause weights reaches 2^63.");
                return false;
            }
            if (clause.empty()) {
                // Falsified by every assignment: a cost the answer carries.
                formula.empty_soft_weights.push_back(w);
                empty_sum += w;
                continue;
            }
            formula.updateSumWeights(w);
            formula.addSoftClause(w, clause);
            kept_max = std::max(kept_max, w);
            ++softs;
        } else {
            formula.addHardClause(clause);
        }
    }
    // Only the soft clauses the search weighs decide whether the formula is
    // weighted: an empty soft clause's weight is a constant of the cost.
    if (softs != 0) {
        formula.setMaximumWeight(kept_max);
        formula.problem_type = kept_max == 1 ? 0 : 1;
    }
    if (ziru_param::get_bool(ziru_param::prefatory_use) && s.get_prefatory_size() != 0) {
        std::size_t positive = 0;
        for (int v : s.get_prefatory_set()) {
            formula.prefatory_values.push_back(v);
            if (v > 0) ++positive;
        }
        ZB_LOG_AS(msat, info, "fill_maxsat_formula",
                  " Maxsat formula : Number of prefatory values = %zu (positive = %zu; negative = %zu)",
                  formula.prefatory_values.size(), positive, formula.prefatory_values.size() - positive);
    }
    ZB_LOG_AS(msat, info, "fill_maxsat_formula", " Maxsat formula : {%s}, added soft clauses = %" PRId64,
              formula.info_to_string(), softs);
    if (s.is_cleaning_clauses()) s.clear_clauses();
    return true;
}

}  // namespace omsat
