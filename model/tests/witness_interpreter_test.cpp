/*
 * Turns solver results back into the arrays that a model's variable names describe, and checks
 * this on a SAT path and an LP path. For SAT, a name-to-number mapping becomes tables, signed
 * literals are applied to them, and a base name yields an array of 1, 0, or -1 for unknown. For
 * LP, a storage and a solution are kept and a named block is read as doubles. Order matters:
 * building tables discards values, and reading before a successful apply gives a null pointer and
 * a log message. Many expectations compare exact log texts, so rewording a message breaks them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/testing/test_root.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "model/var_mapping.h"
#include "model/witness_data.h"
#include "model/witness_interpreter.h"

using zb::zb_vector;
using zb::wit::index_node;
using zb::wit::witness_data;
using zb::wit::witness_interpreter;

namespace {

using mapping_names = std::vector<std::pair<std::string, unsigned long long>>;

// A name repeated in the list would keep only its last number, because add_var replaces. The list
// order is lost in the unordered map, so expectations must not lean on it.
std::shared_ptr<zb::var_mapping> mapping_of(const mapping_names& name_list) {
    auto mapping = std::make_shared<zb::var_mapping>();
    for (const auto& [name, number] : name_list) mapping->add_var(name, number);
    return mapping;
}

// The count is the list length, so the list is a full witness only when its k-th literal, counted
// from 1, names variable k: {1, -2} makes variable 1 true and variable 2 false. An ill-formed list
// such as {2, 1} is built just as readily and left for the interpreter to refuse.
std::shared_ptr<witness_data> witness_of(const std::vector<int>& lits) {
    auto w = std::make_shared<witness_data>();
    w->variable_count = lits.size();
    for (int lit : lits) w->add_witness_item(lit);
    return w;
}

// Widened to int because GoogleTest prints signed char elements as characters, which would make a
// failed comparison hard to read.
std::vector<int> values_of(const zb::math::mdn_array_t<signed char>& array) {
    return std::vector<int>(array.get_data().begin(), array.get_data().end());
}

// GoogleTest constructs a new fixture for each test, so no tables carry over between tests. The
// capture also receives messages of interpreters that a test creates locally; reset it, or look
// for a distinctive text, when several of them may log the same thing.
class interpreter_test : public ::testing::Test {
protected:
    // Maps the names and builds the tables.
    bool build(const mapping_names& name_list, bool only_main_vars = true) {
        // Only the mapping is replaced here. Tables from an earlier build in the same test stay
        // until clear_maps or reset_data.
        interpreter.set_var_mapping(mapping_of(name_list));
        return interpreter.build_mapping_tables(only_main_vars);
    }
    bool logged(const std::string& text) const { return capture.contains(text); }
    std::size_t count_of(const std::string& text) const { return capture.count(text); }

    // Declared before the interpreter so that it is constructed first and destroyed last.
    zb::testing::log_capture capture;
    witness_interpreter interpreter;
};

TEST_F(interpreter_test, names_split_into_base_and_indexes) {
    struct row {
        const char* name;
        bool mapped;
        std::string base;
        std::vector<int> indexes;
    };
    // An empty index ends the list: x[1,,2] keeps {1}, while a[] and x[, 1] have nothing before
    // the gap and are refused. Only the first bracket pair counts, so x[1][2] also gives {1}. A
    // non-integer, a value too large for int or a missing closing bracket refuses the whole name,
    // and so does a blank base.
    const row rows[] = {
        {"x[1]", true, "x", {1}},
        {"q [ 3 , -4 ]", true, "q", {3, -4}},
        {"  \tvar[0,1,2]", true, "var", {0, 1, 2}},
        {"x[+7]", true, "x", {7}},
        {"x[1,,2]", true, "x", {1}},
        {"x[1][2]", true, "x", {1}},
        {"a[]", false, "", {}},
        {"abc", false, "", {}},
        {"plain_name", false, "", {}},
        {"    ", false, "", {}},
        {"  [1]", false, "", {}},
        {" \r[1]", false, "", {}},
        {"x[1", false, "", {}},
        {"x[a]", false, "", {}},
        {"x[1.5]", false, "", {}},
        {"x[99999999999]", false, "", {}},
        {"x[, 1]", false, "", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Both outputs start with leftovers to catch a parse that fails to overwrite them. The 9
        // must be gone after a refusal as well as after a success; the base is compared only for
        // accepted names.
        std::string base = "stale";
        zb_vector<int> indexes{9};
        EXPECT_EQ(interpreter.parse_indexes(r.name, base, indexes, false), r.mapped);
        if (r.mapped) {
            EXPECT_EQ(base, r.base);
            EXPECT_EQ(std::vector<int>(indexes.begin(), indexes.end()), r.indexes);
        } else {
            EXPECT_TRUE(indexes.empty());
        }
    }

    // Auxiliary base names are refused only when asked to, and only exactly.
    interpreter.set_auxiliary_vars({"_bxpr_aux", "_pbct_aux"});
    std::string base;
    zb_vector<int> indexes;
    // The last argument alone decides here: the same registered name is refused with true and
    // accepted with false.
    EXPECT_FALSE(interpreter.parse_indexes("_bxpr_aux[5]", base, indexes, true));
    EXPECT_TRUE(interpreter.parse_indexes("_bxpr_aux[5]", base, indexes, false));
    EXPECT_TRUE(interpreter.parse_indexes("_bxpr[5]", base, indexes, true));
    EXPECT_FALSE(interpreter.check_auxiliary_var_name("_bxpr"));
    EXPECT_FALSE(interpreter.check_auxiliary_var_name("_BXPR_AUX"));
    EXPECT_TRUE(interpreter.check_auxiliary_var_name("_pbct_aux"));
}

TEST_F(interpreter_test, values_take_their_index_positions) {
    struct row {
        const char* name;
        mapping_names entries;
        std::vector<int> witness;
        std::string base;
        std::vector<unsigned> dims;
        std::vector<int> values;
        bool all_filled;
    };
    // Each dimension is the largest index seen plus 1, and positions run with the last index
    // fastest. For x, indexes 1 and 2 give size 3, and position 0 has no variable, so it stays -1.
    // For m, the shape is 2 by 2: m[1,1] is true at position 1*2+1 = 3, and m[1] counts as m[1,0],
    // false at position 2, which gives {-1, -1, 0, 1}.
    const row rows[] = {
        {"one dimension with a gap at 0", {{"x[1]", 1}, {"x[2]", 2}}, {1, -2}, "x", {3}, {-1, 1, 0}, false},
        {"two by two",
         {{"y[0,0]", 1}, {"y[0,1]", 2}, {"y[1,0]", 3}, {"y[1,1]", 4}},
         {1, -2, -3, 4},
         "y",
         {2, 2},
         {1, 0, 0, 1},
         true},
        {"numbers out of order",
         {{"z[1]", 3}, {"z[0]", 1}, {"other[0]", 2}},
         {-1, 2, 3},
         "z",
         {2},
         {0, 1},
         true},
        {"shorter tuples fill the first positions", {{"m[1,1]", 1}, {"m[1]", 2}}, {1, -2}, "m", {2, 2},
         {-1, -1, 0, 1}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A separate interpreter for each row, since tables would otherwise keep the names and
        // nodes of the rows before.
        witness_interpreter fresh;
        fresh.set_var_mapping(mapping_of(r.entries));
        ASSERT_TRUE(fresh.build_mapping_tables(true));
        ASSERT_TRUE(fresh.apply_sat_witness(witness_of(r.witness)));
        // Building the tables logs a message even on success, so the log is emptied here. What it
        // holds afterwards comes from get_sat_var_values alone, which the emptiness check below
        // needs.
        capture.log().reset();
        const auto values = fresh.get_sat_var_values(r.base);
        ASSERT_NE(values, nullptr);
        // The shape has room for nine dimensions, and those the names do not use must read 1
        // rather than 0, so that the product of all nine is still the element count.
        for (std::size_t k = 0; k < 9; ++k) {
            EXPECT_EQ(values->get_shape().get_dim(k), k < r.dims.size() ? r.dims[k] : 1u) << k;
        }
        EXPECT_EQ(values_of(*values), r.values);
        EXPECT_EQ(capture.entries().empty(), r.all_filled);
    }

    // The warning of the first case names the base, the found and the total.
    build({{"x[1]", 1}, {"x[2]", 2}});
    // The total of 3 counts array positions, not variables: x[1] and x[2] fill two, and position 0
    // is the missing one.
    ASSERT_TRUE(interpreter.apply_sat_witness(witness_of({1, -2})));
    ASSERT_NE(interpreter.get_sat_var_values("x"), nullptr);
    EXPECT_TRUE(logged("Not all elements of mdn_array_t for variable <x> were filled (2 of 3)."));
}

TEST_F(interpreter_test, only_indexed_solver_variables_are_mapped) {
    // Only x[1] survives. Number 0 is no solver variable, so x[0] goes although its name parses;
    // plain and a[] have no index. 2147483648 is one more than a 32-bit int can hold, and 2^32 + 4
    // would turn into 4 if it were cut to 32 bits, which the lookup of node 4 rules out.
    EXPECT_TRUE(build({{"dummy_var", 0},
                       {"x[0]", 0},
                       {"plain", 1},
                       {"a[]", 2},
                       {"x[1]", 3},
                       {"big[0]", 2147483648ull},
                       {"wrap[0]", (1ull << 32) + 4}}));
    EXPECT_EQ(interpreter.get_index_node_map().size(), 1u);
    EXPECT_FALSE(interpreter.get_node(3).is_empty());
    // Base names are numbered from 1. Getting 1 for x, whatever order the map is walked in, also
    // shows that refused entries use up no number.
    EXPECT_EQ(interpreter.get_name(1), "x");
    EXPECT_EQ(interpreter.get_name_number("x"), 1);
    EXPECT_TRUE(interpreter.get_node(4).is_empty());
    EXPECT_TRUE(logged("wit interpreter : Building variable mapping tables was completed successfully (only main vars = "
                       "true)."));

    // A mapping without a single indexed name yields no node, and that counts as a failed build,
    // not as an empty success.
    witness_interpreter none;
    none.set_var_mapping(mapping_of({{"plain", 1}}));
    EXPECT_FALSE(none.build_mapping_tables(true));
    EXPECT_TRUE(logged("wit interpreter : Building variable mapping tables failed."));

    witness_interpreter unset;
    EXPECT_EQ(unset.get_var_mapping(), nullptr);
    EXPECT_FALSE(unset.build_mapping_tables(true));
    EXPECT_TRUE(logged("Variable mapping is null."));
}

TEST_F(interpreter_test, tuples_that_fit_no_array_are_skipped_with_a_warning) {
    // The limit applies to the whole array of a base name, not to one tuple. Alone, v[20000,0] and
    // v[0,20000] need 20001 elements each; together they need 20001 by 20001 = 400040001, above
    // 134217728, so number 6 is dropped and number 5 stays. A single index is enough for h, which
    // would need 200000001.
    ASSERT_TRUE(build({{"w[0]", 1},
                       {"w[-1]", 2},
                       {"t[0,0,0,0,0,0,0,0,0,1]", 3},
                       {"h[200000000]", 4},
                       {"v[20000,0]", 5},
                       {"v[0,20000]", 6},
                       {"w[2]", 7}}));
    const auto& nodes = interpreter.get_index_node_map();
    EXPECT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes.count(1) + nodes.count(5) + nodes.count(7), 3u);
    EXPECT_TRUE(logged("Witness interpreter: var <w>(2) with indexes [-1] is skipped: negative index."));
    EXPECT_TRUE(logged(
        "Witness interpreter: var <t>(3) with indexes [0, 0, 0, 0, 0, 0, 0, 0, 0, 1] is skipped: more than 9 indexes."));
    EXPECT_TRUE(logged("Witness interpreter: var <h>(4) with indexes [200000000] is skipped: array of more than "
                       "134217728 elements needed."));
    EXPECT_TRUE(logged("Witness interpreter: var <v>(6) with indexes [0, 20000] is skipped: array of more than "
                       "134217728 elements needed."));

    // The witness must still cover variables 2, 3, 4 and 6, whose names were skipped; their
    // literals simply have no node to go to. w has size 3 from index 2, so the skipped w[-1]
    // leaves no trace and w[1] stays -1.
    ASSERT_TRUE(interpreter.apply_sat_witness(witness_of({1, 2, 3, 4, -5, 6, -7})));
    const auto w = interpreter.get_sat_var_values("w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(values_of(*w), (std::vector<int>{1, -1, 0}));
    const auto v = interpreter.get_sat_var_values("v");
    ASSERT_NE(v, nullptr);
    // The refused tuple must not have widened the shape: v stays 20001 by 1, and its last position
    // holds variable 5, false in the witness.
    EXPECT_EQ(v->get_item_count(), 20001u);
    EXPECT_EQ(v->get_by_pos(20000), 0);
    // The only tuple of h was skipped, so the base name is unknown to the lookup, just like one
    // that was never mapped.
    EXPECT_EQ(interpreter.get_sat_var_values("h"), nullptr);
    EXPECT_TRUE(logged("This variable name <h> was not found. No result will be returned."));
}

TEST_F(interpreter_test, auxiliary_variables_are_left_out_on_request) {
    const mapping_names name_list{{"x[0]", 1}, {"_bxpr_aux[5]", 2}};
    interpreter.set_auxiliary_vars({"_bxpr_aux"});
    ASSERT_TRUE(build(name_list, true));
    EXPECT_EQ(interpreter.get_index_node_map().size(), 1u);
    ASSERT_TRUE(interpreter.apply_sat_witness(witness_of({1, 2})));
    // A registered auxiliary name gets its own message, not the one for a name that was not found.
    EXPECT_EQ(interpreter.get_sat_var_values("_bxpr_aux"), nullptr);
    EXPECT_TRUE(logged("<_bxpr_aux> is auxiliary variable name. No result will be returned."));

    // clear_maps forgets the auxiliary names too.
    interpreter.clear_maps();
    // clear_maps keeps the mapping itself, so the tables can be rebuilt without setting it again.
    // With no auxiliary names left, _bxpr_aux[5] is now an ordinary indexed name and the count
    // rises to 2.
    ASSERT_TRUE(interpreter.build_mapping_tables(true));
    EXPECT_EQ(interpreter.get_index_node_map().size(), 2u);

    witness_interpreter all;
    all.set_auxiliary_vars({"_bxpr_aux"});
    all.set_var_mapping(mapping_of(name_list));
    // With false the registered auxiliary names are ignored during the build, so both variables
    // get a node.
    ASSERT_TRUE(all.build_mapping_tables(false));
    EXPECT_EQ(all.get_index_node_map().size(), 2u);
    EXPECT_TRUE(logged("wit interpreter : Building variable mapping tables was completed successfully (only main vars = "
                       "false)."));
}

TEST_F(interpreter_test, second_build_without_clearing_warns_once_per_variable) {
    ASSERT_TRUE(build({{"x[1]", 1}, {"y[0,2]", 2}}));
    // The repeated build still succeeds: a key already present keeps its node and is only warned
    // about.
    EXPECT_TRUE(interpreter.build_mapping_tables(true));
    EXPECT_EQ(interpreter.get_index_node_map().size(), 2u);
    // Base names are numbered in the mapping's own order.
    const std::string nx = std::to_string(interpreter.get_name_number("x"));
    const std::string ny = std::to_string(interpreter.get_name_number("y"));
    // The warning shows the node as indexes, name number in angle brackets and value, here -1
    // because no witness was applied. A count of exactly 1 also proves that the first build gave
    // no such warning.
    EXPECT_EQ(count_of("Witness interpreter: such key (1) for var <x>(" + nx +
                       ") with indexes [1] already found in index node map: [1]<" + nx + ">=-1, var(x)"),
              1u);
    EXPECT_EQ(count_of("Witness interpreter: such key (2) for var <y>(" + ny +
                       ") with indexes [0, 2] already found in index node map: [0, 2]<" + ny + ">=-1, var(y)"),
              1u);
    // The repeated variable must not be appended to its base name's list a second time.
    EXPECT_EQ(interpreter.get_var_name_desc_map().at("x").var_numbers.size(), 1u);
}

TEST_F(interpreter_test, witness_checks_come_before_the_tables) {
    struct row {
        const char* name;
        std::shared_ptr<witness_data> witness;
        std::string message;
    };
    auto counted_empty = std::make_shared<witness_data>();
    counted_empty->variable_count = 3;
    // This interpreter has no tables in any row, so the first four rows can report a witness fault
    // only if the witness is examined first. A count without literals is still empty, {2, 1} puts
    // variable 2 in the first place, and in {1, 0} the literal 0 names no variable.
    const row rows[] = {
        {"no witness", nullptr, "Witness data is empty"},
        {"no literal", counted_empty, "Witness data is empty"},
        {"out of order", witness_of({2, 1}), "Witness data is incorrect"},
        {"unknown literal", witness_of({1, 0}), "Witness data is incorrect"},
        {"no tables", witness_of({1, 2}), "Witness interpreter does not have variable mapping tables and cannot use "
                                          "them."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The first two rows expect the same text, so without this reset the second could pass on
        // the message of the first.
        capture.log().reset();
        EXPECT_FALSE(interpreter.apply_sat_witness(r.witness));
        EXPECT_TRUE(logged(r.message));
        EXPECT_FALSE(interpreter.is_values_ready());
    }
    EXPECT_EQ(interpreter.get_sat_var_values("x"), nullptr);
    EXPECT_TRUE(logged("Values in index node map were empty or incorrect."));
}

TEST_F(interpreter_test, no_value_of_an_earlier_witness_survives) {
    ASSERT_TRUE(build({{"x[0]", 1}, {"x[1]", 2}, {"x[2]", 3}}));
    ASSERT_TRUE(interpreter.apply_sat_witness(witness_of({1, -2, 3})));
    ASSERT_NE(interpreter.get_sat_var_values("x"), nullptr);

    // A shorter witness leaves variable 3 unknown, not at its old value.
    EXPECT_FALSE(interpreter.apply_sat_witness(witness_of({-1, 2})));
    // Variable 3 uses the zero-based witness position 2, which a witness of two literals does not
    // have.
    EXPECT_TRUE(logged("Key(3) and index(2) in index node map {size = 2} are incorrect."));
    EXPECT_TRUE(logged("Index node map check is incorrect."));
    // The call fails, yet variables 1 and 2 already carry the new values. Only is_values_ready
    // tells that the set is incomplete, which is why the array read below is refused.
    EXPECT_EQ(interpreter.get_node(1).value, 0);
    EXPECT_EQ(interpreter.get_node(2).value, 1);
    EXPECT_EQ(interpreter.get_node(3).value, -1);
    EXPECT_FALSE(interpreter.is_values_ready());
    EXPECT_EQ(interpreter.get_sat_var_values("x"), nullptr);

    // A rejected witness clears the earlier values as well.
    ASSERT_TRUE(interpreter.apply_sat_witness(witness_of({1, 2, 3})));
    // The single literal 2 stands where variable 1 belongs, so the witness is refused before any
    // value is written, and node 1 drops from 1 to -1.
    EXPECT_FALSE(interpreter.apply_sat_witness(witness_of({2})));
    EXPECT_EQ(interpreter.get_node(1).value, -1);
    EXPECT_FALSE(interpreter.check_index_node_map());

    // New tables need a new witness.
    ASSERT_TRUE(interpreter.apply_sat_witness(witness_of({1, 2, 3})));
    // The mapping is unchanged and the nodes exist already, but a rebuild withdraws the values all
    // the same. The witness has to be applied again before any read.
    interpreter.build_mapping_tables(true);
    EXPECT_FALSE(interpreter.is_values_ready());
}

TEST_F(interpreter_test, nodes_and_lookups) {
    EXPECT_STREQ(index_node(zb_vector<int>{1, 2}, 3).to_string(), "[1, 2]<3>=-1");
    index_node set(zb_vector<int>{2, 5}, 3);
    set.value = 1;
    EXPECT_STREQ(set.to_string(), "[2, 5]<3>=1");
    EXPECT_STREQ(index_node().to_string(), "[]<0>=-1");
    // A node is empty when either part is missing: no indexes, or name number 0. The value plays
    // no role.
    EXPECT_TRUE(index_node(zb_vector<int>{}, 7).is_empty());
    EXPECT_TRUE(index_node(zb_vector<int>{1}, 0).is_empty());

    // Lookups of unknown numbers and names do not fail. They return an empty node, an empty name
    // or 0, and 0 cannot be mistaken for a real name because numbering starts at 1.
    const index_node& unknown = interpreter.get_node(42);
    EXPECT_TRUE(unknown.is_empty());
    EXPECT_EQ(unknown.value, -1);
    EXPECT_TRUE(interpreter.get_node_indexes(42).empty());
    EXPECT_EQ(interpreter.get_name(5), "");
    EXPECT_EQ(interpreter.get_name_number("nobody"), 0);

    EXPECT_EQ(interpreter.add_to_name_map("a"), 1);
    EXPECT_EQ(interpreter.add_to_name_map("b"), 2);
    // Adding a known name returns its existing number instead of taking a new one.
    EXPECT_EQ(interpreter.add_to_name_map("a"), 1);

    // Setting a mapping marks the tables as not built; the maps stay.
    ASSERT_TRUE(build({{"x[3]", 1}}));
    EXPECT_TRUE(interpreter.is_tables_ready());
    interpreter.set_var_mapping(mapping_of({}));
    EXPECT_FALSE(interpreter.is_tables_ready());
    EXPECT_EQ(interpreter.get_index_node_map().size(), 1u);
    // reset_data goes further than clear_maps: it drops the mapping too, so a new one must be set
    // before the next build.
    interpreter.reset_data();
    EXPECT_EQ(interpreter.get_var_mapping(), nullptr);
    EXPECT_TRUE(interpreter.get_index_node_map().empty());
    EXPECT_TRUE(interpreter.get_name_map().empty());
}

// ---- LP side -------------------------------------------------------------------

namespace {

// A storage of `cols` columns, one row and one cell, an objective entry, and
// a 2 by 3 block "b" on columns 4 to 9 when cols is at least 10.
std::shared_ptr<zb::lp::lp_storage> storage_with_block(unsigned cols) {
    auto storage = std::make_shared<zb::lp::lp_storage>();
    // These four single columns come first, so the block starts at column 4 and its six cells
    // bring the total to 10.
    for (unsigned c = 0; c < 4; ++c) storage->add_var(zb::name_string(("c" + std::to_string(c)).c_str()));
    if (cols >= 10) {
        storage->create_variable_block(zb::name_string("b"), zb_vector<int>{2, 3}, zb::lp::var_type::floating, 0.0,
                                       zb::lp::c_infinity);
    }
    storage->add_row_info(zb::lp::ineq_type::less_equal, zb::name_string("r"));
    storage->add_cell(0, 0, 1.0);
    storage->add_objective_item(0, 1.0);
    return storage;
}

std::shared_ptr<zb::lp::lp_solution> solution_of(unsigned n, double objective = 0.0, bool valid = true) {
    auto solution = std::make_shared<zb::lp::lp_solution>();
    solution->init(n);
    // Every value equals its column number, so an array read back shows directly which columns it
    // came from.
    for (unsigned i = 0; i < n; ++i) solution->set_x(i, i);
    solution->set_objective_value(objective);
    solution->set_valid(valid);
    return solution;
}

}  // namespace

TEST_F(interpreter_test, lp_block_values_come_from_the_kept_solution) {
    auto storage = storage_with_block(10);
    ASSERT_EQ(storage->get_col_count(), 10u);
    ASSERT_TRUE(interpreter.apply_lp_solution(storage, solution_of(10)));
    const auto values = interpreter.get_lp_var_values("b");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->get_shape().get_dim(0), 2u);
    EXPECT_EQ(values->get_shape().get_dim(1), 3u);
    // Block b begins at column 4, and the last index runs fastest: element [1,0] is column 4 + 1*3
    // + 0 = 7.
    EXPECT_EQ(values->get_data(), (std::vector<double>{4, 5, 6, 7, 8, 9}));

    EXPECT_EQ(interpreter.get_lp_var_values("missing"), nullptr);
    EXPECT_TRUE(logged("Variable block for <missing> is missing."));

    // A block added to the shared storage after the solution was kept lies
    // beyond the solution's values.
    storage->create_variable_block(zb::name_string("late"), zb_vector<int>{3}, zb::lp::var_type::floating, 0.0,
                                   zb::lp::c_infinity);
    EXPECT_EQ(interpreter.get_lp_var_values("late"), nullptr);
    EXPECT_TRUE(logged("Variable block size(13) exceeds the number of solution variables (10)"));

    // The SAT side is untouched by all this.
    EXPECT_FALSE(interpreter.is_tables_ready());
}

TEST_F(interpreter_test, lp_inputs_are_checked_before_they_are_kept) {
    struct row {
        const char* name;
        std::shared_ptr<zb::lp::lp_storage> storage;
        std::shared_ptr<zb::lp::lp_solution> solution;
        std::string message;
    };
    // Each row spoils one input and leaves the other usable, so its message can have only one
    // cause. An objective value of c_infinity stands for no objective value and is refused even
    // though the solution is marked valid.
    const row rows[] = {
        {"no storage", nullptr, solution_of(10), "LP storage is empty"},
        {"storage without cells", std::make_shared<zb::lp::lp_storage>(), solution_of(10), "LP storage is empty"},
        {"no solution", storage_with_block(10), nullptr, "LP solution is empty or invalid"},
        {"solution not valid", storage_with_block(10), solution_of(10, 0.0, false),
         "LP solution is empty or invalid"},
        {"no objective value", storage_with_block(10), solution_of(10, zb::lp::c_infinity),
         "LP solution is empty or invalid"},
        {"too few values", storage_with_block(10), solution_of(9),
         "LP solution data(X) is too small: Input LP storage has <10> vars, LP solution has <9> vars."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        capture.log().reset();
        witness_interpreter fresh;
        EXPECT_FALSE(fresh.apply_lp_solution(r.storage, r.solution));
        EXPECT_TRUE(logged(r.message));
        // A refused pair must leave nothing behind, not even the half that was fine: the read
        // reports an empty storage also in the rows where only the solution was at fault.
        EXPECT_EQ(fresh.get_lp_var_values("b"), nullptr);
        EXPECT_TRUE(logged("LP storage is empty (get_lp_var_values)"));
    }

    // A kept solution that was invalidated later is refused when read.
    auto solution = solution_of(10);
    ASSERT_TRUE(interpreter.apply_lp_solution(storage_with_block(10), solution));
    // The interpreter shares the solution object with the caller, so a change made here is visible
    // to it and validity has to be tested at each read.
    solution->set_valid(false);
    EXPECT_EQ(interpreter.get_lp_var_values("b"), nullptr);
    EXPECT_TRUE(logged("LP solution is invalid (get_lp_var_values)"));
    interpreter.reset_data();
    EXPECT_EQ(interpreter.get_lp_var_values("b"), nullptr);
}

}  // namespace
