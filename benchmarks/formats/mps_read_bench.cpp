// Reading a large MPS model: the reader's throughput (the tree's reader and
// LINH's free-format reader, on the same file) next to the physical floor of
// the same file (reading it and counting its lines, what "wc -l"
// does), and the memory the model keeps once the read is done.
//
// The model is generated once into $TMPDIR (or /tmp): by default 1.5
// million columns of six entries each (objective and five rows among
// 300000), RHS values for every row and bounds for every tenth column,
// about 330 MB of free MPS text. VELMAR_MPS_BENCH_COLUMNS sets another
// column count.
//
// Counters: bytes_per_second (throughput), peak_rss_mb (largest resident
// size of the process so far: the file text is held whole during a read),
// kept_mb (resident size added by the read model, the file text released).
// Freeing the model of the previous iteration is left out of the timing.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "core/fs/file_system.h"
#include "core/services/global_root.h"
#include "formats/mps_parser.h"
#include "model/lp_storage.h"
#include "solvers/linh/io/FilereaderMps.h"
#include "solvers/linh/lp/HgHessian.h"

namespace {

// A root with the file system only: messages are dropped unformatted.
class bench_root : public zb::global_root {
public:
    explicit bench_root(const zb::service_table& table) : zb::global_root(table) {}
};

void make_root() {
    static zb::fs::file_system* files = new zb::fs::file_system();
    static bench_root* root = [] {
        zb::service_table table;
        table.file_system = files;
        return new bench_root(table);
    }();
    (void)root;
}

std::size_t column_count() {
    const char* text = std::getenv("VELMAR_MPS_BENCH_COLUMNS");
    const long long n = text != nullptr ? std::atoll(text) : 0;
    return n > 0 ? static_cast<std::size_t>(n) : 1500000;
}

// Writes the model once; its path.
const std::string& model_file() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        const std::size_t columns = column_count();
        const std::size_t rows = std::max<std::size_t>(columns / 5, 1);
        std::string name =
            std::string(dir != nullptr ? dir : "/tmp") + "/velmar_mps_bench_" + std::to_string(columns) + ".mps";
        if (std::ifstream(name).good()) return name;
        std::FILE* out = std::fopen(name.c_str(), "wb");
        if (out == nullptr) return std::string();
        std::mt19937_64 random(7);
        std::uniform_int_distribution<std::size_t> any_row(0, rows - 1);
        std::uniform_int_distribution<int> digits(1, 999999);
        std::string text;
        text.reserve(1 << 20);
        auto flush = [&](bool force) {
            if (force || text.size() > (1u << 20) - 512) {
                std::fwrite(text.data(), 1, text.size(), out);
                text.clear();
            }
        };
        char line[160];
        text += "NAME          BENCH\nROWS\n N  COST\n";
        for (std::size_t i = 0; i < rows; ++i) {
            std::snprintf(line, sizeof line, " %c  R%07zu\n", "LGE"[i % 3], i);
            text += line;
            flush(false);
        }
        text += "COLUMNS\n";
        for (std::size_t j = 0; j < columns; ++j) {
            if (j % 10 == 0) {
                std::snprintf(line, sizeof line, "    MARKER                 'MARKER'                 '%s'\n",
                              j % 20 == 0 ? "INTORG" : "INTEND");
                text += line;
            }
            std::snprintf(line, sizeof line, "    C%07zu  COST      %d.%02zu\n", j, digits(random) % 1000, j % 100);
            text += line;
            for (int k = 0; k < 5; ++k) {
                std::snprintf(line, sizeof line, "    C%07zu  R%07zu  %s0.%06d\n", j, any_row(random),
                              k % 2 == 0 ? "" : "-", digits(random));
                text += line;
            }
            flush(false);
        }
        text += "RHS\n";
        for (std::size_t i = 0; i < rows; ++i) {
            std::snprintf(line, sizeof line, "    RHS       R%07zu  %zu.5\n", i, i % 1000);
            text += line;
            flush(false);
        }
        text += "BOUNDS\n";
        for (std::size_t j = 0; j < columns; j += 10) {
            std::snprintf(line, sizeof line, " UP BND       C%07zu  %zu\n", j, 1 + j % 50);
            text += line;
            flush(false);
        }
        text += "ENDATA\n";
        flush(true);
        std::fclose(out);
        return name;
    }();
    return path;
}

std::size_t file_size(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<std::size_t>(in.tellg()) : 0;
}

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double current_rss_mb() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Times a reader on the model file: `fresh` frees the previous model
// before each run (not part of a read), `read` reads the file and returns
// the model's cell count, or -1 when the model did not read. Reports
// throughput, file size, model size and memory.
template <typename Fresh, typename Read>
void time_reads(benchmark::State& state, Fresh fresh, Read read) {
    make_root();
    const std::string& path = model_file();
    if (path.empty()) {
        state.SkipWithError("cannot write the model file");
        return;
    }
    const std::size_t size = file_size(path);
    double kept = 0.0;
    long long cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh();
        const double before = current_rss_mb();
        state.ResumeTiming();
        cells = read(path);
        if (cells < 0) {
            state.SkipWithError("the model did not read");
            return;
        }
        kept = current_rss_mb() - before;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
    state.counters["file_mb"] = static_cast<double>(size) / (1024.0 * 1024.0);
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["peak_rss_mb"] = peak_rss_mb();
    state.counters["kept_mb"] = kept;
}

void mps_read(benchmark::State& state) {
    auto parser = std::make_unique<zb::kova::mps_parser>();
    time_reads(
        state, [&] { parser = std::make_unique<zb::kova::mps_parser>(); },
        [&](const std::string& path) -> long long {
            if (!parser->parse_file_data(path)) return -1;
            benchmark::DoNotOptimize(parser->storage);
            return static_cast<long long>(parser->storage->get_cell_count());
        });
}

// LINH's MPS reader (free format, its default) on the same file.
void linh_mps_read(benchmark::State& state) {
    linh::HgOptions options;
    options.output_flag = false;
    auto model = std::make_unique<linh::HgModel>();
    time_reads(
        state, [&] { model = std::make_unique<linh::HgModel>(); },
        [&](const std::string& path) -> long long {
            linh::FilereaderMps reader;
            const linh::FilereaderRetcode code = reader.readModelFromFile(options, path, *model);
            if (code != linh::FilereaderRetcode::kOk && code != linh::FilereaderRetcode::kWarning) return -1;
            benchmark::DoNotOptimize(model.get());
            return static_cast<long long>(model->lp_.a_matrix_.numNz());
        });
}

// The physical floor: the file read in blocks and its line feeds counted.
void line_count_floor(benchmark::State& state) {
    const std::string& path = model_file();
    const std::size_t size = file_size(path);
    std::unique_ptr<char[]> block(new char[1 << 20]);
    std::size_t lines = 0;
    for (auto _ : state) {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (in == nullptr) {
            state.SkipWithError("cannot open the model file");
            return;
        }
        lines = 0;
        std::size_t got = 0;
        while ((got = std::fread(block.get(), 1, 1 << 20, in)) > 0) {
            lines += static_cast<std::size_t>(std::count(block.get(), block.get() + got, '\n'));
        }
        std::fclose(in);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
    state.counters["lines"] = static_cast<double>(lines);
}

BENCHMARK(line_count_floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(mps_read)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(linh_mps_read)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
