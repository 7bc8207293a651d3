/*
 * Turns the loaded formula into the one the algorithms search and turns the search result into the
 * reported answer. setup_formula first saves what the answer will need (soft clauses, variable
 * count, file numbering), then swaps maxsat_formula for a preprocessed or standardized one. At the
 * end printAnswer maps the model back, logs the bound, fills the witness and may write the
 * falsified soft clauses to a file. These steps depend on each other's results: the witness uses
 * the mapped model and its cost, and the file is judged by the witness.
 */
#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <map>
#include <set>

#include "core/base/system_info.h"
#include "core/base/ssb.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "solvers/ziru/base/maxsat.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

// Needs a formula from loadFormula. When it returns false, maxsat_formula is still the loaded one,
// because it is replaced only after the new formula exists.
bool MaxSAT::setup_formula() {
    // Overrides whatever set_preprocessing_parameters chose. With preprocess_use off, an earlier
    // choice to preprocess stays in force.
    if (preprocess_use) {
        preprocessing = true;
        bve_gate_extraction = false;
        preprocess_level = 0;
        label_matching = true;
        skip_technique = 20;
    }
    if (global_timer) global_timer->start();
    // Must be copied before the rebuild, since witness costs and the file of unsatisfied clauses
    // are judged on these clauses and not on the rewritten ones.
    loaded_softs = maxsat_formula->copySoftsFromFormula();
    loaded_var_count = maxsat_formula->var_count;
    // Taken before the formula is rebuilt, which keeps no names.
    file_order = maxsat_formula->format == FORMAT_PB ? maxsat_formula->file_numbering(loaded_var_count)
                                                     : std::vector<std::int32_t>();
    model_reconstructed = false;
    if (preprocessing && (!maxsat_formula->pb_constraints.empty() || !maxsat_formula->cardinality_constraints.empty())) {
        // The preprocessor reads clauses only: the constraints would be lost.
        ZB_LOG_AS(msat, warning, "setup_formula",
                  "Preprocessing skipped: the formula holds pseudo-Boolean or cardinality constraints (PB = %zu, "
                  "cardinality = %zu).",
                  maxsat_formula->pb_constraints.size(), maxsat_formula->cardinality_constraints.size());
        // Clearing the flag sends the setup to standardized_formula and also keeps the cost and
        // reconstruction methods from treating models as preprocessed ones.
        preprocessing = false;
    }
    weight_t soft_sum = 0;
    bool soft_sum_high = false;
    for (const Soft& s : maxsat_formula->soft_clauses) {
        // Compares with the remaining room instead of adding first, so the sum cannot overflow. If
        // the limit were 10, weights 6 and 4 would trip it, since 4 >= 10 - 6. Once raised, the
        // flag stays up and the sum stops growing.
        soft_sum_high = soft_sum_high || s.weight >= mxpr::c_hard_weight - soft_sum;
        if (!soft_sum_high) soft_sum += s.weight;
    }
    if (preprocessing && soft_sum_high) {
        // The preprocessor marks hard clauses by this weight: a soft clause
        // reaching it would turn hard.
        ZB_LOG_AS(msat, error, "setup_formula",
                  "Preprocessing refused: the soft weights sum to 2^63 - 1 or more, the preprocessor's hard weight.");
        return false;
    }
    std::shared_ptr<MaxSATFormula> f = preprocessing ? preprocessed_formula() : standardized_formula();
    if (!f) return false;
    maxsat_formula = f;
    // A separate copy, so computeCostObjective can still price the soft clauses as set up after a
    // search has relaxed or reweighted those of the working formula.
    objective_formula = f->copySoftsFromFormula();
    return true;
}

// Builds an equivalent formula whose soft clauses all have one literal. Hard clauses are copied,
// longer soft clauses get a relaxation variable, and unit ones are merged in the weighted case.
// Cost that no assignment can avoid moves into lb_cost and objective_offset.
std::shared_ptr<MaxSATFormula> MaxSAT::standardized_formula() {
    ZB_LOG_AS(msat, notice, "standardized_formula", "Preprocessor disabled.");
    const MaxSATFormula& in = *maxsat_formula;
    std::shared_ptr<MaxSATFormula> n = MaxSATFormula::create_new_formula(maxsat_formula_type::plain);
    n->initial_var_count = in.var_count;
    // Done before any call of newLiteral, so relaxation variables are numbered after the loaded
    // ones and a model's leading part remains a model of the input.
    n->raise_var_count(in.var_count);
    n->hard_clauses.assign_from(in.hard_clauses);
    // Unit soft clauses are merged by literal; complementary units cancel.
    std::map<int, weight_t> units;
    zb::zb_vector<glcs::Lit> clause;
    // An unweighted formula keeps every unit soft clause apart: merged
    // duplicates would carry weight 2 where the search counts each core as 1.
    const bool merge_units = in.problem_type != 0;
    for (const Soft& s : in.soft_clauses) {
        if (s.clause.size() == 1 && !merge_units) {
            n->addSoftClause(s.weight, s.clause);
            continue;
        }
        if (s.clause.size() == 1) {
            // Duplicates add up under their signed number: the literal 1 with weights 2 and 3
            // becomes a single entry of weight 5.
            units[lit_to_dimacs(s.clause[0])] += s.weight;
            continue;
        }
        // A soft clause (1 2) of weight 4 becomes the hard clause (1 2 r) and the soft clause (~r)
        // of weight 4. Falsifying both literals forces r to be true, which costs exactly the
        // original 4.
        const glcs::Lit r = n->newLiteral(false);
        clause.assign(s.clause.begin(), s.clause.end());
        clause.push_back(r);
        n->addHardClause(clause);
        clause.clear();
        clause.push_back(~r);
        n->addSoftClause(s.weight, clause);
    }
    std::set<int> done;
    for (const auto& [d, wd] : units) {
        // The map holds both signs of a complementary pair, but the pair is settled when its first
        // half is met; without this test its weight would be cancelled twice.
        if (done.count(d) != 0) continue;
        auto other = units.find(-d);
        clause.clear();
        if (other != units.end()) {
            done.insert(-d);
            const weight_t w2 = other->second;
            // Any assignment falsifies one of the two literals, so the smaller weight is paid in
            // every case. With weight 5 on 1 and 3 on -1, the lower bound and the offset rise by 3
            // and a soft clause on 1 of weight 2 remains. Equal weights leave no clause at all.
            const weight_t m = std::min(wd, w2);
            lb_cost += m;
            objective_offset += m;
            if (w2 > wd) {
                clause.push_back(dimacs_to_lit(-d));
                n->addSoftClause(w2 - wd, clause);
            } else if (wd > w2) {
                clause.push_back(dimacs_to_lit(d));
                n->addSoftClause(wd - w2, clause);
            }
        } else {
            clause.push_back(dimacs_to_lit(d));
            n->addSoftClause(wd, clause);
        }
    }
    n->problem_type = in.problem_type;
    n->updateSumWeights(in.sum_soft_weight);
    n->setMaximumWeight(in.max_soft_weight);
    n->hard_weight = in.hard_weight;
    n->prefatory_values = in.prefatory_values;
    // Constraints of OPB input stay with the formula; an algorithm that
    // cannot encode them refuses it.
    n->cardinality_constraints = in.cardinality_constraints;
    n->pb_constraints = in.pb_constraints;
    // The OPB objective (its soft units are above): the searches tell an
    // optimisation run from a plain model search by it.
    n->objective = in.objective;
    n->instance_name = in.instance_name;
    n->format = in.format;
    return n;
}

// Tells whether each distinct weight is at least the sum of all lighter soft clauses, so that the
// weights can be optimised level by level from the heaviest down. With keep set, the distinct
// weights stay in ordered_weights in falling order, even if the answer is false.
bool MaxSAT::isBMO(bool keep) {
    std::map<weight_t, std::uint64_t> counts;
    for (const Soft& s : maxsat_formula->soft_clauses) ++counts[s.weight];
    // The weights are appended, so ordered_weights must be empty on entry; leftovers would be
    // counted a second time in the total.
    for (const auto& entry : counts) ordered_weights.push_back(entry.first);
    std::sort(ordered_weights.begin(), ordered_weights.end(), std::greater<>());
    weight_t total = 0;
    for (weight_t w : ordered_weights) total += w * counts[w];
    bool result = true;
    for (weight_t w : ordered_weights) {
        total -= w * counts[w];
        // After the subtraction the total covers only the lighter clauses. Weights 10, 3, 3, 1
        // pass, as 10 >= 7 and 3 >= 1; with 6 in place of 10 the test fails at once, as 6 < 7.
        if (w < total) {
            result = false;
            break;
        }
    }
    if (!keep) ordered_weights.clear();
    return result;
}

void MaxSAT::printBound(weight_t bound, std::int64_t constant) {
    // A bound above the hard weight is not a cost worth reporting for this format, so nothing is
    // logged.
    if (maxsat_formula && maxsat_formula->format == FORMAT_MAXSAT && bound > maxsat_formula->hard_weight) return;
    if (constant == 0) {
        ZB_LOG_AS(msat, info, "printBound", "bound = %s", weight_text(bound));
        return;
    }
    // Added as signed numbers, because the constant may be negative: a bound of 3 with a constant
    // of -5 is logged as -2.
    ZB_LOG_AS(msat, info, "printBound", "bound = %lld",
              static_cast<long long>(static_cast<std::int64_t>(bound) + constant));
}

// Fills the witness data that the component reads later and prints it if output was asked for. A
// false result can simply mean that there was nothing to print, so it does not show that the
// witness is unset.
bool MaxSAT::print_model(zb::result_status status, bool hard_unsat) {
    if (!witness) {
        ZB_LOG_AS(msat, error, "print_model", "Ziru witness data was not created.");
        return false;
    }
    zb::wit::witness_data& w = *witness;
    w.reset_data();
    if (hard_unsat) {
        // For an unsatisfiable hard part nothing goes to the log, and the file has a switch of its
        // own.
        w.log_output = false;
        w.file_output = ziru_param::get_bool(ziru_param::witness_hard_in_file);
    } else {
        w.log_output = ziru_param::get_bool(ziru_param::witness_output);
        w.file_output = ziru_param::get_bool(ziru_param::witness_in_file);
    }
    w.binary_format = ziru_param::get_bool(ziru_param::witness_binary_format);
    const bool pb_input = maxsat_formula->format == FORMAT_PB;
    if (maxsat_formula->format != FORMAT_MAXSAT && !pb_input) {
        ZB_LOG_AS(msat, error, "print_model", "Unable to print model cause MaxSAT formula format (%d) is not FORMAT_MAXSAT.",
                  maxsat_formula->format);
        return false;
    }
    if (status == zb::result_status::sat || status == zb::result_status::optimum) {
        w.variable_count = maxsat_formula->model.size();
        if (!pb_input) {
            // ub_cost leaves out the soft clauses without literals, which are lost under any
            // assignment: a bound of 7 with empty clauses worth 2 is reported as 9.
            w.optimum_value = static_cast<std::int64_t>(ub_cost + empty_soft_cost);
            w.optimum_set = true;
        } else {
            // OPB input: the witness covers the file's variables (the
            // encodings' own variables follow them), and the objective is
            // the file's, its constant included (an objective line without
            // terms, or with terms of coefficient 0 only, is worth 0); without
            // an objective line there is none.
            w.variable_count = std::min<std::uint64_t>(w.variable_count, static_cast<std::uint64_t>(loaded_var_count));
            if (has_objective_line) {
                w.optimum_value = static_cast<std::int64_t>(ub_cost) + objective_constant;
                w.optimum_set = true;
            }
        }
    }
    w.input_file_name = instance_stem + (hard_unsat ? "_hard_unsat" : "");
    w.res_status = status;
    w.algorithm_name = "ziru";
    const std::vector<std::int32_t> order = pb_input && w.variable_count > 0 ? file_order : std::vector<std::int32_t>();
    // The count now follows the file's numbering, which may have gaps and so exceed the number of
    // variables loaded.
    if (!order.empty()) w.variable_count = order.size();
    for (std::uint64_t i = 0; i < w.variable_count; ++i) {
        const int v = static_cast<int>(i + 1);
        const std::int64_t index = order.empty() ? static_cast<std::int64_t>(i) : order[i];
        // With an order of 0, -1, 1 the file's third variable reads model entry 1, and the unused
        // second one is reported as -2. An index outside the model or an undefined value counts as
        // false.
        const bool value = index >= 0 && static_cast<std::uint64_t>(index) < maxsat_formula->model.size() &&
                           maxsat_formula->model[static_cast<std::size_t>(index)] == glcs::l_True;
        w.add_witness_item(value ? v : -v);
    }
    // Checked only after the witness has been filled, so the component finds the values even when
    // neither the log nor the file was requested.
    if (w.variable_count == 0 || (!w.log_output && !w.file_output)) return false;
    compare_prefatory_and_witness();
    return w.print([](const char* line) { ZB_LOG_AS(msat, info, "print_model", "%s", line); });
}

// Measures how many of the prefatory values the witness repeats. For the values 1, -2, 3 and the
// witness 1, 2, 3 the result is about 66.67 percent. A result of 0.0 also stands for a comparison
// that was switched off or had no values.
double MaxSAT::compare_prefatory_and_witness() {
    const std::vector<int>& pref = maxsat_formula->prefatory_values;
    if (!prefatory_use || pref.empty()) return 0.0;
    const zb::zb_vector<int>& values = witness->get_witness();
    int equal = 0;
    int different = 0;
    int invalid = 0;
    for (int p : pref) {
        // Value p is looked up at position |p| - 1. A p of 0 gives -1, which turns into a huge
        // unsigned index and is caught by the range test below.
        const auto k = static_cast<std::size_t>(std::abs(p) - 1);
        if (k >= values.size()) {
            ZB_LOG_AS(msat, error, "compare_prefatory_and_witness", "Prefatory value (%d) more witness count (%zu)", p,
                      values.size());
            continue;
        }
        const int w = values[k];
        if (w == p) {
            ++equal;
        } else if (std::abs(w) == std::abs(p)) {
            ++different;
        } else {
            // The entry at this position names a different variable, so the witness is not ordered
            // by variable number.
            ++invalid;
        }
    }
    // Values beyond the witness were skipped without being counted as invalid, so this warning can
    // appear with an invalid count of 0.
    if (static_cast<std::size_t>(equal + different) != pref.size() || invalid != 0) {
        ZB_LOG_AS(msat, warning, "compare_prefatory_and_witness",
                  "Witness indexes are wrong (invalid count = %d)! (witness size = %zu)", invalid, values.size());
    }
    const double pct = equal * 100.0 / static_cast<double>(pref.size());
    ZB_LOG_AS(msat, notice, "compare_prefatory_and_witness",
              "Equivalence percentage between prefatory and witness values = %.2f %% _ (%d / %zu)", pct, equal,
              pref.size());
    return pct;
}

void MaxSAT::printStats() {
    ZB_LOG_AS(msat, info, "printStats", "   Maximum RAM        = %0.3f MB",
              static_cast<double>(zb::user_and_system_info().get_app_ram_size(true)) / 1048576.0);
    // Takes the difference of the two stored times, so the timer must have been stopped first, as
    // printAnswer does.
    ZB_LOG_AS(msat, info, "printStats", "   Total time         = %s",
              zb::duration_text(run_timer.stop_us - run_timer.start_us).c_str());
    ZB_LOG_AS(msat, info, "printStats", "   SAT calls          = %d", sat_calls);
    ZB_LOG_AS(msat, info, "printStats", "   UNSAT calls        = %d", unsat_calls);
}

void MaxSAT::print_AMO_configuration(int kind) {
    // The cast makes negative kinds very large, so one comparison rejects them too and only 0
    // passes. The method just logs; stopping on a bad value is up to the caller.
    if (static_cast<unsigned>(kind) > 0U) {
        ZB_LOG_AS(msat, error, "print_AMO_configuration", "Error: Invalid AMO encoding.");
        ZB_LOG_AS(msat, warning, "print_AMO_configuration", "s UNKNOWN");
    }
}

void MaxSAT::print_PB_configuration(int kind) {
    if (static_cast<unsigned>(kind) > 2U) {
        ZB_LOG_AS(msat, error, "print_PB_configuration", "Error: Invalid PB encoding.");
        ZB_LOG_AS(msat, warning, "print_PB_configuration", "s UNKNOWN");
    }
}

void MaxSAT::print_Card_configuration(int kind) {
    if (static_cast<unsigned>(kind) > 2U) {
        ZB_LOG_AS(msat, error, "print_Card_configuration", "Error: Invalid cardinality encoding.");
        ZB_LOG_AS(msat, warning, "print_Card_configuration", "s UNKNOWN");
    }
}

void MaxSAT::solClause2ppClause(const zb::zb_vector<glcs::Lit>& in, zb::zb_vector<int>& out) {
    out.clear();
    for (glcs::Lit l : in) out.push_back(lit_to_dimacs(l));
}

// Inverse of solClause2ppClause, but with the output as the first parameter here and the second
// there.
void MaxSAT::ppClause2SolClause(zb::zb_vector<glcs::Lit>& out, const zb::zb_vector<int>& in) {
    out.clear();
    for (int d : in) out.push_back(dimacs_to_lit(d));
}

// Appends one line to the text and leaves what is already there. Weight 4 with literals 1 and -3
// gives the weight, the two literals and a closing 0. For other formats nothing is appended.
void MaxSAT::printSoftClause(const Soft& soft, std::string& text) const {
    if (maxsat_formula->format != FORMAT_MAXSAT) {
        ZB_LOG_AS(msat, error, "printSoftClause",
                  "Unable to print soft clauses cause Max-SAT formula format (%d) is not FORMAT_MAXSAT.",
                  maxsat_formula->format);
        return;
    }
    text += weight_text(soft.weight);
    text += ' ';
    for (glcs::Lit l : soft.clause) {
        text += std::to_string(lit_to_dimacs(l));
        text += ' ';
    }
    text += " 0\n";
}

void MaxSAT::printUnsatisfiedSoftClauses() {
    const std::string name = ziru_param::get_string(ziru_param::print_unsat_soft_file);
    // Both the file name and the switch are required; otherwise no file is opened and no failure
    // is recorded.
    if (name.empty() || !ziru_param::get_bool(ziru_param::print_soft)) return;
    // The input's soft clauses judged by the reported witness: the working
    // formula's clauses are relaxed, split, reweighted or preprocessed, and
    // its variables need not be the input's.
    std::vector<std::int8_t> value;
    if (witness) {
        for (int d : witness->get_witness()) {
            // Widened before the negation, so that even the smallest int has a positive
            // counterpart.
            const auto v = static_cast<std::size_t>(d < 0 ? -static_cast<std::int64_t>(d) : d);
            // Slots are indexed by the 1-based variable number. A slot of 0 or a missing one means
            // the witness gives no value, and then neither polarity satisfies a clause.
            if (v >= value.size()) value.resize(v + 1, 0);
            value[v] = d < 0 ? -1 : 1;
        }
    }
    const std::shared_ptr<MaxSATFormula>& input = loaded_softs ? loaded_softs : maxsat_formula;
    std::string text;
    std::size_t n = 0;
    weight_t sum = 0;
    // A soft clause without literals is falsified by every witness.
    for (weight_t w : empty_soft_weights) {
        printSoftClause(Soft({}, w, glcs::lit_Undef, {}), text);
        sum += w;
        ++n;
    }
    for (const Soft& s : input->soft_clauses) {
        bool sat = false;
        for (glcs::Lit l : s.clause) {
            const auto v = static_cast<std::size_t>(glcs::var(l)) + 1;
            if (v < value.size() && value[v] == (glcs::sign(l) ? -1 : 1)) {
                sat = true;
                break;
            }
        }
        if (sat) continue;
        printSoftClause(s, text);
        sum += s.weight;
        ++n;
    }
    zb::global_root* root = zb::global_root::s_instance;
    std::shared_ptr<zb::fs::i_file> file;
    // Opened even if no clause was falsified, in which case the file consists of the header line
    // alone.
    if (root != nullptr && root->file_system() != nullptr) file = root->file_system()->open_write_file(name);
    if (!file || !file->is_open()) {
        ZB_LOG_AS(msat, error, "printUnsatisfiedSoftClauses",
                  "Cannot open for writing the file of unsatisfied soft clauses: <%s>", name);
        unsat_soft_file_failed = true;
        return;
    }
    // Weighted lines need the weighted header; its top weight lies above
    // the sum of the lines' weights (the soft weights sum below 2^63), so
    // every line reads back as soft.
    const std::int64_t vars = loaded_softs ? loaded_var_count : maxsat_formula->initial_var_count;
    const std::string header = zb::ssb("p wcnf %" PRId64 " %zu %" PRIu64 "\n", vars, n, sum + 1).c_str();
    // The steps run from left to right and stop at the first failure. Closing counts as well, as
    // an error may show only then; an empty text is not written at all.
    if (file->write_buf(header.data(), header.size()) != header.size() ||
        (!text.empty() && file->write_buf(text.data(), text.size()) != text.size()) || !file->close()) {
        ZB_LOG_AS(msat, error, "printUnsatisfiedSoftClauses", "Cannot write the file of unsatisfied soft clauses: <%s>",
                  name);
        unsat_soft_file_failed = true;
    }
}

void MaxSAT::printAnswer(zb::result_status status) {
    // The guard lets a timer that was stopped earlier keep its end time, which printStats reads
    // next.
    if (run_timer.running) run_timer.stop();
    printStats();
    zb::result_status s = status;
    // A search that ended without a verdict but left a model has still found a solution, so it is
    // reported as satisfiable, though not as optimal.
    if (s == zb::result_status::unknown && maxsat_formula && !maxsat_formula->model.empty()) {
        s = zb::result_status::sat;
    }
    if (s == zb::result_status::sat || s == zb::result_status::optimum) {
        // Has to come first, because it replaces both the model and ub_cost, which the bound and
        // the witness are taken from.
        reconstruct_original_model();
        printBound(ub_cost, objective_constant);
        print_model(s, false);
        // Reads the witness that print_model has just filled, so swapping the two calls would
        // judge the clauses by old values.
        printUnsatisfiedSoftClauses();
        return;
    }
    ZB_LOG_AS(msat, info, "printAnswer", "%s answer: result code = %d; bound = %s", get_algorithm_name(),
              static_cast<int>(s), weight_text(ub_cost));
    switch (s) {
        case zb::result_status::unknown:
        case zb::result_status::unsat:
        case zb::result_status::error:
        case zb::result_status::timeout:
            // There is no solution to show, but the call still resets the witness and stores the
            // status and names in it for the component.
            if (maxsat_formula) print_model(s, false);
            ZB_LOG_AS(msat, info, "printAnswer", "s %s", zb::wit::get_sat_result_status_name(s));
            break;
        default:
            ZB_LOG_AS(msat, error, "printAnswer", "Error: Invalid answer result = %d", static_cast<int>(s));
            break;
    }
}

}  // namespace omsat
