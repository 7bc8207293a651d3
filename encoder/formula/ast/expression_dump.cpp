// JSON dumps of the expression tree: the full form (fill_tree), the compact
// form (fill_short_tree) and the text of a mission. Members are written in a
// fixed order, which is part of the format. A member holding a node's dump is
// made by dumping the node into a fresh tree and setting that tree; an empty
// list stays null.

#include <cstdio>

#include "encoder/formula/ast/bst_ptree.h"
#include "core/services/log.h"
#include "encoder/formula/ast/expression.h"
#include "encoder/formula/ast/mission.h"

namespace zb::enc {

namespace {

const char* logic_text(logic_expr::op code) {
    constexpr const char* names[] = {"none", "neg", "and", "or", "minus", "plus", "multi", "div", "power"};
    const auto index = static_cast<std::size_t>(code);
    return index < std::size(names) ? names[index] : "unknow";
}

const char* operation_text(operation_expr::op code) {
    constexpr const char* names[] = {"", "ranged", "sum", "and", "or", "and_it", "op_no_set"};
    const auto index = static_cast<std::size_t>(code);
    return index < std::size(names) ? names[index] : "";
}

const char* bx_text(bx_expr::op code) {
    constexpr const char* names[] = {"none", "impl_s", "or_s", "xor_s", "and_s", "eq_s", "ite_s", "ONE", "ZERO"};
    const auto index = static_cast<std::size_t>(code);
    return index < std::size(names) ? names[index] : "unknown";
}

std::string relation_text(inequality::relation code) {
    constexpr const char* names[] = {"none", "equal", "great", "less", "leq", "geq"};
    const auto index = static_cast<std::size_t>(code);
    if (index < std::size(names)) return names[index];
    return "unknown[" + std::to_string(index) + "]";
}

// Operator texts of index arithmetic; a number or a counter is shown as an
// operand of a "none" node, the form the parse of an index gives.
const char* math_text(math_node::op code) {
    switch (code) {
    case math_node::op::plus: return "plus";
    case math_node::op::minus:
    case math_node::op::negate: return "minus";
    case math_node::op::multiply: return "multiply";
    case math_node::op::div: return "div";
    default: return "none";
    }
}

bool is_leaf(const math_node& node) {
    return node.operation == math_node::op::number || node.operation == math_node::op::counter;
}

void leaf_full(const math_node& node, bst_ptree& tree) {
    if (node.operation == math_node::op::counter) {
        tree.set_string("variable", node.name);
        return;
    }
    tree.set_int64("const_value", node.value);
    bst_ptree base;
    base.set_string("base_math_arg", type_to_string(bformula_type::mathem_number));
    tree.add_child("base_math_arg", base);
}

void leaf_short(const math_node& node, bst_ptree& tree) {
    if (node.operation == math_node::op::counter) tree.set_string("math_var", node.name);
    else tree.set_int64("math_number", node.value);
}

// An index of an element is dumped as a statement (a counter by its name, a
// number by its value) or, for arithmetic, as a logic node over them.
const char* index_op_text(math_node::op code) {
    switch (code) {
    case math_node::op::plus: return logic_text(logic_expr::op::plus);
    case math_node::op::multiply: return logic_text(logic_expr::op::multi);
    case math_node::op::div: return logic_text(logic_expr::op::div);
    default: return logic_text(logic_expr::op::minus);
    }
}

void index_full(const math_node& node, bst_ptree& tree);

template <typename Nodes, typename Fill>
void add_list(bst_ptree& tree, const char* key, const Nodes& nodes, Fill fill) {
    bst_ptree list;
    for (const auto& node : nodes) {
        bst_ptree item;
        if (node) fill(*node, item);
        list.push_back(item);
    }
    tree.add_child(key, list);
}

void add_full_list(bst_ptree& tree, const char* key, const std::vector<expr_ptr>& nodes) {
    add_list(tree, key, nodes, [](const base_expression& node, bst_ptree& item) { node.fill_tree(item); });
}

void add_short_list(bst_ptree& tree, const char* key, const std::vector<expr_ptr>& nodes) {
    add_list(tree, key, nodes, [](const base_expression& node, bst_ptree& item) { node.fill_short_tree(item); });
}

void index_full(const math_node& node, bst_ptree& tree) {
    if (node.operation == math_node::op::counter) {
        tree.set_string("name", node.name);
        tree.set_int64("value", 0);
        return;
    }
    if (node.operation == math_node::op::number) {
        tree.set_string("name", "");
        tree.set_int64("value", node.value);
        return;
    }
    bst_ptree base;
    if (!node.operands.empty())
        add_list(base, "expressions", node.operands, [](const math_node& m, bst_ptree& item) { index_full(m, item); });
    tree.add_child("base", base);
    tree.set_string("type", type_to_string(bformula_type::logic));
    tree.set_string("operand", index_op_text(node.operation));
}

void add_base(const base_expression& node, bst_ptree& tree) {
    bst_ptree base;
    node.base_expression::fill_tree(base);
    tree.add_child("base", base);
}

// The text of a range as the compact dumps show it: i=range(0, 10) for
// bounds, k=range[1, 3, 5] for a list.
std::string range_text(const range_data& data) {
    std::string text = data.name + "=range";
    if (data.name.empty()) return text;
    if (data.type == range_type::list && !data.values.empty()) {
        text += "[";
        for (std::size_t k = 0; k < data.values.size(); ++k) {
            if (k > 0) text += ", ";
            text += std::to_string(data.values[k]);
        }
        text += "]";
    } else if (data.type == range_type::bounds && data.values.size() == 2) {
        text += "(" + std::to_string(data.values[0]) + ", " + std::to_string(data.values[1]) + ")";
    }
    return text;
}

// One member per range whose values are known without counters, named by
// the counter; a later range of the same name replaces the earlier text.
void add_ranges_text(bst_ptree& tree, const std::vector<std::shared_ptr<range>>& ranges) {
    bst_ptree texts;
    const known_values none;
    for (const auto& r : ranges) {
        range_data data;
        std::string error;
        if (r && r->get_data(data, none, error)) texts.set_string(data.name, range_text(data));
    }
    tree.add_child("ranges_str", texts);
}

}  // namespace

void base_expression::fill_tree(bst_ptree& tree) const {
    if (another_call) {
        bst_ptree call;
        another_call->fill_tree(call);
        tree.add_child("another_call", call);
    }
    if (!expressions.empty()) add_full_list(tree, "expressions", expressions);
}

void base_expression::fill_short_tree(bst_ptree& tree) const {
    if (!expressions.empty()) add_short_list(tree, "base_expression", expressions);
}

std::string base_expression::to_string() const {
    bst_ptree tree;
    fill_tree(tree);
    std::string text;
    if (!tree.get_dump(text)) text.clear();
    return text;
}

void math_node::fill_tree(bst_ptree& tree) const {
    if (is_leaf(*this)) {
        tree.set_string("operation", "none");
        bst_ptree args;
        bst_ptree leaf;
        leaf_full(*this, leaf);
        args.push_back(leaf);
        tree.add_child("args", args);
        return;
    }
    tree.set_string("operation", math_text(operation));
    add_list(tree, "args", operands, [](const math_node& node, bst_ptree& item) { node.fill_tree(item); });
}

void math_node::fill_short_tree(bst_ptree& tree) const {
    if (is_leaf(*this)) {
        bst_ptree args;
        bst_ptree leaf;
        leaf_short(*this, leaf);
        args.push_back(leaf);
        tree.add_child("math_none", args);
        return;
    }
    if (operands.empty()) return;
    add_list(tree, (std::string("math_") + math_text(operation)).c_str(), operands,
             [](const math_node& node, bst_ptree& item) { node.fill_short_tree(item); });
}

void range::fill_tree(bst_ptree& tree) const {
    tree.set_string("type", "for");
    tree.set_string("name", name);
    auto dump = [](const math_ptr& node, bst_ptree& item) {
        if (node) node->fill_tree(item);
    };
    if (kind_of_range == range_type::list) {
        bst_ptree list;
        for (const auto& element : elements) {
            bst_ptree item;
            dump(element, item);
            list.push_back(item);
        }
        tree.add_child("arr_range_el", list);
    } else if (kind_of_range == range_type::bounds && elements.size() == 2) {
        const bool has_begin = elements[0] != nullptr;
        const bool has_end = elements[1] != nullptr;
        bst_ptree begin;
        bst_ptree end;
        dump(elements[0], begin);
        dump(elements[1], end);
        if (has_begin && has_end) {
            tree.add_child("begin", begin);
            tree.add_child("end", end);
        } else if (has_begin) {
            tree.add_child("array_values", begin);
        } else if (has_end) {
            tree.add_child("end", end);
        }
    }
}

void range::fill_short_tree(bst_ptree& tree) const {
    bst_ptree full;
    fill_tree(full);
    tree.push_back(full);
}

void elem_array_expr::fill_tree(bst_ptree& tree) const {
    add_list(tree, "indexes", indexes, [](const math_node& node, bst_ptree& item) { index_full(node, item); });
    tree.set_string("type", type_to_string(get_kind()));
    tree.set_string("name_arr", array_name);
}

void elem_array_expr::fill_short_tree(bst_ptree& tree) const {
    if (indexes.empty()) {
        ZB_LOG_AS(encd, warning, "fill_short_tree", "Expressions is empty (fill_short_tree).");
        return;
    }
    // A number shows its value and a counter its name; an index written as
    // arithmetic shows as an empty place.
    std::string text = array_name + "[";
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        if (k > 0) text += ",";
        const math_node* index = indexes[k].get();
        if (index == nullptr) continue;
        if (index->operation == math_node::op::number) text += std::to_string(index->value);
        else if (index->operation == math_node::op::counter) text += index->name;
    }
    text += "]";
    tree.set_string("elem_array", text);
}

void logic_expr::fill_tree(bst_ptree& tree) const {
    add_base(*this, tree);
    tree.set_string("type", type_to_string(get_kind()));
    tree.set_string("operand", logic_text(operation));
}

void logic_expr::fill_short_tree(bst_ptree& tree) const {
    if (!children().empty()) add_short_list(tree, logic_text(operation), children());
}

void operation_expr::fill_tree(bst_ptree& tree) const {
    add_base(*this, tree);
    tree.set_string("type", type_to_string(get_kind()));
    tree.set_string("operation_name", func_name);
    if (!ranges.empty())
        add_list(tree, "ranges", ranges, [](const range& node, bst_ptree& item) { node.fill_tree(item); });
}

void operation_expr::fill_short_tree(bst_ptree& tree) const {
    if (!children().empty() && operation == op::ranged && !ranges.empty()) add_ranges_text(tree, ranges);
    add_short_list(tree, operation_text(operation), children());
}

void bx_expr::fill_tree(bst_ptree& tree) const {
    add_base(*this, tree);
    tree.set_string("type", type_to_string(get_kind()));
    tree.set_string("bx_fun_name", bx_text(operation));
}

void bx_expr::fill_short_tree(bst_ptree& tree) const {
    if (!children().empty()) add_short_list(tree, bx_text(operation), children());
}

void inequality::fill_tree(bst_ptree& tree) const {
    add_base(*this, tree);
    tree.set_string("type", type_to_string(get_kind()));
    tree.set_string("type_ineq", relation_text(rel));
    bst_ptree value;
    if (bound) bound->fill_tree(value);
    tree.add_child("value", value);
}

void inequality::fill_short_tree(bst_ptree& tree) const {
    if (!children().empty()) add_short_list(tree, ("enquality_" + relation_text(rel)).c_str(), children());
}

void var_stmt::fill_tree(bst_ptree& tree) const {
    tree.set_string("name", name);
    tree.set_int64("value", value);
}

void var_stmt::fill_short_tree(bst_ptree& tree) const { tree.set_int64("value", value); }

void foralls_stmt::fill_tree(bst_ptree& tree) const {
    if (expression) {
        bst_ptree part;
        expression->fill_tree(part);
        tree.add_child("expression", part);
    }
    if (!foralls.empty())
        add_list(tree, "foralls", foralls, [](const range& node, bst_ptree& item) { node.fill_tree(item); });
}

void foralls_stmt::fill_short_tree(bst_ptree& tree) const {
    if (expression) {
        bst_ptree part;
        expression->fill_short_tree(part);
        tree.add_child("expression", part);
    }
    if (!foralls.empty()) add_ranges_text(tree, foralls);
}

std::string mission::to_string(int /*unused*/) const {
    bst_ptree formulas;
    for (const auto* statement : {expression_statement.get(), foralls_statement.get()}) {
        bst_ptree item;
        if (statement != nullptr) statement->fill_tree(item);
        formulas.push_back(item);
    }
    bst_ptree tree;
    tree.add_child("formulas", formulas);
    std::string text;
    if (!tree.get_dump(text)) text.clear();
    return text;
}

}  // namespace zb::enc
