// Reading speed and memory of the DIMACS CNF reader on a large generated
// file, against the physical floor of the same bytes (reading the file and
// counting its lines, as `wc -l` does).
//
// The file: uniform random 3-SAT written once to /tmp (about 500 MB; set
// VELMAR_BENCH_CNF_MB for another size), one clause per line with literals
// of up to seven digits. Reading it twice keeps it in the page cache, so
// the figures compare parsing with the cost of touching the bytes at all.
//
// Counters: bytes_per_second (MB/s of file text), peak_rss_mb of the process
// and model_mb, the size of the literal list the storage holds.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/store/core_params.h"
#include "core/store/param_manager.h"
#include "core/testing/test_root.h"
#include "formats/cnf_parser.h"

namespace {

constexpr unsigned c_variables = 1000000;

// Services the reader reaches: files and the core parameters of the storage.
struct environment {
    zb::fs::file_system files;
    zb::store::param_manager params;
    std::unique_ptr<zb::testing::test_root> root;

    environment() {
        params.init();
        zb::core_param::init_map(params);
        zb::service_table table;
        table.file_system = &files;
        table.param_manager = &params;
        root = std::make_unique<zb::testing::test_root>(table);
    }
};

environment& env() {
    static environment instance;
    return instance;
}

void append_int(std::string& text, long value) {
    char digits[24];
    int n = 0;
    bool negative = value < 0;
    unsigned long v = negative ? static_cast<unsigned long>(-value) : static_cast<unsigned long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative) text += '-';
    while (n > 0) text += digits[--n];
}

// Writes the file once per process; its path.
const std::string& cnf_file() {
    static const std::string path = [] {
        const char* mb_text = std::getenv("VELMAR_BENCH_CNF_MB");
        const unsigned long mb = mb_text != nullptr ? std::strtoul(mb_text, nullptr, 10) : 500;
        const std::string name = "/tmp/velmar_bench_" + std::to_string(mb) + "mb.cnf";
        if (std::filesystem::exists(name)) return name;
        const unsigned long long target = mb * 1000000ull;
        // About 24 bytes per clause.
        const unsigned long long clauses = target / 24;
        std::mt19937_64 random(20240611);
        std::uniform_int_distribution<long> variable(1, c_variables);
        std::string text = "c random 3-SAT for the reading benchmark\np cnf " + std::to_string(c_variables) + " " +
                           std::to_string(clauses) + "\n";
        FILE* file = std::fopen(name.c_str(), "wb");
        if (file == nullptr) return std::string();
        // Every variable appears, so the header's count holds.
        for (unsigned long long k = 0; k < clauses; ++k) {
            for (unsigned long long j = 0; j < 3; ++j) {
                long v = k < c_variables / 3 + 1 ? static_cast<long>((3 * k + j) % c_variables + 1) : variable(random);
                append_int(text, (random() & 1) != 0 ? v : -v);
                text += ' ';
            }
            text += "0\n";
            if (text.size() > (1u << 20)) {
                std::fwrite(text.data(), 1, text.size(), file);
                text.clear();
            }
        }
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        return name;
    }();
    return path;
}

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The whole read: file into memory, parse, counts checked.
void BM_dimacs_read_file(benchmark::State& state) {
    env();
    const std::string& path = cnf_file();
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    double model_mb = 0;
    for (auto _ : state) {
        zb::sat::cnf_parser parser;
        parser.cnf_file = path;
        if (!parser.parse_cnf_data()) state.SkipWithError("the generated file did not read");
        model_mb = static_cast<double>(parser.storage->get_input_lit_count()) * sizeof(int) / 1e6;
        benchmark::DoNotOptimize(parser.storage);
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["model_mb"] = model_mb;
    state.counters["peak_rss_mb"] = peak_rss_mb();
}

// The parse alone, on a text already in memory.
void BM_dimacs_parse_text(benchmark::State& state) {
    env();
    const std::string& path = cnf_file();
    zb::sat::cnf_parser loader;
    loader.cnf_file = path;
    loader.read_cnf_data_from_file();
    const std::string text = loader.cnf_data;
    for (auto _ : state) {
        state.PauseTiming();
        zb::sat::cnf_parser parser;
        parser.cnf_file = path;
        parser.cnf_data = text;
        state.ResumeTiming();
        if (!parser.parse_cnf_data()) state.SkipWithError("the generated text did not read");
        benchmark::DoNotOptimize(parser.storage);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The floor: read the same bytes and count the line feeds.
void BM_read_and_count_lines(benchmark::State& state) {
    const std::string& path = cnf_file();
    std::vector<char> buffer(1 << 20);
    std::int64_t total = 0;
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        std::size_t lines = 0;
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
            total += static_cast<std::int64_t>(n);
            for (std::size_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
        }
        std::fclose(file);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(total);
}

// The whole read runs first, so its peak memory is not that of the copies below.
BENCHMARK(BM_dimacs_read_file)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_dimacs_parse_text)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_read_and_count_lines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
