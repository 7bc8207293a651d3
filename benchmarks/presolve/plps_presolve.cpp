// plps_presolve: presolves one model file with PLPS and prints the sizes.
//
//   plps_presolve MODEL.mps [key=value ...] [write_mps=REDUCED.mps]
//
// Every key=value sets a parameter ("plps.max_threads=2", "plps.show_stat=true",
// "log_console_enable=true" to see the per-method table, ...); write_mps
// names a file for the reduced model in MPS (its objective offset as the
// objective row's right-hand side). Printed on standard output, one
// "key: value" per line:
//   status: <result status code>
//   before: <rows> <columns> <nonzeros>
//   after: <rows> <columns> <nonzeros>
//   read_seconds: <time spent reading the file>
//   presolve_seconds: <time of the presolve run, reading excluded>
//   written: <REDUCED.mps>   (when it was asked for and written)

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/application.h"
#include "formats/lp_parser_system.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/plps/plps_algorithm.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MODEL.mps [key=value ...]\n", argv[0]);
        return 2;
    }
    std::map<std::string, std::string> settings = {
        {"c", "(no)"},
        {"plps.algorithm_enable", "true"},
        {"log_file_enable", "false"},
        {"log_console_enable", "false"},
    };
    for (int i = 2; i < argc; ++i) {
        const std::string item = argv[i];
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "not a key=value setting: %s\n", item.c_str());
            return 2;
        }
        settings[item.substr(0, eq)] = item.substr(eq + 1);
    }
    std::string reduced_file;
    if (const auto it = settings.find("write_mps"); it != settings.end()) {
        reduced_file = it->second;
        settings.erase(it);
    }

    zb::application app;
    app.set_app_name("plps_presolve");
    if (!app.main_init()) {
        std::fprintf(stderr, "the services could not be started\n");
        return 1;
    }
    auto plps = std::make_shared<plps::plps_algorithm>();
    app.init_from_parameters(settings);

    const auto read_start = std::chrono::steady_clock::now();
    zb::kova::lp_parser_system readers;
    readers.init();
    const std::shared_ptr<zb::lp::lp_storage> storage = readers.load_file_data(argv[1]);
    const double read_seconds = seconds_since(read_start);
    if (!storage) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::printf("before: %llu %llu %llu\n", static_cast<unsigned long long>(storage->get_row_count()),
                static_cast<unsigned long long>(storage->get_col_count()),
                static_cast<unsigned long long>(storage->get_cell_count()));
    app.set_input_lp_storage(storage);

    const auto start = std::chrono::steady_clock::now();
    app.run_algorithm_solvers(*plps);
    const double presolve_seconds = seconds_since(start);
    std::printf("status: %d\n", static_cast<int>(plps->get_result_status()));
    const std::shared_ptr<zb::lp::lp_model> model = plps->get_lp_model();
    const bool reduced = model && plps->get_result_status() == zb::result_status::feasible;
    if (reduced) std::printf("after: %zu %zu %zu\n", model->get_rows(), model->get_cols(), model->get_cells());
    std::printf("read_seconds: %.6f\npresolve_seconds: %.6f\n", read_seconds, presolve_seconds);
    if (reduced && !reduced_file.empty() &&
        readers.save_to_file(model->get_storage(), reduced_file, zb::kova::parser_type::mps))
        std::printf("written: %s\n", reduced_file.c_str());
    plps->destroy();
    app.stop();
    return 0;
}
