// The search algorithms of every "ziru.ziru_algorithm_type" below the
// component: the tiny instances, the refusals with their texts and 101, the
// cost frame of cancelled soft units, and a seeded differential against
// brute force with each optimum's cost recomputed from the witness.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "solvers/ziru/tests/maxsat_fixture.h"

namespace {

using omsat::testing::answer;
using omsat::testing::c_glcs;
using omsat::testing::maxsat_env;
using omsat::testing::tiny_case;
using omsat::testing::wcnf_text;
using zb::result_status;

struct search_type_case {
    int type;
    bool weighted;  // takes weighted input
    std::map<std::string, std::string> keys;
    bool levels = false;        // weights of a strict hierarchy
    bool plain_rounds = false;  // unweighted random instances only
};

const search_type_case c_search_types[] = {
    {0, true, {}},
    {0, true, {{"ziru.wbo_weight_strategy", "0"}, {"ziru.wbo_symmetry", "false"}}},
    {0, true, {{"ziru.wbo_weight_strategy", "1"}, {"ziru.wbo_symmetry_limit", "0"}}},
    {0, true, {{"ziru.wbo_symmetry_limit", "3"}}, false, true},
    {2, true, {{"ziru.use_c_solver", "false"}, {"ziru.pb_encoding", "0"}}},
    {2, true, {{"ziru.use_c_solver", "false"}, {"ziru.pb_encoding", "1"}}},
    {2, true, {{"ziru.use_c_solver", "false"}, {"ziru.pb_encoding", "2"}}},
    {2, true, {{"ziru.use_c_solver", "false"}, {"ziru.linear_search_bmo", "false"}}},
    {2, true, {{"ziru.use_c_solver", "false"}}, true},
    {2, true, {{"ziru.use_c_solver", "false"}, {"ziru.linear_search_bmo", "false"}}, true},
    {3, false, c_glcs},
    {4, false, {{"ziru.partition_strategy", "0"}, {"ziru.graph_type", "0"}}},
    {4, false, {{"ziru.partition_strategy", "1"}, {"ziru.graph_type", "1"}}},
    {4, false, {{"ziru.partition_strategy", "2"}, {"ziru.graph_type", "2"}}},
    {4, false, {{"ziru.partition_strategy", "2"}, {"ziru.graph_type", "0"}}},
    {4, false, {{"ziru.partition_strategy", "1"}, {"ziru.graph_type", "2"}}},
    {5, true, c_glcs},
    {6, true, {}},
};

std::string label(int type, const std::map<std::string, std::string>& keys) {
    std::string s = "type " + std::to_string(type);
    for (const auto& [k, v] : keys) s += " " + k + "=" + v;
    return s;
}

TEST(maxsat_algorithms, tiny_instances_on_every_type) {
    for (const search_type_case& t : c_search_types) {
        for (const tiny_case& c : omsat::testing::tiny_cases()) {
            const std::string what = std::string(c.name) + " " + label(t.type, t.keys);
            maxsat_env env;
            env.set(t.keys);
            const answer a = env.solve(c.instance.text(), true, t.type);
            if (c.weighted && !t.weighted) {
                EXPECT_EQ(a.status, result_status::error) << what;
                continue;
            }
            ASSERT_EQ(a.status, c.status) << what;
            if (c.status == result_status::optimum) {
                EXPECT_EQ(c.instance.cost(a.values), c.cost) << what;
                EXPECT_EQ(a.upper, static_cast<std::uint64_t>(c.cost)) << what;
            }
        }
    }
}

// With preprocessing every type answers as without it: the same status and
// optimum, the witness mapped back onto the input's variables.
TEST(maxsat_algorithms, tiny_instances_on_every_type_with_preprocessing) {
    const char* strings[] = {"[u]#[uvsrgVGc]", "[uvsrlgVGcbeiptHTUaR]", "[uvsrlgVGcdDML]", "[uvs]"};
    std::vector<search_type_case> types(std::begin(c_search_types), std::end(c_search_types));
    types.push_back({1, true, {}});
    for (const char* techniques : strings) {
        for (const search_type_case& t : types) {
            for (const tiny_case& c : omsat::testing::tiny_cases()) {
                const std::string what = std::string(c.name) + " " + label(t.type, t.keys) + " " + techniques;
                maxsat_env plain;
                plain.set(t.keys);
                const answer expected = plain.solve(c.instance.text(), true, t.type);
                maxsat_env env;
                env.set(t.keys);
                env.set({{"ziru.preprocess_use", "true"}, {"ziru.preprocess_techniques", techniques}});
                const answer a = env.solve(c.instance.text(), true, t.type);
                if (c.weighted && !t.weighted && a.status == result_status::optimum) {
                    // Weighted input the type refuses may become unweighted
                    // once opposite soft units cancel; then it is solved.
                    EXPECT_EQ(c.instance.cost(a.values), c.cost) << what;
                    continue;
                }
                ASSERT_EQ(a.status, expected.status) << what;
                if (a.status == result_status::optimum) {
                    ASSERT_GE(a.values.size(), static_cast<std::size_t>(c.instance.vars)) << what;
                    EXPECT_EQ(c.instance.cost(a.values), c.cost) << what;
                }
            }
        }
    }
}

// Hard ¬y ∨ ¬z with softs x, ¬x, y, z: the cancelled pair x, ¬x costs 1 in
// every model and the bounds count it on both sides, so the optimum is 2.
TEST(maxsat_algorithms, cancelled_soft_units_count_in_both_bounds) {
    const wcnf_text w{{{-2, -3}}, {{1, {1}}, {1, {-1}}, {1, {2}}, {1, {3}}}, 3};
    for (int type : {0, 2, 3, 4, 5, 6}) {
        maxsat_env env;
        env.set(c_glcs);
        const answer a = env.solve(w.text(), true, type);
        ASSERT_EQ(a.status, result_status::optimum) << type;
        EXPECT_EQ(w.cost(a.values), 2) << type;
        EXPECT_EQ(a.upper, 2u) << type;
    }
}

TEST(maxsat_algorithms, refusals_answer_101_with_their_texts) {
    struct refusal {
        int type;
        std::map<std::string, std::string> keys;
        const char* text;
        bool weighted = false;
    };
    const refusal cases[] = {
        {3, c_glcs, "Error: Currently algorithm MSU3 does not support weighted Max SAT instances.", true},
        {4, {}, "Error: Currently algorithm MSU3 does not support weighted Max SAT instances.", true},
        {4,
         {{"ziru.cardinality_encoding", "0"}},
         "Error: Currently iterative encoding in PartMSU3 only supports the Totalizer encoding (0)"},
        {2, {}, "rebuild solver: Invalid solver (cdst_solver = true)"},
        {3, {}, "rebuild solver: Invalid solver (cdst_solver = true)"},
        {5, {}, "rebuild solver: Invalid solver (cdst_solver = true)"},
        {3,
         {{"ziru.use_c_solver", "false"}, {"ziru.cardinality_encoding", "2"}},
         "Error: Currently iterative encoding in PartMSU3 only supports the Totalizer encoding (2)."},
        {5,
         {{"ziru.use_c_solver", "false"}, {"ziru.cardinality_encoding", "0"}},
         "Error: Currently algorithm MSU3 with iterative encoding only supports the totalizer encoding (0)"},
        // OLL_ITER names the totalizer by its number, whatever was set.
        {6,
         {{"ziru.cardinality_encoding", "0"}},
         "Error: Currently algorithm OLL with iterative encoding only supports the totalizer encoding (1)."},
        {6,
         {{"ziru.cardinality_encoding", "2"}},
         "Error: Currently algorithm OLL with iterative encoding only supports the totalizer encoding (1)."},
    };
    const wcnf_text plain{{{-1, -2}}, {{1, {1}}, {1, {2}}}, 2};
    const wcnf_text weighted{{{-1, -2}}, {{2, {1}}, {2, {2}}}, 2};
    for (const refusal& c : cases) {
        maxsat_env env;
        env.set(c.keys);
        EXPECT_EQ(env.solve((c.weighted ? weighted : plain).text(), true, c.type).status, result_status::error) << c.text;
        EXPECT_TRUE(env.log().contains(c.text)) << c.text;
    }
}

// Seeded random instances of up to 10 variables; weighted ones only for the
// types that take them.
TEST(maxsat_algorithms, differential_against_brute_force) {
    for (const search_type_case& t : c_search_types) {
        std::mt19937 rng(28U + static_cast<unsigned>(t.type));
        for (int round = 0; round < 150; ++round) {
            // At most 18 soft clauses: each level outweighs all lighter ones.
            const std::uint64_t levels[] = {1, 1, 100, 100, 10000, 10000};
            const wcnf_text w = omsat::testing::random_wcnf(rng, 10, t.weighted && !t.plain_rounds,
                                                             t.levels ? levels : nullptr);
            const std::int64_t best = w.brute_force();
            maxsat_env env;
            env.set(t.keys);
            const answer a = env.solve(w.text(), round % 2 == 0, t.type);
            const std::string what = label(t.type, t.keys) + (t.levels ? " levels" : "") + " round " + std::to_string(round) + "\n" + w.text();
            if (best < 0) {
                ASSERT_EQ(a.status, result_status::unsat) << what;
            } else {
                ASSERT_EQ(a.status, result_status::optimum) << what;
                ASSERT_EQ(w.cost(a.values), best) << what;
                ASSERT_EQ(a.upper, static_cast<std::uint64_t>(best)) << what;
            }
        }
    }
}

}  // namespace

namespace {

// Every search ends at the time limit (102, no witness) instead of repeating
// a stopped SAT call, and the next run's init restarts the spent timer.
TEST(maxsat_algorithms, a_time_out_ends_the_search_and_the_next_run_restarts_the_timer) {
    const auto hard = omsat::testing::pigeonhole_wcnf(9);
    const omsat::testing::wcnf_text easy{{{-1, -2}}, {{1, {1}}, {1, {2}}}, 2};
    for (int type : {0, 2, 3, 4, 5, 6}) {
        maxsat_env env;
        env.set(c_glcs);
        env.set({{"ziru.global_time_limit", "1"}});
        const answer stopped = env.solve(hard.text(), true, type);
        EXPECT_TRUE(stopped.status == result_status::timeout || stopped.status == result_status::unsat) << type;
        EXPECT_TRUE(stopped.values.empty()) << type;
        env.set({{"ziru.global_time_limit", "100"}});
        const answer next = env.solve(easy.text(), true, type);
        EXPECT_EQ(next.status, result_status::optimum) << type;
        EXPECT_EQ(easy.cost(next.values), 1) << type;
    }
}

}  // namespace

namespace {

// Every clause of a pigeonhole formula soft: the first model comes at once,
// the proof that it costs at least 1 outlasts the limit. Whatever a search
// answers, the bound it reports is what its witness costs.
TEST(maxsat_algorithms, a_stopped_search_reports_what_its_witness_costs) {
    const omsat::testing::wcnf_text php = omsat::testing::pigeonhole_wcnf(9);
    omsat::testing::wcnf_text soft;
    soft.vars = php.vars;
    for (const auto& c : php.hard) soft.soft.emplace_back(1, c);
    for (int type : {0, 2, 3, 4, 5, 6}) {
        maxsat_env env;
        env.set(c_glcs);
        env.set({{"ziru.global_time_limit", "1"}});
        const answer a = env.solve(soft.text(), true, type);
        ASSERT_TRUE(a.status == result_status::sat || a.status == result_status::optimum) << type;
        EXPECT_EQ(static_cast<std::uint64_t>(soft.cost(a.values)), a.upper) << type;
    }
}

}  // namespace

namespace {

// Every algorithm type with the settings that change its path; the types
// that refuse weights (3, 4) get the same instances with unit weights.
const search_type_case c_every_type[] = {
    {0, true, {}},
    {1, true, {}},
    {1, true, {{"ziru.core_g_linear_strategy", "0"}}},
    {1, true, {{"ziru.core_g_linear_strategy", "1"}}},
    {1, true, {{"ziru.use_c_solver", "false"}}},
    {1, true, {{"ziru.core_g_inc_var_resolut", "true"}}},
    {2, true, c_glcs},
    {3, false, c_glcs},
    {4, false, {}},
    {5, true, c_glcs},
    {6, true, {}},
};

wcnf_text unit_weights(wcnf_text w) {
    for (auto& soft : w.soft) soft.first = 1;
    return w;
}

// The optimum of `w` with its weights and with unit weights (-1 without a
// model), in one pass over the assignments, each clause as two bit masks:
// 22 variables take a moment even in a sanitizer build.
std::pair<std::int64_t, std::int64_t> optima(const wcnf_text& w) {
    struct masks {
        std::uint32_t pos = 0;
        std::uint32_t neg = 0;
    };
    auto masks_of = [](const std::vector<int>& clause) {
        masks m;
        for (int l : clause) (l > 0 ? m.pos : m.neg) |= 1U << (std::abs(l) - 1);
        return m;
    };
    std::vector<masks> hard;
    std::vector<masks> soft;
    for (const auto& c : w.hard) hard.push_back(masks_of(c));
    for (const auto& c : w.soft) soft.push_back(masks_of(c.second));
    std::int64_t best = -1;
    std::int64_t best_count = -1;
    for (std::uint32_t a = 0; a < (1U << w.vars); ++a) {
        auto sat = [a](const masks& m) { return ((a & m.pos) | (~a & m.neg)) != 0; };
        if (!std::all_of(hard.begin(), hard.end(), sat)) continue;
        std::int64_t cost = 0;
        std::int64_t count = 0;
        for (std::size_t i = 0; i < soft.size(); ++i) {
            if (sat(soft[i])) continue;
            cost += static_cast<std::int64_t>(w.soft[i].first);
            ++count;
        }
        if (best < 0 || cost < best) best = cost;
        if (best_count < 0 || count < best_count) best_count = count;
    }
    return {best, best_count};
}

// 11 variables, 30 soft clauses of 30 weights from 2 to 85925: an exact
// encoding of this objective has tens of thousands of sums per node.
const wcnf_text c_spread_weights{{},
                                 {{83, {5, 8, -9}}, {52787, {-9, -6}},  {40379, {-5, -1, 6}}, {29926, {4, 8}},
                                  {3, {5, 11}},     {87, {-9, 11, -8}}, {14666, {-5, 8, -7}}, {47, {11}},
                                  {38411, {4}},     {73238, {11, 8}},   {5, {7, 9}},          {23, {7, -3, -1}},
                                  {69, {10}},       {2, {-10}},         {41, {-1, -8, 9}},    {8, {10, 8}},
                                  {70, {2}},        {20326, {6}},       {4, {-2, -9, -10}},   {8391, {8}},
                                  {67, {1, -2, 9}}, {28492, {4}},       {68057, {-4}},        {8, {-3, 6}},
                                  {23, {-1, 3}},    {73, {7, 8, -4}},   {85925, {-3}},        {77357, {9, 5}},
                                  {34293, {3, 9}},  {9, {1, -2}}},
                                 11};

// Formulas of 10 to 22 variables with nearly all weights distinct, against
// brute force, on every type: each search ends with the optimum, and the
// witness costs what the search reports.
TEST(maxsat_algorithms, spread_weights_against_brute_force_on_every_type) {
    std::vector<wcnf_text> instances = {c_spread_weights};
    std::mt19937 rng(35U);
    for (int vars : {10, 12, 14, 16, 18, 22}) instances.push_back(omsat::testing::distinct_weight_wcnf(rng, vars));
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const wcnf_text weighted = instances[i];
        const wcnf_text plain = unit_weights(weighted);
        const auto [with_weights, unit] = optima(weighted);
        const std::int64_t best[] = {with_weights, unit};
        if (i == 0) {
            ASSERT_EQ(best[0], 87244);
        }
        for (const search_type_case& t : c_every_type) {
            const wcnf_text& w = t.weighted ? weighted : plain;
            const std::int64_t optimum = best[t.weighted ? 0 : 1];
            maxsat_env env;
            // A search that cannot finish fails here instead of hanging.
            env.set({{"ziru.global_time_limit", "120"}});
            env.set(t.keys);
            const answer a = env.solve(w.text(), true, t.type);
            const std::string what = label(t.type, t.keys) + " instance " + std::to_string(i) + "\n" + w.text();
            if (optimum < 0) {
                ASSERT_EQ(a.status, result_status::unsat) << what;
                continue;
            }
            ASSERT_EQ(a.status, result_status::optimum) << what;
            ASSERT_EQ(w.cost(a.values), optimum) << what;
            ASSERT_EQ(a.upper, static_cast<std::uint64_t>(optimum)) << what;
        }
    }
}

}  // namespace

namespace {

// "weight lit lit ...  0" of every soft clause of `w` that `values` falsify,
// sorted: what the file of falsified soft clauses should hold.
std::vector<std::string> falsified_lines(const wcnf_text& w, const std::vector<bool>& values) {
    std::vector<std::string> lines;
    for (const auto& [weight, clause] : w.soft) {
        bool sat = false;
        for (int l : clause) {
            const auto v = static_cast<std::size_t>(std::abs(l) - 1);
            sat = sat || (v < values.size() && values[v] == (l > 0));
        }
        if (sat) continue;
        std::string line = std::to_string(weight);
        for (int l : clause) line += " " + std::to_string(l);
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The file lists the input's soft clauses the reported witness falsifies,
// with the input's weights, so that they sum to the reported cost: never
// the working formula's relaxed, split, reweighted or preprocessed clauses.
TEST(maxsat_algorithms, the_falsified_soft_clause_file_lists_input_clauses_summing_to_the_cost) {
    std::mt19937 rng(358U);
    std::vector<wcnf_text> instances = {c_spread_weights};
    for (int i = 0; i < 4; ++i) instances.push_back(omsat::testing::distinct_weight_wcnf(rng, 8 + i));
    for (int i = 0; i < 4; ++i) instances.push_back(omsat::testing::random_wcnf(rng, 9, true));
    for (const char* prepro : {"false", "true"}) {
        for (const search_type_case& t : c_every_type) {
            for (std::size_t i = 0; i < instances.size(); ++i) {
                const wcnf_text w = t.weighted ? instances[i] : unit_weights(instances[i]);
                maxsat_env env;
                const std::string out = env.file("falsified.cnf", "");
                env.set({{"ziru.print_soft", "true"},
                         {"ziru.print_unsat_soft_file", out},
                         {"ziru.preprocess_use", prepro},
                         {"ziru.global_time_limit", "120"}});
                env.set(t.keys);
                const answer a = env.solve(w.text(), true, t.type);
                const std::string what = label(t.type, t.keys) + " preprocess " + prepro + " instance " +
                                         std::to_string(i) + "\n" + w.text();
                if (a.status == result_status::unsat) continue;
                ASSERT_EQ(a.status, result_status::optimum) << what;
                std::istringstream file(zb::testing::read_bytes(out));
                std::string header;
                std::getline(file, header);
                std::vector<std::string> lines;
                std::uint64_t sum = 0;
                for (std::string line; std::getline(file, line);) {
                    ASSERT_GE(line.size(), 3u) << what;
                    ASSERT_EQ(line.substr(line.size() - 3), "  0") << what;
                    line.resize(line.size() - 3);
                    sum += std::stoull(line);
                    lines.push_back(line);
                }
                std::sort(lines.begin(), lines.end());
                EXPECT_EQ(header, "p wcnf " + std::to_string(w.vars) + " " + std::to_string(lines.size()) + " " +
                                      std::to_string(sum + 1))
                    << what;
                EXPECT_EQ(lines, falsified_lines(w, a.values)) << what;
                EXPECT_EQ(sum, a.upper) << what;
                EXPECT_EQ(static_cast<std::int64_t>(sum), w.cost(a.values)) << what;
            }
        }
    }
}

}  // namespace
