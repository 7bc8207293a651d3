// Encodes one constraint template over a forall range of R rows and 1000
// columns: bx.or_s([~x[i, j], x[i, j + 1], x[i + 1, j]]), R x 999 clauses of
// three literals. Arguments: the number of clauses (rounded to whole rows)
// and the number of constraint-generation workers (0: all hardware threads).
// Reports clauses per second; the time per clause stays flat when the
// generation scales linearly.

#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "core/testing/service_env.h"
#include "encoder/formula/formula_encoder.h"
#include "model/wcnf_storage.h"

namespace {

void generate_template(benchmark::State& state) {
    const auto clauses = static_cast<int>(state.range(0));
    unsigned threads = static_cast<unsigned>(state.range(1));
    if (threads == 0) threads = std::thread::hardware_concurrency();
    const int rows = clauses / 999;
    zb::testing::service_env env;
    zb::enc::encoder_param::init_map(env.params());
    env.params().set_int64(zb::enc::encoder_param::generate_constraint_threads, threads);
    env.params().set_bool(zb::enc::encoder_param::multithreading_auto, false);
    std::uint64_t produced = 0;
    for (auto _ : state) {
        zb::enc::formula_encoder encoder;
        encoder.init_encoder("bench");
        encoder.create_variables("x", zb::zb_vector<int>{rows + 1, 1000});
        encoder.add_constraint("bx.or_s([~x[i, j], x[i, j + 1], x[i + 1, j]])",
                               "Foralls: {i: range(0, " + std::to_string(rows) + "), j: range(0, 999)}");
        if (!encoder.generate_cnf()) state.SkipWithError("generation failed");
        produced = encoder.get_cnf_storage()->get_received_clause_count();
    }
    state.counters["clauses"] = static_cast<double>(produced);
    state.counters["workers"] = threads;
    state.counters["clauses_per_s"] =
        benchmark::Counter(static_cast<double>(produced), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(generate_template)
    ->ArgsProduct({{125'000, 250'000, 500'000, 1'000'000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
