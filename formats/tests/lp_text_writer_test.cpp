// The LP text writer: the exact text of a small model, the number texts,
// what the format cannot carry, and round trips through the reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "formats/lp_text_parser.h"
#include "formats/tests/lp_text_test_env.h"
#include "formats/tests/model_view.h"
#include "model/lp_storage.h"

namespace {

using zb::kova::ibm_lp_parser;
using zb::lp::c_infinity;
using zb::lp::ineq_type;
using zb::lp::lp_storage;
using zb::lp::var_type;

std::shared_ptr<lp_storage> make_storage(const std::vector<std::string>& columns) {
    auto storage = std::make_shared<lp_storage>();
    storage->set_model_name("m");
    for (const std::string& name : columns) storage->add_var(name);
    return storage;
}

std::uint64_t add_row(lp_storage& storage, const char* name, ineq_type type, double rhs,
                      const std::vector<std::pair<std::uint64_t, double>>& cells) {
    const std::uint64_t row = storage.add_row_info(type, name);
    storage.set_row_rhs(row, rhs);
    for (const auto& [col, value] : cells) storage.add_cell(row, col, value);
    return row;
}

// Writes the storage; the text written, or "<refused>" when the write failed.
std::string write_lp(zb::testing::lp_text_env& env, const std::shared_ptr<lp_storage>& storage,
                     const std::string& name = "out.lp") {
    ibm_lp_parser parser;
    parser.storage = storage;
    const std::string path = env.path(name);
    if (!parser.save_data_to_file(path)) return "<refused>";
    return env.read(path);
}

std::shared_ptr<lp_storage> read_valid_lp(zb::testing::lp_text_env& env, const std::string& text,
                                          const std::string& name) {
    ibm_lp_parser parser;
    const bool ok = parser.parse_file_data(env.file(name, text));
    EXPECT_TRUE(ok) << text;
    return ok ? parser.storage : nullptr;
}

// The model as the writer keeps it: the writer names an unnamed objective.
zb::testing::model_view model_view(const lp_storage& s) {
    zb::testing::model_view view(s);
    if (view.objective_name.empty()) view.objective_name = "obj";
    return view;
}

// Reads a written text back; it must give the model that was written.
void expect_reads_back(zb::testing::lp_text_env& env, const std::string& text, const lp_storage& written) {
    const auto back = read_valid_lp(env, text, "back.lp");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(model_view(*back), model_view(written));
}

TEST(lp_text_writer, small_model_text_line_by_line) {
    zb::testing::lp_text_env env;
    auto s = make_storage({"x", "y"});
    add_row(*s, "c1", ineq_type::greater_equal, 1, {{0, 1}, {1, 1}});
    add_row(*s, "c2", ineq_type::equality, 0, {{0, 1}, {1, -1}});
    s->add_objective_item(0, 3);
    s->add_objective_item(1, 1);
    s->set_var_as_integer(0);
    s->set_var_bound_info(1, 0, 4);
    EXPECT_EQ(write_lp(env, s),
              "\\ name m \n"
              "minimize \n"
              "   obj: 3 x + y \n"
              "subject to \n"
              "   c1:  x + y  >= 1 \n"
              "   c2:  x - y  = 0 \n"
              "bounds \n"
              "   0 <= y <= 4 \n"
              "generals \n"
              "   x \n"
              "end \n");
    EXPECT_EQ(s->get_file_name(), env.path("out.lp"));
    EXPECT_TRUE(env.logged_part("CPLX_LP data [size = 135] successfully saved to file <" + env.path("out.lp") + ">"));
}

TEST(lp_text_writer, coefficients_keep_full_precision) {
    struct row {
        double value;
        const char* text;
    };
    const row rows[] = {
        {2.5, "+ 2.5 y "},
        {-2.5, "-2.5 y "},
        {3, "+ 3 y "},
        {-3, "-3 y "},
        {1, "+ y "},
        {-1, "- y "},
        {0.1, "+ 0.1 y "},
        {1.0 / 3.0, "+ 0.3333333333333333 y "},
        {3.0000000000000004, "+ 3.0000000000000004 y "},
        {1 + 0x1p-52, "+ 1.0000000000000002 y "},
        {1e20, "+ 1e+20 y "},
        {5e18, "+ 5000000000000000000 y "},
        {-1.25e-10, "-1.25e-10 y "},
    };
    for (const row& r : rows) {
        zb::testing::lp_text_env env;
        auto s = make_storage({"x", "y"});
        add_row(*s, "c1", ineq_type::less_equal, 1, {{0, 2}, {1, r.value}});
        s->add_objective_item(0, 1);
        const std::string text = write_lp(env, s);
        EXPECT_NE(text.find(std::string("   c1: 2 x ") + r.text + " <= 1 \n"), std::string::npos) << r.text << "\n"
                                                                                               << text;
        const auto back = read_valid_lp(env, text, "back.lp");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->cells[1].value, r.value) << r.text;
    }
}

TEST(lp_text_writer, right_hand_sides_and_bounds_keep_full_precision) {
    zb::testing::lp_text_env env;
    auto s = make_storage({"x", "y", "z"});
    add_row(*s, "c1", ineq_type::less_equal, 0.1 + 0.2, {{0, 1}});
    add_row(*s, "c2", ineq_type::greater_equal, -1e-7, {{1, 1}});
    s->add_objective_item(0, 1);
    s->set_var_bound_info(0, -c_infinity, c_infinity);
    s->set_var_bound_info(1, 1.0 / 3.0, 2.5);
    s->set_var_bound_info(2, -4, c_infinity);
    const std::string text = write_lp(env, s);
    EXPECT_NE(text.find("   c1:  x  <= 0.30000000000000004 \n"), std::string::npos) << text;
    EXPECT_NE(text.find("   c2:  y  >= -1e-07 \n"), std::string::npos) << text;
    EXPECT_NE(text.find("bounds \n   -inf <= x <= +inf \n   0.3333333333333333 <= y <= 2.5 \n   -4 <= z <= +inf \n"),
              std::string::npos)
        << text;
}

TEST(lp_text_writer, every_column_reaches_the_file_in_its_order) {
    zb::testing::lp_text_env env;
    auto s = make_storage({"a", "b", "unused", "d"});
    add_row(*s, "c1", ineq_type::less_equal, 4, {{3, 1}, {1, 2}});
    s->add_objective_item(3, 5);
    const std::string text = write_lp(env, s);
    EXPECT_NE(text.find("   obj: 0 a + 0 b + 0 unused + 5 d \n"), std::string::npos) << text;
    expect_reads_back(env, text, *s);
}

TEST(lp_text_writer, binary_columns_get_bound_lines_only_when_not_zero_one) {
    zb::testing::lp_text_env env;
    auto s = make_storage({"b01", "b11", "i"});
    add_row(*s, "c1", ineq_type::less_equal, 4, {{0, 1}, {1, 1}, {2, 1}});
    s->add_objective_item(0, 1);
    s->set_spec_var_type(0, var_type::binary);
    s->set_spec_var_type(1, var_type::binary);
    s->set_var_bound_info(1, 1, 1);
    s->set_var_as_integer(2);
    const std::string text = write_lp(env, s);
    EXPECT_NE(text.find("bounds \n   1 <= b11 <= 1 \nbinaries \n   b01 b11 \ngenerals \n   i \nend \n"),
              std::string::npos)
        << text;
    expect_reads_back(env, text, *s);
}

TEST(lp_text_writer, rows_are_written_by_their_borders) {
    zb::testing::lp_text_env env;
    auto s = make_storage({"x"});
    s->add_objective_item(0, 1);
    struct row {
        ineq_type type;
        double left;
        double right;
        const char* tail;
    };
    const row rows[] = {
        {ineq_type::less_equal, -c_infinity, 3, " <= 3 \n"},
        {ineq_type::greater_equal, 2, c_infinity, " >= 2 \n"},
        {ineq_type::equality, 5, 5, " = 5 \n"},
        // A kind that does not fit the borders: the borders win.
        {ineq_type::less_equal, 2, c_infinity, " >= 2 \n"},
        {ineq_type::less_equal, 7, 7, " = 7 \n"},
        // Free rows.
        {ineq_type::unknown, -c_infinity, c_infinity, " <= +inf \n"},
        {ineq_type::greater_equal, -c_infinity, c_infinity, " >= -inf \n"},
        {ineq_type::objective, -c_infinity, c_infinity, " <= +inf \n"},
        // Infinite right-hand sides under their own sign.
        {ineq_type::equality, c_infinity, c_infinity, " = +inf \n"},
        {ineq_type::less_equal, -c_infinity, -c_infinity, " <= -inf \n"},
    };
    for (const row& r : rows) {
        const std::uint64_t i = s->add_row_info(r.type, ("r" + std::to_string(s->get_row_count())).c_str());
        s->set_row_borders(i, r.left, r.right);
        s->add_cell(i, 0, 1);
    }
    const std::string text = write_lp(env, s);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_NE(text.find("   r" + std::to_string(i) + ":  x " + rows[i].tail), std::string::npos) << i << text;
    }
    const auto back = read_valid_lp(env, text, "back.lp");
    ASSERT_NE(back, nullptr);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        if (rows[i].type == ineq_type::equality || rows[i].type == ineq_type::greater_equal) {
            EXPECT_EQ(back->get_ineq_type(i), rows[i].type) << i;
        }
        EXPECT_EQ(back->get_row_left_border(i), rows[i].left) << i;
        EXPECT_EQ(back->get_row_right_border(i), rows[i].right) << i;
    }
}

TEST(lp_text_writer, what_the_format_cannot_carry_is_refused) {
    struct row {
        const char* label;
        std::function<void(lp_storage&)> change;
        std::string message;
    };
    const row rows[] = {
        {"blank in a column name", [](lp_storage& s) { s.col_infos[1].set_name("y z"); },
         "Column <y z> (index = 1) cannot be written in CPLX_LP format: name holds a blank or a character the "
         "format reads as a sign or an operator."},
        {"sign in a column name", [](lp_storage& s) { s.col_infos[1].set_name("y-1"); },
         "Column <y-1> (index = 1) cannot be written in CPLX_LP format: name holds a blank or a character the "
         "format reads as a sign or an operator."},
        {"block element name", [](lp_storage& s) { s.col_infos[1].set_name("x[0,1]"); },
         "Column <x[0,1]> (index = 1) cannot be written in CPLX_LP format: name holds a blank or a character the "
         "format reads as a sign or an operator."},
        {"digit first", [](lp_storage& s) { s.col_infos[1].set_name("2y"); },
         "Column <2y> (index = 1) cannot be written in CPLX_LP format: name begins with a digit or a point."},
        {"value name", [](lp_storage& s) { s.col_infos[1].set_name("Inf"); },
         "Column <Inf> (index = 1) cannot be written in CPLX_LP format: name reads as a value."},
        {"empty column name", [](lp_storage& s) { s.col_infos[1].set_name(""); },
         "Column <> (index = 1) cannot be written in CPLX_LP format: name is empty."},
        {"unset column name", [](lp_storage& s) { s.resize_col_infos_memory(3); },
         "Column <invalid_column_name> (index = 2) cannot be written in CPLX_LP format: name is not set."},
        {"duplicate column names", [](lp_storage& s) { s.col_infos[1].set_name("x"); },
         "Column <x> (index = 1) cannot be written in CPLX_LP format: name is duplicated."},
        {"nan bound", [](lp_storage& s) { s.col_infos[0].upper_var_bound = std::nan(""); },
         "Column <x> (index = 0) cannot be written in CPLX_LP format: a bound is not a number."},
        {"infinite objective", [](lp_storage& s) { s.objective[0] = c_infinity; },
         "Column <x> (index = 0) cannot be written in CPLX_LP format: its objective coefficient is not a finite "
         "number."},
        {"ranged row", [](lp_storage& s) { s.set_row_borders(0, 1, 4); },
         "Row <c1> (index = 0) [1, 4] cannot be written in CPLX_LP format: it has two different finite borders "
         "and the format has no ranged rows."},
        {"nan border", [](lp_storage& s) { s.set_row_borders(0, -c_infinity, std::nan("")); },
         "Row <c1> (index = 0) [-inf, nan] cannot be written in CPLX_LP format: a border is not a number."},
        {"row name with a colon", [](lp_storage& s) { s.row_infos[0].set_name("c:1"); },
         "Row <c:1> (index = 0) [-inf, 4] cannot be written in CPLX_LP format: name holds a blank, a colon or a "
         "backslash."},
        {"duplicate row names", [](lp_storage& s) { add_row(s, "c1", ineq_type::less_equal, 1, {{0, 1}}); },
         "Row <c1> (index = 1) [-inf, 1] cannot be written in CPLX_LP format: name is duplicated."},
        {"objective name with a blank", [](lp_storage& s) { s.set_objective_name("my obj"); },
         "Objective name <my obj> cannot be written in CPLX_LP format: name holds a blank, a colon or a backslash."},
        {"nan cell", [](lp_storage& s) { s.cells[0].value = std::nan(""); },
         "Coefficient of column <x> in row <c1> cannot be written in CPLX_LP format: nan is not a finite number."},
        {"infinite offset", [](lp_storage& s) { s.set_objective_offset(-c_infinity); },
         "Objective offset -inf cannot be written in CPLX_LP format: it is not a finite number."},
    };
    for (const row& r : rows) {
        zb::testing::lp_text_env env;
        auto s = make_storage({"x", "y"});
        add_row(*s, "c1", ineq_type::less_equal, 4, {{0, 1}, {1, 1}});
        s->add_objective_item(0, 1);
        r.change(*s);
        EXPECT_EQ(write_lp(env, s), "<refused>") << r.label;
        EXPECT_TRUE(env.logged(r.message)) << r.label << ": " << r.message;
        EXPECT_FALSE(env.message_starting("1 items of the model cannot be written in CPLX_LP format: file <").empty())
            << r.label;
        EXPECT_TRUE(env.read(env.path("out.lp")).empty()) << r.label;
    }
}

TEST(lp_text_writer, long_names_are_written_whole_and_long_rows_are_broken) {
    zb::testing::lp_text_env env;
    std::vector<std::string> names;
    for (int k = 0; k < 200; ++k) names.push_back(std::string(245, 'v') + std::to_string(10000 + k));
    auto s = make_storage(names);
    std::vector<std::pair<std::uint64_t, double>> cells;
    for (std::uint64_t k = 0; k < names.size(); ++k) cells.emplace_back(k, 1.0 + static_cast<double>(k));
    add_row(*s, "wide", ineq_type::less_equal, 7, cells);
    s->add_objective_item(0, 1);
    const std::string text = write_lp(env, s);
    EXPECT_NE(text.find(names[199]), std::string::npos);
    EXPECT_NE(text.find("\n     + 4 " + names[3]), std::string::npos);
    std::size_t longest = 0;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    EXPECT_LT(longest, 600u + 260u);
    expect_reads_back(env, text, *s);
}

TEST(lp_text_writer, quadratic_objective_and_offset_read_back) {
    zb::testing::lp_text_env env;
    auto s = make_storage({"x", "y", "z"});
    add_row(*s, "c1", ineq_type::less_equal, 4, {{0, 1}, {1, 1}, {2, 1}});
    s->add_objective_item(0, 1);
    s->set_objective_offset(-2.5);
    s->set_objective_quad_item(0, 0, 0.5);
    s->set_objective_quad_item(1, 0, -3);
    s->set_objective_quad_item(2, 2, 1.0 / 7.0);
    s->set_maximization(true);
    s->set_objective_name("profit");
    const std::string text = write_lp(env, s);
    EXPECT_NE(text.find("   profit:  x + 0 y + 0 z -2.5 + [ 0.5 x ^ 2 -3 y * x + 0.14285714285714285 z ^ 2 ] \n"),
              std::string::npos)
        << text;
    expect_reads_back(env, text, *s);
}

TEST(lp_text_writer, a_failed_file_write_is_reported_as_failure) {
    zb::testing::lp_text_env env;
    auto s = make_storage({"x"});
    add_row(*s, "c1", ineq_type::less_equal, 4, {{0, 1}});
    s->add_objective_item(0, 1);
    ibm_lp_parser parser;
    parser.storage = s;
    EXPECT_FALSE(parser.save_data_to_file("/proc/velmar_no_such_dir/out.lp"));
    EXPECT_TRUE(env.message_starting("CPLX_LP data [size").empty());
}

TEST(lp_text_writer, generated_name_comes_from_the_log_file) {
    zb::testing::lp_text_env env;
    env.log().set_file_name(env.path("run"));
    auto s = make_storage({"x"});
    add_row(*s, "c1", ineq_type::less_equal, 4, {{0, 1}});
    s->add_objective_item(0, 1);
    ibm_lp_parser parser;
    parser.storage = s;
    ASSERT_TRUE(parser.save_data_to_file(""));
    EXPECT_EQ(s->get_file_name(), env.path("run") + "_(m)_out.lp");
    EXPECT_FALSE(env.read(s->get_file_name()).empty());
}

TEST(lp_text_writer, report_coefficient_texts) {
    struct row {
        double value;
        bool first;
        bool plain;
        const char* text;
    };
    const row rows[] = {
        {c_infinity, false, false, "+inf"},
        {-c_infinity, true, true, "-inf"},
        {1, true, false, ""},
        {1 + 1e-16, false, false, "+"},
        {-1, false, false, "-"},
        {1, false, true, "+ 1"},
        {-1, true, true, "-1"},
        {3, true, false, "3"},
        {3, false, false, "+ 3"},
        {-3, false, false, "-3"},
        {5e18, false, false, "+ 5000000000000000000"},
        {2.5, true, false, "2.5"},
        {2.5, false, false, "+ 2.5"},
        {-2.5, false, false, "-2.5"},
        {0, false, true, "+ 0"},
        {0, true, true, "0"},
        {1e20, false, false, "+ 1e+20"},
        {1.0 / 3.0, false, false, "+ 0.333333"},
    };
    for (const row& r : rows) {
        EXPECT_STREQ(zb::math::value_to_string_plus(r.value, r.first, r.plain).c_str(), r.text)
            << r.value << " " << r.first << " " << r.plain;
    }
}

// LP text -> storage -> LP text -> storage gives the same storage.
TEST(lp_text_writer, round_trips_of_small_models) {
    const char* const models[] = {
        "max\n obj: 3 x + 2 y - 4\nst\n c1: x + y <= 4\n c2: x + 3 y >= -2.5\n c3: x - y = 0.1\nend\n",
        "minimize\n cost: 0.1 a + 0.2 b + 1e-9 c\nsubject to\n r1: a + b + c >= 1\n r2: 2 a - 3.5 c <= 1e6\n"
        "bounds\n a free\n -5 <= b <= 5\n c <= 1e3\n 2 <= d\nintegers\n b\nbinaries\n e\nend\n",
        "min\n obj: [ x ^ 2 + 2 x * y + 2 y * x + 3 y ^ 2 ] / 2 + x\nst\n c: x + y >= 1\nend\n",
        // A negative quadratic part, with terms after it.
        "min\n obj: x - [ 2 x ^ 2 - 4 x * y ] / 2 + 3 y - 1.5\nst\n c: x + y >= 1\nend\n",
        "max\n obj: -[ x * y ] + 0 x\nst\n c: x + y <= 1\nend\n",
        "max\n x + y\nst\n x + y <= 1\n x - y >= -1\nsemi-continuous\n y\nsemi-integer\n x\nbounds\n y <= 8\n"
        " x <= 9\nend\n",
        "max\n obj: x\nend\n",
        "min\n obj: 1.7976931348623157e308 x + 1e-300 y\nst\n c: x + y >= 2.2250738585072014e-308\nend\n",
    };
    for (const char* model : models) {
        zb::testing::lp_text_env env;
        const auto first = read_valid_lp(env, model, "first.lp");
        ASSERT_NE(first, nullptr) << model;
        const std::string text = write_lp(env, first);
        ASSERT_NE(text, "<refused>") << model;
        const auto second = read_valid_lp(env, text, "second.lp");
        ASSERT_NE(second, nullptr) << text;
        EXPECT_EQ(model_view(*first), model_view(*second)) << model << "\n" << text;
        // Writing again gives the same text after the name line.
        const std::string again = write_lp(env, second, "again.lp");
        EXPECT_EQ(again.substr(again.find('\n')), text.substr(text.find('\n'))) << model;
    }
}

}  // namespace
