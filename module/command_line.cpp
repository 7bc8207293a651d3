#include "module/command_line.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/services/global_root.h"
#include "core/services/i_param_manager.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "formats/cnf_parser.h"
#include "model/witness_data.h"

namespace zb::cli {

namespace {

using key_map = std::map<std::string, std::string>;

// Keeps the argument texts alive while the manager reads them as argv.
struct argv_block {
    explicit argv_block(const std::vector<std::string>& args) : texts(args) {
        for (std::string& text : texts) pointers.push_back(text.data());
        pointers.push_back(nullptr);
    }
    int count() const { return static_cast<int>(texts.size()); }
    char** vector() { return pointers.data(); }

    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

command_report fail(int code, const std::string& reason) {
    command_report report;
    report.exit_code = code;
    report.reason = reason;
    return report;
}

bool is_readable_file(const std::string& name) {
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) return false;
    std::ifstream file(name, std::ios::binary);
    return file.good();
}

// A reserved key that names a file must name one that can be read; "c" may
// also be "(no)" (no configuration file) or a file that does not exist yet.
std::string check_reserved_keys(const key_map& keys) {
    for (const char* key : {"cnf", "lp", "c"}) {
        auto it = keys.find(key);
        if (it == keys.end()) continue;
        if (it->second.empty()) return ssb("option -%s needs a file name (-%s=FILE)", key, key).c_str();
        if (std::string(key) != "c" && !is_readable_file(it->second))
            return ssb("cannot read the model file <%s>", it->second).c_str();
    }
    return {};
}

// Every key that is not reserved must name a registered parameter: a typo
// would otherwise run with the default the caller meant to change. Keys of
// the outside SCIP library ("scip_" prefix) are its own and pass.
std::string check_parameter_keys(const store::i_param_manager& params, const key_map& keys) {
    for (const auto& [key, value] : keys) {
        if (key == "arg0" || key == "cnf" || key == "lp" || key == "c") continue;
        if (key.compare(0, 5, "scip_") == 0) continue;
        if (params.get_inverse_param(key) != 0) continue;
        const std::string closest = params.get_closest_name(key);
        if (closest.empty()) return ssb("unknown parameter <%s>", key).c_str();
        return ssb("unknown parameter <%s>; the closest registered one is <%s>", key, closest).c_str();
    }
    return {};
}

bool is_definite(result_status status) {
    switch (status) {
        case result_status::sat:
        case result_status::unsat:
        case result_status::unsat_core:
        case result_status::unbounded:
        case result_status::optimum: return true;
        default: return false;
    }
}

bool any_enabled(const base_factory& manager) {
    for (const auto& [type, algorithm] : manager.get_algorithms())
        if (algorithm && algorithm->is_enabled()) return true;
    return false;
}

std::string number_text(double value) { return ssb("%.12g", value).c_str(); }

// The clauses a SAT answer must satisfy: the input storage the caller gave,
// else the model file read once more.
std::shared_ptr<sat::cnf_storage> model_clauses(const base_factory& manager, const key_map& keys) {
    std::shared_ptr<sat::cnf_storage> storage = manager.get_input_cnf_storage();
    if (storage && storage->get_input_lit_count() != 0) return storage;
    auto it = keys.find("cnf");
    if (it == keys.end() || it->second.empty()) return nullptr;
    sat::cnf_parser parser;
    parser.cnf_file = it->second;
    if (!parser.parse_cnf_data()) return nullptr;
    return parser.storage;
}

// Checks the witness against every hard clause; an empty text means it
// satisfies them all, otherwise the text says which clause it falsifies.
std::string check_witness(const sat::cnf_storage& clauses, const zb::zb_vector<int>& witness, std::uint64_t& checked) {
    std::vector<std::int8_t> value;  // per variable: 1 true, -1 false, 0 unset
    for (int literal : witness) {
        const std::uint64_t var = literal < 0 ? -static_cast<std::int64_t>(literal) : literal;
        if (var >= value.size()) value.resize(var + 1, 0);
        value[var] = literal < 0 ? -1 : 1;
    }
    checked = 0;
    bool satisfied = false;
    for (int literal : clauses.get_input_lits()) {
        if (literal == 0) {
            if (!satisfied) return ssb("the witness does not satisfy clause %llu", checked + 1).c_str();
            ++checked;
            satisfied = false;
            continue;
        }
        const std::uint64_t var = literal < 0 ? -static_cast<std::int64_t>(literal) : literal;
        if (var < value.size() && value[var] == (literal < 0 ? -1 : 1)) satisfied = true;
    }
    return {};
}

// Appends the winner's objective, witness and its check; false when the
// witness fails the check.
bool add_sat_answer(const base_factory& manager, const key_map& keys, algorithm_type type,
                    command_report& report) {
    const std::shared_ptr<wit::witness_data> data = manager.get_witness_data(type);
    if (!data || data->is_empty()) return true;
    if (data->get_optimum_value() >= 0)
        report.lines.push_back(ssb("objective: %lld", static_cast<long long>(data->get_optimum_value())).c_str());
    std::string values = "values:";
    for (int literal : data->get_witness()) values += ssb(" %d", literal).c_str();
    report.lines.push_back(values);
    const std::shared_ptr<sat::cnf_storage> clauses = model_clauses(manager, keys);
    if (!clauses) {
        report.lines.push_back("witness: not checked (the model's clauses are not available)");
        return true;
    }
    std::uint64_t checked = 0;
    const std::string failure = check_witness(*clauses, data->get_witness(), checked);
    if (!failure.empty()) {
        report.exit_code = c_exit_error;
        report.reason = failure;
        return false;
    }
    report.lines.push_back(ssb("witness: verified against %llu clauses", static_cast<unsigned long long>(checked)).c_str());
    return true;
}

void add_lp_answer(const base_factory& manager, algorithm_type type, command_report& report) {
    const std::shared_ptr<lp::lp_solution> solution = manager.get_lp_solution(type);
    if (!solution || !solution->is_valid()) return;
    report.lines.push_back("objective: " + number_text(solution->get_objective_value()));
    std::shared_ptr<lp::lp_storage> storage = manager.get_lp_storage(type);
    if (!storage) storage = manager.get_input_lp_storage();
    for (std::uint64_t i = 0; i < solution->get_x_size(); ++i) {
        const bool named = storage && i < storage->get_col_count();
        const std::string name = named ? std::string(storage->get_var_name(i))
                                       : std::string(ssb("x%zd", static_cast<std::ptrdiff_t>(i)).c_str());
        report.lines.push_back(name + " = " + number_text(solution->get_x(i)));
    }
}

}  // namespace

key_map parse_arguments(const std::vector<std::string>& args) {
    argv_block argv(args);
    key_map keys;
    stru::parse_cmd_args(argv.count(), argv.vector(), keys);
    return keys;
}

command_report run_command(base_factory& manager, const std::vector<std::string>& args) {
    if (args.empty()) return fail(c_exit_usage, "no program name in the argument list");
    const key_map keys = parse_arguments(args);
    const std::string problem = check_reserved_keys(keys);
    if (!problem.empty()) return fail(c_exit_usage, problem);

    argv_block argv(args);
    const bool initialised = manager.init_arg(argv.count(), argv.vector());
    global_root* root = manager.get_root();
    store::i_param_manager* params = root != nullptr ? root->param_manager() : nullptr;
    const bool values_refused = params != nullptr && !params->get_refused_values().empty();
    if (!initialised && !values_refused)
        return fail(c_exit_error, "the manager could not be initialised (see the log)");
    if (params != nullptr) {
        const std::string unknown = check_parameter_keys(*params, keys);
        if (!unknown.empty()) return fail(c_exit_usage, unknown);
    }
    if (values_refused) return fail(c_exit_usage, params->get_refused_values().front());
    const int code = manager.run();
    if (code < 0) return fail(c_exit_error, ssb("the run could not be started (code %d)", code).c_str());

    const auto status = static_cast<result_status>(code);
    command_report report;
    report.lines.push_back(ssb("outcome: %s (%d)", get_lp_result_status_name(status), code).c_str());
    if (is_definite(status)) {
        if (status == result_status::sat || status == result_status::optimum) {
            const algorithm_type winner = manager.get_last_outcome().type;
            if (is_sat_algorithm_type(winner)) {
                add_sat_answer(manager, keys, winner, report);
            } else {
                add_lp_answer(manager, winner, report);
            }
        }
        return report;
    }
    switch (status) {
        case result_status::unknown:
            report.exit_code = c_exit_no_answer;
            report.reason = any_enabled(manager)
                                ? "no solver gave an answer (see the log)"
                                : "no solver is enabled: enable one with -<solver>.algorithm_enable=true";
            break;
        case result_status::timeout:
            report.exit_code = c_exit_no_answer;
            report.reason = "the solver ran out of time";
            break;
        case result_status::abort:
            report.exit_code = c_exit_no_answer;
            report.reason = "the run was aborted";
            break;
        default:
            report.exit_code = c_exit_error;
            report.reason = "a solver reported an error (see the log)";
            break;
    }
    return report;
}

command_report run_command(const std::vector<std::string>& args) {
    base_factory manager;
    return run_command(manager, args);
}

}  // namespace zb::cli
