// The external propagator protocol: a propagator that keeps part of the
// formula to itself, propagating it with lazily explained reasons, must lead
// the search to the same answers as the whole formula given as clauses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "solvers/cdst/tests/cdst_test_util.h"
#include "solvers/glcs/tests/glcs_test_util.h"
#include "solvers/testing/sat_formulas.h"

namespace {

using cdst::cd_solver;
using cdst::testing::cdst_env;
using cdst::testing::clause_list;
using cdst::testing::load;
using cdst::testing::model_satisfies;
using zb::testing::sat::brute_force_status;
using zb::testing::sat::mirrored;
using zb::testing::sat::random_kcnf;

using cdst::testing::sat;
using cdst::testing::unsat;

// Holds clauses the solver does not see. It follows the assignment through
// the notifications, implies the last open literal of a clause (or names a
// falsified clause through a false literal) and gives reasons only when
// asked; it rejects a model that falsifies one of its clauses and offers
// that clause instead.
class hidden_clauses : public cdst::ExternalPropagator {
public:
    hidden_clauses(clause_list hidden, int vars, bool is_lazy)
        : clauses(std::move(hidden)), values(static_cast<std::size_t>(vars) + 1, 0),
          levels(static_cast<std::size_t>(vars) + 1, 0) {
        lazy = is_lazy;
    }

    void notify_assignment(int lit, bool is_fixed) override {
        const auto v = static_cast<std::size_t>(std::abs(lit));
        values[v] = lit > 0 ? 1 : -1;
        levels[v] = is_fixed ? 0 : level;
    }
    void notify_new_decision_level() override { ++level; }
    void notify_backtrack(int new_level) override {
        level = new_level;
        for (std::size_t v = 1; v < values.size(); ++v) {
            if (values[v] != 0 && levels[v] > new_level) values[v] = 0;
        }
    }

    int cb_propagate() override {
        if (++calls > 10000000) return 0;  // a protocol loop ends the test instead of hanging it
        for (const auto& c : clauses) {
            int open = 0;
            int open_count = 0;
            bool satisfied = false;
            for (int lit : c) {
                const int v = value(lit);
                if (v > 0) satisfied = true;
                if (v == 0) {
                    open = lit;
                    ++open_count;
                }
            }
            if (satisfied || open_count > 1) continue;
            const int implied = open_count == 1 ? open : c[0];
            std::vector<int> reason{implied};
            for (int lit : c) {
                if (lit != implied) reason.push_back(lit);
            }
            reasons[implied] = reason;
            ++propagated;
            return implied;
        }
        return 0;
    }

    int cb_add_reason_clause_lit(int lit) override {
        const std::vector<int>& r = reasons.at(lit);
        std::size_t& at = reason_at[lit];
        if (at == r.size()) {
            at = 0;
            return 0;
        }
        return r[at++];
    }

    bool cb_check_found_model(const zb::zb_vector<int>& model) override {
        std::vector<signed char> m(values.size(), 0);
        for (int lit : model) m[static_cast<std::size_t>(std::abs(lit))] = lit > 0 ? 1 : -1;
        for (const auto& c : clauses) {
            bool satisfied = false;
            for (int lit : c) satisfied = satisfied || (lit > 0 ? m[static_cast<std::size_t>(lit)] > 0
                                                              : m[static_cast<std::size_t>(-lit)] < 0);
            if (!satisfied) {
                offered.push_back(c);
                return false;
            }
        }
        return true;
    }

    bool cb_has_external_clause() override { return !offered.empty(); }

    int cb_add_external_clause_lit() override {
        const std::vector<int>& c = offered.front();
        if (offer_at == c.size()) {
            offer_at = 0;
            offered.pop_front();
            return 0;
        }
        return c[offer_at++];
    }

    int propagated = 0;

private:
    int value(int lit) const {
        const int v = values[static_cast<std::size_t>(std::abs(lit))];
        return lit > 0 ? v : -v;
    }

    clause_list clauses;
    std::vector<int> values;
    std::vector<int> levels;
    int level = 0;
    long calls = 0;
    std::map<int, std::vector<int>> reasons;
    std::map<int, std::size_t> reason_at;
    std::deque<std::vector<int>> offered;
    std::size_t offer_at = 0;
};

struct propagator_case {
    const char* name;
    bool lazy;
    std::map<std::string, std::string> keys;
};

TEST(cdst_propagator, clauses_kept_by_a_propagator_give_the_answers_of_the_whole_formula) {
    const propagator_case cases[] = {
        {"eager, chronological backtracking", false, {}},
        {"eager, non-chronological backtracking", false, {{"cdst.chrono_use", "false"}}},
        {"eager, chains kept for proofs", false, {{"cdst.lrat_use", "true"}}},
        {"lazy: models checked only", true, {}},
    };
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.name);
        cdst_env env(pc.keys);
        std::mt19937 rng(4242);
        std::int64_t fetched = 0;
        int implied = 0;
        for (int i = 0; i < 40; ++i) {
            SCOPED_TRACE("instance " + std::to_string(i));
            const int vars = 10 + i % 5;
            const clause_list formula = mirrored(random_kcnf(rng, vars, static_cast<int>(4.2 * vars)));
            clause_list shown;
            clause_list hidden;
            for (std::size_t k = 0; k < formula.size(); ++k) (k % 2 == 0 ? shown : hidden).push_back(formula[k]);
            std::vector<int> assumed;
            if (i % 3 == 1) {
                std::uniform_int_distribution<int> pick(1, vars);
                assumed = {pick(rng), -pick(rng)};
            }
            cd_solver s;
            s.init();
            auto p = std::make_shared<hidden_clauses>(hidden, vars, pc.lazy);
            ASSERT_TRUE(s.connect_external_propagator(p));
            for (int v = 1; v <= vars; ++v) s.add_observed_var(v);
            load(s, shown);
            for (int lit : assumed) s.assume(lit);
            const bool expected = brute_force_status(formula, assumed) == 10;
            const std::uint8_t got = s.solve();
            ASSERT_EQ(got, expected ? sat : unsat);
            if (got == sat) {
                EXPECT_TRUE(model_satisfies(s, formula));
                for (int lit : assumed) EXPECT_GT(s.val(lit), 0);
            }
            fetched += s.get_internal()->stats.external_reasons;
            implied += p->propagated;
        }
        if (pc.lazy) {
            EXPECT_EQ(implied, 0) << "a lazy propagator is never asked to propagate";
        } else {
            EXPECT_GT(implied, 0);
            EXPECT_GT(fetched, 0) << "reasons are read when a conflict or an assumption level needs them";
        }
    }
}

// A literal implied on an assumption level has its reason read at once and
// takes the level the reason gives it; a reason whose other literals are
// false at the root makes it a root-level unit.
TEST(cdst_propagator, implications_on_assumption_levels_and_at_the_root_take_their_reasons_at_once) {
    cdst_env env;
    cd_solver s;
    s.init();
    // Hidden: -1 -> 2 (on the assumption level) and -3 -> 4 with 3 false at the root.
    auto p = std::make_shared<hidden_clauses>(clause_list{{1, 2}, {3, 4}}, 5, false);
    ASSERT_TRUE(s.connect_external_propagator(p));
    for (int v = 1; v <= 5; ++v) s.add_observed_var(v);
    s.add_clause(-3);
    s.add_clause(-2, 5);
    s.assume(-1);
    ASSERT_EQ(s.solve(), sat);
    EXPECT_GT(s.val(2), 0);
    EXPECT_GT(s.val(4), 0);
    EXPECT_GT(s.val(5), 0);
    EXPECT_GE(s.get_internal()->stats.external_reasons, 1);
    EXPECT_EQ(s.fixed(4), 1) << "implied by root-level literals only";
}

}  // namespace
