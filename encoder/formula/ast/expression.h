#pragma once
// Expression tree of one constraint text. The analysis of the parse tree
// builds it (formula_analyzer), the compiler reads it. Every node is a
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
#include <vector>

#include <cstddef>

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
class math_node;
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

    virtual const range* cast_range() const { return nullptr; }
    virtual const elem_array_expr* cast_elem_array_expr() const { return nullptr; }
    virtual const logic_expr* cast_logic_expr() const { return nullptr; }
    virtual const operation_expr* cast_operation_expr() const { return nullptr; }
    virtual const bx_expr* cast_bx_expr() const { return nullptr; }
    virtual const inequality* cast_inequality() const { return nullptr; }
    virtual const math_node* cast_math() const { return nullptr; }
    virtual const foralls_stmt* cast_foralls_stmt() const { return nullptr; }
    virtual const var_stmt* cast_var_stmt() const { return nullptr; }

private:
    bformula_type kind;
    std::vector<std::shared_ptr<base_expression>> expressions;
    std::shared_ptr<base_expression> another_call;
};
using expr_ptr = std::shared_ptr<base_expression>;

// Index arithmetic: a number, a counter name, or an operator over operands.
class math_node final : public base_expression {
public:
    enum class op : std::uint8_t { number, counter, plus, minus, multiply, div, negate };
    static std::shared_ptr<math_node> make_number(std::int64_t value);
    static std::shared_ptr<math_node> make_counter(const std::string& name);
    static std::shared_ptr<math_node> make_op(op operation, std::vector<std::shared_ptr<math_node>> operands);

    math_node() : base_expression(bformula_type::mathem_expr) {}
    const math_node* cast_math() const override { return this; }
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;

    op operation = op::number;
    std::int64_t value = 0;
    std::string name;
    std::vector<std::shared_ptr<math_node>> operands;
    // For a counter: its position among the forall counters, -1 when unset.
    int slot = -1;

    // The value with the counters read from values[slot]; for expressions
    // whose counters all have slots (see assign_slots).
    bool evaluate_slots(const int* values, std::int64_t& out, std::string& error) const;
    // Gives every counter its position in `names`; false when one is missing.
    bool assign_slots(const std::vector<std::string>& names);

    // The value under the known counters. Fails with a message for an
    // unbound counter, a division by zero or a value outside 32 bits.
    bool evaluate(const known_values& known, std::int64_t& out, std::string& error) const;
    // The counters this expression reads.
    void collect_counters(std::vector<std::string>& out) const;
    // Text with the known counters replaced by their values, e.g. "i+1".
    std::string text() const;
};
using math_ptr = std::shared_ptr<math_node>;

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
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;

    std::string name;
    range_type kind_of_range;
    std::vector<math_ptr> elements;

    // Evaluates the elements under the known counters; false with a
    // message when the range is incomplete or a value does not evaluate.
    bool get_data(range_data& out, const known_values& known, std::string& error) const;
};

// An element of a block of variables, x[i, j] or x(i, j).
class elem_array_expr final : public base_expression {
public:
    elem_array_expr() : base_expression(bformula_type::element_array) {}
    const elem_array_expr* cast_elem_array_expr() const override { return this; }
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
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    void set_func_name(const std::string& name);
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
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    op operation = op::none;
    std::string op_name;
};

// A comparison of a weighted sum with a bound.
class inequality final : public base_expression {
public:
    enum class relation : std::uint8_t { none = 0, equal = 1, great = 2, less = 3, leq = 4, geq = 5, weighted_sum = 6 };
    inequality() : base_expression(bformula_type::inequality) {}
    const inequality* cast_inequality() const override { return this; }
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    relation rel = relation::none;
    // The bound; empty for a weighted sum without a comparator.
    math_ptr bound;
};

class var_stmt final : public base_expression {
public:
    var_stmt() : base_expression(bformula_type::var_stmt) {}
    const var_stmt* cast_var_stmt() const override { return this; }
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    std::string name;
    int value = 0;
};

class foralls_stmt final : public base_expression {
public:
    foralls_stmt() : base_expression(bformula_type::foralls_stmt) {}
    const foralls_stmt* cast_foralls_stmt() const override { return this; }
    void fill_tree(bst_ptree& tree) const override;
    void fill_short_tree(bst_ptree& tree) const override;
    expr_ptr expression;
    std::vector<std::shared_ptr<range>> foralls;
};

}  // namespace zb::enc
