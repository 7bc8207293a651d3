/*
 * Builds, folds, evaluates and prints the arithmetic of index expressions, and turns ranges into
 * concrete numbers. A math_expr holds operands that are variables, numbers or further math_expr
 * nodes, and the work recurses through them. Evaluation comes in two forms that share one folding
 * routine: by counter name from a map, or by position from a plain array. The second needs
 * assign_slots to have run first, with names in the same order as the array. Symbolic solving
 * wraps at 32 bits, whereas evaluation reports values outside that range as errors.
 */
#include "encoder/formula/ast/expression.h"

#include <algorithm>
#include <limits>

#include "encoder/formula/ast/mission.h"

namespace zb::enc {

namespace {

// The position in the table is the numeric value of the kind, so the order must match the
// enumeration. Inserting a kind in one place only would shift every later name.
constexpr const char* c_kind_names[] = {
    "none", "test_empty_atom", "const_in_arg", "var_in_arg", "next_child", "inequality", "pb_inequality",
    "bx_expression", "foralls_stmt", "var_stmt", "logic", "function", "range", "element_array",
    "element_array_with_parent", "if_op", "for_formula", "for_args", "next_expr", "mathem_var", "mathem_number",
    "mathem_expr", "constant", "extract", "parent_expr",
};

bool fits_int(std::int64_t v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

}  // namespace

const char* type_to_string(bformula_type kind) {
    // The unsigned cast turns a negative value into a large index, so the one upper bound check
    // covers both ends.
    const auto index = static_cast<std::uint32_t>(kind);
    return index < std::size(c_kind_names) ? c_kind_names[index] : "none";
}

// Null covers both a missing node and one that is not arithmetic, so a caller needs a single test.
const base_math_arg* as_math_arg(const base_expression* node) {
    if (node == nullptr) return nullptr;
    if (const math_expr* e = node->cast_math_expr()) return e;
    if (const math_var* v = node->cast_math_var()) return v;
    return node->cast_math_number();
}

math_ptr make_number_leaf(int number, const mission* owner) { return std::make_shared<math_number>(owner, number); }

// The number is wrapped in an expression with one operand and no operator. Solving that wrapper
// hands back the leaf; make_number_leaf gives the bare leaf directly.
math_ptr make_math_number(int number, const mission* owner) {
    return make_math_op(math_expr::op::none, {make_number_leaf(number, owner)}, owner);
}

math_ptr make_math_var(const std::string& var_name, const mission* owner) {
    return make_math_op(math_expr::op::none, {std::make_shared<math_var>(owner, var_name)}, owner);
}

// The order of the operands is significant, since minus and div work from the first operand
// onwards.
math_ptr make_math_op(math_expr::op operation, const std::vector<math_ptr>& operands, const mission* owner) {
    auto node = std::make_shared<math_expr>(owner);
    node->operation = operation;
    for (const auto& operand : operands) node->add_expression(operand);
    return node;
}

bool base_math_arg::evaluate(const known_values&, std::int64_t&, std::string& error) const {
    error = "index expression without operands";
    return false;
}

bool base_math_arg::evaluate_slots(const int*, std::int64_t&, std::string& error) const {
    error = "index expression without operands";
    return false;
}

// True means that no counter was left without a slot, which holds for an argument that has no
// counters.
bool base_math_arg::assign_slots(const std::vector<std::string>&) { return true; }

void base_math_arg::collect_counters(std::vector<std::string>&) const {}

std::string base_math_arg::text() const { return {}; }

// A name found among the global constants becomes a new number node; otherwise the variable
// returns itself. shared_from_this requires that the node is already held by a shared pointer.
expr_ptr math_var::solve() {
    if (owner != nullptr) {
        auto it = owner->global_constants.find(name);
        if (it != owner->global_constants.end() && it->second)
            return std::make_shared<math_number>(owner, it->second->get_int());
    }
    return shared_from_this();
}

// Only the given map is consulted, not the global constants, so a constant must have been replaced
// by solve or be present in the map.
bool math_var::evaluate(const known_values& known, std::int64_t& out, std::string& error) const {
    auto it = known.find(name);
    if (it == known.end()) {
        error = "counter <" + name + "> is not bound by the foralls";
        return false;
    }
    out = it->second;
    return true;
}

bool math_var::evaluate_slots(const int* values, std::int64_t& out, std::string& error) const {
    // A negative slot marks a variable that was never bound. The array carries no length, so it
    // must cover every name that was given to assign_slots.
    if (slot < 0) {
        error = "counter <" + name + "> is not bound by the foralls";
        return false;
    }
    out = values[slot];
    return true;
}

// With names i, j the variable j gets slot 1 and later reads values[1]. The first of two equal
// names wins, and a failed search leaves the previous slot unchanged.
bool math_var::assign_slots(const std::vector<std::string>& names) {
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k] == name) {
            slot = static_cast<int>(k);
            return true;
        }
    return false;
}

std::string math_expr::get_str_op_math_expr() const {
    constexpr const char* names[] = {"none", "plus", "minus", "multiply", "div"};
    const auto index = static_cast<std::size_t>(operation);
    return index < std::size(names) ? names[index] : "";
}

expr_ptr math_expr::solve() {
    const auto& operands = children();
    if (operands.size() == 1) {
        // The operator is not applied to a single operand.
        const auto& only = operands.front();
        if (only->get_kind() == bformula_type::mathem_var) return only->solve();
        if (only->get_kind() == bformula_type::mathem_number) return only;
        return {};
    }
    std::vector<expr_ptr> results;
    for (const auto& operand : operands)
        if (expr_ptr result = operand->solve()) results.push_back(std::move(result));
    // all_of is true for an empty list, so the emptiness test is needed to keep front() below from
    // reading a missing element.
    const bool numbers = !results.empty() && std::all_of(results.begin(), results.end(), [](const expr_ptr& r) {
        return r->get_kind() == bformula_type::mathem_number && r->cast_math_number() != nullptr;
    });
    // Partial results are dropped: i + N stays the original node even when N is a global constant,
    // as long as i is unknown.
    if (!numbers) return shared_from_this();
    // 32-bit two's complement: sums, differences and products wrap around.
    auto value_of = [](const expr_ptr& r) { return static_cast<std::uint32_t>(r->cast_math_number()->value); };
    // Unsigned arithmetic makes the wrap well defined, which signed overflow is not in C++:
    // 2147483647 + 1 ends as -2147483648 after the final cast.
    std::uint32_t result = 0;
    switch (operation) {
    case op::plus:
        for (const auto& r : results) result += value_of(r);
        break;
    case op::minus:
        result = value_of(results.front());
        for (std::size_t k = 1; k < results.size(); ++k) result -= value_of(results[k]);
        break;
    case op::multiply:
        result = 1;
        for (const auto& r : results) result *= value_of(r);
        break;
    case op::div: {
        // The quotient is kept in 64 bits because dividing -2147483648 by -1 in 32 bits would
        // overflow. Division runs left to right: 20, 3, 2 gives 6 and then 3.
        std::int64_t quotient = results.front()->cast_math_number()->value;
        for (std::size_t k = 1; k < results.size(); ++k) {
            const int divisor = results[k]->cast_math_number()->value;
            if (divisor != 0) quotient /= divisor;  // truncates toward zero; a zero divisor is skipped
        }
        // The one overflowing quotient, the smallest integer by -1, wraps.
        result = static_cast<std::uint32_t>(static_cast<std::uint64_t>(quotient));
        break;
    }
    // Several operands without an operator have no value, so no node is returned.
    default: return {};
    }
    return std::make_shared<math_number>(owner, static_cast<int>(result));
}

namespace {

// Folds the operands' values by the operator; one operand under "minus" is
// negated, under any other operator it stands for itself.
template <typename Eval>
bool fold(const math_expr& node, Eval eval_operand, std::int64_t& out, std::string& error) {
    // The caller supplies how an operand gets its value, so lookup by name and by slot follow the
    // same arithmetic rules. A failing operand has already written its own error.
    const auto& operands = node.children();
    if (operands.empty()) {
        error = "index expression without operands";
        return false;
    }
    std::int64_t result = 0;
    if (!eval_operand(0, result)) return false;
    if (node.operation == math_expr::op::minus && operands.size() == 1) result = -result;
    for (std::size_t k = 1; k < operands.size(); ++k) {
        std::int64_t next = 0;
        if (!eval_operand(k, next)) return false;
        switch (node.operation) {
        case math_expr::op::plus: result += next; break;
        case math_expr::op::minus: result -= next; break;
        case math_expr::op::multiply:
            // The overflow test must come before the range test below, because a wrapped 64-bit
            // product could land inside the 32-bit range and pass as valid.
            if (__builtin_mul_overflow(result, next, &result)) {
                error = "index arithmetic overflows";
                return false;
            }
            break;
        case math_expr::op::div:
            // Unlike solve, which skips a zero divisor, evaluation stops here with an error.
            if (next == 0) {
                error = "index division by zero";
                return false;
            }
            result /= next;
            break;
        default:
            error = "index expression without an operator";
            return false;
        }
        // The range is checked after each step, so 2147483647 + 1 - 1 in one node is refused
        // although its final value would fit.
        if (!fits_int(result)) {
            error = "index value " + std::to_string(result) + " is outside the 32-bit range";
            return false;
        }
    }
    // Needed for a single operand, where the loop does not run: negating -2147483648 gives
    // 2147483648, which is caught only here.
    if (!fits_int(result)) {
        error = "index value " + std::to_string(result) + " is outside the 32-bit range";
        return false;
    }
    // The output is written only on success, so a failed fold leaves it untouched.
    out = result;
    return true;
}

}  // namespace

bool math_expr::evaluate(const known_values& known, std::int64_t& out, std::string& error) const {
    return fold(*this, [&](std::size_t k, std::int64_t& value) {
        const base_math_arg* arg = operand(k);
        if (arg == nullptr) {
            error = "index expression with an operand that is not arithmetic";
            return false;
        }
        return arg->evaluate(known, value, error);
    }, out, error);
}

// Same rules as evaluate, but without a map lookup for each variable, which suits repeated
// evaluation over many counter values.
bool math_expr::evaluate_slots(const int* values, std::int64_t& out, std::string& error) const {
    return fold(*this, [&](std::size_t k, std::int64_t& value) {
        const base_math_arg* arg = operand(k);
        if (arg == nullptr) {
            error = "index expression with an operand that is not arithmetic";
            return false;
        }
        return arg->evaluate_slots(values, value, error);
    }, out, error);
}

bool math_expr::assign_slots(const std::vector<std::string>& names) {
    for (const auto& child : children()) {
        // The operands are owned by this node; the cast only restores the class.
        auto* arg = const_cast<base_math_arg*>(as_math_arg(child.get()));
        // Stops at the first name that is not found, and operands before it keep their new slots.
        // After false the expression must be bound again before evaluate_slots is used. Operands
        // that are not arithmetic are passed over here and reported on evaluation.
        if (arg != nullptr && !arg->assign_slots(names)) return false;
    }
    return true;
}

void math_expr::collect_counters(std::vector<std::string>& out) const {
    for (std::size_t k = 0; k < children().size(); ++k)
        if (const base_math_arg* arg = operand(k)) arg->collect_counters(out);
}

std::string math_expr::text() const {
    // A wrapper around one operand prints as that operand, so a variable from make_math_var reads
    // x and not (x).
    if (const base_math_arg* only = single_operand()) return only->text();
    const bool negate = operation == op::minus && children().size() == 1;
    if (negate) return operand(0) != nullptr ? "-(" + operand(0)->text() + ")" : std::string("-");
    const char* sign = operation == op::plus ? "+" : operation == op::minus ? "-" : operation == op::multiply ? "*" : "/";
    std::string result;
    for (std::size_t k = 0; k < children().size(); ++k) {
        if (k > 0) result += sign;
        const base_math_arg* arg = operand(k);
        if (arg == nullptr) continue;
        const math_expr* inner = arg->cast_math_expr();
        // An operand with its own operator is bracketed regardless of precedence, so the text
        // shows the tree: a+(b*c). A negated operand already brings its brackets, as in a*-(b).
        const bool group = inner != nullptr && inner->single_operand() == nullptr &&
                           !(inner->operation == op::minus && inner->children().size() == 1);
        result += group ? "(" + arg->text() + ")" : arg->text();
    }
    return result;
}

std::string var_stmt::get_int_as_str() const {
    const int number = get_int();
    // c_no_int marks the absence of a number, so it gives empty text, as a list does.
    if (get_lists() != nullptr || number == c_no_int) return {};
    return std::to_string(number);
}

std::int64_t range_data::size() const {
    if (type == range_type::list) return static_cast<std::int64_t>(values.size());
    // The end is exclusive: bounds 2 and 5 give 3, and equal or reversed bounds give 0. Widening
    // before the subtraction keeps the distance between extreme bounds from overflowing.
    if (type == range_type::bounds && values.size() == 2 && values[1] > values[0])
        return static_cast<std::int64_t>(values[1]) - values[0];
    return 0;
}

// i=range(0, 10) for bounds, k=range[1, 3, 5] for a list; only the name
// and "=range" when the values do not fit the kind.
void range_data::to_string(std::string& text) const {
    // Appends to the text it is given, so several ranges can be written into one string.
    text += name + "=range";
    if (name.empty()) return;
    if (type == range_type::list && !values.empty()) {
        text += "[";
        for (std::size_t k = 0; k < values.size(); ++k) {
            if (k > 0) text += ", ";
            text += std::to_string(values[k]);
        }
        text += "]";
    } else if (type == range_type::bounds && values.size() == 2) {
        text += "(" + std::to_string(values[0]) + ", " + std::to_string(values[1]) + ")";
    }
}

bool range::get_data(range_data& out, const known_values& known, std::string& error) const {
    // Earlier content is cleared first. On failure the output may already hold the kind, the name
    // and some values, so it must not be used after false.
    out = range_data{};
    out.type = kind_of_range;
    out.name = name;
    if (kind_of_range == range_type::none || name.empty()) {
        error = "range <" + name + "> has no counter or no kind";
        return false;
    }
    // Bounds must be two elements by now, so a lone end has to be completed with its begin
    // beforehand. A list may have any length, and an empty one succeeds with no values.
    if (kind_of_range == range_type::bounds && elements.size() != 2) {
        error = "range <" + name + "> needs range(end) or range(begin, end)";
        return false;
    }
    for (const auto& element : elements) {
        std::int64_t value = 0;
        if (!element || !element->evaluate(known, value, error)) {
            if (!element) error = "range <" + name + "> has an empty bound";
            return false;
        }
        out.values.push_back(static_cast<int>(value));
    }
    return true;
}

bool operation_expr::convert_to_ranges(const std::vector<expr_ptr>& list) {
    // The kind and the cast are both checked because static_pointer_cast verifies nothing at run
    // time. Other entries are skipped and new ranges are added to those already held, so true may
    // also reflect an earlier call.
    for (const auto& entry : list)
        if (entry && entry->get_kind() == bformula_type::range && entry->cast_range() != nullptr)
            ranges.push_back(std::static_pointer_cast<range>(entry));
    return !ranges.empty();
}

// The match is exact, so "sum" leaves the operation unset while the name is still stored. A later
// call replaces both.
void operation_expr::set_func_name(const std::string& text) {
    func_name = text;
    if (text == "Sum") operation = op::sum;
    else if (text == "AndIt") operation = op::and_it;
    else operation = op::op_no_set;
}

}  // namespace zb::enc
