// Proofs of unsatisfiable runs, binary and text, checked by the tests' own
// DRAT checker; a proof with one line changed fails.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "core/testing/service_env.h"
#include "core/testing/file_fixtures.h"
#include "solvers/ksat/tests/ksat_test_util.h"
#include "solvers/testing/drat_check.h"

namespace {

using ksat_test::clauses;

using zb::testing::read_bytes;

// The lines are parsed whatever the answer, so they count as a refutation only when result is 20;
// callers test that first.
struct proof_run {
    std::uint8_t result = 0;
    std::vector<zb::testing::sat::drat_step> lines;
};

// Order matters here: the proof is opened before the clauses are loaded, so that it covers the
// loading too, and it is released before the file is read back. Entries of extra replace the
// defaults of the same name.
proof_run solve_with_proof(zb::testing::service_env& env, const clauses& cnf, bool binary,
                           const std::map<std::string, std::string>& extra = {}) {
    std::map<std::string, std::string> values = {{"ksat.proof_use", "true"}, {"ksat.reduce_init_interval", "2"},
                                                 {"ksat.reduce_interval", "2"}};
    for (const auto& [k, v] : extra) values[k] = v;
    auto solver = ksat_test::make_solver(values);
    const std::string path = env.path(binary ? "proof.drat" : "proof.txt");
    EXPECT_TRUE(solver->write_proof(path, binary ? 0 : -1));
    EXPECT_TRUE(ksat_test::load(*solver, cnf));
    proof_run run;
    run.result = solver->ksat_solve();
    solver->ksat_release_proof();
    const std::string bytes = read_bytes(path);
    EXPECT_TRUE(binary ? zb::testing::sat::parse_drat_binary(bytes, run.lines)
                       : zb::testing::sat::parse_drat_text(bytes, run.lines));
    return run;
}

TEST(ksat_proof, line_encodings) {
    zb::testing::service_env env({}, "velmar_ksat_proof");
    kis::proof_t text;
    ASSERT_TRUE(text.init(env.path("t.txt"), false, true));
    text.write_line(false, {1, -2});
    text.write_line(true, {1, -2});
    text.write_line(false, {});
    text.close();
    EXPECT_EQ(read_bytes(env.path("t.txt")), "1 -2 0\nd 1 -2 0\n0\n");
    kis::proof_t binary;
    ASSERT_TRUE(binary.init(env.path("b.drat"), true, false));
    binary.write_line(false, {1, -2});
    binary.write_line(true, {-3});
    // A literal becomes 2 * |lit|, plus 1 if negative, written in groups of 7 bits, lowest first,
    // with the high bit set on all bytes but the last. So 100 gives 200, bytes c8 01; -100 gives
    // 201, c9 01; 8192 gives 16384, 80 80 01; and 64 gives 128, the smallest value that needs two
    // bytes, 80 01.
    binary.write_line(false, {100, -100, 8192, 64});
    binary.write_line(false, {});
    EXPECT_EQ(binary.lines, 4u);
    EXPECT_EQ(binary.deleted, 1u);
    binary.close();
    // The length 20 is given because the bytes contain zeros, which would end a C string early.
    // The literal is split before d and a since both are hex digits and would be taken into the
    // preceding escape.
    const std::string expected("a\x02\x05\x00" "d\x07\x00" "a\xc8\x01\xc9\x01\x80\x80\x01\x80\x01\x00" "a\x00", 20);
    EXPECT_EQ(read_bytes(env.path("b.drat")), expected);
}

TEST(ksat_proof, unsat_proofs_check_in_both_forms) {
    zb::testing::service_env env({}, "velmar_ksat_proof");
    std::mt19937 rng(4242);
    int unsat = 0;
    for (int round = 0; round < 30; ++round) {
        const clauses cnf = ksat_test::random_3cnf(rng, 12, 62);
        for (bool binary : {true, false}) {
            for (const char* debug : {"false", "true"}) {
                // A compaction limit of 0 renumbers the variables at every reduction with a unit.
                // Chronological backtracking on every jump leaves root units above higher levels.
                for (const char* lim : {"10", "0"}) {
                    for (const char* chrono : {"100", "0"}) {
                        const proof_run run =
                            solve_with_proof(env, cnf, binary,
                                             {{"ksat.debug_mode_use", debug}, {"ksat.compact_lim", lim},
                                              {"ksat.chrono_levels", chrono}});
                        if (run.result != 20) continue;
                        ++unsat;
                        // With rup_only each added clause must follow from the clauses held so far
                        // by unit propagation alone.
                        zb::testing::sat::drat_checker checker(cnf, zb::testing::sat::drat_rule::rup_only);
                        EXPECT_TRUE(checker.check(run.lines))
                            << "round " << round << " binary " << binary << " debug " << debug << " compact " << lim
                            << " chrono " << chrono << " line " << checker.failed_step << " of " << run.lines.size();
                    }
                }
            }
        }
    }
    EXPECT_GT(unsat, 10);
}

TEST(ksat_proof, changed_line_fails) {
    zb::testing::service_env env({}, "velmar_ksat_proof");
    // Three pigeons in two holes: unsatisfiable, and root propagation alone finds nothing.
    const clauses cnf = {{1, 2}, {3, 4}, {5, 6}, {-1, -3}, {-1, -5}, {-3, -5}, {-2, -4}, {-2, -6}, {-4, -6}};
    proof_run run = solve_with_proof(env, cnf, false);
    ASSERT_EQ(run.result, 20);
    {
        // The untouched proof must pass first; otherwise the failure below could not be put down
        // to the changed line.
        zb::testing::sat::drat_checker checker(cnf, zb::testing::sat::drat_rule::rup_only);
        EXPECT_TRUE(checker.check(run.lines));
    }
    // The first added line becomes the unit of a variable the formula does not have.
    for (auto& line : run.lines) {
        if (!line.deletion) {
            // The formula uses variables 1 to 6, so assuming -7 propagates nothing new and reaches
            // no conflict: the line fails the propagation test. Deletions are passed over, since
            // they claim nothing that needs proving.
            line.literals = {7};
            break;
        }
    }
    zb::testing::sat::drat_checker checker(cnf, zb::testing::sat::drat_rule::rup_only);
    EXPECT_FALSE(checker.check(run.lines));
}

TEST(ksat_proof, empty_path_runs_without_proof) {
    auto solver = ksat_test::make_solver({{"ksat.proof_use", "true"}});
    // An empty path is accepted and means that no proof is kept, while with proof_use left at its
    // default even a real path is refused.
    EXPECT_TRUE(solver->write_proof("", 0));
    EXPECT_FALSE(solver->proof());
    auto off = ksat_test::make_solver();
    EXPECT_FALSE(off->write_proof("x.drat", 0));
}

}  // namespace
