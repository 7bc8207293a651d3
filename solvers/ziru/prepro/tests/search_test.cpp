// The subset search over clause sets, the weighted local search and the
// model search that uses it. Where randomness enters, costs are asserted,
// not models.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "core/testing/service_env.h"
#include "solvers/ziru/prepro/tests/prepro_util.h"
#include "solvers/ziru/prepro/wls.h"

namespace mxpr {
namespace {

using namespace mxpr::testing;

// Clauses given by internal literal codes, all hard.
void loadCodes(ProblemInstance& in, const std::vector<std::vector<int>>& codes) {
    // Each code is turned into a DIMACS literal because init1 takes those, and the clauses go in
    // one by one in the given order. The tests below use a clause's position in `codes` as its
    // number, so nothing may be skipped or reordered here. Weight 100 equals the top passed to
    // init1, which makes each clause hard.
    vec<vec<int>> cls;
    vec<weight_t> w;
    for (const auto& c : codes) {
        vec<int> d;
        for (int l : c) d.push_back(internal_to_dimacs(l));
        cls.push_back(d);
        w.push_back(100);
    }
    in.init1(cls, w, 100);
}

// Drops order and repeats, so a test that cares how many clauses were reported has to check the
// size of the vec itself.
std::set<int> asSet(const vec<int>& v) { return {v.begin(), v.end()}; }

// Checks a reported set against its definition: a member is reported when
// its key strictly contains another member's key; of members with equal keys
// (and no strict subset) all but one are reported.
void expectSubsetReport(const std::vector<std::vector<int>>& keys, const std::set<int>& reported,
                        const std::string& where) {
    // Only clauses without a strict subset enter a group. The searches are free to choose which of
    // several equal clauses stays, so the groups count reports instead of naming the clause
    // expected to stay.
    std::map<std::vector<int>, std::pair<int, int>> groups;  // key -> (size, reported count)
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bool strict = false;
        for (std::size_t j = 0; j < keys.size() && !strict; ++j) {
            // The length test makes the containment strict, so equal keys fall through to the
            // groups. std::includes needs both keys in ascending order, which callers must
            // provide. An empty key would count as a strict subset of each non-empty one.
            strict = keys[j].size() < keys[i].size() &&
                     std::includes(keys[i].begin(), keys[i].end(), keys[j].begin(), keys[j].end());
        }
        const bool rep = reported.count(static_cast<int>(i)) != 0;
        if (strict) {
            EXPECT_TRUE(rep) << where << " clause " << i;
        } else {
            auto& g = groups[keys[i]];
            ++g.first;
            g.second += rep ? 1 : 0;
        }
    }
    // A group of one must have no report, and a group of three equal keys exactly two. Fewer would
    // leave a duplicate behind, and more would lose the last copy.
    for (const auto& [key, g] : groups) EXPECT_EQ(g.second, g.first - 1) << where << " group of " << key.size();
}

TEST(PreproSubsetSearch, SmallCases) {
    ProblemInstance in;
    // Clause 2, {4}, lies inside clauses 0 and 1, so those two are reported and clause 2 is not.
    // Clause 1 also contains clause 0, but must still appear just once in the set. Clauses 3 and 4
    // are twins, of which one is reported.
    loadCodes(in, {{2, 4}, {2, 4, 6}, {4}, {0, 8}, {0, 8}});
    AMSLEX am(in);
    EXPECT_TRUE(am.amsLexSE({}).empty());
    for (bool perm : {false, true}) {
        const vec<int> r = perm ? am.amsLexSEPerm({0, 1, 2}) : am.amsLexSENonPerm({0, 1, 2});
        EXPECT_EQ(asSet(r), (std::set<int>{0, 1})) << perm;
        const vec<int> twins = perm ? am.amsLexSEPerm({3, 4}) : am.amsLexSENonPerm({3, 4});
        EXPECT_EQ(twins.size(), 1U) << perm;
    }
}

TEST(PreproSubsetSearch, ResolutionCandidates) {
    // Variable 0: x = code 0, ¬x = code 1. C = {2, 4}, D = {6}.
    ProblemInstance in;
    // Without the literal of variable 0 the rests are {2, 4}, {2, 4}, {2, 4, 6}, the empty set and
    // {6}, for clauses 0 to 4.
    loadCodes(in, {{0, 2, 4}, {1, 2, 4}, {1, 2, 4, 6}, {0}, {1, 6}});
    AMSLEX am(in);
    // The rests of clauses 0 and 1 are equal, so either may lose its literal of variable 0, but
    // only one is reported. The sum of both sides leaves open which.
    const auto equal = am.amsLexSSR({0}, {1}, 0);
    EXPECT_EQ(equal.first.size() + equal.second.size(), 1U);
    // {2, 4} lies strictly inside {2, 4, 6}, so the report has to name clause 2 and land on the
    // side of the second list.
    const auto longer = am.amsLexSSR({0}, {2}, 0);
    EXPECT_TRUE(longer.first.empty());
    EXPECT_EQ(asSet(longer.second), (std::set<int>{2}));
    // Clause 3 is the unit {0} with an empty rest, which is contained in all the others. Here the
    // whole of both lists is expected, the unit itself included, which differs from the rule in
    // expectSubsetReport.
    const auto unit = am.amsLexSSR({0, 3}, {2, 4}, 0);
    EXPECT_EQ(asSet(unit.first), (std::set<int>{0, 3}));
    EXPECT_EQ(asSet(unit.second), (std::set<int>{2, 4}));
}

// Random sets with repeats, around and beyond the switch to the renumbered
// search and with ranges long enough for the bisections.
TEST(PreproSubsetSearch, RandomSetsMatchTheDefinition) {
    std::mt19937 rng(160);
    for (int round = 0; round < 60; ++round) {
        const int vars = 4 + static_cast<int>(rng() % 10);
        // Every third round has 690 to 719 clauses and the others 5 to 204. With 4 to 13 variables
        // and at most five literals per clause, repeats and subsets are frequent at the larger
        // sizes.
        const std::size_t n = round % 3 == 0 ? 690 + rng() % 30 : 5 + rng() % 200;
        std::vector<std::vector<int>> codes;
        for (std::size_t i = 0; i < n; ++i) {
            // The std::set keeps the codes ascending, as std::includes in expectSubsetReport
            // requires.
            std::set<int> c;
            const int len = 1 + static_cast<int>(rng() % 5);
            for (int j = 0; j < len; ++j) {
                const int v = static_cast<int>(rng() % static_cast<unsigned>(vars));
                // A variable already present in either sign is skipped, so no clause holds a
                // literal twice or together with its negation. The clause may end up shorter than
                // `len`, but the first draw is always inserted, so it is not empty.
                if (c.count(2 * v) == 0 && c.count(2 * v + 1) == 0) c.insert(2 * v + static_cast<int>(rng() % 2));
            }
            codes.emplace_back(c.begin(), c.end());
        }
        ProblemInstance in;
        loadCodes(in, codes);
        AMSLEX am(in);
        vec<int> all;
        for (std::size_t i = 0; i < n; ++i) all.push_back(static_cast<int>(i));
        const std::string where = "round " + std::to_string(round);
        // Each entry point is compared with the definition and not with the other two, since they
        // may keep different members of a group of equal clauses.
        expectSubsetReport(codes, asSet(am.amsLexSE(all)), where + " auto");
        expectSubsetReport(codes, asSet(am.amsLexSENonPerm(all)), where + " plain");
        expectSubsetReport(codes, asSet(am.amsLexSEPerm(all)), where + " renumbered");
        // Resolution candidates on variable 0: the keys are the rests.
        const int v = 0;
        vec<int> P;
        vec<int> N;
        std::vector<std::vector<int>> rests;
        std::vector<int> index;  // clause -> position in rests
        for (std::size_t i = 0; i < n; ++i) {
            const auto& c = codes[i];
            const bool pos = std::find(c.begin(), c.end(), 2 * v) != c.end();
            const bool neg = std::find(c.begin(), c.end(), 2 * v + 1) != c.end();
            // Units are left out because their empty rest makes the search report both lists in
            // full, as ResolutionCandidates expects, and that does not fit the definition checked
            // here. Every clause that stays has a rest of at least one literal.
            if ((!pos && !neg) || c.size() == 1) continue;
            (pos ? P : N).push_back(static_cast<int>(i));
            std::vector<int> rest;
            for (int l : c) {
                if ((l >> 1) != v) rest.push_back(l);
            }
            // The rests of both signs go into one pool, so a clause also counts as reported when
            // the contained rest comes from its own side. `rests` and `index` grow together and
            // must stay aligned.
            rests.push_back(rest);
            index.push_back(static_cast<int>(i));
        }
        const auto cand = am.amsLexSSR(P, N, v);
        std::set<int> rep;
        for (const vec<int>* side : {&cand.first, &cand.second}) {
            for (int c : *side) {
                // Translates clause numbers back to positions in `rests`, the numbering
                // expectSubsetReport works with. A clause that is not in `index` would map to one
                // past the end, which that function does not look at; the two membership loops
                // below catch this case.
                rep.insert(static_cast<int>(std::find(index.begin(), index.end(), c) - index.begin()));
            }
        }
        for (int c : cand.first) EXPECT_NE(std::find(P.begin(), P.end(), c), P.end()) << where;
        for (int c : cand.second) EXPECT_NE(std::find(N.begin(), N.end(), c), N.end()) << where;
        expectSubsetReport(rests, rep, where + " resolution");
        if (::testing::Test::HasFailure()) return;
    }
}

// Resolution on long lists through the candidate search: repeated passes
// reach a state the all-pairs check pass finds nothing in, and the hard
// clauses keep exactly their models.
TEST(PreproSubsetSearch, LongListResolutionIsCompleteAndSound) {
    zb::testing::service_env env;
    std::mt19937 rng(162);
    for (int round = 0; round < 40; ++round) {
        wcnf f;
        f.vars = 4 + static_cast<int>(rng() % 5);
        f.top = 100;
        const int n = 10 + static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) {
            std::vector<int> c;
            const int len = 2 + static_cast<int>(rng() % 3);
            for (int j = 0; j < len; ++j) {
                const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(f.vars));
                // Clauses use distinct variables, so a repeated draw shortens the clause; a drawn
                // length of 2 can end as a unit.
                if (std::find(c.begin(), c.end(), v) == c.end() && std::find(c.begin(), c.end(), -v) == c.end()) {
                    c.push_back(rng() % 2 != 0 ? v : -v);
                }
            }
            f.clauses.push_back(c);
            f.weights.push_back(100);
        }
        Preprocessor p;
        p.init1(f.zclauses(), f.zweights(), f.top);
        p.log.timePlan(1e9, "");
        // The instances have at most 49 clauses, so the limits are set for the candidate search to
        // take lists of this size too.
        p.opt.SSR_Lim = 0;
        p.opt.SSR_HashLim = -1;
        p.opt.SSR_AmsLexLim = 0;
        int changes = 0;
        // One pass can shorten a clause so that it resolves with others in the next, hence the
        // repetition until a pass reports no change. The bound of 1000 keeps passes that do not
        // settle from hanging the test.
        for (int pass = 0; pass < 1000; ++pass) {
            const int c = p.doSSR();
            changes += c;
            if (c == 0) break;
        }
        EXPECT_TRUE(p.doSSR2()) << "round " << round;
        wcnf g;
        g.vars = f.vars;
        g.top = 100;
        // All input clauses are hard, so the live clauses are put back with weight 100 and the two
        // instances can be compared through cost_of alone.
        for (const live_clause& c : live(p.instance)) {
            g.clauses.push_back(c.lits);
            g.weights.push_back(100);
        }
        std::vector<int> model(static_cast<std::size_t>(f.vars));
        // With 4 to 8 variables this walks through 16 to 256 assignments. Without soft clauses,
        // equal costs mean that an assignment satisfies both clause sets or neither. Bit v of `m`
        // gives the sign of variable v + 1.
        for (std::uint64_t m = 0; m < (std::uint64_t{1} << f.vars); ++m) {
            for (int v = 0; v < f.vars; ++v) model[static_cast<std::size_t>(v)] = ((m >> v) & 1U) != 0 ? v + 1 : -(v + 1);
            ASSERT_EQ(cost_of(f, model), cost_of(g, model)) << "round " << round << " model " << m;
        }
    }
}

// ---------------------------------------------------------------- local search

// Soft cost of a model (one bit per variable) on an instance in DIMACS form;
// top when a hard clause is falsified.
weight_t bitsCost(const wcnf& f, const vec<bool>& bits) {
    std::vector<int> model;
    // Entry v stands for variable v + 1. The model gets as many literals as `bits` has entries, so
    // callers first pad shorter results to the variable count.
    for (std::size_t v = 0; v < bits.size(); ++v) model.push_back(bits[v] ? static_cast<int>(v) + 1 : -static_cast<int>(v) - 1);
    return cost_of(f, model);
}

// Clauses over distinct variables; soft clauses of one literal when
// `unitSoft` (their variables are then the labels).
wcnf randomWeighted(std::mt19937& rng, bool unweighted, bool unitSoft = false) {
    wcnf f;
    f.vars = 2 + static_cast<int>(rng() % 7);
    auto clause = [&](int maxLen) {
        std::vector<int> c;
        const int len = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxLen));
        for (int i = 0; i < len; ++i) {
            const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(f.vars));
            // Skipping a variable that was already drawn keeps the clause free of repeats and
            // tautologies. It may become shorter than `len`, but holds at least the first literal.
            if (std::find(c.begin(), c.end(), v) != c.end() || std::find(c.begin(), c.end(), -v) != c.end()) continue;
            c.push_back(rng() % 2 != 0 ? v : -v);
        }
        return c;
    };
    weight_t sum = 0;
    const int soft = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < soft; ++i) {
        f.clauses.push_back(clause(unitSoft ? 1 : 3));
        f.weights.push_back(unweighted ? 1 : 1 + rng() % 20);
        sum += f.weights.back();
    }
    // One more than all soft weights together, so a cost of top or above can only come from a
    // falsified hard clause. With soft weights 3 and 5 the top is 9, while falsifying both costs
    // 8.
    f.top = sum + 1;
    const int hard = static_cast<int>(rng() % static_cast<unsigned>(2 * f.vars));
    for (int i = 0; i < hard; ++i) {
        f.clauses.push_back(clause(3));
        f.weights.push_back(f.top);
    }
    return f;
}

TEST(PreproLocalSearch, ReachesTheOptimumCost) {
    zb::testing::service_env env;
    std::mt19937 rng(171);
    for (int round = 0; round < 30; ++round) {
        const wcnf f = randomWeighted(rng, round % 4 == 0);
        const weight_t opt = brute_force(f);
        Preprocessor p;
        p.init1(f.zclauses(), f.zweights(), f.top);
        // The single entry is a marker: when no feasible assignment exists, the size check below
        // shows that the search left the caller's vector alone.
        vec<bool> result{true};
        // Wall-clock limit: generous, so a loaded machine still reaches the
        // optimum of these tiny instances.
        const bool found = sat_like::do_search(p.instance, {}, result, 0.3, 0);
        const std::string where = "round " + std::to_string(round);
        if (opt >= f.top) {
            EXPECT_FALSE(found) << where;
            EXPECT_EQ(result.size(), 1U) << where << ": untouched without a feasible assignment";
            continue;
        }
        ASSERT_TRUE(found) << where;
        // Variables above the largest one used stay free.
        ASSERT_LE(result.size(), static_cast<std::size_t>(f.vars)) << where;
        // The padded variables occur in no clause, so the value chosen for them cannot change the
        // cost.
        result.resize(static_cast<std::size_t>(f.vars), false);
        EXPECT_EQ(bitsCost(f, result), opt) << where;
    }
}

// The incremental state after init and after every flip agrees with a
// recomputation from the assignment and the dynamic weights.
TEST(PreproLocalSearch, IncrementalStateMatchesRecomputation) {
    zb::testing::service_env env;
    std::mt19937 rng(1710);
    for (int round = 0; round < 30; ++round) {
        const wcnf f = randomWeighted(rng, round % 3 == 0);
        std::vector<sat_like::litk> lits;
        std::vector<int> counts;
        std::vector<weight_t> weights;
        for (std::size_t c = 0; c < f.clauses.size(); ++c) {
            for (int d : f.clauses[c]) {
                lits.push_back({static_cast<int>(c), std::abs(d), static_cast<std::int8_t>(d > 0 ? 1 : 0)});
            }
            // A default-constructed entry closes each clause in the flat literal list; `counts`
            // holds the clause lengths without it.
            lits.push_back({});
            counts.push_back(static_cast<int>(f.clauses[c].size()));
            // The search takes its own constant as the hard weight, so the top of this instance
            // has to be translated. Soft weights pass through unchanged.
            weights.push_back(f.weights[c] >= f.top ? c_hard_weight : f.weights[c]);
        }
        sat_like::Wls w;
        w.build_instance(f.vars, static_cast<int>(f.clauses.size()), c_hard_weight, lits, counts, weights);
        w.settings();
        // Smooth often so that both weight updates run.
        w.smooth_probability = 0.3F;
        // Even rounds clear the flag before init, so that the same checks also cover the updates
        // done without the neighbour lists.
        if (round % 2 == 0) w.neighbors_built = false;
        w.init({});
        for (int step = 1; step <= 400; ++step) {
            const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step);
            // The expected score of a variable is the dynamic weight of the falsified clauses it
            // occurs in, minus that of the clauses it alone satisfies. A variable in one falsified
            // clause of weight 5 that is the only true one in a clause of weight 2 scores 3.
            // Variables count from 1, so entry 0 stays unused.
            std::vector<long long> score(static_cast<std::size_t>(f.vars) + 1, 0);
            int hardFalse = 0;
            weight_t softFalse = 0;
            for (std::size_t c = 0; c < f.clauses.size(); ++c) {
                int tc = 0;
                int only = 0;
                for (int d : f.clauses[c]) {
                    if (w.assignment[static_cast<std::size_t>(std::abs(d))] == (d > 0 ? 1 : 0)) {
                        ++tc;
                        // Holds the last true variable seen, which is meaningful only when the
                        // count ends at one.
                        only = std::abs(d);
                    }
                }
                ASSERT_EQ(w.true_count[c], tc) << where;
                const auto dw = static_cast<long long>(w.dynamic_weight[c]);
                if (tc == 0) {
                    for (int d : f.clauses[c]) score[static_cast<std::size_t>(std::abs(d))] += dw;
                    // The falsified soft total uses the input weights, while the scores above use
                    // the dynamic ones. Mixing them up would go unnoticed only until the first
                    // weight update.
                    if (f.weights[c] >= f.top) ++hardFalse; else softFalse += f.weights[c];
                } else if (tc == 1) {
                    ASSERT_EQ(w.critical_var[c], only) << where;
                    score[static_cast<std::size_t>(only)] -= dw;
                }
            }
            ASSERT_EQ(w.falsified_hard_total, hardFalse) << where;
            ASSERT_EQ(w.falsified_hard_fill, hardFalse) << where;
            ASSERT_EQ(w.falsified_soft_weight, softFalse) << where;
            for (int v = 1; v <= f.vars; ++v) {
                ASSERT_EQ(w.score[static_cast<std::size_t>(v)], score[static_cast<std::size_t>(v)]) << where << " var " << v;
            }
            for (int i = 0; i < w.good_var_fill; ++i) {
                const int v = w.good_vars[static_cast<std::size_t>(i)];
                ASSERT_GT(w.score[static_cast<std::size_t>(v)], 0) << where;
                // `good_var_pos` is the inverse of `good_vars`; a removal that moves an entry
                // without updating its position would show up here.
                ASSERT_EQ(w.good_var_pos[static_cast<std::size_t>(v)], i) << where;
            }
            // With nothing falsified there is no clause left to repair, so the round ends before
            // pick_var is asked for a variable.
            if (w.falsified_hard_fill == 0 && w.falsified_soft_fill == 0) break;
            const int v = w.pick_var();
            ASSERT_GE(v, 1) << where;
            ASSERT_LE(v, f.vars) << where;
            w.flip(v);
            // This loop drives pick_var and flip by hand, so it also records the step of the flip
            // itself.
            w.last_flip[static_cast<std::size_t>(v)] = step;
        }
    }
}

TEST(PreproLocalSearch, ParametersAndStartValues) {
    zb::testing::service_env env;
    struct setting_case {
        const char* name;
        std::vector<std::vector<int>> cls;
        std::vector<weight_t> w;  // 100: hard
        int weighted;
        int hardIncrement;
        weight_t softLimit;
        int flipLimit;
    };
    // Equal soft weights and the absence of soft clauses both count as unweighted; only the
    // weights 3 and 1 switch to the weighted parameters. All three instances are satisfied by
    // variable 1 false and variable 2 true, which the start values below rely on.
    const setting_case cases[] = {
        {"unit weights", {{1, 2}, {-1}}, {1, 1}, 0, 1, 0, 200000000},
        {"hard only", {{1, 2}, {-1, 2}}, {100, 100}, 0, 1, 0, 200000000},
        {"weighted", {{1, 2}, {-1}, {2}}, {3, 1, 100}, 1, 300, 500, 10000000},
    };
    for (const setting_case& c : cases) {
        wcnf f{c.cls, c.w, 100, 2};
        Preprocessor p;
        p.init1(f.zclauses(), f.zweights(), f.top);
        std::vector<sat_like::litk> lits;
        std::vector<int> counts;
        std::vector<weight_t> weights;
        for (std::size_t i = 0; i < c.cls.size(); ++i) {
            for (int d : c.cls[i]) lits.push_back({static_cast<int>(i), std::abs(d), static_cast<std::int8_t>(d > 0)});
            lits.push_back({});
            counts.push_back(static_cast<int>(c.cls[i].size()));
            weights.push_back(c.w[i] >= 100 ? c_hard_weight : c.w[i]);
        }
        sat_like::Wls w;
        w.build_instance(2, static_cast<int>(c.cls.size()), c_hard_weight, lits, counts, weights);
        w.settings();
        EXPECT_EQ(w.is_weighted, c.weighted) << c.name;
        EXPECT_EQ(w.hard_increment, c.hardIncrement) << c.name;
        EXPECT_EQ(w.soft_weight_limit, c.softLimit) << c.name;
        EXPECT_EQ(w.flip_limit, c.flipLimit) << c.name;
        // Variables 1 and 2 share a clause and are each other's only neighbour. In the hard-only
        // case they meet in two clauses, and the count must still be 1.
        EXPECT_EQ(w.neighbor_count[1], 1) << c.name;
        // Start values satisfying everything: recorded at step 1, no flip.
        const vec<bool> start{false, true};
        vec<bool> result;
        EXPECT_TRUE(sat_like::do_search(p.instance, start, result, 10.0, 0)) << c.name;
        EXPECT_EQ(result, start) << c.name;
        // The try loop without a time limit stops at once as well; the best
        // values are logged with a minus sign before false variables.
        env.log().reset();
        w.local_search({0, 0, 1});
        // The start values satisfy all clauses, so the best recorded soft cost has to be zero.
        EXPECT_EQ(w.best_soft_weight, 0U) << c.name;
        w.print_best_solution();
        EXPECT_TRUE(env.log().contains_part("v  -1 2")) << c.name;
    }
}

// ---------------------------------------------------------------- model search

TEST(PreproModelSearch, BoundsAreCostsOfTheirModels) {
    zb::testing::service_env env;
    std::mt19937 rng(170);
    for (int round = 0; round < 40; ++round) {
        const wcnf f = randomWeighted(rng, false, true);
        const weight_t opt = brute_force(f);
        struct search_case {
            int iterLimit;
            double improve;
            int tries;
            const char* source;  // a statistic that may count the result
        };
        // With an iteration limit of 0 only the local search tries remain, so the last case can
        // name the source of its result. The other two may get their model from different stages.
        const search_case cases[] = {
            {-1, 0.05, 0, nullptr},
            {1, 0.05, 2, nullptr},
            {0, 0.0, 3, "best_model_from_wls"},
        };
        for (const search_case& c : cases) {
            const std::string where = "round " + std::to_string(round) + " iter " + std::to_string(c.iterLimit);
            // Each case gets a fresh preprocessor, since the statistics and the stored best model
            // belong to the object and would mix between cases.
            Preprocessor p;
            load_labelled(p, f);
            p.log.startTechnique(Log::hard);
            vec<bool> model;
            const weight_t cost = p.findGoodModel(model, c.iterLimit, c.improve, c.tries, 0.02);
            if (opt >= f.top) {
                EXPECT_TRUE(model.empty()) << where;
                // The largest weight_t value stands for "no model found", so callers must not add
                // to it or treat it as a cost.
                EXPECT_EQ(cost, ~weight_t{0}) << where;
                EXPECT_EQ(p.stats["no_best_model"], 1.0) << where;
                continue;
            }
            ASSERT_FALSE(model.empty()) << where;
            model.resize(static_cast<std::size_t>(f.vars), false);
            // Costs are of the labelled instance: cancelled soft units are
            // the trace's removed weight.
            const weight_t removed = p.trace.removedWeight.empty() ? 0 : p.trace.removedWeight[0];
            // If soft units x of weight 5 and ¬x of weight 3 cancel, 3 is removed and x keeps 2. A
            // model with x false then costs 2 on the labelled instance and 2 + 3 = 5 on the input.
            EXPECT_GE(cost + removed, opt) << where;
            EXPECT_EQ(bitsCost(f, model), cost + removed) << where;
            // Exactly one of the three stages may be credited with the final model, so the
            // counters have to sum to 1.
            const double sources = p.stats["best_model_from_asearch"] + p.stats["best_model_from_improve"] +
                                   p.stats["best_model_from_wls"];
            EXPECT_EQ(sources, 1.0) << where;
            if (c.source != nullptr) {
                EXPECT_EQ(p.stats[c.source], 1.0) << where;
            }
            // The first bound read after preprocessing: at least the optimum
            // and the true cost of the stored model.
            if (c.iterLimit != 0) {
                EXPECT_GE(p.bestCost, opt) << where;
                // Works on a copy, so that padding does not alter the stored model. Unlike the
                // returned `cost`, `bestCost` is compared with the input's cost directly, without
                // adding the removed weight.
                vec<bool> best = p.bestModel;
                best.resize(static_cast<std::size_t>(f.vars), false);
                EXPECT_EQ(bitsCost(f, best), p.bestCost) << where;
            }
        }
    }
}

TEST(PreproModelSearch, NothingToSearch) {
    zb::testing::service_env env;
    // Setting both variables true satisfies both clauses, so the missing model in the first half
    // comes from the zero limits and not from the instance.
    const wcnf f{{{1}, {-1, 2}}, {3, 100}, 100, 2};
    Preprocessor p;
    load_labelled(p, f);
    p.log.startTechnique(Log::hard);
    vec<bool> model;
    EXPECT_EQ(p.findGoodModel(model, 0, 1.0, 0, 1.0), ~weight_t{0});
    EXPECT_TRUE(model.empty());
    EXPECT_EQ(p.stats["no_best_model"], 1.0);
    // The local search time is entered even with zero tries, whereas the solver call statistic
    // must not exist at all when the iteration limit is 0.
    EXPECT_EQ(p.stats.count("best_model_wls_time"), 1U);
    EXPECT_EQ(p.stats.count("asearch_sat_solver_calls"), 0U);
    // No labels at all: only the tries find a model.
    const wcnf g{{{1, 2}, {-1}}, {100, 100}, 100, 2};
    Preprocessor q;
    load_labelled(q, g);
    q.log.startTechnique(Log::hard);
    EXPECT_EQ(q.findGoodModel(model, -1, 0.0, 1, 0.05), 0U);
    EXPECT_EQ(q.stats["best_model_from_wls"], 1.0);
    EXPECT_FALSE(model[0]);
    EXPECT_TRUE(model[1]);
}

}  // namespace
}  // namespace mxpr
