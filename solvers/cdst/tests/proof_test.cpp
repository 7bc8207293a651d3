#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "solvers/cdst/core/tracer.h"
#include "solvers/cdst/core/checker.h"
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/tests/cdst_formulas.h"
#include "solvers/cdst/tests/cdst_test_util.h"
#include "solvers/testing/drat_check.h"
#include "solvers/testing/lrat_check.h"
#include "solvers/testing/veripb_check.h"

namespace {

using cdst::cd_solver;
using cdst::raw_clause;
using cdst::Tracer;
using cdst::testing::cdst_env;
using cdst::testing::clause_list;
using zb::testing::sat::drat_checker;
using zb::testing::sat::drat_step;

std::string bytes(std::initializer_list<unsigned> values) {
    std::string out;
    for (unsigned v : values) out.push_back(static_cast<char>(v));
    return out;
}

raw_clause make(unsigned id, std::vector<int> lits) {
    raw_clause c;
    c.id = id;
    c.literals.assign(lits.begin(), lits.end());
    return c;
}

zb::zb_vector<unsigned> chain_of(std::vector<unsigned> ids) {
    zb::zb_vector<unsigned> chain;
    chain.assign(ids.begin(), ids.end());
    return chain;
}

// What each format writes for a fixed event script: clause 17 = 1 -2 3
// derived from 4 9 12, clauses 5 and 8 deleted, then clause 30 (empty)
// derived from 12 29, with an original clause 2 = 1 -2 first and the
// trailer of a proof ending in 30.
TEST(cdst_tracer, every_format_writes_its_exact_bytes) {
    struct format_case {
        const char* name;
        std::map<std::string, std::string> keys;
        std::string expected;
    };
    const std::vector<format_case> cases = {
        {"drat text", {{"cdst.binary_mode", "false"}}, "1 -2 3 0\nd 1 -2 0\nd 7 0\n0\nd 4 0\n"},
        {"drat binary", {}, bytes({0x61, 0x02, 0x05, 0x06, 0x00, 0x64, 0x02, 0x05, 0x00, 0x64, 0x0E, 0x00, 0x61, 0x00, 0x64, 0x08, 0x00})},
        {"lrat text",
         {{"cdst.binary_mode", "false"}, {"cdst.lrat_use", "true"}},
         "17  1 -2 3 0\n4 9 12 0\n17  d 5  8  0\n30  0\n12 29 0\n"},
        {"lrat binary",
         {{"cdst.lrat_use", "true"}},
         bytes({0x61, 0x11, 0x02, 0x05, 0x06, 0x00, 0x08, 0x12, 0x18, 0x00, 0x64, 0x0A, 0x10, 0x00, 0x61, 0x1E,
                0x00, 0x18, 0x3A, 0x00})},
        {"frat text",
         {{"cdst.binary_mode", "false"}, {"cdst.lrat_use", "true"}, {"cdst.lrat_frat", "true"}},
         "o 2  1 -2 0\na 17  1 -2 3 0\n  l 4  9  12  0\nd 5  1 -2 0\nd 8  7 0\na 30  0\n  l 12  29  0\nd 31  4 0\nf 30  0\n"},
        {"frat binary",
         {{"cdst.lrat_use", "true"}, {"cdst.lrat_frat", "true"}},
         bytes({0x6F, 0x02, 0x02, 0x05, 0x00, 0x61, 0x11, 0x02, 0x05, 0x06, 0x00, 0x6C, 0x08, 0x12, 0x18, 0x00,
                0x64, 0x05, 0x02, 0x05, 0x00, 0x64, 0x08, 0x0E, 0x00, 0x61, 0x1E, 0x00, 0x6C, 0x18, 0x3A, 0x00,
                0x64, 0x1F, 0x08, 0x00, 0x66, 0x1E, 0x00})},
        {"veripb",
         {{"cdst.lrat_use", "true"}, {"cdst.lrat_veri_pb", "true"}},
         "pseudo-Boolean proof version 2.0\nf 16\npol 12 9  + s 4  + s\ne -1 1 x1 1 ~x2 1 x3 >= 1 ;\n"
         "del id 5\ndel id 8\npol 29 12  + s\ne -1 >= 1 ;\ndel id 31\noutput NONE\nconclusion UNSAT : 30 \n"
         "end pseudo-Boolean proof\n"},
    };
    for (const auto& fc : cases) {
        SCOPED_TRACE(fc.name);
        cdst_env env(fc.keys);
        const std::string path = env.path("proofs/trace.out");
        {
            Tracer t;
            ASSERT_TRUE(t.init(path));
            const bool chains = fc.keys.count("cdst.lrat_use") != 0;
            t.set_first_id(16);
            t.add_original_clause(make(2, {1, -2}));
            if (chains)
                t.add_derived_clause(make(17, {1, -2, 3}), chain_of({4, 9, 12}));
            else
                t.add_derived_clause(make(17, {1, -2, 3}));
            t.delete_clause(make(5, {1, -2}));
            t.delete_clause(make(8, {7}));
            if (chains)
                t.add_derived_clause(make(30, {}), chain_of({12, 29}));
            else
                t.add_derived_clause(make(30, {}));
            t.delete_clause(make(31, {4}));  // LRAT: queued after the last addition, never written
            t.finalize_clause(make(30, {}));
            t.veripb_finalize_proof(30);
            t.close();
        }
        EXPECT_EQ(zb::testing::read_bytes(path), fc.expected);
    }
}

TEST(cdst_tracer, large_identifiers_take_several_bytes_and_a_missing_file_is_reported) {
    cdst_env env(std::map<std::string, std::string>{{"cdst.lrat_use", "true"}});
    const std::string path = env.path("big.lrat");
    {
        Tracer t;
        ASSERT_TRUE(t.init(path));
        t.add_derived_clause(make(16384, {-100, 100}), chain_of({64, 200}));
        // Doubling 2^31 has no 32-bit encoding: the trace stops, with a warning.
        t.add_derived_clause(make(16385, {1}), chain_of({0x80000000u}));
        t.add_derived_clause(make(16386, {2}), chain_of({1}));
        t.close();
    }
    EXPECT_EQ(zb::testing::read_bytes(path),
              bytes({0x61, 0x80, 0x80, 0x01, 0xC9, 0x01, 0xC8, 0x01, 0x00, 0x80, 0x01, 0x90, 0x03, 0x00}));
    EXPECT_TRUE(env.logged_part("does not fit the binary trace"));

    Tracer none;
    EXPECT_FALSE(none.init(""));
    EXPECT_TRUE(env.logged("File name for Tracer is empty."));
    EXPECT_FALSE(none.add_derived_clause(make(1, {1})));
    EXPECT_TRUE(env.logged("Tracer file not found. File: <>"));
    EXPECT_FALSE(none.finalize_clause(make(1, {1})));
    EXPECT_TRUE(env.logged("Tracer file for finalizing not found. File: <>"));
    none.close();
    EXPECT_TRUE(env.logged("Tracer file not found (flush). File: <>"));
    EXPECT_TRUE(env.logged("Tracer file not found (close). File: <>"));
}

using zb::testing::sat::pigeonhole;
using zb::testing::sat::random_kcnf;

// Solves `f` (under `assumptions`) with a proof trace; returns the status
// and leaves the file.
// With `reserve`, the input clauses take the identifiers 1 to n first, as
// the component reserves them, so that derived clauses (a shortened input
// clause among them) number after them.
int solve_traced(const clause_list& f, const std::string& path, const std::vector<int>& assumptions = {},
                 bool reserve = false) {
    cd_solver s;
    s.init();
    EXPECT_TRUE(s.trace_proof(path));
    if (reserve) s.reserve_clauses(f.size());
    cdst::testing::load(s, f);
    for (int lit : assumptions) s.assume(lit);
    const int r = s.solve();
    EXPECT_TRUE(s.close_proof_trace());
    return r;
}

TEST(cdst_proof, unsat_answers_carry_drat_proofs_the_checker_accepts) {
    std::vector<std::pair<std::string, clause_list>> instances = {{"php 6 5", pigeonhole(6, 5)}};
    for (unsigned seed = 1; seed <= 12; ++seed)
        instances.emplace_back("random " + std::to_string(seed), random_kcnf(seed, 30, 180));
    for (const bool binary : {false, true}) {
        cdst_env env(std::map<std::string, std::string>{{"cdst.binary_mode", binary ? "true" : "false"}});
        int unsat_count = 0;
        for (const auto& [name, f] : instances) {
            SCOPED_TRACE(name + (binary ? " binary" : " text"));
            const std::string path = env.path("proof.drat");
            if (solve_traced(f, path) != 20) continue;
            ++unsat_count;
            const std::string data = zb::testing::read_bytes(path);
            std::vector<drat_step> steps;
            ASSERT_TRUE(binary ? zb::testing::sat::parse_drat_binary(data, steps)
                               : zb::testing::sat::parse_drat_text(data, steps));
            EXPECT_TRUE(drat_checker(f).check(steps));
            // Broken copies: the empty clause removed, or every lemma but
            // the empty clause dropped.
            std::vector<drat_step> without_empty;
            for (const auto& st : steps)
                if (st.deletion || !st.literals.empty()) without_empty.push_back(st);
            EXPECT_FALSE(drat_checker(f).check(without_empty));
            EXPECT_FALSE(drat_checker(f).check({drat_step{}}));
        }
        EXPECT_GE(unsat_count, 8);
    }
}

// Under assumptions no empty clause is derived, but every lemma must check.
TEST(cdst_proof, lemmas_of_answers_under_assumptions_check) {
    for (const bool binary : {false, true}) {
        cdst_env env(std::map<std::string, std::string>{{"cdst.binary_mode", binary ? "true" : "false"}});
        int failed = 0;
        for (unsigned seed = 1; seed <= 10; ++seed) {
            SCOPED_TRACE(seed);
            const clause_list f = random_kcnf(seed, 30, 110);
            const std::string path = env.path("assumed.drat");
            const std::vector<int> assumptions = {1, -2, 3, -4, 5, -6, 7};
            if (solve_traced(f, path, assumptions) != 20) continue;
            ++failed;
            std::vector<drat_step> steps;
            const std::string data = zb::testing::read_bytes(path);
            ASSERT_TRUE(binary ? zb::testing::sat::parse_drat_binary(data, steps)
                               : zb::testing::sat::parse_drat_text(data, steps));
            EXPECT_TRUE(drat_checker(f).check(steps, false));
        }
        EXPECT_GE(failed, 1);
    }
}

// LRAT traces carry the chains of the search; the hint checker replays them.
TEST(cdst_proof, lrat_traces_of_unsat_answers_check_by_their_hints) {
    std::vector<std::pair<std::string, clause_list>> instances = {{"php 5 4", pigeonhole(5, 4)}};
    for (unsigned seed = 1; seed <= 6; ++seed)
        instances.emplace_back("random " + std::to_string(seed), random_kcnf(seed, 30, 180));
    for (const bool binary : {false, true}) {
      for (const char* external : {"false", "true"}) {
        cdst_env env(std::map<std::string, std::string>{{"cdst.binary_mode", binary ? "true" : "false"},
                                                        {"cdst.lrat_use", "true"},
                                                        {"cdst.lrat_external_use", external}});
        int unsat_count = 0;
        for (const auto& [name, f] : instances) {
            SCOPED_TRACE(name + (binary ? " binary" : " text") + " external chains " + external);
            const std::string path = env.path("proof.lrat");
            if (solve_traced(f, path) != 20) continue;
            ++unsat_count;
            const std::string data = zb::testing::read_bytes(path);
            std::vector<zb::testing::sat::lrat_step> steps;
            ASSERT_TRUE(binary ? zb::testing::sat::parse_lrat_binary(data, steps)
                               : zb::testing::sat::parse_lrat_text(data, steps));
            EXPECT_TRUE(zb::testing::sat::lrat_checker(f).check(steps));
            // A wrong hint breaks the derivation it belongs to.
            for (auto& st : steps)
                if (!st.deletion && st.literals.empty() && !st.hints.empty()) st.hints.front() = st.id;
            EXPECT_FALSE(zb::testing::sat::lrat_checker(f).check(steps));
            // Under assumptions no empty clause, but every addition checks.
            const std::string assumed_path = env.path("assumed.lrat");
            if (solve_traced(f, assumed_path, {1, -2, 3, -4, 5}) != 20) continue;
            const std::string assumed = zb::testing::read_bytes(assumed_path);
            steps.clear();
            ASSERT_TRUE(binary ? zb::testing::sat::parse_lrat_binary(assumed, steps)
                               : zb::testing::sat::parse_lrat_text(assumed, steps));
            EXPECT_TRUE(zb::testing::sat::lrat_checker(f).check(steps, false));
        }
        EXPECT_GE(unsat_count, 4);
        EXPECT_EQ(env.log().problems(), std::vector<std::string>{});
      }
    }
}

TEST(cdst_proof, frat_traces_of_unsat_answers_check_by_their_hints) {
    std::vector<std::pair<std::string, clause_list>> instances = {{"php 5 4", pigeonhole(5, 4)}};
    for (unsigned seed = 1; seed <= 6; ++seed)
        instances.emplace_back("random " + std::to_string(seed), random_kcnf(seed, 30, 180));
    for (const bool binary : {false, true}) {
      for (const char* external : {"false", "true"}) {
        cdst_env env(std::map<std::string, std::string>{{"cdst.binary_mode", binary ? "true" : "false"},
                                                        {"cdst.lrat_use", "true"},
                                                        {"cdst.lrat_external_use", external},
                                                        {"cdst.lrat_frat", "true"}});
        int unsat_count = 0;
        for (const auto& [name, f] : instances) {
            SCOPED_TRACE(name + (binary ? " binary" : " text") + " external chains " + external);
            const std::string path = env.path("proof.frat");
            if (solve_traced(f, path) != 20) continue;
            ++unsat_count;
            const std::string data = zb::testing::read_bytes(path);
            std::vector<zb::testing::sat::frat_step> steps;
            ASSERT_TRUE(binary ? zb::testing::sat::parse_frat_binary(data, steps)
                               : zb::testing::sat::parse_frat_text(data, steps));
            std::size_t originals = 0;
            for (const auto& st : steps) originals += st.kind == 'o' ? 1u : 0u;
            EXPECT_EQ(originals, f.size());
            EXPECT_TRUE(zb::testing::sat::check_frat(steps));
            // A changed literal in the first addition breaks its hints.
            for (auto& st : steps)
                if (st.kind == 'a' && !st.literals.empty()) {
                    st.literals.front() = -st.literals.front();
                    break;
                }
            EXPECT_FALSE(zb::testing::sat::check_frat(steps));
        }
        EXPECT_GE(unsat_count, 4);
      }
    }
}

// VeriPB traces of refutations, with the input clauses' identifiers
// reserved (as the component does) or not (as a caller of the interface
// does): each derivation names the constraints its clause is built from,
// and the checker's replay gives the clause its check line states.
TEST(cdst_proof, veripb_traces_of_unsat_answers_check_by_replay) {
    std::vector<std::pair<std::string, clause_list>> instances = {{"php 5 4", pigeonhole(5, 4)},
                                                                  {"php 6 5", pigeonhole(6, 5)}};
    for (unsigned seed = 1; seed <= 8; ++seed)
        instances.emplace_back("random " + std::to_string(seed), random_kcnf(seed, 30, 180));
    // FRAT chosen as well changes nothing: VeriPB is the format written.
    for (const char* frat : {"false", "true"}) {
        cdst_env env(std::map<std::string, std::string>{
            {"cdst.lrat_use", "true"}, {"cdst.lrat_veri_pb", "true"}, {"cdst.lrat_frat", frat}});
        for (const bool reserve : {true, false}) {
            int unsat_count = 0;
            for (const auto& [name, f] : instances) {
                SCOPED_TRACE(name + (reserve ? " reserved" : " not reserved") + " frat " + frat);
                const std::string path = env.path("proof.pbp");
                if (solve_traced(f, path, {}, reserve) != 20) continue;
                ++unsat_count;
                const std::string data = zb::testing::read_bytes(path);
                zb::testing::sat::veripb_checker checker(f);
                EXPECT_TRUE(checker.check(data)) << checker.failure;
                // A derivation that names the constraint before its first one
                // no longer gives its clause.
                const std::size_t at = data.find("\npol ");
                ASSERT_NE(at, std::string::npos);
                const std::size_t number = at + 5;
                const std::size_t end = data.find(' ', number);
                const long long first = std::stoll(data.substr(number, end - number));
                const std::string broken =
                    data.substr(0, number) + std::to_string(first > 1 ? first - 1 : first + 1) + data.substr(end);
                EXPECT_FALSE(zb::testing::sat::veripb_checker(f).check(broken));
            }
            EXPECT_GE(unsat_count, 6);
        }
        EXPECT_EQ(env.log().problems(), std::vector<std::string>{});
    }
}

// A formula that holds an empty clause is refuted by it: every format's
// proof ends with the empty clause's step and its checker accepts it.
TEST(cdst_proof, a_formula_with_an_empty_clause_has_a_proof_in_every_format) {
    const std::vector<std::pair<std::string, clause_list>> formulas = {
        {"only the empty clause", {{}}},
        {"empty clause between others", {{1, 2}, {}, {-1, 2}}},
        {"empty clause after a contradiction", {{1}, {-1}, {}}},
        {"empty clause first", {{}, {1, -2}, {2}}},
    };
    enum class format { drat, lrat, frat, veripb };
    for (const format kind : {format::drat, format::lrat, format::frat, format::veripb}) {
        for (const bool binary : {false, true}) {
            std::map<std::string, std::string> keys{{"cdst.binary_mode", binary ? "true" : "false"}};
            if (kind != format::drat) keys["cdst.lrat_use"] = "true";
            if (kind == format::frat) keys["cdst.lrat_frat"] = "true";
            if (kind == format::veripb) keys["cdst.lrat_veri_pb"] = "true";
            cdst_env env(keys);
            for (const auto& [name, f] : formulas) {
                SCOPED_TRACE(name + " format " + std::to_string(static_cast<int>(kind)) +
                             (binary ? " binary" : " text"));
                const std::string path = env.path("proof");
                ASSERT_EQ(solve_traced(f, path, {}, true), 20);
                const std::string data = zb::testing::read_bytes(path);
                if (kind == format::drat) {
                    std::vector<drat_step> steps;
                    ASSERT_TRUE(binary ? zb::testing::sat::parse_drat_binary(data, steps)
                                       : zb::testing::sat::parse_drat_text(data, steps));
                    EXPECT_TRUE(drat_checker(f).check(steps));
                } else if (kind == format::veripb) {
                    zb::testing::sat::veripb_checker checker(f);
                    EXPECT_TRUE(checker.check(data)) << checker.failure;
                } else if (kind == format::lrat) {
                    std::vector<zb::testing::sat::lrat_step> steps;
                    ASSERT_TRUE(binary ? zb::testing::sat::parse_lrat_binary(data, steps)
                                       : zb::testing::sat::parse_lrat_text(data, steps));
                    EXPECT_TRUE(zb::testing::sat::lrat_checker(f).check(steps));
                } else {
                    std::vector<zb::testing::sat::frat_step> steps;
                    ASSERT_TRUE(binary ? zb::testing::sat::parse_frat_binary(data, steps)
                                       : zb::testing::sat::parse_frat_text(data, steps));
                    EXPECT_TRUE(zb::testing::sat::check_frat(steps));
                    EXPECT_TRUE(zb::testing::sat::frat_finalizes_every_live_clause(steps));
                }
            }
            EXPECT_EQ(env.log().problems(), std::vector<std::string>{});
        }
    }
}

// A caller that adds clauses one by one, solving in between, reserves no
// identifiers: input clauses arrive after derived ones (learnt clauses, an
// input clause shortened by a root unit). The LRAT and VeriPB proofs still
// name the input clauses by their places in the order they were added (the
// VeriPB proof each derived constraint by its rank after them), and the
// FRAT proof lists them in that order, every identifier used once and every
// clause finalized once at the end, whether the caller closes the trace or
// only lets the solver go.
TEST(cdst_proof, incremental_input_after_derivations_keeps_identifiers_apart) {
    struct incremental_case {
        const char* name;
        clause_list f;
        std::vector<std::size_t> solve_after;  // solve once this many clauses are in
    };
    const std::vector<incremental_case> cases = {
        // 2 -1 is shortened to 2 by the unit 1 and takes an identifier
        // before -2 comes in.
        {"shortened on adding", {{1}, {2, -1}, {-2, 3}, {-3}}, {1, 2, 3}},
        {"units between solves", {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}}, {1, 2, 3}},
        {"php 5 4 in steps", pigeonhole(5, 4), {10, 20, 30, 35, 40}},
        {"random in steps", random_kcnf(3, 30, 180), {60, 90, 110, 120}},
    };
    for (const std::string format : {"lrat", "frat", "veripb"}) {
        const bool frat = format == "frat";
        for (const bool closed : {true, false}) {
            for (const bool binary : {false, true}) {
                std::map<std::string, std::string> keys{{"cdst.binary_mode", binary ? "true" : "false"},
                                                        {"cdst.lrat_use", "true"}};
                if (frat) keys["cdst.lrat_frat"] = "true";
                if (format == "veripb") keys["cdst.lrat_veri_pb"] = "true";
                cdst_env env(keys);
                for (const incremental_case& c : cases) {
                    SCOPED_TRACE(std::string(c.name) + " " + format + (binary ? " binary" : " text") +
                                 (closed ? " closed" : " left open"));
                    const std::string path = env.path(frat ? "steps.frat" : "steps.lrat");
                    int r = 0;
                    {
                        cd_solver s;
                        s.init();
                        ASSERT_TRUE(s.trace_proof(path));
                        std::size_t next_solve = 0;
                        for (std::size_t i = 0; i < c.f.size(); ++i) {
                            for (int lit : c.f[i]) s.add(lit);
                            s.add(0);
                            if (next_solve < c.solve_after.size() && i + 1 == c.solve_after[next_solve]) {
                                ++next_solve;
                                EXPECT_EQ(s.solve(), 10) << "after " << i + 1 << " clauses";
                            }
                        }
                        r = s.solve();
                        if (closed) {
                            EXPECT_TRUE(s.close_proof_trace());
                        }
                    }
                    ASSERT_EQ(r, 20);
                    const std::string data = zb::testing::read_bytes(path);
                    if (format == "veripb") {
                        zb::testing::sat::veripb_checker checker(c.f);
                        EXPECT_TRUE(checker.check(data)) << checker.failure;
                        continue;
                    }
                    if (!frat) {
                        std::vector<zb::testing::sat::lrat_step> steps;
                        ASSERT_TRUE(binary ? zb::testing::sat::parse_lrat_binary(data, steps)
                                           : zb::testing::sat::parse_lrat_text(data, steps));
                        EXPECT_TRUE(zb::testing::sat::lrat_checker(c.f).check(steps));
                        continue;
                    }
                    std::vector<zb::testing::sat::frat_step> steps;
                    ASSERT_TRUE(binary ? zb::testing::sat::parse_frat_binary(data, steps)
                                       : zb::testing::sat::parse_frat_text(data, steps));
                    clause_list originals;
                    for (const auto& st : steps)
                        if (st.kind == 'o') originals.push_back(st.literals);
                    EXPECT_EQ(originals, c.f);
                    EXPECT_TRUE(zb::testing::sat::check_frat(steps));
                    EXPECT_TRUE(zb::testing::sat::frat_finalizes_every_live_clause(steps));
                }
                EXPECT_EQ(env.log().problems(), std::vector<std::string>{});
            }
        }
    }
}

// With internal checking on, the forward checker and the LRAT chain checker
// follow every run and accept every clause: no error line, with chains from
// the search, from the chain builder, or without chains.
TEST(cdst_proof, internal_checkers_stay_silent_on_checked_runs) {
    std::vector<std::pair<std::string, clause_list>> instances = {{"php 6 5", pigeonhole(6, 5)}};
    for (unsigned seed = 1; seed <= 8; ++seed)
        instances.emplace_back("random " + std::to_string(seed), random_kcnf(seed, 30, 150));
    const std::vector<std::map<std::string, std::string>> modes = {
        {},
        {{"cdst.lrat_use", "true"}},
        {{"cdst.lrat_use", "true"}, {"cdst.lrat_external_use", "true"}},
    };
    for (const auto& mode : modes) {
        std::map<std::string, std::string> keys = mode;
        keys["cdst.check_internal"] = "true";
        keys["cdst.check_proof"] = "true";
        cdst_env env(keys);
        int unsat_count = 0;
        for (const auto& [name, f] : instances) {
            for (const bool assumed : {false, true}) {
                SCOPED_TRACE(name + (assumed ? " assumed" : "") + " lrat " + std::to_string(mode.size()));
                cd_solver s;
                s.init();
                cdst::testing::load(s, f);
                ASSERT_TRUE(s.get_internal()->checker != nullptr);
                if (assumed)
                    for (int lit : {1, -2, 3, -4, 5}) s.assume(lit);
                const int r = s.solve();
                unsat_count += r == 20 ? 1 : 0;
                if (r == 20 && !assumed) {
                    EXPECT_GT(s.get_internal()->checker->stats().checks, 0u);
                }
                EXPECT_TRUE(s.get_internal()->lrat_checker != nullptr);
            }
        }
        EXPECT_GE(unsat_count, 8);
        EXPECT_EQ(env.log().problems(), std::vector<std::string>{});
    }
}

// Compaction moves the units of the variables it removes out of the core;
// the end of the proof still finalizes them. A pigeonhole formula under a
// block of units, with compaction due at once, checked by the internal
// checkers and by the trace's own finalization. Original clauses the store
// does not keep as given (tautologies, clauses true at the root, clauses
// with literals false at the root) leave the proof too.
TEST(cdst_proof, units_moved_out_by_compaction_are_finalized) {
    clause_list f = pigeonhole(6, 5);
    for (int v = 31; v <= 60; ++v) f.push_back({v % 2 == 0 ? v : -v});
    f.push_back({-61, 62, -62});  // a tautology
    f.push_back({32, 63});        // true at the root
    f.push_back({-32, 63, 64});   // 32 false at the root: shortened
    struct mode {
        const char* name;
        std::map<std::string, std::string> keys;
        const char* file;
    };
    const mode modes[] = {
        {"frat", {{"cdst.lrat_use", "true"}, {"cdst.lrat_frat", "true"}}, "proof.frat"},
        {"frat with external chains",
         {{"cdst.lrat_use", "true"}, {"cdst.lrat_external_use", "true"}, {"cdst.lrat_frat", "true"}},
         "proof.frat"},
        {"lrat", {{"cdst.lrat_use", "true"}}, "proof.lrat"},
    };
    for (const mode& m : modes) {
        SCOPED_TRACE(m.name);
        std::map<std::string, std::string> keys = m.keys;
        keys["cdst.binary_mode"] = "false";
        keys["cdst.compact_int"] = "1";
        keys["cdst.compact_min"] = "1";
        keys["cdst.check_internal"] = "true";
        keys["cdst.check_proof"] = "true";
        cdst_env env(keys);
        const std::string path = env.path(m.file);
        cd_solver s;
        s.init();
        ASSERT_TRUE(s.trace_proof(path));
        cdst::testing::load(s, f);
        ASSERT_EQ(s.solve(), 20);
        EXPECT_GT(s.get_internal()->stats.compacts, 0);
        ASSERT_TRUE(s.close_proof_trace());
        const std::string data = zb::testing::read_bytes(path);
        if (std::string(m.file) == "proof.frat") {
            std::vector<zb::testing::sat::frat_step> steps;
            ASSERT_TRUE(zb::testing::sat::parse_frat_text(data, steps));
            EXPECT_TRUE(zb::testing::sat::check_frat(steps));
            EXPECT_TRUE(zb::testing::sat::frat_finalizes_every_live_clause(steps));
        } else {
            std::vector<zb::testing::sat::lrat_step> steps;
            ASSERT_TRUE(zb::testing::sat::parse_lrat_text(data, steps));
            EXPECT_TRUE(zb::testing::sat::lrat_checker(f).check(steps));
        }
        // The chain builder notes that it never watches the tautology.
        std::vector<std::string> problems = env.log().problems();
        std::erase_if(problems, [](const std::string& p) {
            return p.find("LRAT BUILDER clause not added to watchers:") != std::string::npos &&
                   p.find("-61 -62 62") != std::string::npos;
        });
        EXPECT_EQ(problems, std::vector<std::string>{});
    }
}

// A trace the file cannot take is reported, not passed off as written: a
// folder cannot be opened, a full device takes no bytes.
TEST(cdst_proof, a_trace_that_cannot_be_written_is_reported) {
    struct unwritable_case {
        const char* name;
        bool folder;          // the path is the test's folder
        const char* device;   // else this device
        bool opened;          // trace_proof's answer
        const char* message;  // the error line of flush and close
    };
    const unwritable_case cases[] = {
        {"folder", true, nullptr, false, "proof trace already closed"},
        {"full device", false, "/dev/full", true, "could not be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cdst_env env(std::map<std::string, std::string>{{"cdst.binary_mode", "false"}});
        const std::string path = c.folder ? env.folder() : std::string(c.device);
        cd_solver s;
        s.init();
        EXPECT_EQ(s.trace_proof(path), c.opened);
        cdst::testing::load(s, pigeonhole(5, 4));
        EXPECT_EQ(s.solve(), 20);
        EXPECT_FALSE(s.flush_proof_trace());
        EXPECT_FALSE(s.close_proof_trace());
        EXPECT_TRUE(env.log().contains_part(c.message)) << c.message;
    }
}

TEST(cdst_proof, trace_proof_only_right_after_init_and_once) {
    cdst_env env(std::map<std::string, std::string>{{"cdst.binary_mode", "false"}});
    cd_solver s;
    s.init();
    EXPECT_FALSE(s.close_proof_trace());
    EXPECT_TRUE(env.logged("proof is not traced"));
    ASSERT_TRUE(s.trace_proof(env.path("p.drat")));
    EXPECT_FALSE(s.trace_proof(env.path("q.drat")));
    EXPECT_TRUE(env.logged("Already tracing proof"));
    s.add_clause(1);
    s.add_clause(-1);
    EXPECT_EQ(s.solve(), 20);
    EXPECT_TRUE(s.flush_proof_trace());
    EXPECT_TRUE(s.close_proof_trace());
    EXPECT_FALSE(s.close_proof_trace());
    EXPECT_TRUE(env.logged("proof trace already closed"));
    // -1 is shortened to the empty clause; the original then leaves the proof.
    EXPECT_EQ(zb::testing::read_bytes(env.path("p.drat")), "0\nd -1 0\n");

    cd_solver late;
    late.init();
    late.add(1);
    EXPECT_FALSE(late.trace_proof(env.path("r.drat")));
    EXPECT_TRUE(env.logged("Can only start proof tracing to <" + env.path("r.drat") +
                           "> right after initialization. State: <8>"));
}

}  // namespace
