#pragma once
// HgCallback: the dispatcher through which a user function hears of a solve's progress, asks for an interrupt
// or hands in a solution. It runs the user function on the thread that called it, inside the solve.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

class linh_solver;
class HgLp;
class HgOptions;

enum HgCallbackType : int {
    kCallbackMin = 0,
    kCallbackLogging = 0,
    kCallbackSimplexInterrupt = 1,
    kCallbackIpmInterrupt = 2,
    kCallbackMipFeasibleSolution = 3,
    kCallbackMipImprovingSolution = 4,
    kCallbackMipLogging = 5,
    kCallbackMipInterrupt = 6,
    kCallbackMipCutPool = 7,
    kCallbackReserved = 8,
    kCallbackMipUserSolution = 9,
    kCallbackPresolveInterrupt = 10,
    kCallbackMax = 10,
    kNumCallbackType = 11,
};

struct HgCallbackOutput {
    linh_solver* owner = nullptr;
    int log_type = 1;
    double running_time = -1.0;
    int simplex_iteration_count = -1;
    int ipm_iteration_count = -1;
    int reserved_iteration_count = -1;
    double objective_function_value = 0;
    int64_t mip_node_count = -1;
    int64_t mip_total_lp_iterations = 0;
    double mip_primal_bound = 0;
    double mip_dual_bound = 0;
    double mip_gap = -1.0;
    std::vector<double> mip_solution;
    int cutpool_num_col = 0;
    int cutpool_num_cut = 0;
    std::vector<int> cutpool_start;
    std::vector<int> cutpool_index;
    std::vector<double> cutpool_value;
    std::vector<double> cutpool_lower;
    std::vector<double> cutpool_upper;
    int external_solution_query_origin = 0;
};

struct HgCallbackInput {
    linh_solver* owner = nullptr;
    bool user_interrupt = false;
    bool user_has_solution = false;
    std::vector<double> user_solution;
};

// Plain forms handed to a plain user function; the arrays are the records' own.
struct HgCallbackDataOut {
    void* cbdata = nullptr;
    int log_type = 0;
    double running_time = 0;
    int simplex_iteration_count = 0;
    int ipm_iteration_count = 0;
    int reserved_iteration_count = 0;
    double objective_function_value = 0;
    int64_t mip_node_count = 0;
    int64_t mip_total_lp_iterations = 0;
    double mip_primal_bound = 0;
    double mip_dual_bound = 0;
    double mip_gap = 0;
    double* mip_solution = nullptr;
    int mip_solution_size = 0;
    int cutpool_num_col = 0;
    int cutpool_num_cut = 0;
    int cutpool_num_nz = 0;
    int* cutpool_start = nullptr;
    int* cutpool_index = nullptr;
    double* cutpool_value = nullptr;
    double* cutpool_lower = nullptr;
    double* cutpool_upper = nullptr;
    int external_solution_query_origin = 0;
};

struct HgCallbackDataIn {
    int user_interrupt = 0;
    double* user_solution = nullptr;
    void* cbdata = nullptr;
    int user_has_solution = 0;
    int user_solution_size = 0;
};

// The C form of the user callback: (callback type, message, output record, input record, user data).
using HgCCallbackType = void (*)(int, const char*, const HgCallbackDataOut*, HgCallbackDataIn*, void*);

HgCallbackDataOut toDataOut(HgCallbackOutput& output);
HgCallbackDataIn toDataIn(HgCallbackInput& input);
// Takes back the two flags of the plain input record.
void fromDataIn(HgCallbackInput& input, const HgCallbackDataIn& data_in);

// The owner's model as the dispatcher sees it. The facade, which owns the dispatcher, fills it: the LP whose
// columns the user solution follows, the options for tolerances and log lines, and the solve that
// repairSolution runs on a copy of the model with some columns fixed (null: repair is not available).
struct HgCallbackModel {
    const HgLp* lp = nullptr;
    const HgOptions* options = nullptr;
    // Solves the owner's model with the given column bounds and the given callback; returns whether it reached
    // a feasible point and its column values.
    std::function<bool(const std::vector<double>& lower, const std::vector<double>& upper,
                       std::vector<double>& col_value)>
        repair_solve;
};

class HgCallback {
public:
    explicit HgCallback(linh_solver* owner = nullptr);

    HgUserCallback user_callback;
    void* c_callback = nullptr;
    void* user_callback_data = nullptr;
    linh_solver* owner = nullptr;
    std::array<bool, kNumCallbackType> active{};
    HgCallbackOutput data_out;
    HgCallbackInput data_in;
    HgCallbackModel model;
    // The factor that brings an objective of the model the solver holds back to the model as the user wrote it
    // (a run that scales the costs by c sets 1 / c): the objectives and bounds handed out are the user's, so a
    // caller compares them with its own (the parallel MIP's cutoffs and shared points).
    double objective_factor = 1.0;
    // The objective offset of the model as the user wrote it, where a scaling leaves it as it is.
    double user_offset = 0.0;
    // Whether the scaling scaled the offset with the costs: every objective of the solver's model is then the
    // user's divided by objective_factor.
    bool offset_scaled = false;

    // An objective value of the solver's model (offset included) in the user's units.
    double userObjective(double value, double offset) const {
        if (objective_factor == 1.0) return value;
        return offset_scaled ? objective_factor * value : offset + objective_factor * (value - offset);
    }
    // An objective or bound of any model the solver derived from the user's (presolved or not; offset included,
    // in the model's own sense) in the user's units, as the log prints it.
    double userObjective(double value) const { return userObjective(value, user_offset); }

    void clearHgCallbackOutput();
    void clearHgCallbackInput();
    void clear();
    void copy(const HgCallback& other);
    bool callbackActive(int callback_type) const;
    // Runs the user function for an active type; returns the user's interrupt request.
    bool callbackAction(int callback_type, const char* message);

    HgStatus setSolution(int num_entries, const double* values);
    HgStatus setSolution(int num_entries, const int* index, const double* values);
    HgStatus repairSolution();

private:
    int modelNumCol() const;
    const HgLogOptions* logOptions() const;
};

}  // namespace linh
