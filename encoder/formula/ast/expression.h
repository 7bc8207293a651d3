#pragma once
// Expression tree of one constraint text. The analysis of the parse tree
// builds it (the analyzers), the compiler reads it. Every node is a
// shared object of its concrete class; readers tell classes apart by the
// typed casts (or by the kind, which the analysis may retag).
//
// Index arithmetic (x[i+1, 2*j]) is kept as math nodes and evaluated with
// 64-bit checked arithmetic; a value outside the 32-bit range is an error.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <cstddef>

#include "TParser2.h"

namespace zb::enc {

class bst_ptree;

enum class bformula_type : std::uint32_t {
    none = 0, test_empty_atom = 1, const_in_arg = 2, var_in_arg = 3, next_child = 4, inequality = 5,
    pb_inequality = 6, bx_expression = 7, foralls_stmt = 8, var_stmt = 9, logic = 10, function = 11, range = 12,
    element_array = 13, element_array_with_parent = 14, if_op = 15, for_formula = 16, for_args = 17,
    next_expr = 18, mathem_var = 19, mathem_number = 20, mathem_expr = 21, constant = 22, extract = 23,
    parent_expr = 24,
};
const char* type_to_string(bformula_type kind);

// Names kept by the encoder are cut to this many characters.
inline constexpr std::size_t c_name_capacity = 194;
inline std::string cut_name(const std::string& text) { return text.substr(0, c_name_capacity); }
// Values of the counters bound at one point of the foralls.
using known_values = std::unordered_map<std::string, int>;

class range;
class elem_array_expr;
class logic_expr;
class operation_expr;
class bx_expr;
class inequality;
class math_var;
class math_number;
class math_expr;
class base_math_arg;
struct mission;
class foralls_stmt;
class var_stmt;

class base_expression {
public:
    explicit base_expression(bformula_type type) : kind(type) {}
    virtual ~base_expression() = default;
    base_expression(const base_expression&) = delete;
    base_expression& operator=(const base_expression&) = delete;

    bformula_type get_kind() const { return kind; }
    void set_formula_type(bformula_type type) { kind = type; }
    void add_expression(std::shared_ptr<base_expression> child) { expressions.push_back(std::move(child)); }
    const std::vector<std::shared_ptr<base_expression>>& children() const { return expressions; }
    void set_another_call(std::shared_ptr<base_expression> call) { another_call = std::move(call); }
    const std::shared_ptr<base_expression>& get_another_call() const { return another_call; }

    // Full dump of the node: "another_call" (when set), then "expressions"
    // (when there are children); the derived classes add their own members.
    virtual void fill_tree(bst_ptree& tree) const;
    // Compact dump: "base_expression" with the children's compact dumps.
    virtual void fill_short_tree(bst_ptree& tree) const;
    // The full dump as indented JSON text ("null" for an empty node).
    std::string to_string() const;
    // A short label of the node's class.
    virtual std::string get_class_name() const { return "base_expression"; }
    // The evaluated form of the node; empty for nodes that do not evaluate.
    virtual std::shared_ptr<base_expression> solve() { return {}; }
    std::shared_ptr<base_expression> get_expression(std::size_t index) const { return expressions[index]; }
    void set_expressions(std::vector<std::shared_ptr<base_expression>> children_list) {
        expressions = std::move(children_list);
    }

    virtual const range* cast_range() const { return nullptr; }
    virtual const elem_array_expr* cast_elem_array_expr() const { return nullptr; }
    virtual const logic_expr* cast_logic_expr() const { return nullptr; }
    virtual const operation_expr* cast_operation_expr() const { return nullptr; }
    virtual const bx_expr* cast_bx_expr() const { return nullptr; }
    virtual const inequality* cast_inequality() const { return nullptr; }
    virtual const math_var* cast_math_var() const { return nullptr; }
    virtual const math_number* cast_math_number() const { return nullptr; }
    virtual const math_expr* cast_math_expr() const { return nullptr; }
    virtual const foralls_stmt* cast_foralls_stmt() const { return nullptr; }
    virtual const var_stmt* cast_var_stmt() const { return nullptr; }

private:
    bformula_type kind;
    std::vector<std::shared_ptr<base_expression>> expressions;
    std::shared_ptr<base_expression> another_call;
};
using expr_ptr = std::shared_ptr<base_expression>;

// Arithmetic of indexes, bounds and range values. The parse of an index
// wraps a name or a number in a "none" node (x[i] holds none(i)); unary
// minus is a "minus" node with one operand.
class base_math_arg : public base_expression, public std::enable_shared_from_this<base_math_arg> {
public:
    base_math_arg(const mission* owner_mission, bformula_type type) : base_expression(type), owner(owner_mission) {}
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;

    // Checked evaluation for the compiler: fails with a message for an
    // unbound counter, a division by zero or a value outside 32 bits.
    virtual bool evaluate(const known_values& known, std::int64_t& out, std::string& error) const;
    // The value with the counters read from values[slot] (see assign_slots).
    virtual bool evaluate_slots(const int* values, std::int64_t& out, std::string& error) const;
    // Gives every counter its position in `names`; false when one is missing.
    virtual bool assign_slots(const std::vector<std::string>& names);
    // The counters this expression reads.
    virtual void collect_counters(std::vector<std::string>& out) const;
    // Text of the expression, e.g. "i+1".
    virtual std::string text() const;

    // The constraint whose global constants names resolve against; not owned.
    const mission* owner;
};
using math_ptr = std::shared_ptr<base_math_arg>;
// The arithmetic node behind a tree node, or null.
const base_math_arg* as_math_arg(const base_expression* node);

class math_var final : public base_math_arg {
public:
    math_var(const mission* owner_mission, const std::string& var_name)
        : base_math_arg(owner_mission, bformula_type::mathem_var), name(cut_name(var_name)) {}
    std::string get_class_name() const override { return "math_var"; }
    expr_ptr solve() override;
    const math_var* cast_math_var() const override { return this; }
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    bool evaluate(const known_values& known, std::int64_t& out, std::string& error) const override;
    bool evaluate_slots(const int* values, std::int64_t& out, std::string& error) const override;
    bool assign_slots(const std::vector<std::string>& names) override;
    void collect_counters(std::vector<std::string>& out) const override { out.push_back(name); }
    std::string text() const override { return name; }

    std::string name;
    // Position among the forall counters, -1 when unset.
    int slot = -1;
};

class math_number final : public base_math_arg {
public:
    math_number(const mission* owner_mission, int number)
        : base_math_arg(owner_mission, bformula_type::mathem_number), value(number) {}
    std::string get_class_name() const override { return "math_number"; }
    expr_ptr solve() override { return shared_from_this(); }
    const math_number* cast_math_number() const override { return this; }
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    bool evaluate(const known_values&, std::int64_t& out, std::string&) const override {
        out = value;
        return true;
    }
    bool evaluate_slots(const int*, std::int64_t& out, std::string&) const override {
        out = value;
        return true;
    }
    bool assign_slots(const std::vector<std::string>&) override { return true; }
    void collect_counters(std::vector<std::string>&) const override {}
    std::string text() const override { return std::to_string(value); }

    int value;
};

// An operator over its operands, which are the node's children.
class math_expr final : public base_math_arg {
public:
    enum class op : std::uint8_t { none = 0, plus = 1, minus = 2, multiply = 3, div = 4 };
    explicit math_expr(const mission* owner_mission) : base_math_arg(owner_mission, bformula_type::mathem_expr) {}
    std::string get_class_name() const override { return "math_expr"; }
    // Folds number operands by the operator with 32-bit wrap-around; a
    // name without a global constant leaves the node unevaluated.
    expr_ptr solve() override;
    const math_expr* cast_math_expr() const override { return this; }
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    std::string get_str_op_math_expr() const;
    // Builds the operator and operands from a parse tree: follows the first
    // children down to an expression and reads it with parse_from_expr.
    // False for a missing tree or one without children.
    bool parse(antlr4::tree::ParseTree* tree);
    // A name or an integer literal becomes one operand, a parenthesised
    // expression is read into this same node, an operator expression gives
    // the operator (plus, minus, multiply, div, else none) and one new
    // node per operand expression. False for an expression without children.
    bool parse_from_expr(antlr_pp::TParser2::ExprContext* context);
    bool evaluate(const known_values& known, std::int64_t& out, std::string& error) const override;
    bool evaluate_slots(const int* values, std::int64_t& out, std::string& error) const override;
    bool assign_slots(const std::vector<std::string>& names) override;
    void collect_counters(std::vector<std::string>& out) const override;
    std::string text() const override;

    // The operand at a position; null when it is no arithmetic node.
    const base_math_arg* operand(std::size_t index) const { return as_math_arg(children()[index].get()); }
    // A "none" node over one operand stands for that operand.
    const base_math_arg* single_operand() const {
        return operation == op::none && children().size() == 1 ? operand(0) : nullptr;
    }

    op operation = op::none;
};

// The forms the analysis builds: a name or a number wrapped in a "none"
// node, and an operator over operands.
math_ptr make_math_number(int value, const mission* owner = nullptr);
math_ptr make_math_var(const std::string& name, const mission* owner = nullptr);
math_ptr make_math_op(math_expr::op operation, const std::vector<math_ptr>& operands, const mission* owner = nullptr);
// A bare number or name node (what evaluation produces).
math_ptr make_number_leaf(int value, const mission* owner = nullptr);

enum class range_type : std::uint8_t { none = 0, bounds = 1, list = 2 };

// The evaluated form of a range: bounds [begin, end) or listed values.
struct range_data {
    range_type type = range_type::none;
    std::string name;
    std::vector<int> values;
    // Number of values the counter takes.
    std::int64_t size() const;
    void to_string(std::string& text) const;
};

class range final : public base_expression {
public:
    explicit range(range_type type) : base_expression(bformula_type::range), kind_of_range(type) {}
    const range* cast_range() const override { return this; }
    std::string get_class_name() const override { return "range"; }
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;

    std::string name;
    range_type kind_of_range;
    std::vector<math_ptr> elements;

    // Evaluates the elements under the known counters; false with a
    // message when the range is incomplete or a value does not evaluate.
    bool get_data(range_data& out, const known_values& known, std::string& error) const;
};

// A list of values given in place; its children are the values.
class extract_array final : public base_expression {
public:
    extract_array() : base_expression(bformula_type::extract) {}
    std::string get_class_name() const override { return "extract"; }
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
};

// An element of a block of variables, x[i, j] or x(i, j).
class elem_array_expr final : public base_expression {
public:
    elem_array_expr() : base_expression(bformula_type::element_array) {}
    const elem_array_expr* cast_elem_array_expr() const override { return this; }
    std::string get_class_name() const override { return "elem_array_expr"; }
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    std::string array_name;
    std::vector<math_ptr> indexes;
};

class logic_expr final : public base_expression {
public:
    enum class op : std::uint8_t { none = 0, neg = 1, and_ = 2, or_ = 3, minus = 4, plus = 5, multi = 6, div = 7, power = 8 };
    explicit logic_expr(op code) : base_expression(bformula_type::logic), operation(code) {}
    const logic_expr* cast_logic_expr() const override { return this; }
    std::string get_class_name() const override { return get_type_operation_str(); }
    std::string get_type_operation_str() const;
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    op operation;
};

// A call of a named function (Sum) or a generator [e for i in ...].
class operation_expr final : public base_expression {
public:
    enum class op : std::uint8_t { none = 0, ranged = 1, sum = 2, and_ = 3, or_ = 4, and_it = 5, op_no_set = 6 };
    operation_expr() : base_expression(bformula_type::function) {}
    const operation_expr* cast_operation_expr() const override { return this; }
    std::string get_class_name() const override { return str_operation(operation); }
    std::string str_operation(op code) const;
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    void set_func_name(const std::string& name);
    // Appends every entry that is a range object (plain nodes of the range
    // kind are passed over); true when the node holds a range afterwards.
    bool convert_to_ranges(const std::vector<expr_ptr>& list);
    op operation = op::none;
    std::string func_name;
    std::vector<std::shared_ptr<range>> ranges;
};

// A call bx.<operation>(...) of a Boolean builder.
class bx_expr final : public base_expression {
public:
    enum class op : std::uint8_t { none = 0, impl_s = 1, or_s = 2, xor_s = 3, and_s = 4, eq_s = 5, ite_s = 6, one = 7, zero = 8 };
    bx_expr() : base_expression(bformula_type::bx_expression) {}
    const bx_expr* cast_bx_expr() const override { return this; }
    std::string get_class_name() const override { return get_bx_op_name(operation); }
    std::string get_bx_op_name(op code) const;
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    op operation = op::none;
    std::string op_name;
};

// A comparison of a weighted sum with a bound.
using expr_op_type = operation_expr::op;
using bxpr_op_type = bx_expr::op;

class inequality final : public base_expression {
public:
    enum class relation : std::uint8_t { none = 0, equal = 1, great = 2, less = 3, leq = 4, geq = 5, weighted_sum = 6 };
    inequality() : base_expression(bformula_type::inequality) {}
    const inequality* cast_inequality() const override { return this; }
    std::string get_class_name() const override { return "enquality_" + get_type_ineq(); }
    std::string get_type_ineq() const;
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    relation rel = relation::none;
    void set_limit_value(math_ptr value) { bound = std::move(value); }
    // The bound; empty for a weighted sum without a comparator.
    math_ptr bound;
};

// A named statement: the base of the two statement kinds.
class stmt : public base_expression {
public:
    explicit stmt(bformula_type type) : base_expression(type) {}
    std::string name;
};

// A name with a value: an integer, or a list of lists of integers.
class var_stmt final : public stmt {
public:
    using int_lists = std::vector<std::vector<int>>;
    static constexpr int c_no_int = 2147483647;

    var_stmt() : stmt(bformula_type::var_stmt) {}
    const var_stmt* cast_var_stmt() const override { return this; }
    std::string get_class_name() const override { return "var_stmt"; }
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;

    // The integer; c_no_int when the value is a list.
    int get_int() const { return std::holds_alternative<int>(value) ? std::get<int>(value) : c_no_int; }
    void set_int(int number) { value = number; }
    // The integer in decimal; empty for a list or for c_no_int.
    std::string get_int_as_str() const;
    void set_lists(int_lists lists) { value = std::move(lists); }
    const int_lists* get_lists() const { return std::get_if<int_lists>(&value); }

private:
    std::variant<int, int_lists> value = 0;
};

class foralls_stmt final : public stmt {
public:
    foralls_stmt() : stmt(bformula_type::foralls_stmt) {}
    const foralls_stmt* cast_foralls_stmt() const override { return this; }
    std::string get_class_name() const override { return "formula"; }
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    expr_ptr expression;
    std::vector<std::shared_ptr<range>> foralls;
};

}  // namespace zb::enc
