/*
 * Gives the enumerations of a solve their display texts, maps a model status to a call status,
 * picks a nonbasic status that a pair of bounds permits, and logs how many bounds are of each
 * kind. Model statuses, presolve rules and variable types are looked up in constant arrays by
 * their number, which is checked against the array size first, so entry order must follow the
 * numbering. Basis and solution statuses go through switches instead. No function keeps state, so
 * they can be called in any order.
 */
#include "solvers/linh/lp/HgModelStatus.h"

#include <array>

#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {
// Entry k belongs to the status whose value is k, from kNotset at 0 to kInterruptedBySolver at 19.
// A new status needs its text at the same position: raising the size without adding a text leaves
// a null pointer, from which no std::string may be built.
constexpr std::array<const char*, 20> kModelStatusText = {"Not_set",
                                                          "Load_error",
                                                          "Model_error",
                                                          "Presolve_error",
                                                          "Solve_error",
                                                          "Postsolve_error",
                                                          "Model_empty",
                                                          "Optimal",
                                                          "Infeasible",
                                                          "Primal_infeasible_or_unbounded",
                                                          "Unbounded",
                                                          "Bound_on_objective",
                                                          "Target_for_objective",
                                                          "Time_limit",
                                                          "Iteration_limit",
                                                          "Unknown",
                                                          "Solution_limit",
                                                          "Interrupted_by_callback",
                                                          "Memory_limit",
                                                          "Interrupted_by_solver"};

// Call statuses of the model statuses 6 to 19.
constexpr std::array<HgStatus, 14> kModelStatusCallStatus = {
    HgStatus::kOk,      HgStatus::kOk,      HgStatus::kOk,      HgStatus::kOk,      HgStatus::kOk,
    HgStatus::kOk,      HgStatus::kOk,      HgStatus::kWarning, HgStatus::kWarning, HgStatus::kWarning,
    HgStatus::kWarning, HgStatus::kWarning, HgStatus::kError,   HgStatus::kWarning};

// Position is the rule number, so 0 gives "Empty row" and 16 gives "Enumeration". Inserting an
// entry in the middle would rename every rule after it.
constexpr std::array<const char*, 17> kPresolveRuleText = {"Empty row",
                                                           "Singleton row",
                                                           "Redundant row",
                                                           "Empty column",
                                                           "Fixed column",
                                                           "Dominated col",
                                                           "Forcing row",
                                                           "Forcing col",
                                                           "Free col substitution",
                                                           "Doubleton equation",
                                                           "Dependent equations",
                                                           "Dependent free columns",
                                                           "Aggregator",
                                                           "Parallel rows and columns",
                                                           "Sparsify",
                                                           "Probing",
                                                           "Enumeration"};

// The shorter texts are padded so that all have the same width and line up in printed tables.
constexpr std::array<const char*, 5> kVarTypeText = {"Continuous", "Integer   ", "Semi-conts", "Semi-int  ",
                                                     "ImpliedInt"};
}  // namespace

std::string utilModelStatusToString(HgModelStatus model_status) {
    const int value = static_cast<int>(model_status);
    // The enumeration is based on int and can hold a value outside its enumerators, so both ends
    // are checked before indexing.
    if (value < 0 || value >= static_cast<int>(kModelStatusText.size())) return "Unrecognised Solver model status";
    return kModelStatusText[static_cast<std::size_t>(value)];
}

HgStatus hgStatusFromHgModelStatus(HgModelStatus model_status) {
    // Shifts the status so that kModelEmpty, value 6, lands on index 0. For example kTimeLimit,
    // 13, reads index 7 and gives kWarning, while kMemoryLimit, 18, reads index 12 and gives
    // kError.
    const int value = static_cast<int>(model_status) - static_cast<int>(HgModelStatus::kModelEmpty);
    // Statuses 0 to 5, the unset one and the errors, come out negative here and so need no table
    // entries. Infeasible and unbounded outcomes are in the table as kOk, since the call itself
    // did its work.
    if (value < 0 || value >= static_cast<int>(kModelStatusCallStatus.size())) return HgStatus::kError;
    return kModelStatusCallStatus[static_cast<std::size_t>(value)];
}

std::string utilSolutionStatusToString(int solution_status) {
    switch (solution_status) {
        case kSolutionStatusNone: return "None";
        case kSolutionStatusInfeasible: return "Infeasible";
        case kSolutionStatusFeasible: return "Feasible";
        default: return "Unrecognised solution status";
    }
}

std::string utilBasisStatusToString(HgBasisStatus basis_status) {
    switch (basis_status) {
        case HgBasisStatus::kLower: return "At lower/fixed bound";
        case HgBasisStatus::kBasic: return "Basic";
        case HgBasisStatus::kUpper: return "At upper bound";
        case HgBasisStatus::kZero: return "Free at zero";
        case HgBasisStatus::kNonbasic: return "Nonbasic";
    }
    // Reached only by a value that is not one of the enumerators above. With no default case, a
    // compiler can warn when a new enumerator is left out of the switch.
    return "Unrecognised solution status";
}

std::string utilBasisValidityToString(int basis_validity) {
    // Only the invalid value, 0, is tested; every other number reads as valid.
    return basis_validity == kBasisValidityInvalid ? "Not valid" : "Valid";
}

std::string utilPresolveRuleTypeToString(int rule_type) {
    if (rule_type < 0 || rule_type >= static_cast<int>(kPresolveRuleText.size())) return "????";
    return kPresolveRuleText[static_cast<std::size_t>(rule_type)];
}

std::string typeToString(HgVarType type) {
    // A negative number would become a very large size_t, so the single comparison below covers
    // both ends of the range.
    const auto value = static_cast<std::size_t>(type);
    if (value >= kVarTypeText.size()) return "";
    return kVarTypeText[value];
}

std::string statusToString(HgBasisStatus status, double lower, double upper) {
    switch (status) {
        // With equal bounds the side carries no information, so kLower and kUpper both give FX:
        // bounds 3 and 3 give FX, bounds 0 and 5 give LB or UB. The remaining codes ignore the
        // bounds.
        case HgBasisStatus::kLower: return lower == upper ? "FX" : "LB";
        case HgBasisStatus::kBasic: return "BS";
        case HgBasisStatus::kUpper: return lower == upper ? "FX" : "UB";
        case HgBasisStatus::kZero: return "FR";
        case HgBasisStatus::kNonbasic: return "NB";
    }
    return "";
}

HgBasisStatus checkedVarHgNonbasicStatus(HgBasisStatus ideal_status, double lower, double upper) {
    // The lower bound is negated so that minus infinity passes the test for plus infinity.
    const bool lower_infinite = hg_isInfinity(-lower);
    const bool upper_infinite = hg_isInfinity(upper);
    // kLower and kZero prefer the lower side; every other status, kBasic and kNonbasic included,
    // falls through to the upper side. The result is therefore one of kLower, kUpper and kZero. A
    // kZero entry with a finite lower bound moves to kLower, as kZero is returned only when both
    // bounds are infinite.
    if (ideal_status == HgBasisStatus::kLower || ideal_status == HgBasisStatus::kZero) {
        // With bounds (-inf, 4] a wish for kLower becomes kUpper, the only finite side.
        if (lower_infinite) return upper_infinite ? HgBasisStatus::kZero : HgBasisStatus::kUpper;
        return HgBasisStatus::kLower;
    }
    // The mirror case: with bounds [2, inf) a wish for kUpper becomes kLower.
    if (upper_infinite) return lower_infinite ? HgBasisStatus::kZero : HgBasisStatus::kLower;
    return HgBasisStatus::kUpper;
}

void analyseModelBounds(const HgLogOptions& log_options, const char* message, int num_bounds,
                        const std::vector<double>& lower, const std::vector<double>& upper) {
    // Besides keeping the log quiet for an empty set, this keeps the percentage below from
    // dividing by zero.
    if (num_bounds == 0) return;
    int num_free = 0;
    int num_lower = 0;
    int num_upper = 0;
    int num_boxed = 0;
    int num_fixed = 0;
    for (int k = 0; k < num_bounds; k++) {
        const double l = lower[static_cast<std::size_t>(k)];
        const double u = upper[static_cast<std::size_t>(k)];
        const bool no_lower = hg_isInfinity(-l);
        const bool no_upper = hg_isInfinity(u);
        // Each entry lands in exactly one class, so the five counts add up to num_bounds. Fixed
        // takes what is left over, which means equal bounds and also crossed ones, where the upper
        // lies below the lower.
        if (no_lower && no_upper)
            num_free++;
        else if (no_lower)
            num_upper++;
        else if (no_upper)
            num_lower++;
        else if (u > l)
            num_boxed++;
        else
            num_fixed++;
    }
    hgLogDev(log_options, HgLogType::kInfo, "Analysing %d %s bounds\n", num_bounds, message);
    // Multiplying before the integer division keeps the leading digits: 1 of 3 gives 33, where 1 /
    // 3 would give 0 first. Results are cut off, so printed shares may add up to less than 100.
    auto percent = [num_bounds](int count) { return 100 * count / num_bounds; };
    if (num_free > 0) hgLogDev(log_options, HgLogType::kInfo, "   Free:  %7d (%d%%)\n", num_free, percent(num_free));
    if (num_lower > 0) hgLogDev(log_options, HgLogType::kInfo, "   LB:    %7d (%d%%)\n", num_lower, percent(num_lower));
    if (num_upper > 0) hgLogDev(log_options, HgLogType::kInfo, "   UB:    %7d (%d%%)\n", num_upper, percent(num_upper));
    if (num_boxed > 0) hgLogDev(log_options, HgLogType::kInfo, "   Boxed: %7d (%d%%)\n", num_boxed, percent(num_boxed));
    if (num_fixed > 0) hgLogDev(log_options, HgLogType::kInfo, "   Fixed: %7d (%d%%)\n", num_fixed, percent(num_fixed));
    // A heading and a data row in comma-separated form, sharing a tag by which they can be found
    // in a log. The order of the counts below must match the names here.
    hgLogDev(log_options, HgLogType::kInfo, "grep_CharMl,%s,Free,LB,UB,Boxed,Fixed\n", message);
    hgLogDev(log_options, HgLogType::kInfo, "grep_CharMl,%d,%d,%d,%d,%d,%d\n", num_bounds, num_free, num_lower,
             num_upper, num_boxed, num_fixed);
}

}  // namespace linh
