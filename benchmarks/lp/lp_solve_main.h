#pragma once
// The shared main of the one-file LP benchmark runners: reads one LP model
// file with the model file readers, solves it with one component and
// prints the outcome.
//
//   <runner> MODEL.mps [key=value ...]
//
// Every key=value sets a parameter ("<prefix>.time_limit=60",
// "log_console_enable=true", ...). The default is a quiet run with a 60 s
// limit. The application may still create its log folder in the working
// directory; run_lp_bench.py runs it in a temporary one. Printed on standard output, one "key: value" per line:
//   status: <result status code> <name>
//   objective: <objective value of the model's solution, %.12e>
//   iterations: <simplex iterations>
//   solve_seconds: <time spent in the solve, reading excluded>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/application.h"
#include "core/services/algorithm_types.h"
#include "model/lp_model.h"

// `prefix`: the component's key prefix ("kova"); `settings`: its quiet
// defaults besides the enabling key and the time limit.
template <typename Component>
int lp_solve_main(int argc, char** argv, const char* app_name, const std::string& prefix,
                  std::map<std::string, std::string> settings = {}) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MODEL.mps [key=value ...]\n", argv[0]);
        return 2;
    }
    // No configuration file ("c=(no)"), no log output, a 60 s limit.
    settings.insert({{"c", "(no)"},
                     {prefix + ".algorithm_enable", "true"},
                     {prefix + ".time_limit", "60"},
                     {"log_file_enable", "false"},
                     {"log_console_enable", "false"}});
    for (int i = 2; i < argc; ++i) {
        const std::string item = argv[i];
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "not a key=value setting: %s\n", item.c_str());
            return 2;
        }
        settings[item.substr(0, eq)] = item.substr(eq + 1);
    }

    zb::application app;
    app.set_app_name(app_name);
    if (!app.main_init()) {
        std::fprintf(stderr, "the services could not be started\n");
        return 1;
    }
    auto component = std::make_shared<Component>();
    app.init_from_parameters(settings);
    app.set_lp_file(argv[1]);

    const int result = app.run_algorithm_solvers(*component);
    const auto status = component->get_result_status();
    std::printf("status: %d %s\n", static_cast<int>(status), zb::get_lp_result_status_name(status));
    const std::shared_ptr<zb::lp::lp_model> model = component->get_lp_model();
    if (model) {
        std::printf("objective: %.12e\n", model->get_objective_value());
        std::printf("iterations: %llu\n", static_cast<unsigned long long>(model->get_solution_info().total_iterations));
        std::printf("solve_seconds: %.6f\n", model->get_solution_info().solving_time);
    }
    component->destroy();
    app.stop();
    return result < 0 ? 1 : 0;
}
