/*
 * Saves cnf_storage and wcnf_storage objects as DIMACS text and compares the files byte for byte,
 * along with the returned result and the logged messages. A save writes a name comment and the "p"
 * header, then the preset values, the hard clauses and, in the weighted format, the soft clauses.
 * Its result depends on whether the number of clauses written equals the declared count. Most
 * tests write real files through the sat_root fixture, while the short write test calls the part
 * writers directly on files of limited room.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"
#include "model/cnf_storage.h"
#include "model/tests/sat_test_support.h"
#include "model/var_mapping.h"
#include "model/wcnf_storage.h"

using zb::zb_vector;
using zb::sat::c_hard_weight;
using zb::sat::c_max_weight;
using zb::sat::cnf_storage;
using zb::sat::input_sat_format;
using zb::sat::wcnf_storage;
using zb::sat_testing::file_exists;
using zb::sat_testing::limited_file;
using zb::sat_testing::sat_root;
using zb::testing::read_bytes;

namespace {

// Takes the plain storage type, so it also fills a weighted storage, where add_clause makes hard
// clauses. The clauses are given without their closing zero.
void add_hard(cnf_storage& s, const std::vector<std::vector<int>>& clauses) {
    for (const auto& clause : clauses) s.add_clause(zb_vector<int>(clause.begin(), clause.end()));
}

// The weighted example: 3 variables, 3 declared clauses, preset 1 and -2,
// hard (1, -2), soft (2, 3) of weight 5 and (-1) of weight 0.5.
std::shared_ptr<wcnf_storage> example_wcnf() {
    auto w = std::make_shared<wcnf_storage>();
    w->set_variable_count(3);
    w->set_clause_count(3);
    w->insert_prefatory_value(1);
    w->insert_prefatory_value(-2);
    add_hard(*w, {{1, -2}});
    w->add_soft_clause({2, 3}, 5.0);
    w->add_soft_clause({-1}, 0.5);
    return w;
}

std::shared_ptr<zb::var_mapping> names_x1_to_x3() {
    auto mapping = std::make_shared<zb::var_mapping>();
    // Variables are numbered from 1, but the inverse map needs a name for number 0 as well.
    // Without this entry three names would meet a largest number of 3 and the build would be
    // refused.
    mapping->add_var("dummy_var", 0);
    mapping->add_var("x1", 1);
    mapping->add_var("x2", 2);
    mapping->add_var("x3", 3);
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns a pointer.
    EXPECT_TRUE(mapping->build_inverse_map());
    return mapping;
}

}  // namespace

class dimacs_writer : public sat_root {};

TEST_F(dimacs_writer, plain_storage_writes_header_presets_and_clauses) {
    cnf_storage s;
    s.set_variable_count(3);
    s.set_clause_count(2);
    add_hard(s, {{1, -2}, {3}});
    ASSERT_TRUE(s.save_to_file(path("out"), input_sat_format::cnf, nullptr));
    EXPECT_EQ(read_bytes(path("out.cnf")), "c name cnf\np cnf 3 2\n1 -2 0\n3 0\n");
    EXPECT_TRUE(log.contains_part(" CNF file saved : <" + path("out.cnf") + "> (clauses = 2; time = "));
    EXPECT_EQ(level_of("File name for CNF saving is empty."), zb::logs::level_type::unknown);

    // An extension already in the name is kept.
    s.insert_prefatory_value(-3);
    ASSERT_TRUE(s.save_to_file(path("b.cnf"), input_sat_format::cnf, nullptr));
    EXPECT_EQ(read_bytes(path("b.cnf.cnf")), "c name cnf\np cnf 3 2\nc pf -3 \n1 -2 0\n3 0\n");
}

// The declared count of 3 covers one hard and two soft clauses. Hard lines start with h, soft
// lines with their weight.
TEST_F(dimacs_writer, weighted_storage_writes_hard_and_soft_lines) {
    auto w = example_wcnf();
    ASSERT_TRUE(w->save_to_file(path("ex"), input_sat_format::wcnf, nullptr));
    EXPECT_EQ(read_bytes(path("ex.wcnf")), "c name wcnf\np wcnf 3 3\nc pf 1 -2 \nh 1 -2 0\n5 2 3 0\n0.5 -1 0\n");
}

TEST_F(dimacs_writer, soft_weights_keep_full_precision) {
    struct row {
        double weight;
        std::string text;
    };
    // Both limit constants are written as h, which makes the clause hard in the file. Other
    // weights get a text that reads back as exactly the same double, hence the 16 digits for 1/3.
    const row rows[] = {
        {c_hard_weight, "h"}, {c_max_weight, "h"},       {3.0, "3"},          {2.25, "2.25"},
        {1e-7, "1e-07"},      {0.1, "0.1"},              {1.0 / 3.0, "0.3333333333333333"},
        {123456789.125, "123456789.125"},                {1e19, "1e+19"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(wcnf_storage::weight_to_dimacs(r.weight), r.text);
        // An h is no number, so there is nothing to read back.
        if (r.text != "h") {
            EXPECT_EQ(std::strtod(r.text.c_str(), nullptr), r.weight);
        }

        wcnf_storage w;
        w.set_variable_count(1);
        w.set_clause_count(1);
        w.add_soft_clause({-1}, r.weight);
        // Each row saves to the same path, so the comparison also shows that a save replaces the
        // former content.
        ASSERT_TRUE(w.save_to_file(path("w"), input_sat_format::wcnf, nullptr));
        EXPECT_EQ(read_bytes(path("w.wcnf")), "c name wcnf\np wcnf 1 1\n" + r.text + " -1 0\n");
    }
}

TEST_F(dimacs_writer, format_is_weighted_only_when_storage_and_request_agree) {
    cnf_storage plain;
    plain.set_variable_count(2);
    plain.set_clause_count(1);
    add_hard(plain, {{1, 2}});
    // A plain storage asked for the weighted format falls back to CNF, extension included, and
    // still reports success.
    EXPECT_TRUE(plain.save_to_file(path("p"), input_sat_format::wcnf, nullptr));
    EXPECT_TRUE(logged("This CNF storage does not have weight format (WCNF). File: <" + path("p") + ">"));
    EXPECT_EQ(read_bytes(path("p.cnf")), "c name cnf\np cnf 2 1\n1 2 0\n");
    EXPECT_FALSE(file_exists(path("p.wcnf")));

    // A weighted storage asked for plain CNF: hard lines without "h ", and
    // no weighted line under a "p cnf" header.
    auto w = example_wcnf();
    log.reset();
    // Only the hard clause is written, and 1 against the declared 3 makes the result false
    // although the file itself remains.
    EXPECT_FALSE(w->save_to_file(path("q"), input_sat_format::cnf, nullptr));
    EXPECT_EQ(read_bytes(path("q.cnf")), "c name wcnf\np cnf 3 3\nc pf 1 -2 \n1 -2 0\n");
    EXPECT_TRUE(logged("Soft clauses (2) of WCNF storage are not saved in CNF file: <" + path("q.cnf") + ">"));
    EXPECT_TRUE(logged("Number of saved in file clauses(1) != number of initial clauses(3)"));

    // A weighted storage without soft clauses saves as plain CNF cleanly.
    wcnf_storage hard_only;
    hard_only.set_variable_count(1);
    hard_only.set_clause_count(1);
    hard_only.add_hard_clause({-1});
    // With no soft clause left out, the one written clause equals the declared count and the save
    // succeeds. The name comment still says wcnf.
    EXPECT_TRUE(hard_only.save_to_file(path("h"), input_sat_format::cnf, nullptr));
    EXPECT_EQ(read_bytes(path("h.cnf")), "c name wcnf\np cnf 1 1\n-1 0\n");
}

TEST_F(dimacs_writer, variable_names_follow_the_clauses_when_enabled) {
    params.set_bool(zb::core_param::show_var_mapping, true);
    auto w = example_wcnf();
    ASSERT_TRUE(w->save_to_file(path("n"), input_sat_format::wcnf, names_x1_to_x3()));
    // Names follow hard clauses only, and a negated variable gets a ~. The soft lines stay without
    // a comment even with the flag on.
    EXPECT_EQ(read_bytes(path("n.wcnf")),
              "c name wcnf\np wcnf 3 3\nc pf 1 -2 \nh 1 -2 0 \t# x1 ~x2 \n5 2 3 0\n0.5 -1 0\n");

    // Variable v is entry v; a variable at or past the table's end has no name.
    cnf_storage s;
    s.set_variable_count(4);
    s.set_clause_count(2);
    add_hard(s, {{-3, 4}, {-4}});
    ASSERT_TRUE(s.save_to_file(path("m"), input_sat_format::cnf, names_x1_to_x3()));
    // The table has entries 0 to 3, so variable 4 adds nothing: the first clause shows just ~x3
    // and the second an empty comment.
    EXPECT_EQ(read_bytes(path("m.cnf")), "c name cnf\np cnf 4 2\n-3 4 0 \t# ~x3 \n-4 0 \t# \n");

    // A mapping whose inverse map was never built: empty comments.
    auto unbuilt = std::make_shared<zb::var_mapping>();
    unbuilt->add_var("x1", 1);
    ASSERT_TRUE(s.save_to_file(path("u"), input_sat_format::cnf, unbuilt));
    EXPECT_EQ(read_bytes(path("u.cnf")), "c name cnf\np cnf 4 2\n-3 4 0 \t# \n-4 0 \t# \n");
}

TEST_F(dimacs_writer, names_stay_out_while_the_flag_is_off) {
    auto w = example_wcnf();
    ASSERT_FALSE(w->is_show_var_mapping());
    // Passing a mapping is not enough: with the flag off the output equals that of a save with no
    // mapping at all.
    ASSERT_TRUE(w->save_to_file(path("f"), input_sat_format::wcnf, names_x1_to_x3()));
    EXPECT_EQ(read_bytes(path("f.wcnf")), "c name wcnf\np wcnf 3 3\nc pf 1 -2 \nh 1 -2 0\n5 2 3 0\n0.5 -1 0\n");
}

TEST_F(dimacs_writer, declared_count_decides_the_result) {
    cnf_storage s;
    s.set_variable_count(4);
    s.set_clause_count(5);
    add_hard(s, {{1}, {2}, {3}, {4}});
    // A mismatch turns the result to false but does not remove the file; the four clauses stay
    // readable and the saved line is still logged.
    EXPECT_FALSE(s.save_to_file(path("c"), input_sat_format::cnf, nullptr));
    EXPECT_EQ(read_bytes(path("c.cnf")), "c name cnf\np cnf 4 5\n1 0\n2 0\n3 0\n4 0\n");
    EXPECT_EQ(level_of("Number of saved in file clauses(4) != number of initial clauses(5)"),
              zb::logs::level_type::warning);
    EXPECT_TRUE(log.contains_part(" CNF file saved : <" + path("c.cnf") + "> (clauses = 4; time = "));
}

TEST_F(dimacs_writer, open_clause_at_the_end_is_dropped_with_a_warning) {
    cnf_storage s;
    s.set_variable_count(3);
    s.set_clause_count(2);
    // The literals 3 and -1 have no closing zero, so they form no clause. The two closed clauses
    // match the declared count of 2, which is why the save still succeeds.
    for (int lit : {1, 0, 2, 0, 3, -1}) s.add_int(lit);
    EXPECT_TRUE(s.save_to_file(path("o"), input_sat_format::cnf, nullptr));
    EXPECT_EQ(read_bytes(path("o.cnf")), "c name cnf\np cnf 3 2\n1 0\n2 0\n");
    EXPECT_EQ(level_of("Last input variable(-1) must be zero."), zb::logs::level_type::warning);
}

TEST_F(dimacs_writer, refusals_write_nothing) {
    cnf_storage s;
    EXPECT_FALSE(s.save_to_file(path("e"), input_sat_format::cnf, nullptr));
    EXPECT_TRUE(logged("CNF storage is empty {vars(0) or clauses(0), or input_lits(0) is zero}."));
    EXPECT_FALSE(file_exists(path("e.cnf")));

    // The storage is filled before the next two refusals, so that the file name is the one thing
    // left to refuse.
    s.set_variable_count(1);
    s.set_clause_count(1);
    add_hard(s, {{1}});
    EXPECT_FALSE(s.save_to_file("", input_sat_format::cnf, nullptr));
    EXPECT_EQ(level_of("File name for CNF saving is empty."), zb::logs::level_type::warning);

    // A regular file where a folder should be: the file cannot be opened.
    ASSERT_TRUE(files.write_str_to_file(path("plain"), "x"));
    EXPECT_FALSE(s.save_to_file(path("plain/sub"), input_sat_format::cnf, nullptr));
    EXPECT_TRUE(logged("Failed to open CNF file <" + path("plain/sub.cnf") + "> for writing"));
}

// Runs outside the sat_root fixture. The storage is complete and its count matches, which leaves
// opening the file as the step that fails.
TEST(dimacs_writer_without_files, a_root_without_file_system_is_an_open_failure) {
    zb::testing::log_capture capture;
    cnf_storage s;
    s.set_variable_count(1);
    s.set_clause_count(1);
    s.add_clause({1});
    EXPECT_FALSE(s.save_to_file("/tmp/never_written_by_velmar", input_sat_format::cnf, nullptr));
    EXPECT_TRUE(capture.contains("Failed to open CNF file </tmp/never_written_by_velmar.cnf> for writing"));
}

TEST(dimacs_writer_short_writes, each_part_reports_a_refused_write) {
    zb::testing::log_capture capture;
    wcnf_storage w;
    w.insert_prefatory_value(7);
    add_hard(w, {{1, 2}, {3}, {4}});
    w.add_soft_clause({5}, 2.0);
    w.add_soft_clause({6}, 3.0);

    // Room for the first hard line only: the second is refused at the
    // position of its terminator (literal list 1 2 0 3 0 4 0).
    auto hard_file = std::make_shared<limited_file>(8);
    // The first line, "h 1 2 0" with its newline, takes exactly 8 bytes. A refused line makes the
    // result 0, not the number of lines already written.
    EXPECT_EQ(w.save_hard_clauses(hard_file, true, nullptr), 0u);
    EXPECT_EQ(hard_file->text(), "h 1 2 0\n");
    EXPECT_TRUE(capture.contains("Cannot write line of clauses indexes [4] into CNF file: <limited.cnf>"));

    // Soft lines stop silently at the first refused line.
    auto soft_file = std::make_shared<limited_file>(7);
    // The first soft line takes 6 of the 7 bytes, so one character of the second gets in. Unlike
    // the hard clauses, the result here counts the complete lines.
    EXPECT_EQ(w.save_soft_clauses(soft_file), 1u);
    EXPECT_EQ(soft_file->text(), "2 5 0\n3");

    auto preset_file = std::make_shared<limited_file>(3);
    EXPECT_FALSE(w.save_prefatory_values(preset_file));
    EXPECT_TRUE(w.save_prefatory_values(std::make_shared<limited_file>(100)));
    cnf_storage none;
    // Without presets nothing is written, so even a file with no room gives success.
    EXPECT_TRUE(none.save_prefatory_values(std::make_shared<limited_file>(0)));
    EXPECT_EQ(none.save_hard_clauses(std::make_shared<limited_file>(100), false, nullptr), 0u);
}

TEST_F(dimacs_writer, long_model_name_is_written_whole_or_refused_as_a_short_header) {
    const std::string name(20000, 'n');
    cnf_storage s;
    s.set_model_name(name);
    s.set_variable_count(1);
    s.set_clause_count(1);
    add_hard(s, {{1}});
    ASSERT_TRUE(s.save_to_file(path("long"), input_sat_format::cnf, nullptr));
    EXPECT_EQ(read_bytes(path("long.cnf")), "c name " + name + "\np cnf 1 1\n1 0\n");

    {
        // The name alone exceeds 1000 bytes, so the write already fails in the header. The inner
        // block limits the cap to this one save.
        zb::testing::file_size_cap cap(1000);
        EXPECT_FALSE(s.save_to_file(path("capped"), input_sat_format::cnf, nullptr));
    }
    EXPECT_EQ(level_of("Cannot write header in CNF file: <" + path("capped.cnf") + ">"), zb::logs::level_type::error);
}
