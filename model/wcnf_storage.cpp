/*
 * Adds weighted soft clauses to a CNF storage whose own clauses serve as the hard ones. Added and
 * merged soft clauses both pass through insert_soft_clause, which keeps the smallest and largest
 * weight and notes whether a fraction occurred. check_weights_scale later uses those records to
 * bring fractional weights into a workable range, so a clause that bypassed the insert would be
 * scaled by the wrong factor. Two special weight values are recognised when weights are written as
 * text.
 */
#include "model/wcnf_storage.h"

#include <charconv>
#include <cmath>

#include "core/base/ssb.h"
#include "core/base/static_string.h"

namespace zb::sat {

namespace {

// A whole number that a signed 64-bit integer holds exactly.
bool is_int64_value(double w) { return w == std::trunc(w) && w >= -c_hard_weight && w < c_hard_weight; }

}  // namespace

// A double has 53 significant bits: 9007199254740993 becomes 9007199254740992 and is refused. The
// range test must come first, because converting a double that is too large for u64 is undefined.
bool is_exact_weight(u64 weight) {
    const double held = static_cast<double>(weight);
    return held < c_max_weight && static_cast<u64>(held) == weight;
}

// Gives a double that is not below top. For 9007199254740993 the conversion rounds down to
// 9007199254740992, so the next double, 9007199254740994, is returned.
double weight_limit_of_top(u64 top) {
    const double held = static_cast<double>(top);
    if (held >= c_max_weight || static_cast<u64>(held) >= top) return held;
    return std::nextafter(held, c_max_weight);
}

wcnf_storage::wcnf_storage() : cnf_storage() {
    model_name = "wcnf";
    init();
    format = input_sat_format::wcnf;
}

wcnf_storage::wcnf_storage(const cnf_storage& source) : cnf_storage(source) {
    init();
    format = input_sat_format::wcnf;
}

void wcnf_storage::reset_weights() {
    // The extremes start reversed, so the first soft clause sets both of them.
    min_weight = c_max_weight;
    max_weight = 0.0;
    weight_limit = c_max_weight;
    weight_scale_level = 6;
    fractional_mode = false;
}

void wcnf_storage::add_hard_clause(const zb::zb_vector<int>& lits) { add_clause(lits); }

void wcnf_storage::insert_soft_clause(const soft_clause& clause) {
    const double weight = clause.weight;
    // A clause without literals stays: every assignment falsifies it, so its
    // weight belongs to every cost.
    if (weight == 0.0) return;
    // Everything is taken from `clause` before the append, which may move
    // the element it refers to.
    for (int lit : clause.lits) note_literal(lit);
    if (weight < min_weight) min_weight = weight;
    if (weight > max_weight) max_weight = weight;
    // Written as a negated equality so that an infinite weight, whose difference is NaN, also sets
    // the flag.
    if (!(weight - std::trunc(weight) == 0.0)) fractional_mode = true;
    soft_clauses.push_back(clause);
}

void wcnf_storage::add_soft_clause(const zb::zb_vector<int>& lits, double weight) {
    insert_soft_clause(soft_clause(lits, weight));
}

bool wcnf_storage::merge_ptr(const std::shared_ptr<wcnf_storage>& other) {
    if (!other) return false;
    // Both counts are fixed before anything is added, so merging a storage with itself ends after
    // one round. The other storage's weight_limit and scale level are not taken over.
    const u64 lit_count = other->input_lits.size();
    for (u64 i = 0; i < lit_count; ++i) add_int(other->input_lits[i]);
    const u64 soft_count = other->soft_clauses.size();
    for (u64 i = 0; i < soft_count; ++i) {
        const soft_clause copy = other->soft_clauses[i];
        insert_soft_clause(copy);
    }
    return true;
}

const soft_clause& wcnf_storage::get_soft_clause(u64 i) const {
    // An index past the end yields this shared default clause, so the returned reference always
    // has an object behind it.
    static const soft_clause dummy_cls;
    return i < soft_clauses.size() ? soft_clauses[i] : dummy_cls;
}

// Swapping with a temporary releases the memory, which clear() would keep as capacity.
void wcnf_storage::clear_soft_clauses() { std::vector<soft_clause>().swap(soft_clauses); }

void wcnf_storage::reset_data() {
    cnf_storage::reset_data();
    reset_weights();
    clear_soft_clauses();
}

// Unlike reset_data, this does not call reset_weights.
void wcnf_storage::clear_clauses() {
    cnf_storage::clear_clauses();
    clear_soft_clauses();
}

bool wcnf_storage::is_empty() const {
    if (!cnf_storage::is_empty()) return false;
    return soft_clauses.empty();
}

std::string wcnf_storage::weight_to_string(double weight) {
    zb::num_string text;
    if (weight == c_hard_weight) {
        text = "hard_weight";
    } else if (weight == c_max_weight) {
        text = "weight_max";
    } else if (is_int64_value(weight)) {
        text.set(zb::ssb("%lld", static_cast<long long>(weight)).c_str());
    } else {
        // Six decimals, for reading only: 0.0000001 appears as 0.000000. Use weight_to_dimacs
        // where the value must survive.
        text.set(zb::ssb("%f", weight).c_str());
    }
    return text.c_str();
}

std::string wcnf_storage::weight_to_dimacs(double weight) {
    if (weight == c_hard_weight || weight == c_max_weight) return "h";
    if (is_int64_value(weight)) return std::to_string(static_cast<long long>(weight));
    // Shortest text that reads back as the same double: small or long
    // fractions keep every digit.
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, weight);
    return std::string(buffer, result.ptr);
}

const char* wcnf_storage::to_string() const {
    const std::string base = cnf_storage::to_string();
    return zb::ssb("%s,{soft_cls=%zu; min_w=%s; max_w=%s; w_limit=%s}", base, soft_clauses.size(),
                   weight_to_string(min_weight), weight_to_string(max_weight), weight_to_string(weight_limit))
        .c_str();
}

bool wcnf_storage::check_weights_scale() {
    if (!fractional_mode) return true;
    // Without 0 < min_weight < max_weight there is no range to scale, and the result is false with
    // nothing changed.
    if (!(min_weight > 0.0) || !(max_weight > 0.0) || !(min_weight < max_weight)) return false;
    // An infinite weight has no decimal exponent to scale by.
    if (!std::isfinite(max_weight)) return false;

    const int level = weight_scale_level;
    const double lo = std::log10(min_weight);
    const double hi_value = std::ceil(std::log10(max_weight));
    // Finite positive doubles keep both exponents within a few hundred.
    const int hi = static_cast<int>(hi_value);
    int e = 0;
    // Weights from 0.001 to 0.5 give hi = 0 and e = 6, so they become 1000 to 500000. A maximum of
    // 250.5 gives hi = 3 and e = 3, hence 250500.
    if (hi <= 0) {
        e = -hi + level;
    } else if (hi < level) {
        e = level - hi;
    } else {
        const int c = static_cast<int>(std::ceil(lo));
        // Large weights are scaled down if the range allows it: 100 to 2500000.5 gives hi = 7, c =
        // 2 and e = -2, hence 1 to 25000.005. With a minimum of 0.5 instead, c is 0 and hi is
        // below 15, so nothing changes.
        if (c > 0 && level >= hi - c) {
            e = -c;
        } else if (hi >= 15) {
            e = level - hi;
        } else {
            return true;
        }
    }
    const double f = std::pow(10.0, static_cast<double>(e));
    if (f == 1.0) return true;

    min_weight *= f;
    max_weight *= f;
    // A limit at or above c_hard_weight is left as it is, so scaling cannot turn it into an
    // ordinary number.
    if (weight_limit < c_hard_weight) weight_limit *= f;
    for (soft_clause& clause : soft_clauses) {
        const double scaled = clause.weight * f;
        // Scaling down can push a weight below 1, and such a clause is held at 1 so that it still
        // counts. Results are not rounded and fractional_mode stays set, so another call would
        // examine the new range again.
        clause.weight = scaled > 1.0 ? scaled : 1.0;
    }
    return true;
}

}  // namespace zb::sat
