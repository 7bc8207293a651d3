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
#include "core/testing/file_fixtures.h"
#include "solvers/ksat/tests/ksat_test_util.h"
#include "solvers/testing/drat_check.h"

namespace {

using ksat_test::clauses;
using switches = std::map<std::string, std::string>;

// One pigeon more than holes, so the formula is unsatisfiable for any number of holes.
clauses pigeonhole(int holes) { return zb::testing::sat::pigeonhole(holes + 1, holes); }

clauses binary_rich(std::mt19937& rng, int vars, int binaries, int ternaries) {
    std::uniform_int_distribution<int> var(1, vars), sign(0, 1);
    clauses cnf;
    // Literals are drawn independently, so a clause may repeat one, as in (3 | 3), which is really
    // a unit, or hold both signs of a variable, which makes it a tautology. Loading has to cope
    // with both.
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
    // The counter is shared by both builds, so the copies have only the inputs in common. With 6
    // inputs and 12 gates the first copy takes variables 7 to 18 and the second 19 to 30.
    int next = inputs + 1;
    std::vector<std::tuple<int, int, int, int>> shape;  // kind, a, b, c as indices into the signal list
    for (int g = 0; g < gates; ++g) {
        // Gate g may read the inputs and the gates before it but not itself or later ones, which
        // keeps the circuit free of cycles.
        const int signals = inputs + g;
        std::uniform_int_distribution<int> pick(0, signals - 1);
        // The shape is drawn once, outside build, because the two copies must be the same circuit;
        // only then is the demand that their outputs differ unsatisfiable. Three operands are
        // drawn for each gate, though only kind 2 uses the third.
        shape.emplace_back(static_cast<int>(rng() % 3), pick(rng), pick(rng), pick(rng));
    }
    auto build = [&]() {
        // Positions in this list are what shape refers to: inputs first, then one entry per gate
        // in building order. Each output is appended after its clauses, so by the time gate g is
        // built, entries 0 to inputs + g - 1 exist.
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
                // With a true, the first and third clauses make o equal b; with a false, the
                // second and fourth make o equal c.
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
        // Both copies compute the same function of the inputs, so one output being true means both
        // are. No fixed status is attached to the formula: solve_verified takes either answer and
        // asks for its evidence.
        cnf.push_back({first, second});
    } else {
        // Together the pair says that exactly one output is true.
        cnf.push_back({first, second});
        cnf.push_back({-first, -second});
    }
    return cnf;
}

using zb::testing::read_bytes;

struct family {
    const char* name;
    std::vector<clauses> formulas;
};

std::vector<family> families() {
    // The random families draw from one generator in turn, so adding or resizing a formula changes
    // those generated after it.
    std::mt19937 rng(2026);
    std::vector<family> all;
    family random3{"random 3-CNF", {}};
    // The 18-variable formulas stay within the 20-variable bound under which solve_verified asks
    // brute force; those with 60 variables rest on the model or the proof.
    for (int i = 0; i < 6; ++i) random3.formulas.push_back(ksat_test::random_3cnf(rng, 18, 77));
    for (int i = 0; i < 4; ++i) random3.formulas.push_back(ksat_test::random_3cnf(rng, 60, 256));
    all.push_back(random3);
    family binaries{"binary-rich", {}};
    for (int i = 0; i < 6; ++i) binaries.formulas.push_back(binary_rich(rng, 18, 22, 30));
    for (int i = 0; i < 3; ++i) binaries.formulas.push_back(binary_rich(rng, 60, 90, 150));
    all.push_back(binaries);
    family circuits{"circuits", {}};
    // Odd indices build the satisfiable form and even ones the contradictory form, two of each.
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
    // Assignment by key lets a row of the table override a forced default or add a switch this
    // list lacks.
    for (const auto& [k, v] : extra) s[k] = v;
    return s;
}

// One run with the checker and the proof on: a model satisfies the original
// clauses, an unsatisfiable answer comes with a proof the DRAT checker
// accepts, brute force agrees where it can answer, and the internal checker
// logs no failure. Answers the value of the counter `acted`.
std::uint64_t solve_verified(zb::testing::service_env& env, const switches& values, const clauses& cnf,
                             kis::stat_id acted, const std::string& where, std::uint8_t expected = 0) {
    auto solver = ksat_test::make_solver(early(values));
    const std::string path = env.path("proof.drat");
    // The proof is opened before loading, so that it covers the import of the clauses, and
    // released before the file is read further down.
    EXPECT_TRUE(solver->write_proof(path, 0)) << where;
    EXPECT_TRUE(ksat_test::load(*solver, cnf)) << where;
    const std::uint8_t result = solver->ksat_solve();
    solver->ksat_release_proof();
    // The counter is read here because three returns follow, and the caller needs the count
    // whichever of them is taken.
    const std::uint64_t count = solver->stats().value(acted);
    // The ASSERT_ macros work only in functions that return void; here an EXPECT_ records the
    // failure and the if keeps a null pointer from being used.
    EXPECT_NE(solver->checker(), nullptr) << where;
    if (solver->checker() != nullptr) {
        EXPECT_EQ(solver->checker()->failed, 0u) << where;
    }
    // The default of 0 means that the caller knows no answer in advance.
    if (expected != 0) {
        EXPECT_EQ(result, expected) << where;
    }
    // Brute force can double its work with each variable; 20 variables mean at most 2^20, about a
    // million, assignments.
    if (ksat_test::max_var(cnf) <= 20) {
        EXPECT_EQ(result, ksat_test::brute_force(cnf)) << where;
    }
    if (result == 10) {
        EXPECT_TRUE(ksat_test::satisfies(*solver, cnf)) << where;
        return count;
    }
    EXPECT_EQ(result, 20) << where;
    // Another status leaves no refutation to read, and the failure has just been recorded, so the
    // proof is not parsed.
    if (result != 20) return count;
    std::vector<zb::testing::sat::drat_step> lines;
    EXPECT_TRUE(zb::testing::sat::parse_drat_binary(read_bytes(path), lines)) << where;
    // The checker starts from the clauses as the caller gave them, not as the solver holds them
    // after import, so the proof must also account for what the solver changed on the way in.
    zb::testing::sat::drat_checker checker(cnf, zb::testing::sat::drat_rule::rup_only);
    EXPECT_TRUE(checker.check(lines)) << where << " line " << checker.failed_step;
    return count;
}

// Clauses in DIMACS body form: literals, each clause ended by 0.
clauses parse_clauses(const std::string& text) {
    clauses cnf;
    std::istringstream in(text);
    std::vector<int> clause;
    // Each 0 closes the clause collected so far, so "1 -2 0 3 0" gives (1 | -2) and (3), and a 0
    // with nothing before it gives the empty clause. Reading stops at the end of the text or at
    // something that is not a number; literals after the last 0 are not kept.
    for (int lit = 0; in >> lit;) {
        if (lit != 0) {
            clause.push_back(lit);
            continue;
        }
        cnf.push_back(clause);
        clause.clear();
    }
    return cnf;
}

// The values are laid over the early schedules, so a row lists only what sets it apart.
struct technique {
    const char* name;
    switches values;
    kis::stat_id acted;  // a counter the technique must have raised somewhere in the table
};

TEST(KsatSoundness, TechniquesKeepEveryAnswerVerified) {
    zb::testing::service_env env({}, "velmar_ksat_soundness");
    // The rows named "no ..." only switch something off and have no counter to show for it; they
    // name conflicts, which proves just that a search took place. Rows that isolate a technique
    // switch off its neighbours: the sweep row runs without substitution, backbone and
    // vivification.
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
    // The formulas are generated once, so that each row faces the same 25 and a difference between
    // rows comes from the switches.
    const std::vector<family> all = families();
    for (const technique& t : techniques) {
        std::uint64_t acted = 0;
        for (const family& f : all) {
            for (std::size_t i = 0; i < f.formulas.size(); ++i) {
                const std::string where = std::string(t.name) + " / " + f.name + " #" + std::to_string(i);
                // The counter is summed over all formulas because a technique need not act on each
                // one. The text in where names the row, family and index, as in "sweep / circuits
                // #2".
                acted += solve_verified(env, t.values, f.formulas[i], t.acted, where);
            }
        }
        // Without this a technique that never ran would pass, since the answers can be right with
        // nothing simplified.
        EXPECT_GT(acted, 0u) << t.name;
    }
}

// A random 3-CNF on which sweeping leads the search to learn a clause the
// checker already holds and then to delete one of the two copies; the
// checker must keep the other copy watched to accept the clauses learned
// after it.
TEST(KsatSoundness, SweepOnADerivedDuplicateClause) {
    zb::testing::service_env env({}, "velmar_ksat_soundness");
    const clauses cnf = parse_clauses(
        "-10 -38 56 0 -43 -59 20 0 20 43 43 0 15 -21 -36 0 23 -54 8 0 11 22 -51 0 10 -34 13 0 -12 -59 7 0 25 -37 "
        "56 0 -28 41 35 0 16 19 22 0 56 -34 -9 0 1 -53 -33 0 -44 -41 12 0 -37 -20 -24 0 -2 56 46 0 51 -3 -30 0 "
        "23 -59 -46 0 31 -2 -27 0 -11 54 38 0 26 21 -22 0 5 55 56 0 55 -5 46 0 -18 2 -47 0 19 17 47 0 46 -55 -30 "
        "0 -42 -58 -15 0 41 -38 -56 0 40 -34 -19 0 52 -41 43 0 10 35 -30 0 32 56 -59 0 -16 -51 9 0 45 28 31 0 29 "
        "-44 38 0 41 50 11 0 3 27 36 0 60 -35 -46 0 -4 -7 40 0 42 -44 -39 0 -54 42 -13 0 -40 39 13 0 2 18 18 0 "
        "-44 -14 25 0 -45 35 13 0 -38 17 -51 0 -4 -1 59 0 -46 -60 10 0 40 -52 55 0 51 25 56 0 29 1 -17 0 -49 -19 "
        "-60 0 58 34 59 0 12 -56 -45 0 -32 -39 -37 0 45 -39 -47 0 51 -45 -38 0 13 19 24 0 3 -25 -1 0 -12 14 -46 "
        "0 38 33 39 0 8 19 -54 0 -25 26 -16 0 -27 36 -12 0 6 9 27 0 15 13 39 0 -52 13 -46 0 -36 49 -2 0 -38 -50 "
        "-45 0 33 56 -11 0 60 30 -45 0 59 -16 31 0 35 -14 -19 0 16 -56 4 0 7 37 25 0 -44 3 24 0 -1 21 24 0 4 -32 "
        "1 0 40 14 -50 0 -6 14 55 0 -38 -41 15 0 -20 48 -56 0 -3 2 38 0 16 -8 -13 0 -35 36 31 0 59 38 49 0 -3 13 "
        "-12 0 -26 -36 23 0 -36 47 -38 0 -9 -41 18 0 57 48 31 0 41 28 6 0 -46 29 -43 0 -29 -6 30 0 -52 -35 40 0 "
        "26 39 6 0 -24 55 -58 0 51 -26 5 0 25 -9 -9 0 46 54 4 0 -53 -19 -48 0 50 57 3 0 52 43 -8 0 33 -48 -24 0 "
        "58 21 8 0 54 3 33 0 6 -20 -15 0 35 -36 -42 0 -1 15 60 0 35 -15 37 0 -21 -1 -7 0 -17 52 -20 0 4 -56 -17 "
        "0 25 -38 -30 0 21 -9 -3 0 24 9 46 0 35 6 51 0 12 42 31 0 46 4 -25 0 19 -37 24 0 -6 -2 37 0 -55 -50 -32 "
        "0 -53 35 -2 0 -31 -5 9 0 -12 -8 50 0 39 55 50 0 -14 -52 -40 0 -18 45 -19 0 -42 3 -35 0 56 -32 -22 0 54 "
        "-57 9 0 -60 -11 23 0 12 7 -35 0 28 -29 -54 0 34 48 6 0 -10 3 46 0 -19 -2 -43 0 9 -23 -51 0 -11 4 -9 0 "
        "39 57 22 0 13 -23 -43 0 36 33 -43 0 30 5 6 0 42 -47 44 0 -17 19 -29 0 -53 49 50 0 -13 44 -55 0 -34 -15 "
        "8 0 54 -40 14 0 52 60 18 0 -55 8 54 0 -50 -47 59 0 -38 -51 54 0 53 58 -43 0 -31 -17 -45 0 22 -20 -5 0 "
        "-23 8 -3 0 -30 33 -44 0 -23 8 13 0 19 56 -48 0 -36 -6 -13 0 36 -14 30 0 50 -26 -3 0 24 -58 24 0 47 -44 "
        "-24 0 22 11 43 0 -27 4 -17 0 35 44 57 0 7 -12 -10 0 11 -6 -13 0 12 2 1 0 27 37 11 0 -37 -39 -47 0 60 52 "
        "43 0 -26 39 38 0 44 2 -56 0 19 52 -53 0 59 -15 1 0 51 7 59 0 -54 -60 31 0 32 -2 -25 0 -53 54 -4 0 8 60 "
        "-40 0 -37 -37 -4 0 21 22 43 0 37 -45 32 0 -37 -13 -36 0 -35 7 49 0 54 -6 35 0 15 -29 -20 0 33 25 29 0 "
        "-56 -8 6 0 36 12 -50 0 ");
    // These are the values of the sweep row in the table above, which leave sweeping without
    // substitution, backbone or vivification beside it.
    const switches sweep = {{"ksat.probe_init_interval", "0"}, {"ksat.probe_interval", "2"},
                            {"ksat.substitute_use", "false"},  {"ksat.backbone", "0"},
                            {"ksat.vivify_use", "false"},      {"ksat.sweep_effort", "10000"}};
    // The formula is past the 20-variable bound for brute force, so the known status 20 is passed
    // in. A count above zero shows that sweeping really found equivalences; without them the run
    // would not exercise the situation it is here for.
    EXPECT_GT(solve_verified(env, sweep, cnf, kis::stat_id::sweep_equivalences, "duplicate", 20), 0u);
}

}  // namespace
