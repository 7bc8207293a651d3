// Cost of a log call that the filters reject (no formatting happens) next to
// one that is formatted into the file buffer.
//
// The "builder_calls" counter counts how often a message's builder ran: the
// macro evaluates its arguments only inside the builder, so an argument that
// counts itself shows whether a rejected call formatted anything (0 it must be).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/base/ssb.h"
#include <unistd.h>
#include "core/fs/file_system.h"
#include "core/logs/log_manager.h"
#include "core/services/log.h"
#include "core/testing/test_root.h"

namespace {

using zb::logs::level_type;
using zb::logs::module_type;

// A process-wide root whose log manager is a real one, with console and
// syslog quiet and the three output levels at info.
struct bench_root {
    bench_root() : root(make_table()) {
        logs.enable_console_output(false);
        logs.enable_file_output(false);
    }
    zb::service_table make_table() {
        zb::service_table table;
        table.log_manager = &logs;
        table.file_system = &files;
        return table;
    }
    zb::fs::file_system files;
    zb::logs::log_manager logs;
    zb::testing::test_root root;
};

std::int64_t g_builder_calls = 0;

// An argument that records that the builder evaluated it.
int counted(int value) {
    ++g_builder_calls;
    return value;
}

void report_builder_calls(benchmark::State& state) {
    state.counters["builder_calls"] = static_cast<double>(g_builder_calls);
    g_builder_calls = 0;
}

// The everyday path: ZB_LOG at debug level while every output stops at info.
void filtered_by_level_macro(benchmark::State& state) {
    bench_root env;
    const std::string name = "model.lp";
    int i = 0;
    for (auto _ : state) {
        ZB_LOG(level_type::debug, module_type::kova, 0, "pivot %d on row <%s> ratio %.6f", counted(i), name, 0.5 * i);
        ++i;
    }
    report_builder_calls(state);
}
BENCHMARK(filtered_by_level_macro);

// print_log with a builder made once: the filter alone.
void filtered_by_level_prebuilt(benchmark::State& state) {
    bench_root env;
    std::int64_t built = 0;
    const std::function<const char*()> builder = [&built]() {
        ++built;
        return zb::ssb("never %d", 1).c_str();
    };
    for (auto _ : state) env.logs.print_log(level_type::debug, module_type::kova, 0, __func__, __LINE__, builder);
    state.counters["builder_calls"] = static_cast<double>(built);
}
BENCHMARK(filtered_by_level_prebuilt);

void filtered_by_module_mask(benchmark::State& state) {
    bench_root env;
    env.logs.del_module_filter(zb::logs::module_mask{1} << static_cast<unsigned>(module_type::linh));
    int i = 0;
    for (auto _ : state) {
        ZB_LOG(level_type::info, module_type::linh, 0, "iteration %d", counted(i));
        ++i;
    }
    report_builder_calls(state);
}
BENCHMARK(filtered_by_module_mask);

void filtered_by_verbosity(benchmark::State& state) {
    bench_root env;
    env.logs.set_console_output_level(level_type::debug);
    env.logs.set_module_verbose(module_type::cdst, 1);
    int i = 0;
    for (auto _ : state) {
        ZB_LOG(level_type::debug, module_type::cdst, 2, "conflict %d", counted(i));
        ++i;
    }
    report_builder_calls(state);
}
BENCHMARK(filtered_by_verbosity);

// What hot code asks before it gathers a message's figures.
void filter_log_only(benchmark::State& state) {
    bench_root env;
    for (auto _ : state) {
        bool pass = env.logs.filter_log(level_type::debug, module_type::glcs, 0);
        benchmark::DoNotOptimize(pass);
    }
}
BENCHMARK(filter_log_only);

// For comparison: a message that passes and is formatted into the file
// buffer (written out to a temporary log file between batches).
void formatted_into_file_buffer(benchmark::State& state) {
    bench_root env;
    char folder[] = "/tmp/velmar_log_bench_XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string base = std::string(folder) + "/bench";
    env.logs.enable_file_output(true);
    env.logs.set_log_file(base);
    int i = 0;
    for (auto _ : state) {
        ZB_LOG(level_type::info, module_type::kova, 0, "pivot %d ratio %.6f", counted(i), 0.5 * i);
        if (++i % 1000 == 0) {
            state.PauseTiming();
            env.logs.flush_log_file();
            state.ResumeTiming();
        }
    }
    report_builder_calls(state);
    env.logs.flush_log_file();
    std::remove((base + ".log").c_str());
    ::rmdir(folder);
}
BENCHMARK(formatted_into_file_buffer);

}  // namespace

BENCHMARK_MAIN();
