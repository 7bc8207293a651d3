/*
 * Evaluates expressions by plain recursion over their nodes and derives truth tables, model counts
 * and projections from that, giving tests a reference answer. The table functions run through bit
 * patterns, turn each into an environment and pass it to eval, so their cost doubles with each
 * added variable and the variable count must stay below 32. The generator supplies the expressions
 * to compare, drawing each choice from one seeded engine, so the order of its calls decides what
 * it builds.
 */
#pragma once
// Helpers of the expression tests: an evaluator independent of the library's
// own operations, truth tables and a seeded random expression generator.

#include "encoder/bxpr/bxpr.h"

#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bxpr_test {

using namespace bxpr;

// Values by variable node; a complement reads its variable's value.
using env_t = std::map<BaseExpr const*, bool>;

// env must hold each variable that occurs in e, else at throws std::out_of_range. What is not one
// of the four atom kinds below is taken as an operator, so e must be built from 0, 1, literals and
// operators.
inline bool eval(bx_t const& e, env_t const& env) {
    switch (e->get_kind()) {
        case BaseExpr::ZERO: return false;
        case BaseExpr::ONE: return true;
        case BaseExpr::VAR: return env.at(e.get());
        case BaseExpr::COMP: {
            auto v = std::static_pointer_cast<Literal const>(e)->abs();
            return !env.at(v.get());
        }
        default: break;
    }
    auto const& a = std::static_pointer_cast<Operator const>(e)->get_args();
    std::vector<bool> x;
    for (auto const& s : a) x.push_back(eval(s, env));
    // One pass gathers the three facts the operators of free width need. With no arguments they
    // stay false, true and false, so an empty Or is 0, an empty And is 1 and an empty Xor is 0.
    bool any = false, all = true, par = false;
    for (bool b : x) {
        any = any || b;
        all = all && b;
        par = par != b;
    }
    // Equal holds when the arguments are all true or all false, hence also for a single argument
    // or none.
    bool const alleq = all || !any;
    switch (e->get_kind()) {
        case BaseExpr::OR: return any;
        case BaseExpr::NOR: return !any;
        case BaseExpr::AND: return all;
        case BaseExpr::NAND: return !all;
        case BaseExpr::XOR: return par;
        case BaseExpr::XNOR: return !par;
        case BaseExpr::EQ: return alleq;
        case BaseExpr::NEQ: return !alleq;
        case BaseExpr::IMPL: return !x[0] || x[1];
        case BaseExpr::NIMPL: return x[0] && !x[1];
        case BaseExpr::ITE: return x[0] ? x[1] : x[2];
        case BaseExpr::NITE: return !(x[0] ? x[1] : x[2]);
        default: throw std::logic_error("eval: unexpected kind");
    }
}

// The truth table of e over vars, assignment i giving var j the bit j of i.
inline std::vector<bool> table(bx_t const& e, std::vector<var_t> const& vars) {
    std::vector<bool> t;
    for (std::uint32_t i = 0; i < (1u << vars.size()); ++i) {
        env_t env;
        // For i = 5, binary 101, the first and third variables are true and the second is false.
        for (std::size_t j = 0; j < vars.size(); ++j) env[vars[j].get()] = ((i >> j) & 1u) != 0;
        t.push_back(eval(e, env));
    }
    return t;
}

// Variables in vars that e does not mention still count: a single literal over five variables has
// 16 models.
inline std::size_t count_models(bx_t const& e, std::vector<var_t> const& vars) {
    std::size_t n = 0;
    for (bool b : table(e, vars)) n += b ? 1 : 0;
    return n;
}

// Whether some assignment of the extra variables satisfies e, for each
// assignment of vars (existential projection by brute force).
inline std::vector<bool> projected(bx_t const& e, std::vector<var_t> const& vars, std::vector<var_t> const& extra) {
    std::vector<bool> t;
    for (std::uint32_t i = 0; i < (1u << vars.size()); ++i) {
        bool sat = false;
        // Stops at the first witness. With no extra variables the loop runs once and the entry is
        // simply the value of e.
        for (std::uint32_t k = 0; k < (1u << extra.size()) && !sat; ++k) {
            env_t env;
            for (std::size_t j = 0; j < vars.size(); ++j) env[vars[j].get()] = ((i >> j) & 1u) != 0;
            for (std::size_t j = 0; j < extra.size(); ++j) env[extra[j].get()] = ((k >> j) & 1u) != 0;
            sat = eval(e, env);
        }
        t.push_back(sat);
    }
    return t;
}

// Random expressions of every operator class over the given variables.
class generator {
public:
    generator(std::vector<var_t> vars, std::uint32_t seed) : vars_(std::move(vars)), rng_(seed) {}

    bx_t make(int depth) {
        if (depth == 0 || pick(4) == 0) {
            // With five variables r runs from 0 to 10: 10 gives a constant, 7 gives the variable
            // at index 3 and 6 its complement.
            int const r = pick(static_cast<int>(vars_.size()) * 2 + 1);
            if (r == static_cast<int>(vars_.size()) * 2) return pick(2) ? one() : zero();
            bx_t v = vars_[static_cast<std::size_t>(r / 2)];
            return r % 2 ? v : ~v;
        }
        auto sub = [&] { return make(depth - 1); };
        int const kind = pick(12);
        if (kind >= 8) {
            // Three operands are drawn even for the kinds that use two. Separate declarators fix
            // the order of the draws; as arguments of one call their order would be left to the
            // compiler, and a seed would not give the same expression everywhere.
            bx_t s = sub(), a = sub(), b = sub();
            switch (kind) {
                case 8: return impl(s, a);
                case 9: return nimpl(s, a);
                case 10: return ite(s, a, b);
                default: return nite(s, a, b);
            }
        }
        std::vector<bx_t> args;
        int const n = 1 + pick(3);
        for (int i = 0; i < n; ++i) args.push_back(sub());
        switch (kind) {
            case 0: return std::make_shared<Or const>(false, args);
            case 1: return std::make_shared<Nor const>(false, args);
            case 2: return std::make_shared<And const>(false, args);
            case 3: return std::make_shared<Nand const>(false, args);
            case 4: return std::make_shared<Xor const>(false, args);
            case 5: return std::make_shared<Xnor const>(false, args);
            case 6: return std::make_shared<Equal const>(false, args);
            default: return std::make_shared<Unequal const>(false, args);
        }
    }

private:
    // Both bounds of the distribution are inclusive, hence n - 1; n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::vector<var_t> vars_;
    std::mt19937 rng_;
};

inline std::string str(bx_t const& e) { return e->to_string_bind(); }

}  // namespace bxpr_test
