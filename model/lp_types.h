#pragma once
// Vocabulary of the LP model types: the constants for "no border", "no
// block" and "no index", the tolerance tests every model type shares, the
// text form of numbers in reports, and the descriptors of rows, columns and
// variable blocks.
//
// - row_info: a constraint or objective row, read as
//   left_border <= row value <= right_border, with its kind (ineq_type).
//   The kind and the borders are independent fields; no setter derives one
//   from the other.
// - column_info: a variable with its kind (var_type), bounds and the index
//   of the block it was created in (c_unknown_var_block for none).
// - variable_block_info: a named N-dimensional array of columns created
//   together; element k (row-major) is column initial_shift + k.
//
// The descriptors are plain copyable values. None of their operations logs
// or allocates: a failed look-up returns c_no_index, a failed test false.
// Setters accept any value, inverted and NaN borders and bounds included.

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/base/basic_types.h"
#include "core/base/static_string.h"
#include "core/base/zb_vector.h"
#include "math/mdn_shape.h"

namespace zb::lp {

// An absent border or bound is -c_infinity (left, lower) or +c_infinity
// (right, upper); there is no large finite stand-in.
inline constexpr double c_infinity = std::numeric_limits<double>::infinity();
// Block index of a column that belongs to no variable block.
inline constexpr unsigned long long c_unknown_var_block = ~0ull;
// Tolerance of the near test (twice the double epsilon).
inline constexpr double c_near_eps = zb::c_zero_tolerance;
// Tolerance of the integrality test (the double epsilon).
inline constexpr double c_integer_eps = 0x1p-52;
// Capacity of every row, column, block and name-map text.
inline constexpr unsigned int c_name_capacity = 250;

using name_string = static_string_t<250>;
using number_string = static_string_t<42>;

// A row, column or block name kept in the room of its characters (a short
// one inside the object), cut to c_name_capacity characters like a
// name_string, which it converts to and from. Rows and columns come by the
// million, so their names do not take the fixed room of a name_string each.
class name_text {
public:
    name_text() = default;
    name_text(const char* text) { set(text); }
    name_text(const std::string& text) { set(text); }
    name_text(const name_string& text) { set(text); }

    void set(const char* text) {
        if (text == nullptr)
            chars.clear();
        else
            take(std::string_view(text));
    }
    void set(const std::string& text) { take(text); }
    void set(const name_string& text) { chars.assign(text.c_str(), text.size()); }
    // The first n characters of `text` (at most the capacity).
    void assign(const char* text, std::size_t n) { take(std::string_view(text, n)); }
    // Appends what fits within the capacity.
    name_text& append(const char* text) {
        if (text != nullptr) take(chars + text);
        return *this;
    }

    const char* c_str() const { return chars.c_str(); }
    std::string_view view() const { return chars; }
    const std::string& str() const { return chars; }
    std::string to_std_string() const { return chars; }
    unsigned int size() const { return static_cast<unsigned int>(chars.size()); }
    unsigned int length() const { return size(); }
    bool empty() const { return chars.empty(); }
    void clear() { chars.clear(); }
    int compare(const char* text) const { return std::strcmp(c_str(), text != nullptr ? text : ""); }
    int compare(const std::string& text) const { return std::strcmp(c_str(), text.c_str()); }
    int compare(const name_string& text) const { return std::strcmp(c_str(), text.c_str()); }
    int compare(const name_text& text) const { return std::strcmp(c_str(), text.c_str()); }
    template <typename T>
    bool operator==(const T& other) const {
        return compare(other) == 0;
    }

    operator name_string() const { return name_string(chars.c_str(), size()); }

private:
    void take(std::string_view text) { chars.assign(text.substr(0, c_name_capacity)); }

    std::string chars;
};

// v is near x when v + 2^-51 >= x and v - 2^-51 <= x (both inclusive); a
// NaN is near nothing.
inline bool is_near(double v, double x) { return v + c_near_eps >= x && v - c_near_eps <= x; }
// The zero test of the model types: values near 0 are never stored.
inline bool is_near_zero(double v) { return zb::is_zero_value(v); }
inline bool is_near_one(double v) { return is_near(v, 1.0); }
// A value counts as non-zero when |v| > 2^-51; a NaN counts as non-zero.
inline bool is_non_zero(double v) { return !is_near_zero(v); }

// Text of a number in reports, files and messages (at most 42 characters):
// "+inf" / "-inf" for infinities; a value in [-2^63, 2^63) within 2^-51 of
// its truncation as that integer ("%zd"); anything else, NaN included,
// through `fraction_format` ("%g" in messages, "%.9f" in solution files).
number_string number_text(double value, const char* fraction_format);

// Kind of a row. The numbering is stored in files and crosses into Python.
enum class ineq_type : std::uint8_t {
    equality = 0,
    less_equal = 1,
    greater_equal = 2,
    objective = 3,
    unknown = 4,
};

// Kind of a column.
enum class var_type : std::uint8_t {
    floating = 0,
    integer = 1,
    binary = 2,
    semi = 3,
    semi_int = 4,
};

// Shape of a column's bounds, as the LP model classifies them.
enum class var_scope_type : std::uint8_t {
    positive = 0,
    negative = 1,
    free = 2,
    fixed = 3,
    boxed = 4,
};

// MPS letter of a kind: "E", "L", "G", "N"; the empty text for any other value.
const char* get_ineq_char(zb::lp::ineq_type kind);
// Relation sign of a kind: "=", "<=", ">=", "[obj]"; the empty text otherwise.
const char* get_ineq_sign(zb::lp::ineq_type kind);
// Printed name of a column kind: "float", "integer", "binary", "semi",
// "semi_int"; "float" for any other value.
const char* get_var_type_name(zb::lp::var_type kind);

class row_info {
public:
    row_info() = default;
    row_info(const std::string& a_name, zb::lp::ineq_type kind, double left = -c_infinity,
             double right = c_infinity)
        : name(a_name), left_border(left), right_border(right), ineq_type(kind) {}

    // Name (cut to 250 characters).
    void set_name(const char* text) { name.set(text); }
    void set_name(const std::string& text) { name.set(text); }
    void set_name(const name_string& text) { name.set(text); }
    const name_text& get_name() const { return name; }
    // Name and kind; the borders stay.
    void set_name_iet(const std::string& text, zb::lp::ineq_type kind) {
        name.set(text);
        ineq_type = kind;
    }

    void set_left_border(double x) { left_border = x; }
    double get_left_border() const { return left_border; }
    void set_right_border(double x) { right_border = x; }
    double get_right_border() const { return right_border; }
    void set_borders(double left, double right) {
        left_border = left;
        right_border = right;
    }
    void add_left_border(double x) { left_border += x; }
    void add_right_border(double x) { right_border += x; }
    // Borders -inf and +inf, kind unknown.
    void reset_borders() {
        left_border = -c_infinity;
        right_border = c_infinity;
        ineq_type = zb::lp::ineq_type::unknown;
    }
    double get_range() const { return right_border - left_border; }
    bool is_border_free() const { return left_border <= -c_infinity && right_border >= c_infinity; }
    // Right border not below the left one (false when either is NaN).
    bool validate_border() const { return right_border >= left_border; }
    // Exactly equal borders under the kind equality.
    bool is_border_fixed() const {
        return left_border == right_border && ineq_type == zb::lp::ineq_type::equality;
    }

    zb::lp::ineq_type get_ineq_type() const { return ineq_type; }
    void set_ineq_type(zb::lp::ineq_type kind) { ineq_type = kind; }
    const char* get_ineq_char() const { return zb::lp::get_ineq_char(ineq_type); }

    number_string left_border_to_string() const { return number_text(left_border, "%g"); }
    number_string right_border_to_string() const { return number_text(right_border, "%g"); }
    // "<name> left sign right"; a text of the zb::ssb ring.
    const char* to_string() const;

    name_text name;
    double left_border = -c_infinity;
    double right_border = c_infinity;
    zb::lp::ineq_type ineq_type = zb::lp::ineq_type::unknown;
};

class column_info {
public:
    static constexpr const char* invalid_name = "invalid_column_name";

    column_info() = default;
    // A binary kind forces the bounds to [0, 1] whatever is passed.
    explicit column_info(const std::string& a_name, double lower = 0.0, double upper = c_infinity,
                unsigned long long block_index = c_unknown_var_block,
                zb::lp::var_type kind = zb::lp::var_type::floating);

    bool is_valid() const { return name.compare(invalid_name) != 0; }
    void set_name(const char* text) { name.set(text); }
    void set_name(const std::string& text) { name.set(text); }
    void set_name(const name_string& text) { name.set(text); }
    const name_text& get_name() const { return name; }

    // Sets the kind; binary also sets the bounds to [0, 1].
    void set_var_type(zb::lp::var_type kind) {
        var_type = kind;
        if (kind == zb::lp::var_type::binary) set_var_bound(0.0, 1.0);
    }
    zb::lp::var_type get_var_type() const { return var_type; }
    // Kind only; the bounds stay.
    void set_double() { var_type = zb::lp::var_type::floating; }
    void set_integer() { var_type = zb::lp::var_type::integer; }
    void set_binary() { var_type = zb::lp::var_type::binary; }
    void set_semi() { var_type = zb::lp::var_type::semi; }
    void set_semi_int() { var_type = zb::lp::var_type::semi_int; }
    bool is_double() const { return var_type == zb::lp::var_type::floating; }
    bool is_integer() const { return var_type == zb::lp::var_type::integer; }
    bool is_binary() const { return var_type == zb::lp::var_type::binary; }
    bool is_semi() const { return var_type == zb::lp::var_type::semi; }
    bool is_semi_int() const { return var_type == zb::lp::var_type::semi_int; }

    void set_var_block_index(unsigned long long k) { var_block_index = k; }
    unsigned long long get_var_block_index() const { return var_block_index; }

    double get_lower_var_bound() const { return lower_var_bound; }
    double get_upper_var_bound() const { return upper_var_bound; }
    void set_lower_var_bound(double x) { lower_var_bound = x; }
    void set_upper_var_bound(double x) { upper_var_bound = x; }
    void set_var_bound(double lower, double upper) {
        lower_var_bound = lower;
        upper_var_bound = upper;
    }
    void add_lower_var_bound(double x) { lower_var_bound += x; }
    void add_upper_var_bound(double x) { upper_var_bound += x; }
    void set_var_as_free() { set_var_bound(-c_infinity, c_infinity); }
    void set_var_as_positive() { set_var_bound(0.0, c_infinity); }
    void set_var_as_negative() { set_var_bound(-c_infinity, 0.0); }
    void set_var_as_fixed(double v) { set_var_bound(v, v); }

    bool is_var_free() const { return lower_var_bound <= -c_infinity && upper_var_bound >= c_infinity; }
    bool is_var_positive() const { return is_near_zero(lower_var_bound) && upper_var_bound >= c_infinity; }
    bool is_default_bound() const { return is_var_positive(); }
    bool is_var_negative() const { return lower_var_bound <= -c_infinity && is_near_zero(upper_var_bound); }
    bool is_var_fixed() const { return lower_var_bound == upper_var_bound; }
    bool is_var_boxed() const {
        return lower_var_bound > -c_infinity && upper_var_bound < c_infinity && lower_var_bound < upper_var_bound;
    }
    // Upper bound not below the lower one (false when either is NaN).
    bool is_valid_var_bound() const { return upper_var_bound >= lower_var_bound; }
    bool validate_bound() const { return is_valid_var_bound(); }

    // An integer column whose bounds lie at 0 or 1 becomes binary.
    void validate_integer();
    // Pulls the bounds of a binary column into {0, 1}; false when a finite
    // bound had to be replaced (an infinite one is a harmless replacement).
    bool validate_binary();
    zb::lp::var_scope_type get_var_scope_type() const;

    number_string lower_var_bound_to_str() const { return number_text(lower_var_bound, "%g"); }
    number_string upper_var_bound_to_str() const { return number_text(upper_var_bound, "%g"); }
    // "<name> (var_type=..) [lower=.., upper=..] {block=..}"; a text of the
    // zb::ssb ring. A column of no block prints block -1.
    const char* to_string() const;

    name_text name{invalid_name};
    double lower_var_bound = 0.0;
    double upper_var_bound = c_infinity;
    unsigned long long var_block_index = c_unknown_var_block;
    zb::lp::var_type var_type = zb::lp::var_type::floating;
};

class variable_block_info : public column_info {
public:
    variable_block_info() = default;
    // The column part as column_info's constructor builds it (binary forces
    // [0, 1]); the shape copied; initial shift 0.
    variable_block_info(const std::string& a_name, const zb::math::mdn_shape& in_shape, double lower = 0.0,
                        double upper = c_infinity, unsigned long long block_index = c_unknown_var_block,
                        zb::lp::var_type kind = zb::lp::var_type::floating)
        : column_info(a_name, lower, upper, block_index, kind), shape(in_shape) {}

    // Overwrites name, bounds (exactly as given, also for binary), block
    // index, kind and shape; the initial shift becomes 0.
    void init(const std::string& a_name, const zb::math::mdn_shape& in_shape, double lower, double upper,
              unsigned long long block_index, zb::lp::var_type kind);

    const zb::math::mdn_shape& get_shape() const { return shape; }
    void set_shape(const zb::math::mdn_shape& in_shape) { shape = in_shape; }
    unsigned long long get_item_count() const { return shape.get_item_count(); }
    void set_initial_shift(unsigned long long k) { initial_shift = k; }
    unsigned long long get_initial_shift() const { return initial_shift; }

    // Column of element pos (row-major), or c_no_index past the last element.
    unsigned long long get_var_index_by_pos(unsigned long long pos) const {
        return pos < shape.get_item_count() ? initial_shift + pos : c_no_index;
    }
    // Column of a nine-slot index tuple, or c_no_index when it lies outside.
    unsigned long long get_var_index_by_ushape(const zb::math::ushape_t& indexes) const;
    // Column of a short index list: entries of 0 or less count as 0, an
    // empty list or one of 10 or more entries means the first element.
    unsigned long long get_var_index_by_uinfo(const zb::zb_vector<int>& indexes) const;

    zb::math::mdn_shape shape;
    unsigned long long initial_shift = 0;
};

}  // namespace zb::lp
