#include "module/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <system_error>

#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/services/global_root.h"
#include "core/services/i_param_manager.h"
#include "core/store/core_params.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "formats/cnf_parser.h"
#include "model/lp_types.h"
#include "model/wcnf_storage.h"
#include "model/witness_data.h"
#include "module/witness_check.h"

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
// also be "(no)" (no configuration file). A configuration file the caller
// names and the run would go without is a run with settings not asked for.
std::string check_reserved_keys(const key_map& keys) {
    // A run answers one model: with both, one solver's answer would stand
    // for the other model's in the outcome.
    if (keys.count("cnf") != 0 && keys.count("lp") != 0) return "give one model: -cnf=FILE or -lp=FILE, not both";
    for (const char* key : {"cnf", "lp", "c"}) {
        auto it = keys.find(key);
        if (it == keys.end()) continue;
        if (it->second.empty()) return ssb("option -%s needs a file name (-%s=FILE)", key, key).c_str();
        const bool config = std::string(key) == "c";
        if (config && it->second == "(no)") continue;
        if (!is_readable_file(it->second))
            return ssb("cannot read the %s file <%s>", config ? "configuration" : "model", it->second).c_str();
    }
    return {};
}

// The compressed-file formats told by their first bytes.
struct compression_mark {
    const char* name;
    std::string magic;
};

// Every model format is UTF-8 text: a compressed file, or text in another
// encoding, would reach the readers (and the answer's names) as bytes no one
// can read. Empty when the file is UTF-8 text; else the reason.
std::string check_model_text(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    if (!file) return ssb("cannot read the model file <%s>", name).c_str();
    constexpr std::size_t chunk = 1u << 16;
    // Room for a character of up to four bytes carried over from a chunk.
    std::string buffer(chunk + 4, '\0');
    file.read(buffer.data(), static_cast<std::streamsize>(chunk));
    std::size_t filled = static_cast<std::size_t>(file.gcount());
    bool last = filled < chunk;
    static const compression_mark marks[] = {
        {"gzip", std::string("\x1f\x8b", 2)},
        {"bzip2", "BZh"},
        {"xz", std::string("\xfd"
                           "7zXZ\0",
                           6)},
        {"zstd", std::string("\x28\xb5\x2f\xfd", 4)},
        {"zip", std::string("PK\x03\x04", 4)},
    };
    for (const compression_mark& mark : marks)
        if (filled >= mark.magic.size() && buffer.compare(0, mark.magic.size(), mark.magic) == 0)
            return ssb("the model file <%s> is compressed (%s): decompress it first", name, mark.name).c_str();
    // Chunk by chunk; a character cut by the chunk's end moves to the next.
    std::uint64_t offset = 0;
    for (;;) {
        const stru::utf8_check check = stru::check_utf8(buffer.data(), filled);
        if (check.valid != filled && (!check.truncated || last))
            return ssb("the model file <%s> is not UTF-8 text (byte %llu): give it in UTF-8", name,
                       static_cast<unsigned long long>(offset + check.valid))
                .c_str();
        if (last) return {};
        const std::size_t kept = filled - check.valid;
        std::memmove(buffer.data(), buffer.data() + check.valid, kept);
        offset += check.valid;
        file.read(buffer.data() + kept, static_cast<std::streamsize>(chunk));
        const std::size_t got = static_cast<std::size_t>(file.gcount());
        filled = kept + got;
        last = got < chunk;
    }
}

// Each option may be given once: with two values for one key the run would
// silently use one of them.
std::string check_repeated_keys(const std::vector<std::string>& args) {
    argv_block argv(args);
    std::map<std::string, int> seen;
    for (const auto& [key, value] : stru::list_cmd_args(argv.count(), argv.vector())) {
        if (key == "arg0") continue;
        if (++seen[key] == 2) return ssb("option -%s is given more than once: give it once", key).c_str();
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
        return store::unknown_key_text(params, {key, {}});
    }
    return {};
}

// "-key=" sets nothing: the run would not be the one asked for (a
// configuration file refuses "key =" alike). Keys that name no parameter
// are refused before, with their own reason.
std::string check_empty_values(const store::i_param_manager& params, const key_map& keys) {
    for (const auto& [key, value] : keys) {
        if (key == "arg0" || !value.empty() || params.get_inverse_param(key) == 0) continue;
        return ssb("option -%s has no value: give it as -%s=VALUE", key, key).c_str();
    }
    return {};
}

// What the parameter manager and the components refuse of the settings
// the command line and the configuration file give: a name of the file
// that names no parameter, a number outside its parameter's range (stored
// clamped, so the run would not be the one asked for), a value a component
// would refuse or could not use. Empty when all are taken.
std::string check_settings(base_factory& manager, const store::i_param_manager& params) {
    if (!params.get_refused_lines().empty()) return params.get_refused_lines().front();
    for (const store::unknown_key& unknown : params.get_unknown_keys())
        if (!unknown.file.empty()) return store::unknown_key_text(params, unknown);
    if (!params.get_out_of_range_values().empty()) return params.get_out_of_range_values().front();
    // A solution file to check that cannot be read would leave the run
    // without the check asked for, and nothing would say so.
    const std::string& solution = params.get_string(core_param::input_solut_file);
    if (!solution.empty() && !is_readable_file(solution))
        return ssb("cannot read the solution file <%s> of -input_solut_file", solution).c_str();
    const std::vector<std::string> refused = manager.check_settings();
    return refused.empty() ? std::string() : refused.front();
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

// A value as printed: twelve significant digits, and never "-0".
std::string number_text(double value) { return ssb("%.12g", value == 0.0 ? 0.0 : value).c_str(); }

bool is_true_text(const std::string& text) { return text == "true" || text == "1" || text == "yes" || text == "on"; }

logs::i_log_manager* log_of(const base_factory& manager) {
    global_root* root = manager.get_root();
    return root != nullptr ? root->log_manager() : nullptr;
}

// The log manager the messages go to: the process-wide root's, which is the
// manager's own while it works.
logs::i_log_manager* message_log(const base_factory& manager) {
    global_root* root = current_root();
    return root != nullptr && root->log_manager() != nullptr ? root->log_manager() : log_of(manager);
}

// The run's error messages and the log file's path, for a failure: the
// first error, which most often names the cause, and the latest ones, at
// most c_error_detail_limit in all, with how many are left out between them.
// A solver's closing status line ("s UNKNOWN") follows its reason and says
// nothing more: it is left out.
void add_failure_details(const base_factory& manager, command_report& report) {
    if (logs::i_log_manager* messages = message_log(manager)) {
        std::vector<std::string> errors = messages->get_recent_errors();
        std::size_t total = messages->get_error_count();
        const std::size_t closing = std::erase(errors, std::string("s UNKNOWN"));
        total -= std::min(total, closing);
        if (errors.size() > c_error_detail_limit)
            errors.erase(errors.begin() + 1, errors.end() - static_cast<std::ptrdiff_t>(c_error_detail_limit - 1));
        for (std::size_t i = 0; i < errors.size(); ++i) {
            report.details.push_back("error: " + errors[i]);
            if (i == 0 && total > errors.size()) {
                const std::size_t left_out = total - errors.size();
                report.details.push_back(
                    ssb("(%zu more error%s not shown)", left_out, left_out == 1 ? "" : "s").c_str());
            }
        }
    }
    logs::i_log_manager* log = log_of(manager);
    if (log != nullptr && log->get_file_output_status() && !log->get_log_file_name().empty()) {
        log->flush_log_file();
        report.details.push_back("log file: " + log->get_full_log_file_name());
    }
}

// "-show_parameters=true": the parameter list (the configuration file's
// text, with help texts on "-show_parameters_help=true") instead of a run.
command_report list_parameters(base_factory& manager, const key_map& keys) {
    command_report report;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    const std::filesystem::path file =
        folder / ssb("velmar_parameters_%d.cfg", static_cast<int>(manager.get_pid())).c_str();
    auto help = keys.find("show_parameters_help");
    const bool with_help = help != keys.end() && is_true_text(help->second);
    if (error || !manager.save_config_file(file.string(), with_help)) {
        report.exit_code = c_exit_error;
        report.reason = "the parameter list could not be written";
        return report;
    }
    std::ifstream text(file);
    for (std::string line; std::getline(text, line);) report.lines.push_back(line);
    text.close();
    std::filesystem::remove(file, error);
    return report;
}

// The number of columns of the two kinds given of the model the winner solved.
std::uint64_t column_count_of(const base_factory& manager, algorithm_type type, lp::var_type first,
                              lp::var_type second) {
    std::shared_ptr<lp::lp_storage> storage = manager.get_input_lp_storage();
    if (!storage || storage->is_empty()) storage = manager.get_lp_storage(type);
    if (!storage) return 0;
    return storage->calc_vars_by_type_count(first) + storage->calc_vars_by_type_count(second);
}

// The number of integer and binary columns of the model the winner solved.
std::uint64_t integer_column_count(const base_factory& manager, algorithm_type type) {
    return column_count_of(manager, type, lp::var_type::integer, lp::var_type::binary);
}

// The number of semi-continuous and semi-integer columns of that model.
std::uint64_t semi_column_count(const base_factory& manager, algorithm_type type) {
    return column_count_of(manager, type, lp::var_type::semi, lp::var_type::semi_int);
}

// The solvers that answer the LP relaxation of a model with integer columns.
bool ignores_integrality(algorithm_type type) { return type == algorithm_type::kova; }

// The statuses that answer something of the model solved; error, unknown
// and abort answer nothing of it.
bool is_model_answer(result_status status) {
    switch (status) {
        case result_status::feasible:
        case result_status::infeasible:
        case result_status::unsat_core:
        case result_status::unbounded:
        case result_status::optimum:
        case result_status::timeout: return true;
        default: return false;
    }
}

// The outcome line of an answer of a relaxation: `ignored` says what the
// solver left out of the model ("integrality ignored (2 integer columns)").
std::string relaxation_outcome(result_status status, const std::string& ignored) {
    return ssb("outcome: %s of the LP relaxation: %s", get_lp_result_status_name(status), ignored).c_str();
}

// The clauses a SAT answer must satisfy: the input storage the caller gave,
// else the model file read once more.
std::shared_ptr<sat::cnf_storage> model_clauses(const base_factory& manager, const key_map& keys) {
    std::shared_ptr<sat::cnf_storage> storage = manager.get_input_cnf_storage();
    if (storage && storage->get_input_lit_count() != 0) return storage;
    // The clauses the run checked its answer against, read once.
    if (std::shared_ptr<sat::cnf_storage> checked = manager.get_checked_clauses()) return checked;
    // Checked against the rows of an OPB model instead: it has no clauses.
    if (manager.get_checked_rows()) return nullptr;
    auto it = keys.find("cnf");
    if (it == keys.end() || it->second.empty()) return nullptr;
    sat::cnf_parser parser;
    parser.cnf_file = it->second;
    if (!parser.parse_cnf_data()) return nullptr;
    return parser.storage;
}

// A weighted model with soft clauses: an optimisation model.
const sat::wcnf_storage* weighted_model(const std::shared_ptr<sat::cnf_storage>& clauses) {
    const auto* weighted = dynamic_cast<const sat::wcnf_storage*>(clauses.get());
    return weighted != nullptr && weighted->get_soft_clause_count() != 0 ? weighted : nullptr;
}

// Appends the check of an answer to an OPB model against the rows the run
// checked it against; false when it breaks one or its objective differs.
bool add_pb_check(const base_factory& manager, const wit::witness_data& data, command_report& report) {
    const std::shared_ptr<pb_rows> rows = manager.get_checked_rows();
    if (!rows) {
        // Only a run without a model file or storage gets here: a file the
        // check cannot read fails the run before.
        report.lines.push_back("witness: not checked (the model's clauses are not available)");
        return true;
    }
    // Which variable each value is: a reader of the values line must not
    // take them for x1..xN when they are not.
    if (rows->by_x_numbers) {
        report.lines.push_back("order: value N is the file's variable xN");
    } else {
        std::string names = "order: the values follow the names in the order the file first gives them:";
        for (const std::string& name : rows->names) names += " " + name;
        report.lines.push_back(names);
    }
    std::optional<std::int64_t> objective;
    if (data.has_optimum_value()) objective = data.get_optimum_value();
    std::uint64_t checked = 0;
    const std::string failure = find_broken_row(*rows, data.get_witness(), objective, checked);
    if (!failure.empty()) {
        report.exit_code = c_exit_error;
        report.reason = failure;
        return false;
    }
    report.lines.push_back(ssb("witness: verified against %llu rows%s", static_cast<unsigned long long>(checked),
                               objective && rows->objective ? " and the objective" : "")
                               .c_str());
    return true;
}

// Appends the winner's objective, witness and its check; false when the
// witness fails the check (for a WCNF model also its recomputed cost).
// `clauses` are the model's (empty when they are not available).
bool add_sat_answer(const base_factory& manager, const std::shared_ptr<sat::cnf_storage>& clauses, algorithm_type type,
                    command_report& report) {
    const std::shared_ptr<wit::witness_data> data = manager.get_witness_data(type);
    if (!data) return true;
    // A model without variables (only empty soft clauses) has an objective
    // but no values.
    if (data->has_optimum_value())
        report.lines.push_back(ssb("objective: %lld", static_cast<long long>(data->get_optimum_value())).c_str());
    if (data->is_empty()) return true;
    std::string values = "values:";
    for (int literal : data->get_witness()) values += ssb(" %d", literal).c_str();
    report.lines.push_back(values);
    if (!clauses) return add_pb_check(manager, *data, report);
    std::uint64_t checked = 0;
    const std::string failure = find_broken_clause(*clauses, data->get_witness(), checked);
    if (!failure.empty()) {
        report.exit_code = c_exit_error;
        report.reason = failure;
        return false;
    }
    report.lines.push_back(ssb("witness: verified against %llu clauses", static_cast<unsigned long long>(checked)).c_str());
    const auto* weighted = dynamic_cast<const sat::wcnf_storage*>(clauses.get());
    if (weighted == nullptr || weighted->get_soft_clause_count() == 0) return true;
    std::string cost_text;
    const std::string cost_failure =
        find_wrong_cost(*weighted, data->get_witness(), data->get_optimum_value(), cost_text);
    if (!cost_failure.empty()) {
        report.exit_code = c_exit_error;
        report.reason = cost_failure;
        return false;
    }
    report.lines.push_back(ssb("cost: %s recomputed from the witness over %llu soft clauses", cost_text,
                               static_cast<unsigned long long>(weighted->get_soft_clause_count()))
                               .c_str());
    return true;
}

// The tolerance within which the solver of `type` takes a value as whole:
// LINH's "linh.mip_feasibility_tolerance"; the other solvers have no such
// parameter (looked up, its absence would be logged as a fault) and take
// 1e-6, the default of the libraries they wrap.
double integrality_tolerance(const base_factory& manager, algorithm_type type) {
    constexpr double fallback = 1e-6;
    if (type != algorithm_type::linh) return fallback;
    global_root* root = manager.get_root();
    const store::i_param_manager* params = root != nullptr ? root->param_manager() : nullptr;
    if (params == nullptr) return fallback;
    const auto id = params->get_inverse_param("linh.mip_feasibility_tolerance");
    return id != 0 ? params->get_double(id) : fallback;
}

// What the LP model of the component of `type` records of its solve, or
// null when it has no model.
const lp::lp_solution_info* solution_info_of(const base_factory& manager, algorithm_type type) {
    const base_factory::algorithm_map& algorithms = manager.get_algorithms();
    auto it = algorithms.find(type);
    if (it == algorithms.end() || !it->second) return nullptr;
    const std::shared_ptr<lp::lp_model> model = it->second->get_lp_model();
    return model ? &model->get_solution_info() : nullptr;
}

// The objective, then, when the solver's gap is not 0 (a MIP stopped by its
// gap tolerance or a limit), the bound it proved and the gap, and the values
// by column name: the non-zero ones, or all of them on request, with a
// closing note on the zero values left out. Integer columns show the whole
// numbers they are within the solver's integrality tolerance.
bool add_lp_answer(const base_factory& manager, algorithm_type type, const command_options& options,
                   command_report& report) {
    const std::shared_ptr<lp::lp_solution> solution = manager.get_lp_solution(type);
    if (!solution || !solution->is_valid()) return false;
    const double objective = solution->get_objective_value();
    report.lines.push_back("objective: " + number_text(objective));
    if (const lp::lp_solution_info* info = solution_info_of(manager, type); info != nullptr && info->solve_gap > 0.0) {
        // The best bound any solver of the run proved, and the gap to it as
        // the MIP measures one; the winner's own when no other is better.
        const std::optional<double> best = manager.get_last_outcome().bound;
        double bound = info->dual_bound;
        double gap = info->solve_gap;
        if (best && *best != bound && std::isfinite(*best)) {
            bound = *best;
            const double distance = std::fabs(objective - bound);
            gap = objective != 0.0 ? distance / std::fabs(objective) : distance == 0.0 ? 0.0 : HUGE_VAL;
        }
        if (std::isfinite(bound)) report.lines.push_back("bound: " + number_text(bound));
        if (std::isfinite(gap)) report.lines.push_back(ssb("gap: %.6g %%", 100.0 * gap).c_str());
        // The same gap in the model's units, the units the absolute gap keys
        // are asked in.
        if (std::isfinite(bound)) report.lines.push_back("absolute gap: " + number_text(std::fabs(objective - bound)));
    }
    std::shared_ptr<lp::lp_storage> storage = manager.get_lp_storage(type);
    if (!storage) storage = manager.get_input_lp_storage();
    const double tolerance = ignores_integrality(type) ? 0.0 : integrality_tolerance(manager, type);
    std::uint64_t zeros = 0;
    for (std::uint64_t i = 0; i < solution->get_x_size(); ++i) {
        double value = solution->get_x(i);
        if (tolerance > 0.0 && storage && i < storage->get_col_count()) {
            const lp::var_type kind = storage->get_col_info(i).get_var_type();
            const double whole = std::round(value);
            if ((kind == lp::var_type::integer || kind == lp::var_type::binary) &&
                std::fabs(value - whole) <= tolerance)
                value = whole;
        }
        if (value == 0.0 && !options.all_values) {
            ++zeros;
            continue;
        }
        const bool named = storage && i < storage->get_col_count();
        const std::string name = named ? std::string(storage->get_var_name(i))
                                       : std::string(ssb("x%zd", static_cast<std::ptrdiff_t>(i)).c_str());
        report.lines.push_back(name + " = " + number_text(value));
    }
    if (zeros != 0)
        report.lines.push_back(ssb("(%llu more values are 0; -all_values=true lists them)",
                                   static_cast<unsigned long long>(zeros))
                                   .c_str());
    return true;
}

// What ended the solve of the component of `type` without a proven answer,
// as its LP model records it.
lp::end_cause end_cause_of(const base_factory& manager, algorithm_type type) {
    const lp::lp_solution_info* info = solution_info_of(manager, type);
    return info != nullptr ? info->cause : lp::end_cause::none;
}

// The reason of a TIMEOUT: the limit that stopped the search, and what the
// values shown (if any) are.
std::string stop_reason(lp::end_cause cause, bool has_point) {
    const char* limit = nullptr;
    switch (cause) {
        case lp::end_cause::time_limit: limit = "the time limit"; break;
        case lp::end_cause::node_limit: limit = "the node limit"; break;
        case lp::end_cause::iteration_limit: limit = "the iteration limit"; break;
        case lp::end_cause::solution_limit: limit = "the solution limit"; break;
        case lp::end_cause::interrupted: limit = "an interrupt"; break;
        case lp::end_cause::gap_limit: limit = "the gap limit"; break;
        case lp::end_cause::memory_limit: limit = "the memory limit"; break;
        case lp::end_cause::solver_limit: limit = "a limit of the solver's parameters"; break;
        default: return "the solver ran out of time";
    }
    return ssb("%s stopped the search%s", limit,
               has_point ? ": the values are the best found, not a proven optimum" : " before it found a solution")
        .c_str();
}

// A solver's answer: its status and the component that gave it.
struct answer {
    result_status status = result_status::unknown;
    algorithm_type type = algorithm_type::cdst;
};

// Why a run without an answer has none, when a solver can tell: it found
// the model infeasible or unbounded, or no point beats the objective bound
// asked for. Empty otherwise. (A search a limit stopped, its iteration
// limit too, answers TIMEOUT and is told by stop_reason.)
std::string no_answer_cause(const base_factory& manager) {
    const base_factory::algorithm_map& algorithms = manager.get_algorithms();
    for (const algorithm_type type : manager.get_last_contenders()) {
        auto it = algorithms.find(type);
        if (is_sat_algorithm_type(type) || it == algorithms.end() || !it->second) continue;
        const std::shared_ptr<lp::lp_model> model = it->second->get_lp_model();
        if (!model) continue;
        const char* name = get_algorithm_type_name(type);
        if (model->get_solution_info().cause == lp::end_cause::infeasible_or_unbounded)
            return ssb("%s found the model infeasible or unbounded and could prove neither (see the log)", name)
                .c_str();
        if (model->get_solution_info().cause == lp::end_cause::objective_bound)
            return ssb("%s found no point whose objective beats the objective bound asked for (-%s.objective_bound); "
                       "this does not make the model infeasible",
                       name, name)
                .c_str();
    }
    return {};
}

// Why a run without an answer had nothing to solve: every solver that ran
// reads a kind of model the run was not given (an LP solver only a CNF
// model, a SAT solver only an LP model, or no model at all). Empty when one
// of them had its kind of model, or when PLPS ran: it presolves only a
// storage the caller hands over, reads no model file, and its own error
// says so.
std::string missing_model_reason(const base_factory& manager, const key_map& keys) {
    global_root* root = manager.get_root();
    const store::i_param_manager* params = root != nullptr ? root->param_manager() : nullptr;
    const auto given = [&](const char* key, store::param file) {
        return keys.count(key) != 0 || (params != nullptr && !params->get_string(file).empty());
    };
    const std::shared_ptr<lp::lp_storage> lp_storage = manager.get_input_lp_storage();
    const std::shared_ptr<sat::cnf_storage> cnf_storage = manager.get_input_cnf_storage();
    const bool lp_given = given("lp", core_param::input_lp_file) || (lp_storage && !lp_storage->is_empty());
    const bool cnf_given =
        given("cnf", core_param::input_cnf_file) || (cnf_storage && cnf_storage->get_input_lit_count() != 0);
    std::string reason;
    for (const algorithm_type type : manager.get_last_contenders()) {
        const bool sat = is_sat_algorithm_type(type);
        if (type == algorithm_type::plps || (sat ? cnf_given : lp_given)) return {};
        if (!reason.empty()) continue;
        std::string name = get_algorithm_type_name(type);
        stru::do_upper_case_string(name);
        if (sat) {
            const char* kinds = type == algorithm_type::ziru ? "CNF/WCNF" : "CNF";
            reason = lp_given ? ssb("%s reads %s models, not -lp", name, kinds).c_str()
                              : "no model: name one with -cnf=FILE";
        } else {
            reason = cnf_given ? ssb("%s reads LP/MPS/QPS models, not -cnf", name).c_str()
                               : "no model: name one with -lp=FILE";
        }
    }
    return reason;
}

// Why the log file the parameters ask for could not be written: its folder
// could not be made, or writing failed. Empty when it was written or is off.
std::string log_file_failure(const base_factory& manager) {
    global_root* root = manager.get_root();
    store::i_param_manager* params = root != nullptr ? root->param_manager() : nullptr;
    logs::i_log_manager* log = log_of(manager);
    if (params == nullptr || log == nullptr || !params->get_bool(core_param::log_file_enable)) return {};
    if (!log->get_log_file_name().empty()) {
        log->flush_log_file();
        if (log->get_file_output_status()) return {};
    }
    return ssb("the log file could not be written in <%s>: name a writable folder with -log_file_folder=DIR or "
               "switch the file off with -log_file_enable=false",
               params->get_string(core_param::log_file_folder))
        .c_str();
}

// The outputs the parameters ask for that the run could not write (the
// components' solution and statistics files, the log file): each is an
// error after the answer. The first is the reason when the run itself
// ended well; the others, or all of them after a failed run, go with the
// details.
void add_output_failures(const base_factory& manager, command_report& report) {
    std::vector<std::string> failures;
    const base_factory::algorithm_map& algorithms = manager.get_algorithms();
    for (const algorithm_type type : manager.get_last_contenders()) {
        auto it = algorithms.find(type);
        if (it == algorithms.end() || !it->second) continue;
        for (const std::string& failure : it->second->get_output_failures()) failures.push_back(failure);
    }
    const std::string log_failure = log_file_failure(manager);
    if (!log_failure.empty()) failures.push_back(log_failure);
    std::size_t first = 0;
    if (!failures.empty() && report.exit_code == c_exit_answer) {
        report.exit_code = c_exit_error;
        report.reason = failures.front();
        first = 1;
    }
    for (std::size_t i = first; i < failures.size(); ++i) report.details.push_back("error: " + failures[i]);
}

// The answer lines, exit code and reason that the run's outcome gives.
void add_outcome(const base_factory& manager, const std::shared_ptr<sat::cnf_storage>& clauses, const answer& chosen,
                 const command_options& options, command_report& report);

}  // namespace

key_map parse_arguments(const std::vector<std::string>& args) {
    argv_block argv(args);
    key_map keys;
    stru::parse_cmd_args(argv.count(), argv.vector(), keys);
    return keys;
}

command_report run_command(base_factory& manager, const std::vector<std::string>& args,
                           const command_options& options) {
    if (args.empty()) return fail(c_exit_usage, "no program name in the argument list");
    const std::string repeated = check_repeated_keys(args);
    if (!repeated.empty()) return fail(c_exit_usage, repeated);
    const key_map keys = parse_arguments(args);
    const std::string problem = check_reserved_keys(keys);
    if (!problem.empty()) return fail(c_exit_usage, problem);
    for (const char* key : {"cnf", "lp"}) {
        auto it = keys.find(key);
        if (it == keys.end()) continue;
        const std::string fault = check_model_text(it->second);
        if (!fault.empty()) return fail(c_exit_error, fault);
    }

    // Set before init, whose banner is the first thing the log writes.
    if (logs::i_log_manager* log = log_of(manager)) {
        log->set_console_to_stderr(options.console_to_stderr);
        log->clear_recent_errors();
    }
    if (logs::i_log_manager* messages = message_log(manager)) messages->clear_recent_errors();
    argv_block argv(args);
    const bool initialised = manager.init_arg(argv.count(), argv.vector());
    global_root* root = manager.get_root();
    store::i_param_manager* params = root != nullptr ? root->param_manager() : nullptr;
    const bool values_refused = params != nullptr && !params->get_refused_values().empty();
    if (!initialised && !values_refused) {
        command_report report = fail(c_exit_error, "the manager could not be initialised");
        add_failure_details(manager, report);
        return report;
    }
    // Keys the configuration file gives twice: warnings, whatever follows.
    const std::vector<std::string> config_notes =
        params != nullptr ? params->get_repeated_keys() : std::vector<std::string>{};
    const auto refuse = [&config_notes](const std::string& reason) {
        command_report report = fail(c_exit_usage, reason);
        report.details = config_notes;
        return report;
    };
    if (params != nullptr) {
        const std::string unknown = check_parameter_keys(*params, keys);
        if (!unknown.empty()) return refuse(unknown);
        const std::string empty = check_empty_values(*params, keys);
        if (!empty.empty()) return refuse(empty);
    }
    if (values_refused) return refuse(params->get_refused_values().front());
    if (params != nullptr) {
        const std::string refused = check_settings(manager, *params);
        if (!refused.empty()) return refuse(refused);
    }
    auto show = keys.find("show_parameters");
    if (show != keys.end() && is_true_text(show->second)) {
        command_report listed = list_parameters(manager, keys);
        listed.details.insert(listed.details.begin(), config_notes.begin(), config_notes.end());
        return listed;
    }

    const int code = manager.run();
    if (code < 0) {
        command_report report = fail(c_exit_error, ssb("the run could not be started (code %d)", code).c_str());
        add_failure_details(manager, report);
        return report;
    }

    // The run's one answer, as the manager chose it for every face.
    const answer chosen{static_cast<result_status>(code), manager.get_last_outcome().type};
    // The model's clauses, read once, for the witness check.
    std::shared_ptr<sat::cnf_storage> clauses;
    if (is_sat_algorithm_type(chosen.type) &&
        (chosen.status == result_status::sat || chosen.status == result_status::optimum))
        clauses = model_clauses(manager, keys);
    const result_status status = chosen.status;
    command_report report;
    report.details = config_notes;
    for (const auto& [type, algorithm] : manager.get_algorithms()) {
        if (!algorithm) continue;
        // Solvers that read one model file report its notes alike: once each.
        for (const std::string& note : algorithm->get_user_notes())
            if (std::find(report.details.begin(), report.details.end(), note) == report.details.end())
                report.details.push_back(note);
    }
    // Whatever such a solver answers of a model with integer or semi-continuous
    // columns is an answer of its relaxation: an optimum, and also an unbounded
    // ray or a point that no point of the model need match.
    const bool relaxing = is_model_answer(status) && ignores_integrality(chosen.type);
    const std::uint64_t integers = relaxing ? integer_column_count(manager, chosen.type) : 0;
    const std::uint64_t semis = relaxing ? semi_column_count(manager, chosen.type) : 0;
    if (integers != 0 || semis != 0) {
        std::string ignored;
        if (integers != 0)
            ignored =
                ssb("integrality ignored (%llu integer columns)", static_cast<unsigned long long>(integers)).c_str();
        if (semis != 0) {
            if (!ignored.empty()) ignored += ", ";
            ignored += ssb("semi-continuity ignored (%llu semi-continuous or semi-integer columns)",
                           static_cast<unsigned long long>(semis))
                           .c_str();
        }
        report.lines.push_back(relaxation_outcome(status, ignored));
    } else {
        report.lines.push_back(
            ssb("outcome: %s (%d)", get_lp_result_status_name(status), static_cast<int>(status)).c_str());
    }
    const std::size_t outcome_lines = report.lines.size();
    add_outcome(manager, clauses, chosen, options, report);
    // With several solvers in the run, the one whose answer this is: a
    // stopped search without a point has none, and names no solver.
    const bool shown = is_definite(status) || status == result_status::error || report.lines.size() > outcome_lines;
    if (status != result_status::unknown && shown && manager.get_last_contenders().size() > 1)
        report.lines.insert(report.lines.begin() + static_cast<std::ptrdiff_t>(outcome_lines),
                            ssb("solver: %s", get_algorithm_type_name(chosen.type)).c_str());
    // Solvers that failed for want of a model they read: the reason names
    // the missing model instead of pointing at the log.
    if (status == result_status::error || status == result_status::unknown) {
        const std::string missing = missing_model_reason(manager, keys);
        if (!missing.empty()) report.reason = missing;
    }
    // What the interrupted run has is shown; the exit code says it was cut short.
    if (manager.was_interrupted()) {
        report.exit_code = c_exit_interrupted;
        report.reason = "interrupted: the solvers stopped";
    }
    add_output_failures(manager, report);
    return report;
}

namespace {

void add_outcome(const base_factory& manager, const std::shared_ptr<sat::cnf_storage>& clauses, const answer& chosen,
                 const command_options& options, command_report& report) {
    const result_status status = chosen.status;
    if (is_definite(status)) {
        if (status == result_status::sat || status == result_status::optimum) {
            if (is_sat_algorithm_type(chosen.type)) {
                if (add_sat_answer(manager, clauses, chosen.type, report) && status == result_status::sat &&
                    chosen.type == algorithm_type::ziru && weighted_model(clauses) != nullptr &&
                    !manager.was_interrupted()) {
                    // The MaxSAT solver answers SAT for a weighted model only
                    // when its time ran out before it proved the optimum (or
                    // an interrupt stopped it, which the exit code tells): a
                    // best model so far is no definite answer, as a TIMEOUT
                    // with a point is not on the other roads.
                    report.exit_code = c_exit_no_answer;
                    report.reason =
                        "the time limit stopped the search: the cost is the best found, not a proven optimum";
                }
            } else if (add_lp_answer(manager, chosen.type, options, report) &&
                       end_cause_of(manager, chosen.type) == lp::end_cause::gap_limit) {
                // An optimum within the gap asked for, not beyond it.
                report.details.push_back(
                    "the search stopped at the gap asked for: the objective is within that gap of the proven bound");
            }
        }
        return;
    }
    switch (status) {
        case result_status::unknown: {
            report.exit_code = c_exit_no_answer;
            const std::string cause = no_answer_cause(manager);
            if (!cause.empty()) {
                report.reason = cause;
            } else if (any_enabled(manager)) {
                report.reason = "no solver gave an answer (see the log)";
                // A solver that refused the run logged why.
                add_failure_details(manager, report);
            } else {
                report.reason = "no solver is enabled: enable one with -<solver>.algorithm_enable=true";
            }
            break;
        }
        case result_status::timeout: {
            // A stopped search shows the best point it has.
            const bool has_point =
                !is_sat_algorithm_type(chosen.type) && add_lp_answer(manager, chosen.type, options, report);
            report.exit_code = c_exit_no_answer;
            report.reason = stop_reason(end_cause_of(manager, chosen.type), has_point);
            break;
        }
        case result_status::abort:
            report.exit_code = c_exit_no_answer;
            report.reason = "the run was aborted";
            break;
        default:
            report.exit_code = c_exit_error;
            report.reason =
                manager.get_witness_failure().empty() ? "a solver reported an error" : manager.get_witness_failure();
            add_failure_details(manager, report);
            break;
    }
}

}  // namespace

command_report run_command(const std::vector<std::string>& args, const command_options& options) {
    try {
        base_factory manager;
        // The answer names an LP's columns by their index: nothing after the
        // run looks one up by name.
        manager.set_read_name_maps(false);
        return run_command(manager, args, options);
    } catch (const std::bad_alloc&) {
        // The solvers end their own allocation failures with an error; this
        // is one outside them (the answer of a huge model built after its
        // solve). The manager is gone, and its memory with it.
        return out_of_memory_report();
    }
}

command_report out_of_memory_report() {
    command_report report = fail(c_exit_error, c_out_of_memory_reason);
    report.lines.push_back(
        ssb("outcome: %s (%d)", get_lp_result_status_name(result_status::error), static_cast<int>(result_status::error))
            .c_str());
    return report;
}

}  // namespace zb::cli
