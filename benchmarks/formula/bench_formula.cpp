// Encodes one constraint template over a forall range of R rows and 999
// columns: bx.or_s([~x[j], x[j + 1], y[i]]), R x 999 clauses of three
// literals over 1000 + R variables (so the timing is the clause generation,
// not the naming of variables). Arguments: the number of clauses (rounded to whole rows)
// and the number of constraint-generation workers (0: all hardware threads).
// Reports clauses per second; the time per clause stays flat when the
// generation scales linearly.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include "core/store/param_manager.h"
#include "core/testing/test_root.h"
#include "encoder/formula/formula_encoder.h"
#include "model/wcnf_storage.h"

namespace {

void generate_template(benchmark::State& state) {
    const auto clauses = static_cast<int>(state.range(0));
    unsigned threads = static_cast<unsigned>(state.range(1));
    if (threads == 0) threads = std::thread::hardware_concurrency();
    const int rows = clauses / 999;
    // A process root with a parameter store and a quiet log.
    zb::store::param_manager params;
    params.init();
    zb::enc::encoder_param::init_map(params);
    params.set_int64(zb::enc::encoder_param::generate_constraint_threads, threads);
    params.set_bool(zb::enc::encoder_param::multithreading_auto, false);
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    services.param_manager = &params;
    zb::testing::test_root root(services);
    std::uint64_t produced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto encoder = std::make_unique<zb::enc::formula_encoder>();
        encoder->init_encoder("bench");
        encoder->create_variables("x", zb::zb_vector<int>{1000});
        encoder->create_variables("y", zb::zb_vector<int>{rows});
        encoder->add_constraint("bx.or_s([~x[j], x[j + 1], y[i]])",
                                "Foralls: {i: range(0, " + std::to_string(rows) + "), j: range(0, 999)}");
        state.ResumeTiming();
        if (!encoder->generate_cnf()) state.SkipWithError("generation failed");
        produced = encoder->get_cnf_storage()->get_received_clause_count();
        state.PauseTiming();
        encoder.reset();
        state.ResumeTiming();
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
