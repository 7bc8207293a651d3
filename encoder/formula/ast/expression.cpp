#include "encoder/formula/ast/expression.h"

#include <limits>

namespace zb::enc {

namespace {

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
    const auto index = static_cast<std::uint32_t>(kind);
    return index < std::size(c_kind_names) ? c_kind_names[index] : "none";
}

std::shared_ptr<math_node> math_node::make_number(std::int64_t number) {
    auto node = std::make_shared<math_node>();
    node->operation = op::number;
    node->value = number;
    node->set_formula_type(bformula_type::mathem_number);
    return node;
}

std::shared_ptr<math_node> math_node::make_counter(const std::string& counter) {
    auto node = std::make_shared<math_node>();
    node->operation = op::counter;
    node->name = cut_name(counter);
    node->set_formula_type(bformula_type::mathem_var);
    return node;
}

std::shared_ptr<math_node> math_node::make_op(op operation_code, std::vector<std::shared_ptr<math_node>> args) {
    auto node = std::make_shared<math_node>();
    node->operation = operation_code;
    node->operands = std::move(args);
    return node;
}

bool math_node::evaluate(const known_values& known, std::int64_t& out, std::string& error) const {
    switch (operation) {
    case op::number:
        if (!fits_int(value)) {
            error = "index value " + std::to_string(value) + " is outside the 32-bit range";
            return false;
        }
        out = value;
        return true;
    case op::counter: {
        auto it = known.find(name);
        if (it == known.end()) {
            error = "counter <" + name + "> is not bound by the foralls";
            return false;
        }
        out = it->second;
        return true;
    }
    default:
        break;
    }
    if (operands.empty()) {
        error = "index expression without operands";
        return false;
    }
    std::int64_t result = 0;
    if (!operands[0]->evaluate(known, result, error)) return false;
    if (operation == op::negate) {
        result = -result;
    }
    for (std::size_t k = 1; k < operands.size(); ++k) {
        std::int64_t next = 0;
        if (!operands[k]->evaluate(known, next, error)) return false;
        switch (operation) {
        case op::plus: result += next; break;
        case op::minus: result -= next; break;
        case op::multiply:
            if (__builtin_mul_overflow(result, next, &result)) {
                error = "index arithmetic overflows";
                return false;
            }
            break;
        case op::div:
            if (next == 0) {
                error = "index division by zero";
                return false;
            }
            result /= next;
            break;
        default: break;
        }
        if (!fits_int(result)) {
            error = "index value " + std::to_string(result) + " is outside the 32-bit range";
            return false;
        }
    }
    if (!fits_int(result)) {
        error = "index value " + std::to_string(result) + " is outside the 32-bit range";
        return false;
    }
    out = result;
    return true;
}

bool math_node::evaluate_slots(const int* values, std::int64_t& out, std::string& error) const {
    if (operation == op::number) {
        out = value;
        return true;
    }
    if (operation == op::counter) {
        if (slot < 0) {
            error = "counter <" + name + "> is not bound by the foralls";
            return false;
        }
        out = values[slot];
        return true;
    }
    if (operands.empty()) {
        error = "index expression without operands";
        return false;
    }
    std::int64_t result = 0;
    if (!operands[0]->evaluate_slots(values, result, error)) return false;
    if (operation == op::negate) result = -result;
    for (std::size_t k = 1; k < operands.size(); ++k) {
        std::int64_t next = 0;
        if (!operands[k]->evaluate_slots(values, next, error)) return false;
        switch (operation) {
        case op::plus: result += next; break;
        case op::minus: result -= next; break;
        case op::multiply:
            if (__builtin_mul_overflow(result, next, &result)) {
                error = "index arithmetic overflows";
                return false;
            }
            break;
        case op::div:
            if (next == 0) {
                error = "index division by zero";
                return false;
            }
            result /= next;
            break;
        default: break;
        }
        if (!fits_int(result)) {
            error = "index value " + std::to_string(result) + " is outside the 32-bit range";
            return false;
        }
    }
    if (!fits_int(result)) {
        error = "index value " + std::to_string(result) + " is outside the 32-bit range";
        return false;
    }
    out = result;
    return true;
}

bool math_node::assign_slots(const std::vector<std::string>& names) {
    if (operation == op::counter) {
        for (std::size_t k = 0; k < names.size(); ++k)
            if (names[k] == name) {
                slot = static_cast<int>(k);
                return true;
            }
        return false;
    }
    for (const auto& operand : operands)
        if (!operand->assign_slots(names)) return false;
    return true;
}

void math_node::collect_counters(std::vector<std::string>& out) const {
    if (operation == op::counter) out.push_back(name);
    for (const auto& operand : operands) operand->collect_counters(out);
}

std::string math_node::text() const {
    switch (operation) {
    case op::number: return std::to_string(value);
    case op::counter: return name;
    case op::negate: return operands.empty() ? std::string("-") : "-(" + operands[0]->text() + ")";
    default: break;
    }
    const char* sign = operation == op::plus ? "+" : operation == op::minus ? "-" : operation == op::multiply ? "*" : "/";
    std::string result;
    for (std::size_t k = 0; k < operands.size(); ++k) {
        if (k > 0) result += sign;
        const bool group = !operands[k]->operands.empty() && operands[k]->operation != op::negate;
        result += group ? "(" + operands[k]->text() + ")" : operands[k]->text();
    }
    return result;
}

std::int64_t range_data::size() const {
    if (type == range_type::list) return static_cast<std::int64_t>(values.size());
    if (type == range_type::bounds && values.size() == 2 && values[1] > values[0])
        return static_cast<std::int64_t>(values[1]) - values[0];
    return 0;
}

void range_data::to_string(std::string& text) const {
    text += name;
    text += type == range_type::list ? " in [" : " in range(";
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k > 0) text += ", ";
        text += std::to_string(values[k]);
    }
    text += type == range_type::list ? "]" : ")";
}

bool range::get_data(range_data& out, const known_values& known, std::string& error) const {
    out = range_data{};
    out.type = kind_of_range;
    out.name = name;
    if (kind_of_range == range_type::none || name.empty()) {
        error = "range <" + name + "> has no counter or no kind";
        return false;
    }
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

void operation_expr::set_func_name(const std::string& text) {
    func_name = text;
    if (text == "Sum") operation = op::sum;
    else if (text == "And") operation = op::and_it;
    else operation = op::op_no_set;
}

}  // namespace zb::enc
