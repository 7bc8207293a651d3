/*
 * Applies the operations of a single linear expression to a whole list of them. The init and
 * create methods replace the list, and the methods taking one number walk through it. Operations
 * on two arrays pair the items by position, so they compare the sizes first and log an error when
 * these differ. sum_expr and diff_expr append their results to the list, while add_expr and
 * sub_expr change the items in place. Coefficients, borders and kinds of each pair are left to
 * linear_expression.
 */
#include "model/linear_expression_array.h"

#include <sys/types.h>

#include "core/services/log.h"

namespace zb::lp {

namespace {

// The messages print sizes with %zd, which expects a signed argument.
ssize_t as_signed(unsigned long long n) { return static_cast<ssize_t>(n); }

}  // namespace

bool linear_expression_array::init_all_expressions_by_name(const std::vector<std::string>& names) {
    items.clear();
    items.reserve(names.size());
    for (const std::string& name : names) items.emplace_back(name, ineq_type::unknown);
    return true;
}

bool linear_expression_array::init_all_expressions_with_borders(const std::vector<std::string>& names,
                                                                const zb::zb_vector<zb::lp::ineq_type>& kinds,
                                                                const zb::zb_vector<double>& lefts,
                                                                const zb::zb_vector<double>& rights) {
    // The old items go before the lengths are compared, so a refused call leaves an empty array
    // and not the previous content.
    items.clear();
    const std::size_t n = names.size();
    if (kinds.size() != n || lefts.size() != n || rights.size() != n) {
        ZB_LOG_CORE(error,
                    "Linear expression array - init all lines with borders: name count (%zd) != inequality type "
                    "count (%zd) != left_border count (%zd) != right_border count (%zd)",
                    as_signed(n), as_signed(kinds.size()), as_signed(lefts.size()), as_signed(rights.size()));
        return false;
    }
    items.reserve(n);
    for (std::size_t i = 0; i < n; ++i) items.emplace_back(names[i], kinds[i], lefts[i], rights[i]);
    return true;
}

bool linear_expression_array::create_individual_expressions_by_one_var(
    const zb::zb_vector<unsigned long long>& indexes) {
    items.clear();
    items.reserve(indexes.size());
    for (const unsigned long long k : indexes) {
        items.emplace_back();
        // Grows the new item just far enough for its own index: the indexes 2 and 5 give variable
        // counts 3 and 6. Items of different counts lose coefficients when added, so set_var_count
        // has to bring them to one count first.
        items.back().set_one(k);
    }
    return true;
}

// Item i gets a 1 at indexes[i] and keeps its other coefficients. A size mismatch is refused
// before any item changes.
bool linear_expression_array::set_one_for_each_separately(const zb::zb_vector<unsigned long long>& indexes) {
    if (indexes.size() != items.size()) {
        ZB_LOG_CORE(error, "set one for each separately: linear expression array size (%zd) != var index count (%zd)",
                    as_signed(items.size()), as_signed(indexes.size()));
        return false;
    }
    for (std::size_t i = 0; i < items.size(); ++i) items[i].set_one(indexes[i]);
    return true;
}

void linear_expression_array::reset_border() {
    for (linear_expression& e : items) e.reset_borders();
}

// The items themselves stay, with their names; only their content is emptied, so the array keeps
// its size.
void linear_expression_array::clear_data() {
    for (linear_expression& e : items) e.clear_data();
}

// Gives all items a common count, as sums between them require. A smaller n cuts off the
// coefficients at or above it.
void linear_expression_array::set_var_count(unsigned long long n) {
    for (linear_expression& e : items) e.set_var_count(n);
}

void linear_expression_array::add_num(double x) {
    for (linear_expression& e : items) e.add_num(x);
}

void linear_expression_array::sub_num(double x) {
    for (linear_expression& e : items) e.sub_num(x);
}

// A negative factor also swaps the borders and mirrors the kind of each item.
void linear_expression_array::mul_num(double x) {
    for (linear_expression& e : items) e.mul_num(x);
}

linear_expression_array linear_expression_array::add_num_new(double x) const {
    linear_expression_array result(*this);
    result.add_num(x);
    return result;
}

linear_expression_array linear_expression_array::sub_num_new(double x) const {
    linear_expression_array result(*this);
    result.sub_num(x);
    return result;
}

linear_expression_array linear_expression_array::mul_num_new(double x) const {
    linear_expression_array result(*this);
    result.mul_num(x);
    return result;
}

// Appends and does not replace: an array of 2 items that receives the sums of two arrays of 3 ends
// with 5. Passing the array itself as both operands doubles its length.
bool linear_expression_array::sum_expr(const linear_expression_array& a, const linear_expression_array& b) {
    if (a.size() != b.size()) {
        ZB_LOG_CORE(error, "sum_expr: linear expression array size A (%zd) != linear expression array size B (%zd)",
                    as_signed(a.size()), as_signed(b.size()));
        return false;
    }
    // Built aside first: a or b may be this array, which grows.
    zb::zb_vector<linear_expression> sums(a.size());
    // The sums are written into newly built expressions, so the appended items do not carry the
    // names of their operands.
    for (std::size_t i = 0; i < a.size(); ++i) sums[i].sum_expr(a.items[i], b.items[i]);
    items.reserve(items.size() + sums.size());
    for (linear_expression& e : sums) items.push_back(std::move(e));
    return true;
}

bool linear_expression_array::diff_expr(const linear_expression_array& a, const linear_expression_array& b) {
    if (a.size() != b.size()) {
        ZB_LOG_CORE(error, "diff_expr: linear expression array size A (%zd) != linear expression array size B (%zd)",
                    as_signed(a.size()), as_signed(b.size()));
        return false;
    }
    // Kept apart until all differences are computed, because appending to the list could move the
    // items of a or b while they are still read.
    zb::zb_vector<linear_expression> diffs(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) diffs[i].diff_expr(a.items[i], b.items[i]);
    items.reserve(items.size() + diffs.size());
    for (linear_expression& e : diffs) items.push_back(std::move(e));
    return true;
}

// On a size mismatch the array is returned unchanged, and the log entry is the only sign of it,
// since the result is a reference for chaining.
linear_expression_array& linear_expression_array::add_expr(const linear_expression_array& b) {
    if (size() != b.size()) {
        ZB_LOG_CORE(error,
                    "add_expr: current linear expression array size (%zd) != other linear expression array size (%zd)",
                    as_signed(size()), as_signed(b.size()));
        return *this;
    }
    // b may be this array; each item is then added to itself, a case linear_expression::add_expr
    // handles with a copy.
    for (std::size_t i = 0; i < items.size(); ++i) items[i].add_expr(b.items[i]);
    return *this;
}

linear_expression_array& linear_expression_array::sub_expr(const linear_expression_array& b) {
    if (size() != b.size()) {
        ZB_LOG_CORE(error,
                    "sub_expr: current linear expression array size (%zd) != other linear expression array size (%zd)",
                    as_signed(size()), as_signed(b.size()));
        return *this;
    }
    // Each item subtracts a negated copy, so passing this array as b works here too.
    for (std::size_t i = 0; i < items.size(); ++i) items[i].sub_expr(b.items[i]);
    return *this;
}

// The result starts empty, so the appended sums are its whole content. When the sizes differ
// nothing is appended, and the caller receives an empty array.
linear_expression_array linear_expression_array::add_expr_new(const linear_expression_array& b) const {
    linear_expression_array result;
    result.sum_expr(*this, b);
    return result;
}

// As with the sums, an empty result for a non-empty array means that the sizes did not match.
linear_expression_array linear_expression_array::sub_expr_new(const linear_expression_array& b) const {
    linear_expression_array result;
    result.diff_expr(*this, b);
    return result;
}

}  // namespace zb::lp
