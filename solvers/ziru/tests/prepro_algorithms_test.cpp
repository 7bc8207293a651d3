// Every search type on preprocessed formulas: the same status and optimum as
// without preprocessing, the witness mapped back onto the input with the
// reported cost, and a seeded differential against brute force.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "solvers/ziru/tests/maxsat_fixture.h"

namespace {

using omsat::testing::answer;
using omsat::testing::c_glcs;
using omsat::testing::maxsat_env;
using omsat::testing::wcnf_text;
using zb::result_status;

struct type_case {
    int type;
    bool weighted;  // takes weighted input
    std::map<std::string, std::string> keys;
};

const type_case c_types[] = {
    {0, true, {}},
    {1, true, {}},
    {2, true, c_glcs},
    {2, true, {{"ziru.use_c_solver", "false"}, {"ziru.linear_search_bmo", "false"}}},
    {3, false, c_glcs},
    {4, false, {}},
    {5, true, c_glcs},
    {6, true, {}},
};

// Weighted vertex cover of ten towns: optimum 21.
wcnf_text depots() {
    wcnf_text w;
    w.vars = 10;
    w.hard = {{1, 2}, {1, 3}, {2, 4}, {3, 4}, {3, 5}, {4, 6}, {5, 6}, {5, 7},
              {6, 8}, {7, 8}, {7, 9}, {8, 10}, {9, 10}, {2, 6}, {1, 9}};
    const std::uint64_t cost[] = {4, 3, 5, 2, 6, 3, 4, 2, 5, 3};
    for (int v = 1; v <= 10; ++v) w.soft.emplace_back(cost[v - 1], std::vector<int>{-v});
    return w;
}

// An unweighted instance with clauses several techniques act on: a chain of
// at-most-one pairs, a duplicated unit and two-literal soft clauses.
wcnf_text unweighted_chain() {
    wcnf_text w;
    w.vars = 8;
    w.hard = {{-1, -2}, {-2, -3}, {-3, -4}, {-4, -5}, {5, 6, 7}, {-6, -7}, {-7, -8}};
    for (int v = 1; v <= 8; ++v) w.soft.emplace_back(1, std::vector<int>{v});
    w.soft.emplace_back(1, std::vector<int>{2});
    w.soft.emplace_back(1, std::vector<int>{-1, -6});
    w.soft.emplace_back(1, std::vector<int>{4, 8});
    return w;
}

// Label matching may merge the label of the soft 2 ∨ 3 with the soft unit 7
// (the hard ¬7 ∨ ¬2 ∨ ¬3 forbids paying both); 7 also occurs in the hard
// 1 ∨ 7, so it cannot be dropped as a label. Optimum 1.
wcnf_text label_held_by_a_hard_clause() {
    wcnf_text w;
    w.vars = 8;
    w.hard = {{4, -5}, {8, 6}, {1, 7}, {-2, -7, -3}, {-8, 2}};
    for (const std::vector<int>& c : std::vector<std::vector<int>>{{-6}, {2, 3}, {-4}, {7}, {3, 5}, {-1}})
        w.soft.emplace_back(1, c);
    return w;
}

// A vertex cover of a random graph on 4 to 10 vertices: hard (u ∨ v) per
// edge, soft ¬v per vertex. Every variable is a soft literal, so the
// preprocessor numbers the instance apart from the input.
template <typename Rng>
wcnf_text random_cover(Rng& rng, bool weighted) {
    wcnf_text w;
    w.vars = 4 + static_cast<int>(rng() % 7);
    for (int u = 1; u <= w.vars; ++u) {
        for (int v = u + 1; v <= w.vars; ++v) {
            if (rng() % 3 == 0) w.hard.push_back({u, v});
        }
        w.soft.emplace_back(weighted ? 1 + rng() % 6 : 1, std::vector<int>{-u});
    }
    return w;
}

answer solve(const type_case& t, const wcnf_text& w, bool preprocess, const char* techniques = nullptr) {
    maxsat_env env;
    env.set(t.keys);
    env.set({{"ziru.preprocess_use", preprocess ? "true" : "false"}});
    if (techniques != nullptr) env.set({{"ziru.preprocess_techniques", techniques}});
    return env.solve(w.text(), true, t.type);
}

TEST(maxsat_preprocessed, every_type_answers_as_without_preprocessing) {
    struct instance {
        std::string name;
        wcnf_text w;
        bool weighted;
    };
    std::vector<instance> instances = {{"depots", depots(), true},
                                       {"unweighted_chain", unweighted_chain(), false},
                                       {"label_held_by_a_hard_clause", label_held_by_a_hard_clause(), false}};
    for (const auto& c : omsat::testing::tiny_cases()) instances.push_back({c.name, c.instance, c.weighted});
    for (const type_case& t : c_types) {
        for (const instance& in : instances) {
            if (in.weighted && !t.weighted) continue;
            const std::string what = in.name + " type " + std::to_string(t.type);
            const answer off = solve(t, in.w, false);
            const answer on = solve(t, in.w, true);
            ASSERT_EQ(on.status, off.status) << what;
            if (on.status != result_status::optimum) continue;
            EXPECT_EQ(on.upper, off.upper) << what;
            ASSERT_GE(on.values.size(), static_cast<std::size_t>(in.w.vars)) << what;
            EXPECT_EQ(in.w.cost(on.values), static_cast<std::int64_t>(on.upper)) << what;
            EXPECT_EQ(in.w.cost(off.values), static_cast<std::int64_t>(off.upper)) << what;
        }
    }
}

// Seeded random instances of up to 10 variables (general ones and vertex
// covers) with the default technique string and two others; weighted ones
// for the types that take them.
TEST(maxsat_preprocessed, differential_against_brute_force) {
    const char* strings[] = {"[u]#[uvsrgVGc]", "[uvsrlgc]", "#[cgl][vsr]u"};
    for (const type_case& t : c_types) {
        std::mt19937 rng(2900U + static_cast<unsigned>(t.type));
        for (int round = 0; round < 36; ++round) {
            const wcnf_text w =
                round % 2 == 0 ? omsat::testing::random_wcnf(rng, 10, t.weighted) : random_cover(rng, t.weighted);
            const std::int64_t best = w.brute_force();
            const answer a = solve(t, w, true, strings[round % 3]);
            const std::string what = "type " + std::to_string(t.type) + " round " + std::to_string(round) + " " +
                                     strings[round % 3] + "\n" + w.text();
            if (best < 0) {
                ASSERT_EQ(a.status, result_status::unsat) << what;
                continue;
            }
            ASSERT_EQ(a.status, result_status::optimum) << what;
            ASSERT_GE(a.values.size(), static_cast<std::size_t>(w.vars)) << what;
            ASSERT_EQ(w.cost(a.values), best) << what;
            ASSERT_EQ(a.upper, static_cast<std::uint64_t>(best)) << what;
        }
    }
}

// Seeded instances of 8 to 20 variables, weighted and unweighted, whose
// soft clauses include empty and repeated ones, on every preprocessed road:
// each search type on CDST and on GLCS (the types that take CDST), the
// default technique string with label matching, against brute force.
template <typename Rng>
wcnf_text family_instance(Rng& rng, bool weighted) {
    wcnf_text w;
    w.vars = 8 + static_cast<int>(rng() % 13);
    auto clause = [&](int min_len, int max_len) {
        std::vector<int> c;
        const int len = min_len + static_cast<int>(rng() % static_cast<unsigned>(max_len - min_len + 1));
        for (int j = 0; j < len; ++j) {
            const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(w.vars));
            c.push_back((rng() & 1U) != 0 ? v : -v);
        }
        return c;
    };
    const int hard = w.vars / 2 + static_cast<int>(rng() % static_cast<unsigned>(w.vars));
    for (int i = 0; i < hard; ++i) w.hard.push_back(clause(2, 3));
    const std::uint64_t tied[] = {1, 1, 2, 3, 3, 7};
    const int soft = w.vars / 2 + static_cast<int>(rng() % static_cast<unsigned>(w.vars));
    for (int i = 0; i < soft; ++i) {
        const std::uint64_t weight = weighted ? tied[rng() % 6] : 1;
        const unsigned kind = rng() % 8;
        if (kind == 0) {
            w.soft.emplace_back(weight, std::vector<int>{});
        } else if (kind == 1 && !w.soft.empty()) {
            w.soft.emplace_back(weight, w.soft[rng() % w.soft.size()].second);
        } else if (kind == 2) {
            // Two soft clauses a ∨ b and x of one weight that can never both
            // be paid (the hard ¬x ∨ ¬a ∨ ¬b), which label matching merges.
            const std::vector<int> ab = clause(2, 2);
            const std::vector<int> x = clause(1, 1);
            w.soft.emplace_back(weight, ab);
            w.soft.emplace_back(weight, x);
            w.hard.push_back({-x[0], -ab[0], -ab[1]});
            // x held by a hard clause too: it is no label to drop.
            if (rng() % 2 == 0) w.hard.push_back({x[0], clause(1, 1)[0]});
        } else {
            w.soft.emplace_back(weight, clause(1, 2));
        }
    }
    return w;
}

TEST(maxsat_preprocessed, family_of_8_to_20_variables_against_brute_force) {
    struct road {
        int type;
        bool cdst;
        bool weighted;
    };
    const road roads[] = {{0, true, true},  {0, false, true},  {1, true, true},  {1, false, true},
                          {2, false, true}, {3, false, false}, {4, true, false}, {4, false, false},
                          {5, false, true}, {6, true, true},   {6, false, true}};
    struct instance {
        wcnf_text w;
        bool weighted;
        std::int64_t best;
    };
    std::vector<instance> instances;
    std::mt19937 rng(85020U);
    for (int i = 0; i < 40; ++i) {
        const bool weighted = i % 2 == 0;
        wcnf_text w = family_instance(rng, weighted);
        const std::int64_t best = w.brute_force();
        instances.push_back({std::move(w), weighted, best});
    }
    for (const road& r : roads) {
        const type_case t{r.type, r.weighted, r.cdst ? std::map<std::string, std::string>{} : c_glcs};
        for (std::size_t i = 0; i < instances.size(); ++i) {
            const instance& in = instances[i];
            if (in.weighted && !r.weighted) continue;
            const answer a = solve(t, in.w, true);
            const std::string what = "type " + std::to_string(r.type) + (r.cdst ? " CDST" : " GLCS") + " instance " +
                                     std::to_string(i) + "\n" + in.w.text();
            if (in.best < 0) {
                EXPECT_EQ(a.status, result_status::unsat) << what;
                continue;
            }
            ASSERT_EQ(a.status, result_status::optimum) << what;
            ASSERT_GE(a.values.size(), static_cast<std::size_t>(in.w.vars)) << what;
            EXPECT_EQ(in.w.cost(a.values), in.best) << what;
            // The search's bound leaves out the empty soft clauses, which
            // every model pays (the answer adds them to its objective).
            std::uint64_t empty = 0;
            for (const auto& [weight, c] : in.w.soft) empty += c.empty() ? weight : 0;
            EXPECT_EQ(a.upper + empty, static_cast<std::uint64_t>(in.best)) << what;
        }
    }
}

}  // namespace
