// Times the operations on a disjunction of N distinct variables built by
// repeated a | b, that is a chain of N - 1 two-argument Or nodes. Each
// operation should take time linear in N: the time per term (reported as
// items per second) stays flat from 1k to 1M terms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "encoder/bxpr/bxpr.h"

namespace {

using namespace bxpr;

struct chain {
    Context ctx;
    std::vector<bx_t> vars;
    bx_t expr;

    explicit chain(std::int64_t n) {
        vars.reserve(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i) vars.push_back(ctx.get_var("x" + std::to_string(i)));
        expr = vars[0];
        for (std::size_t i = 1; i < vars.size(); ++i) expr = expr | vars[i];
    }
    var_t var(std::size_t i) const { return std::static_pointer_cast<Variable const>(vars[i]); }
};

template <class Op>
void run(benchmark::State& state, Op op) {
    chain c(state.range(0));
    for (auto _ : state) {
        auto r = op(c);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void build(benchmark::State& state) {
    for (auto _ : state) {
        chain c(state.range(0));
        benchmark::DoNotOptimize(c.expr);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void simplify(benchmark::State& state) {
    run(state, [](chain& c) { return c.expr->simplify(); });
}
void to_cnf(benchmark::State& state) {
    run(state, [](chain& c) { return c.expr->to_cnf(); });
}
void to_dnf(benchmark::State& state) {
    run(state, [](chain& c) { return c.expr->to_dnf(); });
}
void tseytin(benchmark::State& state) {
    run(state, [](chain& c) {
        Context aux;
        return c.expr->tseytin(aux, "t")->size();
    });
}
void restrict_one(benchmark::State& state) {
    run(state, [](chain& c) {
        auto zero_c = std::static_pointer_cast<Constant const>(zero());
        return c.expr->restrict_({{c.var(0), zero_c}});
    });
}
void compose_one(benchmark::State& state) {
    run(state, [](chain& c) { return c.expr->compose({{c.var(0), c.vars[1]}}); });
}
void text(benchmark::State& state) {
    run(state, [](chain& c) { return c.expr->to_string_bind(); });
}

}  // namespace

#define BXPR_SIZES ->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(build) BXPR_SIZES;
BENCHMARK(simplify) BXPR_SIZES;
BENCHMARK(to_cnf) BXPR_SIZES;
BENCHMARK(to_dnf) BXPR_SIZES;
BENCHMARK(tseytin) BXPR_SIZES;
BENCHMARK(restrict_one) BXPR_SIZES;
BENCHMARK(compose_one) BXPR_SIZES;
BENCHMARK(text) BXPR_SIZES;

BENCHMARK_MAIN();
