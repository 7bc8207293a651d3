/*
 * Recomputes what a witness is worth on the model it answers, independently of the solver that
 * produced it. The witness becomes a table of signs indexed by variable, and clauses, soft clauses
 * or pseudo-Boolean rows are then evaluated against that table. Failures come back as texts, where
 * an empty text means agreement. Row sums are held in 128-bit integers, and soft costs are kept
 * both as a double and as an exact integer, so that rounding does not decide a comparison when
 * whole weights fit. Pseudo-Boolean rows must first be read with read_pb_rows, which puts their
 * variables in the numbering the answer uses.
 */
#include "module/witness_check.h"

#include <utility>
#include <vector>

#include "core/base/ssb.h"
#include "encoder/pb/opb_parser.h"
#include "encoder/pb/pb_constraint.h"
#include "formats/opb_forms.h"
#include "model/cnf_storage.h"
#include "model/wcnf_storage.h"
#include "model/witness_data.h"

namespace zb {

namespace {

// Sums of up to 2^31 terms of 64-bit coefficients fit in 128 bits.
__extension__ using wide_sum = __int128;

std::string wide_text(wide_sum value) {
    const bool negative = value < 0;
    // The magnitude, as an unsigned value so that the smallest one fits.
    __extension__ using wide_magnitude = unsigned __int128;
    // Unsigned arithmetic wraps modulo 2^128: -5 becomes 2^128 - 5, and negating that gives 5,
    // with no signed overflow on the way.
    wide_magnitude rest = static_cast<wide_magnitude>(value);
    if (negative) rest = -rest;
    std::string digits;
    // The body runs once before the test, so a value of zero yields "0" and not an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
        rest /= 10;
    } while (rest != 0);
    return negative ? "-" + digits : digits;
}

// The sum of a row's terms at the witness (`value`: 1 true, -1 false, 0 unset).
wide_sum row_sum(const PBL::PBConstraint& row, const std::vector<std::int8_t>& value) {
    // A term adds its weight when the variable's sign agrees with the literal's. With x1 true and
    // x2 false, the terms 3 x1 and 2 ~x2 sum to 5.
    wide_sum sum = 0;
    for (const PBL::WeightedLit& term : row.getWeightedLiterals()) {
        // The literal is widened before it is negated, because the smallest int has no positive
        // counterpart in 32 bits.
        const std::uint64_t var = term.lit < 0 ? -static_cast<std::int64_t>(term.lit) : term.lit;
        if (var < value.size() && value[var] == (term.lit < 0 ? -1 : 1)) sum += term.weight;
    }
    return sum;
}

// Turns the literal list into a table indexed by variable, so entry 0 belongs to no variable. The
// list {3, -1} grows the table to four entries and leaves {0, -1, 0, 1}. If a variable occurs
// twice, its last literal wins.
std::vector<std::int8_t> witness_values(const zb_vector<int>& witness) {
    std::vector<std::int8_t> value;  // per variable: 1 true, -1 false, 0 unset
    for (int literal : witness) {
        const std::uint64_t var = literal < 0 ? -static_cast<std::int64_t>(literal) : literal;
        if (var >= value.size()) value.resize(var + 1, 0);
        value[var] = literal < 0 ? -1 : 1;
    }
    return value;
}

}  // namespace

std::shared_ptr<pb_rows> read_pb_rows(const std::string& file, const opb_forms& forms, std::string& error) {
    PBParser parser;
    parser.setForms(forms);
    auto model = std::make_shared<pb_rows>();
    model->rows = parser.parseFile(file);
    // The parser's state is tested before the rows are used, so those of a failed parse never
    // leave this function.
    if (!parser.isOk()) {
        error = parser.getError();
        return nullptr;
    }
    if (parser.hasObjectiveFunction())
        model->objective = std::make_shared<PBL::PBConstraint>(parser.getObjConstraint());
    // The rows number the variables in the order the file first names them;
    // an answer gives value N to xN when every name has that form.
    const std::vector<std::string>& named = parser.getVariablesInOrder();
    model->names = named;
    std::vector<std::pair<std::int64_t, std::int32_t>> numbers;
    for (std::size_t index = 0; index < named.size(); ++index)
        numbers.emplace_back(wit::x_name_number(named[index]), static_cast<std::int32_t>(index));
    // An empty order leaves the rows and the objective in the parser's own numbering, with
    // by_x_numbers still false.
    if (wit::x_number_order(numbers).empty()) return model;
    model->by_x_numbers = true;
    const auto renumber = [&](const PBL::PBConstraint& row) {
        std::vector<PBL::WeightedLit> terms;
        for (const PBL::WeightedLit& term : row.getWeightedLiterals()) {
            // Parser variables count from 1 and the table from 0. Literal -3 looks up entry 2, and
            // if that entry's number is 7, the term becomes -7 with the same weight.
            const std::size_t place = static_cast<std::size_t>(term.lit < 0 ? -term.lit : term.lit) - 1;
            const auto var = static_cast<int>(numbers[place].first);
            terms.emplace_back(term.lit < 0 ? -var : var, term.weight);
        }
        // Only the variables are renamed, so the comparator and both bounds carry over unchanged.
        return PBL::PBConstraint(terms, row.getComparator(), row.getLeq(), row.getGeq());
    };
    for (PBL::PBConstraint& row : model->rows) row = renumber(row);
    // The objective needs the same renumbering as the rows, since find_broken_row evaluates both
    // against one witness table.
    if (model->objective) *model->objective = renumber(*model->objective);
    return model;
}

std::string find_broken_row(const pb_rows& model, const zb_vector<int>& witness, std::optional<std::int64_t> objective,
                            std::uint64_t& checked) {
    const std::vector<std::int8_t> value = witness_values(witness);
    checked = 0;
    for (const PBL::PBConstraint& row : model.rows) {
        const wide_sum sum = row_sum(row, value);
        // A comparator that is neither LEQ nor GEQ turns on both tests, so such a row must meet
        // its lower and its upper bound.
        const bool lower = row.getComparator() != PBL::LEQ;
        const bool upper = row.getComparator() != PBL::GEQ;
        // Rows are numbered from 1 while checked counts those already passed. If row 3 breaks, the
        // text says 3 and checked stays 2.
        const unsigned long long index = checked + 1;
        if (lower && sum < row.getGeq())
            return ssb("the witness does not satisfy row %llu: its sum %s is %s below its lower bound %lld", index,
                       wide_text(sum), wide_text(wide_sum(row.getGeq()) - sum), static_cast<long long>(row.getGeq()))
                .c_str();
        if (upper && sum > row.getLeq())
            return ssb("the witness does not satisfy row %llu: its sum %s is %s above its upper bound %lld", index,
                       wide_text(sum), wide_text(sum - wide_sum(row.getLeq())), static_cast<long long>(row.getLeq()))
                .c_str();
        ++checked;
    }
    // The objective is compared only when the caller reports one and the model has one.
    if (!objective || !model.objective) return {};
    const wide_sum cost = row_sum(*model.objective, value);
    if (cost != *objective)
        return ssb("the witness's objective is %s, not the reported %lld", wide_text(cost),
                   static_cast<long long>(*objective))
            .c_str();
    return {};
}

// Builds the sign table, then walks the soft clauses in storage order, where one true literal
// makes a clause free. Falsified weights 2, 3 and 0.5 give a cost of 5.5, with whole at 5 and
// exact false. A falsified hard clause ends the walk at once, so the cost returned with a failure
// covers only the clauses before it.
double witness_cost(const sat::wcnf_storage& storage, const zb_vector<int>& witness, std::string& failure,
                    std::uint64_t& whole, bool& exact) {
    std::vector<std::int8_t> value;
    for (int literal : witness) {
        const std::uint64_t var = literal < 0 ? -static_cast<std::int64_t>(literal) : literal;
        if (var >= value.size()) value.resize(var + 1, 0);
        value[var] = literal < 0 ? -1 : 1;
    }
    double cost = 0.0;
    whole = 0;
    exact = true;
    std::uint64_t index = 0;
    for (const sat::soft_clause& clause : storage.get_soft_clauses()) {
        ++index;
        bool satisfied = false;
        for (int literal : clause.lits) {
            const std::uint64_t var = literal < 0 ? -static_cast<std::int64_t>(literal) : literal;
            if (var < value.size() && value[var] == (literal < 0 ? -1 : 1)) {
                satisfied = true;
                break;
            }
        }
        if (satisfied) continue;
        if (clause.weight >= storage.get_weight_limit()) {
            failure = ssb("the witness does not satisfy the hard weighted clause %llu",
                          static_cast<unsigned long long>(index))
                          .c_str();
            return cost;
        }
        cost += clause.weight;
        // The range tests come before the cast because converting a double that does not fit the
        // integer type is undefined. A weight of 2.5 casts to 2, compares unequal and is not
        // whole, while 3.0 is.
        const bool is_whole = clause.weight >= 0.0 && clause.weight < sat::c_max_weight &&
                              clause.weight == static_cast<double>(static_cast<std::uint64_t>(clause.weight));
        const std::uint64_t w = is_whole ? static_cast<std::uint64_t>(clause.weight) : 0;
        // The test compares with the room left, because adding first would wrap around. Once exact
        // is false, whole is only a partial sum and the double is the one to use.
        if (!is_whole || w > UINT64_MAX - whole) {
            exact = false;
        } else {
            whole += w;
        }
    }
    return cost;
}

std::string find_wrong_cost(const sat::wcnf_storage& weighted, const zb_vector<int>& witness, std::int64_t reported,
                            std::string& cost_text) {
    std::string failure;
    std::uint64_t whole = 0;
    bool exact = true;
    const double cost = witness_cost(weighted, witness, failure, whole, exact);
    // Seventeen significant digits are enough to tell any two doubles apart, so the text does not
    // hide a small difference.
    cost_text = exact ? std::to_string(whole) : std::string(ssb("%.17g", cost).c_str());
    // A negative reported value would wrap in this cast, but the test below discards the
    // comparison in that case. A broken hard clause also takes precedence over a cost difference.
    const bool differs = exact ? whole != static_cast<std::uint64_t>(reported) : cost != static_cast<double>(reported);
    if (failure.empty() && reported >= 0 && differs) {
        failure =
            ssb("the witness costs %s, not the reported objective %lld", cost_text, static_cast<long long>(reported))
                .c_str();
    }
    return failure;
}

std::string find_broken_clause(const sat::cnf_storage& clauses, const zb_vector<int>& witness, std::uint64_t& checked) {
    const std::vector<std::int8_t> value = witness_values(witness);
    // A variable past the end of the table or still at 0 makes neither of its literals hold.
    const auto holds = [&](int literal) {
        const std::uint64_t var = literal < 0 ? -static_cast<std::int64_t>(literal) : literal;
        return var < value.size() && value[var] == (literal < 0 ? -1 : 1);
    };
    checked = 0;
    bool satisfied = false;
    for (int literal : clauses.get_input_lits()) {
        // Zero closes a clause, so the verdict is due here and the flag is reset for the next one.
        // A clause with no literals reaches this point unsatisfied and is reported.
        if (literal == 0) {
            if (!satisfied)
                return ssb("the witness does not satisfy clause %llu", static_cast<unsigned long long>(checked + 1))
                    .c_str();
            ++checked;
            satisfied = false;
            continue;
        }
        if (holds(literal)) satisfied = true;
    }
    // A plain storage has no soft clauses, so the check ends there.
    const auto* weighted = dynamic_cast<const sat::wcnf_storage*>(&clauses);
    if (weighted == nullptr) return {};
    std::uint64_t index = 0;
    for (const sat::soft_clause& clause : weighted->get_soft_clauses()) {
        // Soft clauses below the limit are counted too, so the number in the text is the clause's
        // place in the whole list. Those may be false, and their price is the concern of
        // witness_cost.
        ++index;
        if (clause.weight < weighted->get_weight_limit()) continue;
        bool kept = false;
        for (int literal : clause.lits) kept = kept || holds(literal);
        if (!kept)
            return ssb("the witness does not satisfy the hard weighted clause %llu",
                       static_cast<unsigned long long>(index))
                .c_str();
    }
    return {};
}

}  // namespace zb
