// The embedded solver's containers and optional modes: one-watched clauses,
// incremental selector mode, size-based clause quality, the other search
// settings, and copy construction.
#include "encoder/bxpr/esat/solver.h"
#include "encoder/bxpr/tests/esat_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>

using namespace esat_test;

namespace {

// Reaches the internals the modes work on.
class ProbeSolver : public esat::Solver {
public:
    ProbeSolver() = default;
    ProbeSolver(ProbeSolver const&) = default;

    // Adds a problem clause watched on its first literal only. Literals of
    // distinct variables, at least two, none assigned yet.
    void addOneWatched(std::vector<int> const& c) {
        esat::vec<esat::Lit> lits;
        for (int d : c) lits.push_back(to_lit(d));
        esat::CRef const cr = ca.alloc(lits.data(), static_cast<int>(lits.size()), false);
        ca[cr].one_watched(true);
        unary_watched_clauses.push_back(cr);
        attachClausePurgatory(cr);
    }

    // One-watched clauses moved to two watches after a conflict.
    std::size_t promoted() {
        std::size_t n = 0;
        for (esat::CRef cr : unary_watched_clauses) n += ca[cr].one_watched() ? 0u : 1u;
        return n;
    }

    bool satisfiedProblemClause(std::size_t i) { return satisfied(ca[clauses[i]]); }

    void forEachLearnt(std::function<void(int size, unsigned lbd)> const& f) {
        for (esat::CRef cr : learnts) f(ca[cr].size(), ca[cr].lbd());
    }
};

// Duplicate literals dropped; empty when the clause is a tautology.
std::vector<int> normalised(std::vector<int> c) {
    std::sort(c.begin(), c.end());
    c.erase(std::unique(c.begin(), c.end()), c.end());
    for (int d : c)
        if (std::binary_search(c.begin(), c.end(), -d)) return {};
    return c;
}

// Loads `cls`, every second clause of two or more literals as a one-watched
// clause (those first, before anything is assigned).
bool load_half_one_watched(ProbeSolver& s, int nvars, clauses_t const& cls) {
    for (int v = 0; v < nvars; ++v) s.newVar();
    clauses_t rest;
    for (std::size_t i = 0; i < cls.size(); ++i) {
        std::vector<int> const c = normalised(cls[i]);
        if (i % 2 == 0 && c.size() >= 2)
            s.addOneWatched(c);
        else if (!c.empty() || cls[i].empty())
            rest.push_back(cls[i]);
    }
    bool ok = true;
    for (auto const& c : rest) {
        s.add_tmp.clear();
        for (int d : c) s.add_tmp.push_back(to_lit(d));
        ok = s.addClause_(s.add_tmp) && ok;
    }
    return ok;
}

clauses_t random_mixed_cnf(std::mt19937& rng, int& n) {
    n = 3 + static_cast<int>(rng() % 10);
    int const width = 2 + static_cast<int>(rng() % 3);
    int const m = static_cast<int>(n * (width == 2 ? 1.2 : width == 3 ? 4.3 : 9.5));
    return random_cnf(rng, n, m, width);
}

}  // namespace

TEST(esat_containers, vec_grows_by_half_and_keeps_its_values) {
    esat::vec<int> v;
    std::vector<std::size_t> caps;
    for (int i = 0; i < 10; ++i) {
        v.push_back(v.empty() ? 7 : v[0]);  // the pushed value may live in v
        if (caps.empty() || caps.back() != v.capacity()) caps.push_back(v.capacity());
    }
    EXPECT_EQ(caps, (std::vector<std::size_t>{2, 4, 8, 14}));
    EXPECT_EQ(v, esat::vec<int>(10, 7));

    esat::vec<int> w{1, 2, 3, 4};
    esat::vec<int> copy = w;
    w.erase(w.begin() + 1);
    EXPECT_EQ(w, (esat::vec<int>{1, 3, 4}));
    EXPECT_EQ(copy, (esat::vec<int>{1, 2, 3, 4}));
    w.resize(1);
    w.resize(3);
    EXPECT_EQ(w, (esat::vec<int>{1, 0, 0}));
    w.assign(2, 5);
    EXPECT_EQ(w, (esat::vec<int>{5, 5}));

    esat::vec<double> huge;
    EXPECT_THROW(huge.reserve(std::numeric_limits<std::size_t>::max() / 4), std::bad_alloc);
    EXPECT_EQ(huge.capacity(), 0u);
}

TEST(esat_containers, region_capacity_follows_its_growth_sequence) {
    struct row {
        std::uint32_t min, cap;
    };
    // 0, 2, 4, 8, 14, 24, 40, ...
    for (row const r : {row{1, 2}, row{3, 4}, row{5, 8}, row{9, 14}, row{15, 24}, row{25, 40}}) {
        esat::RegionAllocator a;
        a.capacity(r.min);
        EXPECT_EQ(a.capacity(), r.cap) << r.min;
    }
    esat::RegionAllocator a;
    EXPECT_EQ(a.alloc(5), 0u);
    EXPECT_EQ(a.alloc(3), 5u);
    a.free(3);
    EXPECT_EQ(a.size(), 8u);
    EXPECT_EQ(a.wasted(), 3u);
    *a.at(5) = 42;
    esat::RegionAllocator copy(a);
    *a.at(5) = 1;
    EXPECT_EQ(*copy.at(5), 42u);
    EXPECT_EQ(copy.wasted(), 3u);
    // A capacity past 32-bit words is refused before anything is allocated.
    EXPECT_THROW(a.capacity(0xFFFFFFFFu), std::bad_alloc);
    EXPECT_THROW(a.alloc(0xFFFFFFFFu), std::bad_alloc);
    EXPECT_EQ(a.size(), 8u);
}

TEST(esat_arena, moving_a_clause_keeps_what_its_kind_needs) {
    esat::ClauseAllocator from, to;
    esat::vec<esat::Lit> const lits{esat::mkLit(1), esat::mkLit(33, true), esat::mkLit(4)};
    std::uint32_t const abstraction = (1u << 1) | (1u << 1) | (1u << 4);  // 33 mod 32 = 1
    from.extra_clause_field = true;
    to.extra_clause_field = true;  // else problem clauses move without the extra word
    esat::CRef problem = from.alloc(lits.data(), 3, false);
    esat::CRef learnt = from.alloc(lits.data(), 3, true);
    esat::CRef imported = from.alloc(lits.data(), 3, true, true);
    EXPECT_EQ(from[problem].abstraction(), abstraction);
    EXPECT_EQ(from[learnt].extra_size(), 1u);
    EXPECT_EQ(from[imported].extra_size(), 3u);
    EXPECT_EQ(from[imported].origin(), 0u);
    from[problem].one_watched(true);
    from[learnt].activity(2.5f);
    from[learnt].lbd(5000);
    from[learnt].can_be_del(false);
    from[learnt].size_without_selectors(2);
    from[imported].origin(9);
    from.free(learnt);
    EXPECT_EQ(from.wasted(), 3u + 3u + 1u);

    esat::CRef const learnt_before = learnt;
    for (esat::CRef* r : {&problem, &learnt, &imported}) from.reloc(*r, to);
    EXPECT_EQ(to[problem].abstraction(), abstraction);
    EXPECT_TRUE(to[problem].one_watched());
    EXPECT_EQ(to[learnt].activity(), 2.5f);
    EXPECT_EQ(to[learnt].lbd(), 4096u);
    EXPECT_FALSE(to[learnt].can_be_del());
    EXPECT_EQ(to[learnt].size_without_selectors(), 2u);
    EXPECT_EQ(to[imported].origin(), 9u);
    for (esat::CRef r : {problem, learnt, imported})
        for (int i = 0; i < 3; ++i) EXPECT_EQ(to[r][i], lits[static_cast<std::size_t>(i)]);
    // A second move of the same clause follows the forwarding reference.
    esat::CRef again = learnt_before;
    from.reloc(again, to);
    EXPECT_EQ(again, learnt);
}

TEST(esat_sort, orders_any_input_including_runs_of_equal_keys) {
    std::mt19937 rng(3);
    for (std::size_t n = 0; n < 120; n += 7) {
        for (int range : {2, 1000}) {
            std::vector<int> a(n);
            for (int& x : a) x = static_cast<int>(rng() % static_cast<unsigned>(range));
            std::vector<int> expect = a;
            std::sort(expect.begin(), expect.end());
            esat::sort(a.data(), a.size(), [](int x, int y) { return x < y; });
            EXPECT_EQ(a, expect) << n;
        }
    }
    std::vector<int> desc(5000);
    for (std::size_t i = 0; i < desc.size(); ++i) desc[i] = static_cast<int>(desc.size() - i);
    esat::sort(desc.data(), desc.size(), [](int x, int y) { return x < y; });
    EXPECT_TRUE(std::is_sorted(desc.begin(), desc.end()));
}

// Every search setting changes the path, never the answers: satisfiability
// and the model count by enumeration equal brute force.
TEST(esat_solver, search_settings_keep_brute_force_answers) {
    struct setting {
        std::string name;
        std::function<void(esat::Solver&)> apply;
    };
    std::vector<setting> const settings = {
        {"default", [](esat::Solver&) {}},
        {"reduce_on_size", [](esat::Solver& s) { s.reduce_on_size = true; }},
        {"reduce_on_size_small_threshold",
         [](esat::Solver& s) {
             s.reduce_on_size = true;
             s.reduce_on_size_size = 2;
         }},
        {"no_minimisation", [](esat::Solver& s) { s.ccmin_mode = 0; }},
        {"local_minimisation", [](esat::Solver& s) { s.ccmin_mode = 1; }},
        {"limited_phase_saving", [](esat::Solver& s) { s.phase_saving = 1; }},
        {"no_phase_saving", [](esat::Solver& s) { s.phase_saving = 0; }},
        {"random_decisions",
         [](esat::Solver& s) {
             s.rand_var_freq = 0.3;
             s.rand_pol = true;
             s.rnd_init_act = true;
         }},
        {"incremental_without_selectors", [](esat::Solver& s) { s.setIncrementalMode(); }},
    };
    for (auto const& st : settings) {
        std::mt19937 rng(20261217);
        for (int round = 0; round < 120; ++round) {
            int n = 0;
            clauses_t const cls = random_mixed_cnf(rng, n);
            esat::Solver s;
            st.apply(s);
            load(s, n, cls);
            ASSERT_EQ(enumerate_models(s, n, cls), count_models(cls, n)) << st.name << " round " << round;
        }
    }
}

TEST(esat_solver, reduce_on_size_stores_sizes_as_clause_quality) {
    ProbeSolver s;
    s.reduce_on_size = true;
    load(s, 8 * 7, pigeonhole(7));
    EXPECT_EQ(s.solve_(), esat::l_False);
    EXPECT_GT(s.conflicts, 2000u);  // past the first reduction
    std::size_t small = 0;
    s.forEachLearnt([&](int size, unsigned lbd) {
        if (size < 12) {
            EXPECT_EQ(lbd, static_cast<unsigned>(size));
            ++small;
        } else {
            EXPECT_GT(lbd, static_cast<unsigned>(size));
        }
    });
    EXPECT_GT(small, 0u);
}

TEST(esat_solver, one_watched_clauses_give_brute_force_answers) {
    for (bool promote : {true, false}) {
        std::mt19937 rng(99);
        std::size_t promoted = 0;
        for (int round = 0; round < 300; ++round) {
            int n = 0;
            clauses_t const cls = random_mixed_cnf(rng, n);
            ProbeSolver s;
            s.use_unary_watched = true;
            s.promote_one_watched_clause = promote;
            load_half_one_watched(s, n, cls);
            ASSERT_EQ(enumerate_models(s, n, cls), count_models(cls, n)) << promote << " round " << round;
            promoted += s.promoted();
        }
        if (promote)
            EXPECT_GT(promoted, 0u);
        else
            EXPECT_EQ(promoted, 0u);
    }
}

// Long enough to pass reductions, garbage collection and level-0
// simplification with one-watched clauses in the arena.
TEST(esat_solver, one_watched_clauses_on_hard_instances) {
    for (bool promote : {true, false}) {
        ProbeSolver php;
        php.use_unary_watched = true;
        php.promote_one_watched_clause = promote;
        load_half_one_watched(php, 8 * 7, pigeonhole(7));
        EXPECT_EQ(php.solve_(), esat::l_False) << promote;
        EXPECT_GT(php.conflicts, 2000u);

        std::mt19937 rng(11);
        for (int i = 0; i < 4; ++i) {
            clauses_t const cls = random_cnf(rng, 100, 420, 3);
            esat::Solver plain;
            load(plain, 100, cls);
            ProbeSolver s;
            s.use_unary_watched = true;
            s.promote_one_watched_clause = promote;
            load_half_one_watched(s, 100, cls);
            esat::lbool const r = s.solve_();
            ASSERT_EQ(r, plain.solve_()) << promote << " instance " << i;
            if (r == esat::l_True) {
                EXPECT_TRUE(model_satisfies(s, cls));
            }
        }
    }
}

TEST(esat_solver, incremental_satisfied_looks_at_the_first_two_literals_only) {
    // Variables a b c d s; (a b s) is true only through the selector s at
    // position 2, (a c d) through c at position 1.
    for (bool incremental : {false, true}) {
        ProbeSolver s;
        if (incremental) {
            s.setIncrementalMode();
            s.initNbInitialVars(4);
        }
        EXPECT_EQ(s.isIncremental(), incremental);
        load(s, 5, {{1, 2, 5}, {3, 4, 1}});
        ASSERT_EQ(s.nClauses(), 2u);
        load(s, 0, {{5}, {3}});
        EXPECT_EQ(s.satisfiedProblemClause(0), !incremental);
        EXPECT_TRUE(s.satisfiedProblemClause(1));
        EXPECT_EQ(s.solve_(), esat::l_True);
        // Level-0 simplification drops the satisfied problem clauses.
        EXPECT_EQ(s.nClauses(), incremental ? 1u : 0u);
    }
}

// While assumptions are still being made, a clause whose only non-false
// literal is a selector not yet assigned is neither unit nor conflicting:
// its watch moves onto that selector.
TEST(esat_solver, incremental_propagation_watches_unassigned_selectors) {
    // x y original; s1 s2 s3 after them, s3 a selector.
    esat::Solver s;
    s.setIncrementalMode();
    s.initNbInitialVars(2);
    load(s, 5, {{1, 3}, {2, 3}, {-1, -2, 5}});
    s.assumptions = {esat::mkLit(2, true), esat::mkLit(3, true)};
    ASSERT_EQ(s.solve_(), esat::l_True);
    EXPECT_EQ(s.model[4], esat::l_True);
    EXPECT_TRUE(model_satisfies(s, {{1, 3}, {2, 3}, {-1, -2, 5}, {-3}, {-4}}));
}

// Clause groups guarded by selectors: a group is on while its selector is
// assumed false and is removed for good by the selector as a unit clause.
// Every answer is checked by brute force; a failed assumption set names only
// active groups, which together with the base are already unsatisfiable.
TEST(esat_solver, incremental_mode_solves_clause_groups_under_selectors) {
    std::mt19937 rng(5);
    int unsat_under_assumptions = 0, sat_answers = 0;
    for (int round = 0; round < 150; ++round) {
        int const n = 8, groups = 4;
        clauses_t const base = random_cnf(rng, n, 6, 3);
        std::vector<clauses_t> group(groups);
        for (auto& g : group) g = random_cnf(rng, n, 3 + static_cast<int>(rng() % 6), 2 + static_cast<int>(rng() % 2));

        esat::Solver s;
        s.setIncrementalMode();
        s.initNbInitialVars(n);
        load(s, n, base);
        for (int g = 0; g < groups; ++g) {
            int const sel = n + g + 1;  // DIMACS number of the selector
            s.newVar();
            for (auto c : group[static_cast<std::size_t>(g)]) {
                c.push_back(sel);
                load(s, 0, {c});
            }
        }
        auto with_groups = [&](std::vector<int> const& on) {
            clauses_t cls = base;
            for (int g : on)
                cls.insert(cls.end(), group[static_cast<std::size_t>(g)].begin(),
                           group[static_cast<std::size_t>(g)].end());
            return cls;
        };
        std::set<int> removed;
        for (int query = 0; query < 8; ++query) {
            std::vector<int> on;
            s.assumptions.clear();
            for (int g = 0; g < groups; ++g) {
                if (removed.count(g) == 0 && rng() % 2 == 0) {
                    on.push_back(g);
                    s.assumptions.push_back(esat::mkLit(n + g, true));
                }
            }
            clauses_t const expect = with_groups(on);
            bool const sat = count_models(expect, n) > 0;
            esat::lbool const r = s.solve_();
            ASSERT_EQ(r == esat::l_True, sat) << "round " << round << " query " << query;
            if (sat) {
                ++sat_answers;
                EXPECT_TRUE(model_satisfies(s, expect));
                for (esat::Lit a : s.assumptions)
                    EXPECT_EQ(s.model[static_cast<std::size_t>(esat::var(a))], esat::l_False);
            } else if (count_models(base, n) > 0) {
                ++unsat_under_assumptions;
                EXPECT_TRUE(s.okay());
                ASSERT_FALSE(s.conflict.empty());
                std::vector<int> blamed;
                for (esat::Lit p : s.conflict) {
                    int const g = esat::var(p) - n;
                    ASSERT_FALSE(esat::sign(p));
                    ASSERT_TRUE(std::find(on.begin(), on.end(), g) != on.end());
                    blamed.push_back(g);
                }
                EXPECT_EQ(count_models(with_groups(blamed), n), 0u);
            }
            if (query % 3 == 2) {
                // Remove one group for good; assuming it again fails at once.
                int const g = static_cast<int>(rng() % groups);
                removed.insert(g);
                load(s, 0, {{n + g + 1}});
                s.assumptions.assign(1, esat::mkLit(n + g, true));
                if (s.okay()) {
                    EXPECT_EQ(s.solve_(), esat::l_False);
                    EXPECT_EQ(s.conflict, esat::vec<esat::Lit>{esat::mkLit(n + g)});
                }
            }
        }
    }
    EXPECT_GT(sat_answers, 100);
    EXPECT_GT(unsat_under_assumptions, 50);
}

// Larger groups force restarts and reductions under assumptions; each answer
// is compared with a fresh solver given the active clauses unguarded.
TEST(esat_solver, incremental_mode_matches_fresh_solvers_on_larger_groups) {
    std::mt19937 rng(17);
    int const n = 60, groups = 6;
    clauses_t const base = random_cnf(rng, n, 150, 3);
    std::vector<clauses_t> group(groups);
    for (auto& g : group) g = random_cnf(rng, n, 40, 3);
    esat::Solver s;
    s.setIncrementalMode();
    s.initNbInitialVars(n);
    load(s, n, base);
    for (int g = 0; g < groups; ++g) {
        s.newVar();
        for (auto c : group[static_cast<std::size_t>(g)]) {
            c.push_back(n + g + 1);
            load(s, 0, {c});
        }
    }
    int sat = 0, unsat = 0;
    for (int query = 0; query < 24; ++query) {
        clauses_t active = base;
        s.assumptions.clear();
        for (int g = 0; g < groups; ++g) {
            if (rng() % 2 != 0) {
                s.assumptions.push_back(esat::mkLit(n + g, true));
                active.insert(active.end(), group[static_cast<std::size_t>(g)].begin(),
                              group[static_cast<std::size_t>(g)].end());
            }
        }
        esat::Solver fresh;
        load(fresh, n, active);
        esat::lbool const expect = fresh.solve_();
        esat::lbool const r = s.solve_();
        ASSERT_EQ(r, expect) << "query " << query;
        if (r == esat::l_True) {
            ++sat;
            EXPECT_TRUE(model_satisfies(s, active));
        } else {
            ++unsat;
        }
    }
    EXPECT_GT(sat, 0);
    EXPECT_GT(unsat, 0);
    EXPECT_GT(s.conflicts, 50u);
}

TEST(esat_solver, a_copy_is_independent_and_answers_alike) {
    // Copies taken after some search: the copy holds the learnt clauses and
    // can enumerate on its own while the original does the same.
    std::mt19937 rng(23);
    for (int round = 0; round < 100; ++round) {
        int n = 0;
        clauses_t const cls = random_mixed_cnf(rng, n);
        std::size_t const models = count_models(cls, n);
        auto original = std::make_unique<esat::Solver>();
        load(*original, n, cls);
        ASSERT_EQ(original->solve_() == esat::l_True, models > 0);
        esat::Solver copy(*original);
        EXPECT_TRUE(copy.model.empty());
        EXPECT_EQ(copy.okay(), original->okay());
        ASSERT_EQ(enumerate_models(copy, n, cls), models) << "round " << round;
        ASSERT_EQ(enumerate_models(*original, n, cls), models) << "round " << round;
        original.reset();
        EXPECT_NE(copy.solve_(), esat::l_True);
    }

    // A search stopped by its budget continues in the copy, after the
    // original is gone, and in the original separately.
    auto php = std::make_unique<ProbeSolver>();
    php->use_unary_watched = true;
    load_half_one_watched(*php, 7 * 6, pigeonhole(6));
    php->conflict_budget = 300;
    ASSERT_EQ(php->solve_(), esat::l_Undef);
    ProbeSolver copy(*php);
    EXPECT_TRUE(copy.use_unary_watched);
    copy.conflict_budget = -1;
    php->conflict_budget = -1;
    EXPECT_EQ(php->solve_(), esat::l_False);
    php.reset();
    EXPECT_EQ(copy.solve_(), esat::l_False);
    EXPECT_GT(copy.conflicts, 300u);
}
