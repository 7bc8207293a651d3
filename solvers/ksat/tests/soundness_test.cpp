// Soundness of the search with its simplifications scheduled early: every
// run of a table of (switches, formula family) either finds a model that
// satisfies the original clauses or writes a proof that the DRAT checker
// accepts, while the internal checker (debug mode, check level 2) finds no
// fault. Where brute force can answer, the status must match it.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "core/testing/service_env.h"
#include "solvers/ksat/tests/drat_checker.h"

namespace {

using ksat_test::clauses;
using switches = std::map<std::string, std::string>;

clauses pigeonhole(int holes) {
    const int pigeons = holes + 1;
    auto var = [holes](int p, int h) { return p * holes + h + 1; };
    clauses cnf;
    for (int p = 0; p < pigeons; ++p) {
        std::vector<int> c;
        for (int h = 0; h < holes; ++h) c.push_back(var(p, h));
        cnf.push_back(c);
    }
    for (int h = 0; h < holes; ++h) {
        for (int p = 0; p < pigeons; ++p) {
            for (int q = p + 1; q < pigeons; ++q) cnf.push_back({-var(p, h), -var(q, h)});
        }
    }
    return cnf;
}

clauses binary_rich(std::mt19937& rng, int vars, int binaries, int ternaries) {
    std::uniform_int_distribution<int> var(1, vars), sign(0, 1);
    clauses cnf;
    auto lit = [&]() { return sign(rng) ? var(rng) : -var(rng); };
    for (int i = 0; i < binaries; ++i) cnf.push_back({lit(), lit()});
    for (int i = 0; i < ternaries; ++i) cnf.push_back({lit(), lit(), lit()});
    return cnf;
}

// Tseytin clauses of a small circuit of AND, XOR and ITE gates over the
// inputs 1..inputs, built twice over the same inputs; the miter asserts that
// the two outputs differ (unsatisfiable) or, with `satisfiable`, only that
// the first output is true.
clauses miter(std::mt19937& rng, int inputs, int gates, bool satisfiable) {
    clauses cnf;
    int next = inputs + 1;
    std::vector<std::tuple<int, int, int, int>> shape;  // kind, a, b, c as indices into the signal list
    for (int g = 0; g < gates; ++g) {
        const int signals = inputs + g;
        std::uniform_int_distribution<int> pick(0, signals - 1);
        shape.emplace_back(static_cast<int>(rng() % 3), pick(rng), pick(rng), pick(rng));
    }
    auto build = [&]() {
        std::vector<int> signal;
        for (int i = 1; i <= inputs; ++i) signal.push_back(i);
        for (const auto& [kind, ia, ib, ic] : shape) {
            const int o = next++, a = signal[static_cast<std::size_t>(ia)], b = signal[static_cast<std::size_t>(ib)],
                      c = signal[static_cast<std::size_t>(ic)];
            if (kind == 0) {  // o = a & b
                cnf.push_back({-o, a});
                cnf.push_back({-o, b});
                cnf.push_back({o, -a, -b});
            } else if (kind == 1) {  // o = a ^ b
                cnf.push_back({-o, a, b});
                cnf.push_back({-o, -a, -b});
                cnf.push_back({o, -a, b});
                cnf.push_back({o, a, -b});
            } else {  // o = a ? b : c
                cnf.push_back({-o, -a, b});
                cnf.push_back({-o, a, c});
                cnf.push_back({o, -a, -b});
                cnf.push_back({o, a, -c});
            }
            signal.push_back(o);
        }
        return signal.back();
    };
    const int first = build();
    const int second = build();
    if (satisfiable) {
        cnf.push_back({first, second});
    } else {
        cnf.push_back({first, second});
        cnf.push_back({-first, -second});
    }
    return cnf;
}

using ksat_test::read_file;

struct family {
    const char* name;
    std::vector<clauses> formulas;
};

std::vector<family> families() {
    std::mt19937 rng(2026);
    std::vector<family> all;
    family random3{"random 3-CNF", {}};
    for (int i = 0; i < 6; ++i) random3.formulas.push_back(ksat_test::random_3cnf(rng, 18, 77));
    for (int i = 0; i < 4; ++i) random3.formulas.push_back(ksat_test::random_3cnf(rng, 60, 256));
    all.push_back(random3);
    family binaries{"binary-rich", {}};
    for (int i = 0; i < 6; ++i) binaries.formulas.push_back(binary_rich(rng, 18, 22, 30));
    for (int i = 0; i < 3; ++i) binaries.formulas.push_back(binary_rich(rng, 60, 90, 150));
    all.push_back(binaries);
    family circuits{"circuits", {}};
    for (int i = 0; i < 4; ++i) circuits.formulas.push_back(miter(rng, 6, 12, i % 2 == 1));
    all.push_back(circuits);
    all.push_back({"pigeonhole", {pigeonhole(4), pigeonhole(5)}});
    return all;
}

// Schedules forced early: search conflicts reach every step quickly.
switches early(const switches& extra) {
    switches s = {{"ksat.debug_mode_use", "true"},   {"ksat.check_level", "2"},
                  {"ksat.proof_use", "true"},        {"ksat.reduce_init_interval", "10"},
                  {"ksat.reduce_interval", "10"},    {"ksat.rephase_init_interval", "10"},
                  {"ksat.rephase_interval", "10"},   {"ksat.mode_init", "20"},
                  {"ksat.search_time_limit", "60"}};
    for (const auto& [k, v] : extra) s[k] = v;
    return s;
}

struct technique {
    const char* name;
    switches values;
    kis::stat_id acted;  // a counter the technique must have raised somewhere in the table
};

TEST(KsatSoundness, TechniquesKeepEveryAnswerVerified) {
    zb::testing::service_env env({}, "velmar_ksat_soundness");
    const technique techniques[] = {
        {"no rephasing", {{"ksat.rephase_use", "false"}, {"ksat.stable_mode", "2"}}, kis::stat_id::conflicts},
        // Backtracking one level whenever the jump skips any level.
        {"chronological backtracking", {{"ksat.chrono_levels", "0"}}, kis::stat_id::chronological},
        {"chronological backtracking without strengthening",
         {{"ksat.chrono_levels", "0"}, {"ksat.on_fly_strengthen_use", "false"}}, kis::stat_id::chronological},
        {"no chronological backtracking", {{"ksat.chrono_use", "false"}}, kis::stat_id::conflicts},
        {"on-the-fly strengthening", {{"ksat.on_fly_strengthen_use", "true"}}, kis::stat_id::on_fly_strengthened},
        {"no on-the-fly strengthening", {{"ksat.on_fly_strengthen_use", "false"}}, kis::stat_id::conflicts},
        {"eliminate",
         {{"ksat.eliminate_init_interval", "0"}, {"ksat.eliminate_interval", "10"}, {"ksat.eliminate_effort", "2000"},
          {"ksat.eliminate_rounds", "4"}},
         kis::stat_id::eliminated},
        {"eliminate without forward subsumption",
         {{"ksat.eliminate_init_interval", "0"}, {"ksat.eliminate_interval", "10"}, {"ksat.forward_bve_use", "false"}},
         kis::stat_id::eliminated},
        {"eliminate without gates",
         {{"ksat.eliminate_init_interval", "0"}, {"ksat.eliminate_interval", "10"}, {"ksat.extract_use", "false"}},
         kis::stat_id::eliminated},
        {"eliminate and walk",
         {{"ksat.eliminate_init_interval", "0"}, {"ksat.eliminate_interval", "10"}, {"ksat.stable_mode", "2"}},
         kis::stat_id::eliminated},
        {"eliminate with if-then-else gates only",
         {{"ksat.eliminate_init_interval", "0"}, {"ksat.eliminate_interval", "10"},
          {"ksat.equivalence_gates_use", "false"}, {"ksat.and_gates_use", "false"}, {"ksat.definitions_use", "false"}},
         kis::stat_id::if_else_eliminated},
        {"eliminate with definitions only",
         {{"ksat.eliminate_init_interval", "0"}, {"ksat.eliminate_interval", "10"},
          {"ksat.equivalence_gates_use", "false"}, {"ksat.and_gates_use", "false"},
          {"ksat.if_then_else_gates_use", "false"}},
         kis::stat_id::definits_extracted},
        {"eliminate with forward strengthening",
         {{"ksat.eliminate_init_interval", "0"}, {"ksat.eliminate_interval", "10"}, {"ksat.extract_use", "false"},
          {"ksat.eliminate_rounds", "8"}},
         kis::stat_id::forward_strengthened},
        {"eliminate with tight resolvent limits",
         {{"ksat.eliminate_init_interval", "0"}, {"ksat.eliminate_interval", "10"},
          {"ksat.eliminate_clause_limit", "4"}, {"ksat.eliminate_occur_limit", "10"}},
         kis::stat_id::eliminate_units},
        {"walk (stable only)", {{"ksat.stable_mode", "2"}}, kis::stat_id::walks},
        {"walk (switching)", {{"ksat.stable_mode", "1"}}, kis::stat_id::walks},
        {"substitute",
         {{"ksat.probe_init_interval", "0"}, {"ksat.probe_interval", "2"}, {"ksat.substitute_effort", "1000"},
          {"ksat.substitute_rounds", "4"}},
         kis::stat_id::substituted},
        {"backbone",
         {{"ksat.probe_init_interval", "0"}, {"ksat.probe_interval", "2"}, {"ksat.substitute_use", "false"},
          {"ksat.backbone_effort", "1000"}},
         kis::stat_id::backbone_units},
        {"sweep",
         {{"ksat.probe_init_interval", "0"}, {"ksat.probe_interval", "2"}, {"ksat.substitute_use", "false"},
          {"ksat.backbone", "0"}, {"ksat.vivify_use", "false"}, {"ksat.sweep_effort", "10000"}},
         kis::stat_id::sweep_variables},
        {"probe and sweep",
         {{"ksat.probe_init_interval", "0"}, {"ksat.probe_interval", "2"}, {"ksat.substitute_effort", "1000"},
          {"ksat.backbone_effort", "1000"}, {"ksat.vivify_use", "false"}, {"ksat.sweep_effort", "10000"}},
         kis::stat_id::sweep_equivalences},
        {"vivify",
         {{"ksat.probe_init_interval", "0"}, {"ksat.probe_interval", "2"}, {"ksat.substitute_use", "false"},
          {"ksat.backbone", "0"}, {"ksat.sweep_use", "false"}, {"ksat.vivify_effort", "1000"}},
         kis::stat_id::vivified},
        {"all together",
         {{"ksat.probe_init_interval", "0"}, {"ksat.probe_interval", "2"}, {"ksat.substitute_effort", "1000"},
          {"ksat.vivify_effort", "1000"},
          {"ksat.eliminate_init_interval", "0"}, {"ksat.eliminate_interval", "10"}, {"ksat.stable_mode", "1"}},
         kis::stat_id::probings},
    };
    const std::vector<family> all = families();
    for (const technique& t : techniques) {
        std::uint64_t acted = 0;
        for (const family& f : all) {
            for (std::size_t i = 0; i < f.formulas.size(); ++i) {
                const clauses& cnf = f.formulas[i];
                const std::string where = std::string(t.name) + " / " + f.name + " #" + std::to_string(i);
                auto solver = ksat_test::make_solver(early(t.values));
                const std::string path = env.path("proof.drat");
                ASSERT_TRUE(solver->write_proof(path, 0)) << where;
                ASSERT_TRUE(ksat_test::load(*solver, cnf)) << where;
                const std::uint8_t result = solver->ksat_solve();
                solver->ksat_release_proof();
                acted += solver->stats().value(t.acted);
                ASSERT_NE(solver->checker(), nullptr);
                EXPECT_EQ(solver->checker()->failed, 0u) << where;
                if (ksat_test::max_var(cnf) <= 20) {
                    EXPECT_EQ(result, ksat_test::brute_force(cnf)) << where;
                }
                if (result == 10) {
                    EXPECT_TRUE(ksat_test::satisfies(*solver, cnf)) << where;
                    continue;
                }
                ASSERT_EQ(result, 20) << where;
                std::vector<ksat_test::proof_line> lines;
                ASSERT_TRUE(ksat_test::parse_binary_proof(read_file(path), lines)) << where;
                ksat_test::drat_checker checker(cnf);
                EXPECT_TRUE(checker.check(lines)) << where << " line " << checker.failed_line;
            }
        }
        EXPECT_GT(acted, 0u) << t.name;
    }
}

}  // namespace
