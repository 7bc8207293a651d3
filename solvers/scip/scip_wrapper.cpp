#include "solvers/scip/scip_wrapper.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/library_loader.h"
#include "core/base/stru.h"
#include "core/base/time.h"
#include "core/services/algorithm_types.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "core/store/param_desc.h"
#include "math/entry_counts.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "solvers/scip/sc_zb_converter.h"
#include "solvers/scip/scip_param.h"

namespace scipa {

namespace {

constexpr double c_plus_infinity = std::numeric_limits<double>::infinity();
// How far below a split's optimum the model's may lie, as a share of the
// objective (at least 1), for the library's optimum to stand as the model's.
constexpr double c_split_optimality_share = 1e-6;

// The library's parameter settings for heuristics and presolving.
constexpr int c_scip_setting_default = 0;

// The library's parameter naming the options file of its NLP solver, and
// the options the adapter writes there: the sparse factorization orders its
// pivots by approximate minimum degree, and the bounds of the columns are
// widened by 1e-9 of their size only. With its default widening (1e-8) the
// NLP solver's points lay outside their bounds by up to 4.4e-7, which the
// library takes within its own tolerance, and the answer's objective went
// below the optimum (by 2.9e-6 relative on a small QP of the corpus). On
// other QPs of the corpus no widening at all left the library's LP failing
// numerically later in its tree, and 1e-10 left the NLP solver without a
// point.
constexpr char c_nlp_options_file[] = "nlpi/ipopt/optfile";
constexpr char c_nlp_options[] = "mumps_pivot_order 0\nbound_relax_factor 1e-9\n";

// The library's parameter of the rounds its linear rows are presolved in
// (-1: no limit, its default; 0: none). Its presolve scales each linear row
// (a row of coefficients 2000 and 4000 by 1/2000), and its NLP solver widens
// the sides of the rows it is given, the scaled ones, by 1e-9: a point that
// far outside a scaled row was 1.9e-6 outside the model's, which the library
// took as its optimum, 1.9e-6 relative below the model's. For a model with a
// quadratic objective the rows go unpresolved, so the NLP solver widens the
// model's own sides by 1e-9.
constexpr char c_linear_presolve_rounds[] = "constraints/linear/maxprerounds";
constexpr int c_linear_presolve_default = -1;

// The library takes a value up to its zero threshold (c_library_zero_threshold,
// 1e-9 by default) for zero, a coefficient of a row it is given too: an entry of
// 1e-9 on a column with a bound of 1e12 is a term of 1000 that the library
// drops, and it answers another model. Such an entry (its term can pass the
// library's feasibility tolerance within its column's bounds) is kept with
// the threshold a thousand times below the smallest of them, not below the
// library's lowest. Which entries count is the one rule of every solver
// (zb::math::entry_counts), at the library's threshold and tolerance.
constexpr double c_zero_threshold_margin = 1e-3;
constexpr double c_lowest_zero_threshold = 1e-20;

// The smallest |a_ij| of the model's rows, and |c_j| of its costs, at most
// `threshold` whose term can pass `tolerance` within the bounds of its
// column (0: none). A cost counts by the same rule: -1e-9 on a column in no
// row without a lower bound makes a feasible maximisation unbounded, which
// the library, taking the cost for zero, answered OPTIMUM.
double smallest_entry_taken_for_zero(const zb::lp::lp_model& model, double threshold, double tolerance) {
    const std::shared_ptr<zb::lp::lp_storage>& storage = model.get_storage();
    if (!storage) return 0.0;
    double smallest = 0.0;
    const auto consider = [&](double value, std::size_t col) {
        const double entry = std::fabs(value);
        if (entry == 0.0 || entry > threshold || (smallest > 0.0 && entry >= smallest)) return;
        if (zb::math::entry_counts(value, model.get_lower_limit(col), model.get_upper_limit(col), threshold, tolerance))
            smallest = entry;
    };
    for (const auto& cell : storage->get_cells()) consider(cell.value, cell.col);
    for (std::size_t j = 0; j < model.get_cols(); ++j) consider(model.get_objective_coef(j), j);
    return smallest;
}

// The options files of this adapter are named velmar_scip_nlp_<pid>_XXXXXX.opt
// after the process that wrote them. The process removes its own with the
// instance; one it left behind (killed, or ended by a second Ctrl-C during
// the solve) is removed by the next process that writes one: a file of that
// name whose process no longer runs, owned by the same user.
constexpr char c_nlp_options_prefix[] = "velmar_scip_nlp_";

// Whether the name is an options file of a process that no longer runs.
bool stale_nlp_options_file(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const std::size_t prefix = std::strlen(c_nlp_options_prefix);
    if (name.compare(0, prefix, c_nlp_options_prefix) != 0 || name.size() < prefix + 5 ||
        name.compare(name.size() - 4, 4, ".opt") != 0)
        return false;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + prefix, &end, 10);
    if (end == name.c_str() + prefix || *end != '_' || pid <= 0 || pid == static_cast<long>(::getpid())) return false;
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void remove_stale_nlp_options_files(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (stale_nlp_options_file(entry->path())) ::unlink(entry->path().c_str());
    }
}

// Creates this wrapper's options file in the system's temporary folder under
// a fresh name, only if no file of that name exists (the folder is shared:
// a planted file or link is never written through), readable by the owner
// alone, and writes `text` into it. The path, or empty on failure.
std::string write_nlp_options_file(const char* text) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return {};
    remove_stale_nlp_options_files(folder);
    std::string name =
        (folder / (std::string(c_nlp_options_prefix) + std::to_string(::getpid()) + "_XXXXXX.opt")).string();
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) return {};
    const std::size_t size = std::strlen(text);
    const bool written = ::write(fd, text, size) == static_cast<ssize_t>(size);
    const bool closed = ::close(fd) == 0;
    if (written && closed) return name;
    ::unlink(name.c_str());
    return {};
}

// The library's error hook is process-wide: it carries the handler of the
// wrapper that installed it last. That wrapper detaches it when it frees its
// instance, so no error text can reach a freed wrapper or handler.
std::atomic<const scip_wrapper*> g_error_hook_owner{nullptr};

}  // namespace

scip_wrapper::scip_wrapper() { reset_figures(); }

scip_wrapper::~scip_wrapper() {
    destroy_scip_objects();
    function_owner.reset();
}

void scip_wrapper::reset_figures() {
    result_status = zb::result_status::unknown;
    stop_cause = zb::lp::end_cause::none;
    primal_bound = c_plus_infinity;
    dual_bound = -c_plus_infinity;
    gap = c_plus_infinity;
    solving_time = 0.0;
    lp_iterations = 0;
}

bool scip_wrapper::init_function_names(zb::library_loader& loader) {
    bool all = true;
    const auto record = [&](const char* name) {
        if (!loader.has_function(name) && !loader.add_function_to_map(name)) all = false;
    };
    for (const char* name : c_scip_function_names) record(name);
    for (const char* name : c_scip_accessor_names) record(name);
    // The warm re-solve's calls are not needed: they leave `all` as it is.
    record_warm_lp_functions(loader);
    if (!all) ZB_LOG_TO(scip, warning, "Not all functions from SCIP dynamic library were found.");
    return all;
}

bool scip_wrapper::init_function_owner(zb::library_loader& loader) {
    function_owner = std::make_unique<scip_function_owner>();
    return function_owner->init_functions(loader);
}

bool scip_wrapper::init(zb::library_loader& loader) {
    if (loader.get_lib_path().empty() || loader.get_lib_name().empty() || !loader.is_loaded()) {
        ZB_LOG_TO(scip, error, "SCIP dynamic library not initialized.");
        return false;
    }
    if (scip != nullptr) {
        ZB_LOG_TO(scip, warning,
                  "SCIP solver is already initialized. Previous SCIP solver and its data will be deleted.");
        destroy_scip_objects();
    }
    if (!init_function_names(loader)) {
        ZB_LOG_TO(scip, error, "Error loading function names!");
        ZB_LOG_TO(scip, error, "<%s> is not a SCIP 10 library. %s", loader.get_lib_name(), c_lib_scip_path_hint);
        return false;
    }
    init_function_owner(loader);
    const scip_function_owner& f = *function_owner;

    // Every call and every record read above is laid out for a 10.0 release.
    const int major = f.SCIPmajorVersion();
    const int minor = f.SCIPminorVersion();
    if (major != c_scip_link_major || minor != c_scip_link_minor) {
        ZB_LOG_TO(
            scip, error,
            "SCIP dynamic library version %d.%d.%d is not supported: the adapter is made for version %d.%d.%d(%d).",
            major, minor, f.SCIPtechVersion(), c_scip_link_major, c_scip_link_minor, c_scip_link_tech, c_scip_link_api);
        return false;
    }

    int code = f.SCIPcreate(&scip);
    if (code != c_scip_okay || scip == nullptr) {
        ZB_LOG_TO(scip, warning, "Error creating SCIP solver! (error code = %d)", code);
        scip = nullptr;
        return false;
    }
    code = f.SCIPincludeDefaultPlugins(scip);
    if (code != c_scip_okay) {
        ZB_LOG_TO(scip, warning, "Error including default plugins of SCIP! (error code = %d)", code);
        destroy_scip_objects();
        return false;
    }
    code = f.SCIPresetParams(scip);
    if (code != c_scip_okay) {
        ZB_LOG_TO(scip, warning, "Unable to reset parameters to their default values (error code = %d)", code);
        return false;
    }
    code = f.SCIPsetHeuristics(scip, c_scip_setting_default, 1u);
    if (code != c_scip_okay) {
        ZB_LOG_TO(scip, warning, "Error setting heuristics (error code = %d)", code);
        return false;
    }
    code = f.SCIPsetPresolving(scip, c_scip_setting_default, 1u);
    if (code != c_scip_okay) {
        ZB_LOG_TO(scip, warning, "Error setting presolve strategy (error code = %d)", code);
        return false;
    }
    // The process's own interrupt handling stops a solve (see solve); the
    // library's signal handler would swallow the interrupt instead.
    f.SCIPsetBoolParam(scip, "misc/catchctrlc", 0u);

    user_params.clear();
    drop_nlp_options_file();
    log_line.clear();
    init_scip_log_handler();
    ZB_LOG_TO(scip, info, "%s", get_scip_wrap_version());
    ZB_LOG_TO(scip, info, "%s", get_scip_dlib_version());
    reset_figures();
    return true;
}

bool scip_wrapper::release_problem() {
    if (scip == nullptr) return true;
    const scip_function_owner& f = *function_owner;
    bool result = true;
    const auto release_var = [&](SCIP_Var*& var) {
        if (var == nullptr) return;
        const int code = f.SCIPreleaseVar(scip, &var);
        if (code != c_scip_okay) {
            ZB_LOG_AS(scip, warning, "destroy_scip_objects", "Error freeing SCIP variable! (error code = %d)", code);
            result = false;
        }
        var = nullptr;
    };
    const auto release_cons = [&](SCIP_Cons*& cons) {
        if (cons == nullptr) return;
        const int code = f.SCIPreleaseCons(scip, &cons);
        if (code != c_scip_okay) {
            ZB_LOG_AS(scip, warning, "destroy_scip_objects", "Error freeing SCIP constraint! (error code = %d)", code);
            result = false;
        }
        cons = nullptr;
    };
    for (SCIP_Var*& var : problem.vars) release_var(var);
    for (SCIP_Var*& var : problem.helper_vars) release_var(var);
    for (SCIP_Var*& var : problem.objective_vars) release_var(var);
    problem.vars.clear();
    problem.helper_vars.clear();
    problem.objective_vars.clear();
    for (SCIP_Cons*& cons : problem.conss) release_cons(cons);
    for (SCIP_Cons*& cons : problem.helper_conss) release_cons(cons);
    for (SCIP_Cons*& cons : problem.objective_conss) release_cons(cons);
    problem.conss.clear();
    problem.helper_conss.clear();
    problem.objective_conss.clear();
    problem.objective_terms.clear();
    problem.objective_row_columns.clear();
    problem.objective_slack = 0.0;
    return result;
}

bool scip_wrapper::destroy_scip_objects() {
    drop_nlp_options_file();
    if (scip == nullptr) return true;
    const scip_function_owner& f = *function_owner;
    bool result = release_problem();
    // The error hook carries this instance's handler: back to the library's
    // own printing before the handler goes with the instance.
    const scip_wrapper* self = this;
    if (g_error_hook_owner.compare_exchange_strong(self, nullptr) && f.SCIPmessageSetErrorPrintingDefault != nullptr)
        f.SCIPmessageSetErrorPrintingDefault();
    const int code = f.SCIPfree(&scip);
    if (code != c_scip_okay) {
        ZB_LOG_TO(scip, warning, "Error freeing SCIP solver! (error code = %d)", code);
        result = false;
    }
    scip = nullptr;
    log_line.clear();
    return result;
}

std::string scip_wrapper::get_scip_wrap_version() const {
    return zb::ssb("SCIP wrapper link version   : %d.%d.%d(%d)", c_scip_link_major, c_scip_link_minor, c_scip_link_tech,
                   c_scip_link_api)
        .c_str();
}

std::string scip_wrapper::get_scip_dlib_version() const {
    if (!function_owner || function_owner->SCIPmajorVersion == nullptr) return std::string();
    const scip_function_owner& f = *function_owner;
    return zb::ssb("SCIP dynamic library version: %d.%d.%d", f.SCIPmajorVersion(), f.SCIPminorVersion(),
                   f.SCIPtechVersion())
        .c_str();
}

bool scip_wrapper::load_model_from_file(const std::string& path) {
    if (scip == nullptr) {
        ZB_LOG_TO(scip, error, "Unable to load model from file to SCIP: SCIP solver is not initialized.");
        return false;
    }
    if (path.empty()) {
        ZB_LOG_TO(scip, error, "Unable to load model to SCIP: file name is empty.");
        return false;
    }
    const scip_function_owner& f = *function_owner;
    // The library's readers take the entries up to its zero threshold for
    // zero as they read: the file is read at the lowest threshold, and the
    // model read then settles it as a model handed over does.
    const bool settle = lower_zero_threshold_for_reading();
    const int code = f.SCIPreadProb(scip, path.c_str(), nullptr);
    // The library's problem is the file's now, and the model read from it too.
    main_lp_model.clear_data();
    const int n = code == c_scip_okay ? f.SCIPgetNVars(scip) : 0;
    const int m = code == c_scip_okay ? f.SCIPgetNConss(scip) : 0;
    // A problem read with other constraints than linear ones (a quadratic
    // objective's among them) goes as a model with a quadratic objective.
    settle_symmetry(n > 0 && !all_constraints_linear());
    if (settle && n > 0 && m > 0) {
        settle_zero_threshold(get_main_lp_model());
    } else if (settle) {
        f.SCIPsetRealParam(scip, c_library_zero_threshold, library_zero_threshold);
    }
    if (code != c_scip_okay) {
        ZB_LOG_TO(scip, error, "Unable to load model from file <%s>! (error code = %d)", path, code);
        if (code == c_scip_plugin_not_found)
            ZB_LOG_TO(scip, error,
                      "SCIP has no reader for the file name extension of <%s>; with \"scip.use_zb_reader\"=true "
                      "the system's readers read LP, MPS and QPS files.",
                      path);
        return false;
    }
    if (n < 1 || m < 1) {
        ZB_LOG_TO(scip, error, "SCIP model after loading is empty (vars = %d, constraints = %d).", n, m);
        return false;
    }
    return true;
}

bool scip_wrapper::load_model(const zb::lp::lp_model& model) {
    // The handles of a model loaded before go first: the new problem's
    // solution is read through the problem's handles alone, and an old
    // quadratic objective's terms would name columns of a freed problem.
    release_problem();
    settle_zero_threshold(model);
    if (!sc_zb_converter().read_sc_model_from_lp_model(model, library(), problem)) return false;
    settle_nlp_pivot_order(model.get_objective_quad_count() != 0);
    settle_linear_presolve(model.get_objective_quad_count() != 0);
    settle_symmetry(model.get_objective_quad_count() != 0);
    settle_absolute_gap();
    return true;
}

void scip_wrapper::settle_absolute_gap() {
    if (!param_set_by_user(c_library_absolute_gap)) return;
    const scip_function_owner& f = *function_owner;
    if (std::isnan(user_absolute_gap) &&
        f.SCIPgetRealParam(scip, c_library_absolute_gap, &user_absolute_gap) != c_scip_okay) {
        user_absolute_gap = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    const double scaled = user_absolute_gap * problem.objective_factor;
    if (std::isfinite(scaled)) f.SCIPsetRealParam(scip, c_library_absolute_gap, scaled);
}

void scip_wrapper::settle_linear_presolve(bool quadratic_objective) {
    if (param_set_by_user(c_linear_presolve_rounds) || !exist_param(c_linear_presolve_rounds)) return;
    const int rounds = quadratic_objective ? 0 : c_linear_presolve_default;
    if (function_owner->SCIPsetIntParam(scip, c_linear_presolve_rounds, rounds) != c_scip_okay) return;
    if (quadratic_objective)
        ZB_LOG_TO(scip, notice,
                  "SCIP presolves no linear row of a model with a quadratic objective (\"scip_%s\" = 0): its presolve "
                  "scales the rows, and its NLP solver's points, which may lie 1e-9 outside the sides of the rows it "
                  "is given, would lie that far outside the scaled rows, not the model's.",
                  c_linear_presolve_rounds);
}

bool scip_wrapper::lower_zero_threshold_for_reading() {
    if (param_set_by_user(c_library_zero_threshold) || !exist_param(c_library_zero_threshold)) return false;
    const scip_function_owner& f = *function_owner;
    double current = 0.0;
    if (f.SCIPgetRealParam(scip, c_library_zero_threshold, &current) != c_scip_okay) return false;
    if (library_zero_threshold <= 0.0) library_zero_threshold = current;
    return f.SCIPsetRealParam(scip, c_library_zero_threshold, c_lowest_zero_threshold) == c_scip_okay;
}

void scip_wrapper::settle_zero_threshold(const zb::lp::lp_model& model) {
    if (param_set_by_user(c_library_zero_threshold) || !exist_param(c_library_zero_threshold)) return;
    const scip_function_owner& f = *function_owner;
    double current = 0.0;
    double tolerance = 0.0;
    if (f.SCIPgetRealParam(scip, c_library_zero_threshold, &current) != c_scip_okay ||
        f.SCIPgetRealParam(scip, c_library_feasibility_tolerance, &tolerance) != c_scip_okay)
        return;
    if (library_zero_threshold <= 0.0) library_zero_threshold = current;
    const double smallest = smallest_entry_taken_for_zero(model, library_zero_threshold, tolerance);
    const double wanted =
        smallest > 0.0 ? std::max(c_lowest_zero_threshold, smallest * c_zero_threshold_margin) : library_zero_threshold;
    // Below the lowest threshold an entry is lost; the others above it are kept.
    const bool kept = !(smallest > 0.0) || wanted < smallest;
    if (!kept)
        ZB_LOG_TO(scip, warning,
                  "The model has an entry of %g whose term passes the feasibility tolerance within its column's "
                  "bounds, and SCIP takes values up to %g (\"scip_%s\", its lowest) for zero: it drops that entry.",
                  smallest, c_lowest_zero_threshold, c_library_zero_threshold);
    if (wanted == current || f.SCIPsetRealParam(scip, c_library_zero_threshold, wanted) != c_scip_okay) return;
    if (smallest > 0.0 && kept)
        ZB_LOG_TO(scip, notice,
                  "The model has an entry of %g whose term passes the feasibility tolerance within its column's "
                  "bounds: SCIP, which takes values up to %g for zero, is given \"scip_%s\" = %g and keeps it.",
                  smallest, library_zero_threshold, c_library_zero_threshold, wanted);
}

void scip_wrapper::settle_nlp_pivot_order(bool quadratic_objective) {
    if (param_set_by_user(c_nlp_options_file)) return;
    if (!quadratic_objective) {
        if (!nlp_options_file.empty()) function_owner->SCIPsetStringParam(scip, c_nlp_options_file, "");
        drop_nlp_options_file();
        return;
    }
    if (!nlp_options_file.empty() || !exist_param(c_nlp_options_file)) return;
    const std::string path = write_nlp_options_file(c_nlp_options);
    if (path.empty()) {
        ZB_LOG_TO(scip, warning, "Unable to write an options file of SCIP's NLP solver in the temporary folder.");
        return;
    }
    nlp_options_file = path;
    if (function_owner->SCIPsetStringParam(scip, c_nlp_options_file, path.c_str()) != c_scip_okay) {
        drop_nlp_options_file();
        return;
    }
    ZB_LOG_TO(scip, notice,
              "SCIP's NLP solver orders the pivots of its sparse factorization by minimum degree for the quadratic "
              "objective (option <%s> in <%s>): its default ordering corrupts the heap and aborts the process on "
              "some such models; the key \"scip_%s\" names an options file of the user's own.",
              "mumps_pivot_order 0", path, c_nlp_options_file);
    ZB_LOG_TO(scip, notice,
              "SCIP's NLP solver widens the bounds of the columns by 1e-9 of their size only (option <%s> in <%s>): "
              "its points stay inside them.",
              "bound_relax_factor 1e-9", path);
}

void scip_wrapper::drop_nlp_options_file() {
    if (nlp_options_file.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(nlp_options_file, ignored);
    nlp_options_file.clear();
}

zb::result_status scip_wrapper::scip_status_to_result_status(int status) {
    using zb::result_status;
    switch (status) {
        case c_scip_status_optimal: return result_status::optimum;
        case c_scip_status_infeasible: return result_status::infeasible;
        // Proven unbounded: never reported as infeasible.
        case c_scip_status_unbounded: return result_status::unbounded;
        // Infeasible or unbounded: the library cannot tell which.
        case c_scip_status_infeasible_or_unbounded: return result_status::unknown;
        // A stop at the gap asked for is the optimum that gap allows, as
        // LINH answers it: the gap stays with the answer (its end cause and
        // bound).
        case c_scip_status_gap_limit: return result_status::optimum;
        default: break;
    }
    // An interrupt, a termination or another limit; any other number is
    // unknown.
    if (scip_status_to_end_cause(status) != zb::lp::end_cause::none) return result_status::timeout;
    return result_status::unknown;
}

zb::lp::end_cause scip_wrapper::scip_status_to_end_cause(int status) {
    using zb::lp::end_cause;
    switch (status) {
        case c_scip_status_user_interrupt:
        case c_scip_status_terminated: return end_cause::interrupted;
        case c_scip_status_node_limit:
        case c_scip_status_total_node_limit:
        case c_scip_status_stall_node_limit: return end_cause::node_limit;
        case c_scip_status_time_limit: return end_cause::time_limit;
        case c_scip_status_memory_limit: return end_cause::memory_limit;
        case c_scip_status_gap_limit: return end_cause::gap_limit;
        case c_scip_status_solution_limit:
        case c_scip_status_best_solution_limit: return end_cause::solution_limit;
        case c_scip_status_primal_limit:
        case c_scip_status_dual_limit:
        case c_scip_status_restart_limit: return end_cause::solver_limit;
        default: return end_cause::none;
    }
}

void scip_wrapper::read_figures(int status, std::uint64_t duration) {
    const scip_function_owner& f = *function_owner;
    if (settled_without_point) {
        primal_bound = c_plus_infinity;
        dual_bound = -c_plus_infinity;
        gap = c_plus_infinity;
        lp_iterations = 0;
        ZB_LOG_TO(scip, info, " SCIP solut res : %s (%d) {SCIP_Status = %d}, settled with a zero objective",
                  zb::get_lp_result_status_name(result_status), static_cast<int>(result_status), status);
        return;
    }
    // The library's infinity is a number of its own (1e20 by default): a
    // bound or gap that reaches it is infinite, never printed as a number.
    const double infinity = get_infinity_value(f, scip);
    const auto infinite_at_library = [infinity](double value) {
        return std::fabs(value) >= infinity ? std::copysign(c_plus_infinity, value) : value;
    };
    // In the model's units: the library solved the scaled objective.
    primal_bound = infinite_at_library(f.SCIPgetPrimalbound(scip)) / problem.objective_factor;
    dual_bound = infinite_at_library(f.SCIPgetDualbound(scip)) / problem.objective_factor;
    // The library solved a split of the quadratic objective that leaves a
    // residual out: the model's optimum lies within its slack of the bound.
    if (problem.objective_slack > 0.0 && std::isfinite(dual_bound))
        dual_bound += f.SCIPgetObjsense(scip) == c_scip_maximize ? problem.objective_slack : -problem.objective_slack;
    // The library's optimum is then the model's only where that slack is
    // within the optimality tolerance of the objective.
    if (result_status == zb::result_status::optimum && problem.objective_slack > 0.0 &&
        problem.objective_slack > c_split_optimality_share * std::max(1.0, std::fabs(primal_bound))) {
        result_status = zb::result_status::feasible;
        ZB_LOG_TO(scip, notice,
                  "SCIP's optimum is that of the split of the quadratic objective, which the model's optimum may "
                  "undercut by up to %g: result status OPTIMUM becomes FEASIBLE.",
                  problem.objective_slack);
    }
    gap = infinite_at_library(f.SCIPgetGap(scip));
    lp_iterations = f.SCIPgetNLPIterations(scip);
    double objective = c_plus_infinity;
    if (SCIP_Sol* best = f.SCIPgetBestSol(scip); best != nullptr) {
        objective = infinite_at_library(f.SCIPgetSolOrigObj(scip, best)) / problem.objective_factor;
        solving_time = static_cast<double>(duration) / 1000000.0;
    }
    if (result_status == zb::result_status::optimum && !std::isfinite(objective)) {
        ZB_LOG_TO(scip, error,
                  "SCIP reports an optimum whose objective lies beyond the library's infinity (%g): the model's "
                  "optimum cannot be represented; result status OPTIMUM becomes ERROR.",
                  infinity);
        result_status = zb::result_status::error;
    }
    ZB_LOG_TO(
        scip, info,
        " SCIP solut res : %s (%d) {SCIP_Status = %d}: primal_bound = %f; dual_bound = %f; primal_obj_value = %f; "
        "gap = %f %%; solving_time = %s",
        zb::get_lp_result_status_name(result_status), static_cast<int>(result_status), status, primal_bound, dual_bound,
        objective, gap * 100.0, zb::duration_text(duration));
}

bool scip_wrapper::prepare_zero_objective() {
    const scip_function_owner& f = *function_owner;
    ZB_LOG_TO(scip, info,
              "SCIP finds the model unbounded or infeasible: solving it with a zero objective to settle which.");
    saved_costs.clear();
    if (f.SCIPfreeTransform(scip) != c_scip_okay) return false;
    const int n = f.SCIPgetNOrigVars(scip);
    SCIP_Var** columns = f.SCIPgetOrigVars(scip);
    saved_costs.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    bool changed = true;
    for (int j = 0; j < n; ++j) {
        saved_costs[static_cast<std::size_t>(j)] = SCIPvarGetObj1(f, columns[j]);
        changed = changed && f.SCIPchgVarObj(scip, columns[j], 0.0) == c_scip_okay;
    }
    return changed;
}

zb::result_status scip_wrapper::finish_zero_objective(bool solved) {
    const scip_function_owner& f = *function_owner;
    int status = solved && last_library_status >= 0 ? last_library_status : c_scip_status_infeasible_or_unbounded;
    if (!saved_costs.empty() || solved)
        ZB_LOG_TO(scip, info, "     SCIP model : solved with a zero objective. Solve status = %d", status);
    const bool zero_objective =
        std::all_of(saved_costs.begin(), saved_costs.end(), [](double cost) { return cost == 0.0; });
    // With an objective of its own, the model's point of the zero objective
    // is not its answer: the costs come back, the point goes (kept as the
    // feasible point of an unbounded model).
    zero_objective_point.clear();
    if (!saved_costs.empty() && !zero_objective) {
        zb::lp::lp_solution feasible;
        if (status == c_scip_status_optimal && get_solution(feasible))
            zero_objective_point.assign(feasible.get_full_x().get_data(),
                                        feasible.get_full_x().get_data() + feasible.get_full_x().size());
        settled_without_point = true;
        f.SCIPfreeTransform(scip);
        SCIP_Var** columns = f.SCIPgetOrigVars(scip);
        for (std::size_t j = 0; j < saved_costs.size(); ++j) f.SCIPchgVarObj(scip, columns[j], saved_costs[j]);
    }
    // A zero objective is never unbounded: feasible is optimal there, and
    // with an unbounded relaxation the model itself is unbounded.
    if (saved_costs.empty() && !solved)
        status = c_scip_status_infeasible_or_unbounded;
    else if (status == c_scip_status_optimal)
        status = zero_objective ? c_scip_status_optimal : c_scip_status_unbounded;
    else if (status == c_scip_status_unbounded)
        status = c_scip_status_infeasible_or_unbounded;
    saved_costs.clear();
    open = false;
    last_library_status = status;
    result_status = scip_status_to_result_status(status);
    stop_cause = scip_status_to_end_cause(status);
    if (settled_without_point) read_figures(status, 0);
    return result_status;
}

zb::lp::lp_model& scip_wrapper::get_main_lp_model() {
    if (!main_lp_model.is_empty()) return main_lp_model;
    if (!sc_zb_converter().convert_to_lp_model(library(), main_lp_model))
        ZB_LOG_TO(scip, warning, "Unable to get main LP model from SCIP wrapper");
    return main_lp_model;
}

bool scip_wrapper::get_solution(zb::lp::lp_solution& solution) const {
    if (settled_without_point) return false;
    return sc_zb_converter().convert_to_lp_solution(library(), problem, solution, point_judge);
}

int scip_wrapper::set_param_from_text(const std::string& name, const std::string& value) {
    const int code = scan_and_set_param(name, value);
    // The user's symmetry handling is the one each problem starts with.
    if (name == c_library_symmetry) library_symmetry = -1;
    // A gap set anew is read anew, in the model's units.
    if (name == c_library_absolute_gap) user_absolute_gap = std::numeric_limits<double>::quiet_NaN();
    note_user_param(name, code == c_scip_okay);
    return code;
}

bool scip_wrapper::note_user_param(const std::string& name, bool set) {
    if (set) user_params.insert(name);
    return set;
}

int scip_wrapper::scan_and_set_param(const std::string& name, const std::string& value) {
    const scip_function_owner& f = *function_owner;
    SCIP_Param* param = f.SCIPgetParam(scip, name.c_str());
    if (param == nullptr) return c_scip_parameter_unknown;
    bool error = false;
    switch (static_cast<scip_param_type>(f.SCIPparamGetType(param))) {
        case scip_param_type::boolean: {
            const bool v = zb::stru::scan_bool(value, error);
            return error ? c_scip_parameter_wrong_value : f.SCIPsetBoolParam(scip, name.c_str(), v ? 1u : 0u);
        }
        case scip_param_type::integer: {
            const int v = zb::stru::scan_int(value, error);
            return error ? c_scip_parameter_wrong_value : f.SCIPsetIntParam(scip, name.c_str(), v);
        }
        case scip_param_type::longint: {
            const long long v = zb::stru::scan_int64(value, error);
            return error ? c_scip_parameter_wrong_value : f.SCIPsetLongintParam(scip, name.c_str(), v);
        }
        case scip_param_type::real: {
            const double v = zb::stru::scan_double(value, error);
            return error ? c_scip_parameter_wrong_value : f.SCIPsetRealParam(scip, name.c_str(), v);
        }
        case scip_param_type::character:
            return value.size() != 1 ? c_scip_parameter_wrong_value : f.SCIPsetCharParam(scip, name.c_str(), value[0]);
        case scip_param_type::text: return f.SCIPsetStringParam(scip, name.c_str(), value.c_str());
    }
    return c_scip_parameter_wrong_value;
}

bool scip_wrapper::set_scip_params() {
    if (scip == nullptr) {
        ZB_LOG_TO(scip, warning, "Unable to set SCIP parameters: SCIP solver is not initialized.");
        return false;
    }
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr || root->param_manager() == nullptr) return true;
    static constexpr char c_prefix[] = "scip_";
    constexpr std::size_t prefix_length = sizeof(c_prefix) - 1;
    for (const auto& [key, value] : root->param_manager()->get_last_config_params()) {
        if (key.compare(0, prefix_length, c_prefix) != 0 || key.size() < prefix_length) continue;
        const std::string name = key.substr(prefix_length);
        const int code = set_param_from_text(name, value);
        if (code != c_scip_okay) {
            ZB_LOG_TO(scip, warning, "Unable to set parameter <%s> in SCIP solver! (error code = %d)", name, code);
            return false;
        }
    }
    return true;
}

bool scip_wrapper::set_param(const std::string& name, const std::string& value) {
    const int code = scip == nullptr ? 0 : set_param_from_text(name, value);
    if (code == c_scip_okay) return true;
    ZB_LOG_TO(scip, warning, "Unable to set parameter <%s> for SCIP solver! (error code = %d)", name, code);
    return false;
}

std::string scip_wrapper::check_param(const std::string& name, const std::string& value) {
    if (scip == nullptr) return {};
    const std::string key = "scip_" + name;
    SCIP_Param* param = function_owner->SCIPgetParam(scip, name.c_str());
    if (param == nullptr) return "unknown parameter <" + key + ">: the SCIP library has no parameter <" + name + ">";
    if (set_param_from_text(name, value) == c_scip_okay) return {};
    const char* takes = "a value the parameter allows";
    switch (static_cast<scip_param_type>(function_owner->SCIPparamGetType(param))) {
        case scip_param_type::boolean: takes = "true or false"; break;
        case scip_param_type::integer:
        case scip_param_type::longint: takes = "an integer within the parameter's bounds"; break;
        case scip_param_type::real: takes = "a number within the parameter's bounds"; break;
        case scip_param_type::character: takes = "one of the parameter's characters"; break;
        case scip_param_type::text: break;
    }
    return zb::store::value_refusal(key, value, std::string("the SCIP library takes ") + takes);
}

bool scip_wrapper::exist_param(const std::string& name) const {
    if (scip == nullptr) return false;
    if (function_owner->SCIPgetParam(scip, name.c_str()) != nullptr) return true;
    ZB_LOG_TO(scip, warning, "Unable to get parameter <%s> of SCIP solver!", name);
    return false;
}

// ---- typed parameters: one library call each

namespace {

// Calls a setter, logging `what` with the code when it fails.
template <typename Call>
bool typed_set(Scip* scip, const char* what, Call call) {
    const int code = scip == nullptr ? 0 : call();
    if (code == c_scip_okay) return true;
    ZB_LOG_AS(scip, warning, "set_param", "Unable to set %s parameter for SCIP solver! (error code = %d)", what, code);
    return false;
}

std::string from_library(char* text) { return text != nullptr ? std::string(text) : std::string(); }
template <typename Raw>
Raw from_library(Raw raw) {
    return raw;
}

// Calls a getter; on success writes the library's value to `value`, else
// writes `on_failure` (when given) and logs `what` with the code.
template <typename Raw, typename Out, typename Call>
bool typed_get(Scip* scip, const char* what, Out& value, const Out* on_failure, Call call) {
    Raw raw{};
    const int code = scip == nullptr ? 0 : call(&raw);
    if (code == c_scip_okay) {
        value = static_cast<Out>(from_library(raw));
        return true;
    }
    if (on_failure != nullptr) value = *on_failure;
    ZB_LOG_AS(scip, warning, "get_param", "Unable to get %s parameter of SCIP solver! (error code = %d)", what, code);
    return false;
}

}  // namespace

bool scip_wrapper::set_bool_param(const std::string& name, bool value) {
    return note_user_param(name, typed_set(scip, "bool", [&] {
                               return function_owner->SCIPsetBoolParam(scip, name.c_str(), value ? 1u : 0u);
                           }));
}
bool scip_wrapper::set_int_param(const std::string& name, int value) {
    return note_user_param(
        name, typed_set(scip, "integer", [&] { return function_owner->SCIPsetIntParam(scip, name.c_str(), value); }));
}
bool scip_wrapper::set_longint_param(const std::string& name, std::int64_t value) {
    return note_user_param(name, typed_set(scip, "long integer", [&] {
                               return function_owner->SCIPsetLongintParam(scip, name.c_str(), value);
                           }));
}
bool scip_wrapper::set_real_param(const std::string& name, double value) {
    return note_user_param(
        name, typed_set(scip, "double", [&] { return function_owner->SCIPsetRealParam(scip, name.c_str(), value); }));
}
bool scip_wrapper::set_char_param(const std::string& name, char value) {
    return note_user_param(
        name, typed_set(scip, "char", [&] { return function_owner->SCIPsetCharParam(scip, name.c_str(), value); }));
}
bool scip_wrapper::set_string_param(const std::string& name, const std::string& value) {
    return note_user_param(name, typed_set(scip, "string", [&] {
                               return function_owner->SCIPsetStringParam(scip, name.c_str(), value.c_str());
                           }));
}

bool scip_wrapper::get_bool_param(const std::string& name, bool& value) const {
    // A failed read leaves the flag as it was.
    return typed_get<SCIP_Bool>(scip, "bool", value, static_cast<const bool*>(nullptr), [&](SCIP_Bool* raw) {
        return function_owner->SCIPgetBoolParam(scip, name.c_str(), raw);
    });
}
bool scip_wrapper::get_int_param(const std::string& name, int& value) const {
    static constexpr int zero = 0;
    return typed_get<int>(scip, "integer", value, &zero,
                          [&](int* raw) { return function_owner->SCIPgetIntParam(scip, name.c_str(), raw); });
}
bool scip_wrapper::get_longint_param(const std::string& name, std::int64_t& value) const {
    static constexpr std::int64_t zero = 0;
    return typed_get<SCIP_Longint>(scip, "long integer", value, &zero, [&](SCIP_Longint* raw) {
        return function_owner->SCIPgetLongintParam(scip, name.c_str(), raw);
    });
}
bool scip_wrapper::get_real_param(const std::string& name, double& value) const {
    static constexpr double zero = 0.0;
    return typed_get<SCIP_Real>(scip, "double", value, &zero, [&](SCIP_Real* raw) {
        return function_owner->SCIPgetRealParam(scip, name.c_str(), raw);
    });
}
bool scip_wrapper::get_char_param(const std::string& name, char& value) const {
    static constexpr char nul = '\0';
    return typed_get<char>(scip, "char", value, &nul,
                           [&](char* raw) { return function_owner->SCIPgetCharParam(scip, name.c_str(), raw); });
}
bool scip_wrapper::get_string_param(const std::string& name, std::string& value) const {
    static const std::string empty;
    return typed_get<char*>(scip, "string", value, &empty,
                            [&](char** raw) { return function_owner->SCIPgetStringParam(scip, name.c_str(), raw); });
}

// ---- message bridge

bool scip_wrapper::init_scip_log_handler() {
    if (scip == nullptr) {
        ZB_LOG_TO(scip, warning, "Unable to initialize log handler for SCIP: SCIP is null.");
        return false;
    }
    const scip_function_owner& f = *function_owner;
    SCIP_Messagehdlr* handler = nullptr;
    const int code = f.SCIPmessagehdlrCreate(&handler, 0u, nullptr, 0u, scp_message_warning, scp_message_dialog,
                                             scp_message_info, nullptr, reinterpret_cast<SCIP_MessagehdlrData*>(this));
    if (code != c_scip_okay || handler == nullptr) {
        ZB_LOG_TO(scip, warning, "Unable to initialize SCIP message handler! (error code = %d)", code);
        return false;
    }
    set_handler_data_reader(f.SCIPmessagehdlrGetData);
    f.SCIPmessageSetErrorPrinting(scp_message_error, handler);
    g_error_hook_owner.store(this);
    f.SCIPsetMessagehdlr(scip, handler);
    // The instance holds its own reference from here on; the handler goes
    // with the instance.
    f.SCIPmessagehdlrRelease(&handler);
    return true;
}

}  // namespace scipa
