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

// The table is indexed by the enumerator's number, so its order has to follow the declaration of
// logic_expr::op; number 2 gives "and". A code beyond the table gives null, which leaves the
// choice of a fallback to the caller.
const char* logic_text(logic_expr::op code) {
    constexpr const char* names[] = {"none", "neg", "and", "or", "minus", "plus", "multi", "div", "power"};
    // The unsigned cast turns a negative code into a huge number, so the one comparison below
    // covers both ends of the table.
    const auto index = static_cast<std::size_t>(code);
    return index < std::size(names) ? names[index] : nullptr;
}

// A code without a name is written with its number, so 9 gives "unknow[9]" and the dump still
// shows which value the node held.
std::string logic_name(logic_expr::op code) {
    const char* text = logic_text(code);
    return text != nullptr ? text : "unknow[" + std::to_string(static_cast<int>(code)) + "]";
}

// The empty string answers both entry 0 and a code beyond the table.
// operation_expr::fill_short_tree uses the result as a member name, so such nodes put their
// children under the empty name.
const char* operation_text(operation_expr::op code) {
    constexpr const char* names[] = {"", "ranged", "sum", "and", "or", "and_it", "op_no_set"};
    const auto index = static_cast<std::size_t>(code);
    return index < std::size(names) ? names[index] : "";
}

// The constants are written in capitals here, while the analyzer matches them in lower case as
// "one" and "zero". The dumps go by the operation code and not by the name stored in the node.
const char* bx_text(bx_expr::op code) {
    constexpr const char* names[] = {"none", "impl_s", "or_s", "xor_s", "and_s", "eq_s", "ite_s", "ONE", "ZERO"};
    const auto index = static_cast<std::size_t>(code);
    return index < std::size(names) ? names[index] : "unknown";
}

// Returns a string by value, unlike the tables above, because the fallback with the number is
// built on the spot.
std::string relation_text(inequality::relation code) {
    constexpr const char* names[] = {"none", "equal", "great", "less", "leq", "geq"};
    const auto index = static_cast<std::size_t>(code);
    if (index < std::size(names)) return names[index];
    return "unknown[" + std::to_string(index) + "]";
}

// The name or number that an index stands for: a bare leaf, or a "none"
// node over one leaf (the form the parse of an index gives); null otherwise.
const base_math_arg* index_leaf(const base_math_arg& node) {
    if (node.cast_math_var() != nullptr || node.cast_math_number() != nullptr) return &node;
    if (const math_expr* e = node.cast_math_expr()) {
        // The single operand must itself be a variable or a number. A node whose one operand is
        // another expression is not a leaf, and index_full then writes it as arithmetic.
        const base_math_arg* only = e->single_operand();
        if (only != nullptr && (only->cast_math_var() != nullptr || only->cast_math_number() != nullptr)) return only;
    }
    return nullptr;
}

// An index of an element is dumped as a statement (a counter by its name, a
// number by its value) or, for arithmetic, as a logic node over them.
const char* index_op_text(math_expr::op code) {
    // Index arithmetic borrows the words of the logic operators, so a product is "multi" in both
    // places. The default branch serves minus and also the none that index_full passes when the
    // node is no math_expr.
    switch (code) {
    case math_expr::op::plus: return logic_text(logic_expr::op::plus);
    case math_expr::op::multiply: return logic_text(logic_expr::op::multi);
    case math_expr::op::div: return logic_text(logic_expr::op::div);
    default: return logic_text(logic_expr::op::minus);
    }
}

void index_full(const base_math_arg& node, bst_ptree& tree);

// Works for a vector of any smart pointer. A null entry still adds an empty item, so the position
// in the dump equals the position in the node, and fill may rely on a valid reference. The member
// is added even for an empty vector; a caller that wants it left out must test first.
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

void index_full(const base_math_arg& node, bst_ptree& tree) {
    if (const base_math_arg* leaf = index_leaf(node)) {
        if (const math_var* v = leaf->cast_math_var()) {
            // A leaf has the same two members in both cases. A counter i gives name "i" with value
            // 0, and the number 3 gives an empty name with value 3, so the name tells the two
            // apart.
            tree.set_string("name", v->name);
            tree.set_int64("value", 0);
        } else {
            tree.set_string("name", "");
            tree.set_int64("value", leaf->cast_math_number()->value);
        }
        return;
    }
    const math_expr* e = node.cast_math_expr();
    bst_ptree base;
    if (e != nullptr && !e->children().empty()) {
        bst_ptree list;
        // Goes by position and not by a filtered list of operands, so a child that operand(k) does
        // not give still takes its place as an empty item. For i + 1 the list holds the counter,
        // then the number, and the operand below is "plus".
        for (std::size_t k = 0; k < e->children().size(); ++k) {
            bst_ptree item;
            if (const base_math_arg* arg = e->operand(k)) index_full(*arg, item);
            list.push_back(item);
        }
        base.add_child("expressions", list);
    }
    // Base, type and operand come in the same order as in logic_expr::fill_tree, so a reader can
    // treat index arithmetic and logic nodes alike. The base is present even when it has no
    // operands.
    tree.add_child("base", base);
    tree.set_string("type", type_to_string(bformula_type::logic));
    tree.set_string("operand", index_op_text(e != nullptr ? e->operation : math_expr::op::none));
}

void add_base(const base_expression& node, bst_ptree& tree) {
    bst_ptree base;
    // The qualified name switches off virtual dispatch. A plain node.fill_tree(base) would run the
    // override that called add_base, and the two would recurse without end.
    node.base_expression::fill_tree(base);
    tree.add_child("base", base);
}

// One member per range whose values are known without counters, named by
// the counter; a later range of the same name replaces the earlier text.
void add_ranges_text(bst_ptree& tree, const std::vector<std::shared_ptr<range>>& ranges) {
    bst_ptree texts;
    // With no counter known, a range whose bound depends on another counter gives no data and gets
    // no member. Its error text is dropped, since the dump is no place to report it.
    const known_values none;
    for (const auto& r : ranges) {
        range_data data;
        std::string error;
        if (r && r->get_data(data, none, error)) {
            std::string text;
            data.to_string(text);
            texts.set_string(data.name, text);
        }
    }
    tree.add_child("ranges_str", texts);
}

}  // namespace

std::string logic_expr::get_type_operation_str() const { return logic_name(operation); }

std::string operation_expr::str_operation(op code) const { return operation_text(code); }

std::string bx_expr::get_bx_op_name(op code) const { return bx_text(code); }

std::string inequality::get_type_ineq() const { return relation_text(rel); }

// Writes the part common to the nodes: the trailing call first, then the children. Either member
// is left out when there is nothing to show, so a bare node leaves the tree untouched.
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
    // A failed dump may leave part of its output in the string, so it is cleared and the caller
    // sees either the whole text or an empty one.
    if (!tree.get_dump(text)) text.clear();
    return text;
}

void base_math_arg::fill_tree(bst_ptree& tree) const { tree.set_string("base_math_arg", type_to_string(get_kind())); }

// The qualified call keeps the short form to the kind alone; a virtual call would bring in the
// full dump of the derived node.
void base_math_arg::fill_short_tree(bst_ptree& tree) const { base_math_arg::fill_tree(tree); }

void math_var::fill_tree(bst_ptree& tree) const { tree.set_string("variable", name); }

void math_var::fill_short_tree(bst_ptree& tree) const { tree.set_string("math_var", name); }

void math_number::fill_tree(bst_ptree& tree) const {
    tree.set_int64("const_value", value);
    bst_ptree base;
    base_math_arg::fill_tree(base);
    tree.add_child("base_math_arg", base);
}

void math_number::fill_short_tree(bst_ptree& tree) const { tree.set_int64("math_number", value); }

void math_expr::fill_tree(bst_ptree& tree) const {
    tree.set_string("operation", get_str_op_math_expr());
    add_full_list(tree, "args", children());
}

void math_expr::fill_short_tree(bst_ptree& tree) const {
    if (children().empty()) return;
    // The key is built in a temporary string that lives until the end of this statement. Keeping
    // the pointer in a variable for a later line would leave it dangling.
    add_short_list(tree, cut_name("math_" + get_str_op_math_expr()).c_str(), children());
}

// The members depend on which bounds exist. With two bounds, as for range(2, 7), it writes begin
// and end; with the first alone the value goes under "array_values"; with the second alone only
// "end" is written. A bounds range without two elements, such as the analyzer makes for a bare
// name, shows just its type and name.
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
    // The range is appended as an unnamed item and not set as members, so several ranges can be
    // dumped into one tree without replacing each other.
    tree.push_back(full);
}

void extract_array::fill_tree(bst_ptree& tree) const {
    add_base(*this, tree);
    tree.set_string("type", type_to_string(get_kind()));
}

void extract_array::fill_short_tree(bst_ptree& tree) const {
    if (!children().empty()) add_short_list(tree, "extract", children());
}

void elem_array_expr::fill_tree(bst_ptree& tree) const {
    add_list(tree, "indexes", indexes, [](const base_math_arg& node, bst_ptree& item) { index_full(node, item); });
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
    // The comma is written before the index is looked at, so an index that is skipped keeps its
    // place. Indexes i and 3 of x give "x[i,3]", while i + 1 and j give "x[,j]".
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        if (k > 0) text += ",";
        const base_math_arg* index = indexes[k] ? index_leaf(*indexes[k]) : nullptr;
        if (index == nullptr) continue;
        if (const math_number* n = index->cast_math_number()) text += std::to_string(n->value);
        else if (const math_var* v = index->cast_math_var()) text += v->name;
    }
    text += "]";
    tree.set_string("elem_array", text);
}

void logic_expr::fill_tree(bst_ptree& tree) const {
    add_base(*this, tree);
    tree.set_string("type", type_to_string(get_kind()));
    tree.set_string("operand", logic_name(operation));
}

void logic_expr::fill_short_tree(bst_ptree& tree) const {
    // A node without children writes nothing, so its operator does not show in the short form
    // either.
    if (!children().empty()) add_short_list(tree, logic_name(operation).c_str(), children());
}

void operation_expr::fill_tree(bst_ptree& tree) const {
    add_base(*this, tree);
    tree.set_string("type", type_to_string(get_kind()));
    tree.set_string("operation_name", func_name);
    if (!ranges.empty())
        add_list(tree, "ranges", ranges, [](const range& node, bst_ptree& item) { node.fill_tree(item); });
}

void operation_expr::fill_short_tree(bst_ptree& tree) const {
    // The texts of the ranges come before the body, and only for a generator that has both a body
    // and ranges. Named calls with ranges show their children alone in the short form.
    if (!children().empty() && operation == op::ranged && !ranges.empty()) add_ranges_text(tree, ranges);
    // There is no test for children here, so the member is present even for an empty call, unlike
    // in the other short dumps.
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
    // The value member is written in every case. A weighted sum has no bound, and its value is
    // then an empty tree.
    bst_ptree value;
    if (bound) bound->fill_tree(value);
    tree.add_child("value", value);
}

void inequality::fill_short_tree(bst_ptree& tree) const {
    // The prefix is part of the member name as readers of the format meet it: a bound with LEQ
    // gives "enquality_leq".
    if (!children().empty()) add_short_list(tree, ("enquality_" + relation_text(rel)).c_str(), children());
}

void var_stmt::fill_tree(bst_ptree& tree) const {
    tree.set_string("name", name);
    // The value is written by the short form so that both dumps share one layout; the qualified
    // call keeps a derived override out of it.
    var_stmt::fill_short_tree(tree);
}

// A list of lists is written as lists of one-member objects with the empty
// name; an empty list, outer or inner, is null.
void var_stmt::fill_short_tree(bst_ptree& tree) const {
    // Null lists mean that the statement holds a single integer, which is written as a number and
    // not as a list with one entry.
    const int_lists* lists = get_lists();
    if (lists == nullptr) {
        tree.set_int64("value", get_int());
        return;
    }
    bst_ptree outer;
    for (const auto& inner : *lists) {
        bst_ptree row;
        for (int number : inner) {
            bst_ptree item;
            item.set_int64("", number);
            row.push_back(item);
        }
        outer.push_back(row);
    }
    tree.add_child("value", outer);
}

// Both parts are optional, because the analyzer makes one statement that holds only the formula
// and another that holds only the ranges.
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
    // The short form gives the ranges as texts of their values, so a range that depends on another
    // counter is missing here, though the full form lists it.
    if (!foralls.empty()) add_ranges_text(tree, foralls);
}

std::string mission::to_string(int /*unused*/) const {
    bst_ptree tree;
    if (!global_constants.empty()) {
        bst_ptree constants;
        // The key of the constant is not written by this loop; an item contains just what the
        // constant dumps about itself.
        for (const auto& [name, constant] : global_constants) {
            bst_ptree item;
            if (constant) constant->fill_tree(item);
            constants.push_back(item);
        }
        tree.add_child("global_const", constants);
    }
    bst_ptree formulas;
    // The list has two fixed places, the formula first and the ranges second. A statement that is
    // absent leaves an empty item, so that the position alone tells a reader which one is meant.
    for (const auto* statement : {expression_statement.get(), foralls_statement.get()}) {
        bst_ptree item;
        if (statement != nullptr) statement->fill_tree(item);
        formulas.push_back(item);
    }
    tree.add_child("formulas", formulas);
    std::string text;
    if (!tree.get_dump(text)) text.clear();
    return text;
}

}  // namespace zb::enc
