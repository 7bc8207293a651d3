#pragma once
// The MaxSAT solver driven below the component: a root with a dispatcher
// (for the global timer), the parameter tables of ZIRU and both SAT units,
// and a pipeline text -> reader -> formula -> CBLIN -> answer. Answers are
// judged by the cost of the witness over the clauses the test wrote.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/events/dispatcher.h"
#include "core/fs/file_system.h"
#include "core/store/core_params.h"
#include "core/store/param_manager.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"
#include "solvers/cdst/param/cdst_param.h"
#include "solvers/glcs/glcs_param.h"
#include "solvers/ziru/algorithms/factory.h"
#include "solvers/ziru/formula/wcnf_fill.h"
#include "solvers/ziru/formula/wcnf_reader.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat::testing {

// "ziru.use_c_solver" off: the searches run on GLCS.
inline const std::map<std::string, std::string> c_glcs = {{"ziru.use_c_solver", "false"}};

struct wcnf_text {
    std::vector<std::vector<int>> hard;
    std::vector<std::pair<std::uint64_t, std::vector<int>>> soft;
    int vars = 0;

    std::string text() const {
        std::string t = "p wcnf " + std::to_string(vars) + " " + std::to_string(hard.size() + soft.size()) + " " +
                        std::to_string(top()) + "\n";
        for (const auto& c : hard) {
            t += std::to_string(top());
            for (int l : c) t += " " + std::to_string(l);
            t += " 0\n";
        }
        for (const auto& [w, c] : soft) {
            t += std::to_string(w);
            for (int l : c) t += " " + std::to_string(l);
            t += " 0\n";
        }
        return t;
    }
    std::uint64_t top() const {
        std::uint64_t s = 1;
        for (const auto& entry : soft) s += entry.first;
        return s;
    }
    // The cost of an assignment (values[v-1] true/false), or -1 when a hard
    // clause is falsified.
    std::int64_t cost(const std::vector<bool>& values) const {
        auto sat = [&](const std::vector<int>& c) {
            for (int l : c) {
                const auto v = static_cast<std::size_t>(std::abs(l) - 1);
                if (v < values.size() && values[v] == (l > 0)) return true;
            }
            return false;
        };
        for (const auto& c : hard) {
            if (!sat(c)) return -1;
        }
        std::int64_t total = 0;
        for (const auto& [w, c] : soft) {
            if (!sat(c)) total += static_cast<std::int64_t>(w);
        }
        return total;
    }
    // The optimum by enumeration, -1 when the hard clauses are unsatisfiable.
    std::int64_t brute_force() const {
        std::int64_t best = -1;
        std::vector<bool> values(static_cast<std::size_t>(vars));
        for (unsigned mask = 0; mask < (1U << vars); ++mask) {
            for (int v = 0; v < vars; ++v) values[static_cast<std::size_t>(v)] = ((mask >> v) & 1U) != 0;
            const std::int64_t c = cost(values);
            if (c >= 0 && (best < 0 || c < best)) best = c;
        }
        return best;
    }
};

// Tiny instances every algorithm answers: a name, the instance, the status
// and the optimum (-1 when the hard clauses have no model).
struct tiny_case {
    const char* name;
    wcnf_text instance;
    zb::result_status status;
    std::int64_t cost;
    bool weighted;
};

inline const std::vector<tiny_case>& tiny_cases() {
    using zb::result_status;
    static const std::vector<tiny_case> cases = {
        {"chain", {{{-1, -2}, {-2, -3}}, {{1, {1}}, {1, {2}}, {1, {3}}}, 3}, result_status::optimum, 1, false},
        {"opposite_softs", {{{-2, -3}}, {{1, {1}}, {1, {-1}}, {1, {2}}, {1, {3}}}, 3}, result_status::optimum, 2, false},
        {"duplicate_units", {{{-1, -2}}, {{1, {1}}, {1, {1}}, {1, {2}}}, 2}, result_status::optimum, 1, false},
        {"hard_conflict", {{{1}, {-1}}, {}, 1}, result_status::unsat, -1, false},
        {"softs_only", {{}, {{5, {-1}}, {1, {1}}}, 1}, result_status::optimum, 1, true},
        {"weighted", {{{1, 2, 3}, {-1, -2}}, {{4, {-1}}, {3, {-2}}, {2, {-3}}, {7, {1, 3}}}, 3}, result_status::optimum, 2,
         true},
        {"hard_only", {{{1, 2}, {-1}}, {}, 2}, result_status::optimum, 0, false},
        {"long_softs", {{{-1, -2}, {-3, -4}}, {{1, {1, 3}}, {1, {2, 4}}, {1, {1, 4}}, {1, {2, 3}}}, 4}, result_status::optimum,
         1, false},
    };
    return cases;
}

// A random instance of 2 to `max_vars` variables: hard clauses of 1-3
// literals, soft clauses of 1-2 literals with tied weights (all 1 when
// unweighted), drawn from `levels` (six values) when given.
template <typename Rng>
wcnf_text random_wcnf(Rng& rng, int max_vars, bool weighted, const std::uint64_t* levels = nullptr) {
    wcnf_text w;
    w.vars = 2 + static_cast<int>(rng() % static_cast<unsigned>(max_vars - 1));
    auto lit = [&]() {
        const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(w.vars));
        return (rng() & 1U) != 0 ? v : -v;
    };
    const int hard = static_cast<int>(rng() % static_cast<unsigned>(2 * w.vars));
    for (int i = 0; i < hard; ++i) {
        std::vector<int> c;
        const int len = 1 + static_cast<int>(rng() % 3);
        for (int j = 0; j < len; ++j) c.push_back(lit());
        w.hard.push_back(c);
    }
    const std::uint64_t tied[] = {1, 1, 2, 3, 3, 10};
    const std::uint64_t* weights = levels != nullptr ? levels : tied;
    const int soft = 1 + static_cast<int>(rng() % static_cast<unsigned>(2 * w.vars));
    for (int i = 0; i < soft; ++i) {
        std::vector<int> c;
        const int len = 1 + static_cast<int>(rng() % 2);
        for (int j = 0; j < len; ++j) c.push_back(lit());
        w.soft.emplace_back(weighted ? weights[rng() % 6] : 1, c);
    }
    return w;
}

// A random instance of `vars` variables whose soft clauses (1-3 literals,
// 2.5 per variable) nearly all have weights of their own, 1 to 99999: an
// exact objective over them has very many distinct sums. A few hard
// clauses of 2-3 literals.
template <typename Rng>
wcnf_text distinct_weight_wcnf(Rng& rng, int vars) {
    wcnf_text w;
    w.vars = vars;
    auto clause = [&](int min_len) {
        std::vector<int> c;
        const int len = min_len + static_cast<int>(rng() % static_cast<unsigned>(4 - min_len));
        for (int j = 0; j < len; ++j) {
            const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(vars));
            c.push_back((rng() & 1U) != 0 ? v : -v);
        }
        return c;
    };
    for (int i = 0; i < vars / 2; ++i) w.hard.push_back(clause(2));
    for (int i = 0; i < vars * 5 / 2; ++i) w.soft.emplace_back(1 + rng() % 99999, clause(1));
    return w;
}

// Pigeons into one hole fewer, each pigeon softly nowhere: with 9 holes the
// hard part alone outlasts a short time limit.
inline wcnf_text pigeonhole_wcnf(int holes) {
    wcnf_text w;
    const int pigeons = holes + 1;
    auto var = [&](int p, int h) { return p * holes + h + 1; };
    w.vars = pigeons * holes;
    for (int p = 0; p < pigeons; ++p) {
        std::vector<int> c;
        for (int h = 0; h < holes; ++h) c.push_back(var(p, h));
        w.hard.push_back(c);
    }
    for (int h = 0; h < holes; ++h) {
        for (int p = 0; p < pigeons; ++p) {
            for (int q = p + 1; q < pigeons; ++q) w.hard.push_back({-var(p, h), -var(q, h)});
        }
    }
    for (int v = 1; v <= w.vars; ++v) w.soft.emplace_back(1, std::vector<int>{-v});
    return w;
}

struct answer {
    zb::result_status status = zb::result_status::unknown;
    std::vector<bool> values;
    std::uint64_t upper = 0;  // the algorithm's upper bound at the end
};

class maxsat_env {
public:
    maxsat_env() : m_dir("velmar_ziru"), m_root(table()) {
        m_params.init();
        zb::core_param::init_map(m_params);
        ziru_param::init_map(m_params);
        glcs::glcs_param::init_map(m_params);
        cdst::cdst_param::init_map(m_params);
        m_log.reset();
    }

    void set(const std::map<std::string, std::string>& keys) { m_params.set_values_from_str_map(keys); }
    zb::testing::capture_log_manager& log() { return m_log; }
    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string full = m_dir / name;
        zb::testing::write_bytes(full, bytes);
        return full;
    }

    // Reads `text` with the own reader (or the shared one) and runs the
    // algorithm of `type` ("ziru.ziru_algorithm_type", CBLIN by default).
    answer solve(const std::string& text, bool own_reader = true, int type = 1) {
        answer a;
        auto parser = std::make_shared<zb::sat::cnf_parser>();
        parser->cnf_file = file("in.wcnf", text);
        const bool read = own_reader ? parseMaxSAT_old(parser) : parser->parse_cnf_data();
        if (!read) {
            a.status = zb::result_status::error;
            return a;
        }
        auto formula = MaxSATFormula::create_new_formula(maxsat_formula_type::plain);
        formula->instance_name = parser->cnf_file;
        if (!fill_maxsat_formula(*parser, *formula, "ZIRU")) {
            a.status = zb::result_status::error;
            return a;
        }
        std::shared_ptr<MaxSAT> algorithm = make_maxsat_algorithm(type);
        if (!algorithm) {
            a.status = zb::result_status::error;
            return a;
        }
        algorithm->init();
        algorithm->loadFormula(formula);
        if (!algorithm->setup_formula()) {
            a.status = zb::result_status::error;
            return a;
        }
        a.status = algorithm->search();
        algorithm->printAnswer(a.status);
        for (int v : algorithm->witness->get_witness()) a.values.push_back(v > 0);
        a.upper = algorithm->ub_cost;
        return a;
    }

private:
    zb::service_table table() {
        zb::service_table t;
        t.dispatcher = &m_dispatcher;
        t.log_manager = &m_log;
        t.param_manager = &m_params;
        t.file_system = &m_files;
        return t;
    }

    zb::events::dispatcher m_dispatcher;
    zb::testing::capture_log_manager m_log;
    zb::store::param_manager m_params;
    zb::fs::file_system m_files;
    zb::testing::temp_dir m_dir;
    zb::testing::test_root m_root;
};

}  // namespace omsat::testing
