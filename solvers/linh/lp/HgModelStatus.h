#pragma once
// The model status of a LINH solve and the display texts of LINH's enumerations.
#include <string>
#include <vector>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/util/HgStatus.h"
#include "solvers/linh/util/HgVarType.h"

namespace linh {

struct HgLogOptions;

enum class HgModelStatus : int {
    kNotset = 0,
    kLoadError = 1,
    kModelError = 2,
    kPresolveError = 3,
    kSolveError = 4,
    kPostsolveError = 5,
    kModelEmpty = 6,
    kOptimal = 7,
    kInfeasible = 8,
    kUnboundedOrInfeasible = 9,
    kUnbounded = 10,
    kObjectiveBound = 11,
    kObjectiveTarget = 12,
    kTimeLimit = 13,
    kIterationLimit = 14,
    kUnknown = 15,
    kSolutionLimit = 16,
    kInterrupt = 17,
    kMemoryLimit = 18,
    kInterruptedBySolver = 19,
    kMin = kNotset,
    kMax = kInterruptedBySolver,
};

// Primal and dual solution statuses as held in HgInfo.
inline constexpr int kSolutionStatusNone = 0;
inline constexpr int kSolutionStatusInfeasible = 1;
inline constexpr int kSolutionStatusFeasible = 2;
inline constexpr int kBasisValidityInvalid = 0;
inline constexpr int kBasisValidityValid = 1;

std::string utilModelStatusToString(HgModelStatus model_status);
HgStatus hgStatusFromHgModelStatus(HgModelStatus model_status);
std::string utilSolutionStatusToString(int solution_status);
std::string utilBasisStatusToString(HgBasisStatus basis_status);
std::string utilBasisValidityToString(int basis_validity);
std::string utilPresolveRuleTypeToString(int rule_type);
// Ten characters, padded with spaces; empty for an unknown type.
std::string typeToString(HgVarType type);
// Two-letter code of a basis status with the entry's bounds: FX, LB, UB, BS, FR, NB; empty for an unknown one.
std::string statusToString(HgBasisStatus status, double lower, double upper);
// A nonbasic status that the bounds allow, on the preferred side where a finite bound permits it.
HgBasisStatus checkedVarHgNonbasicStatus(HgBasisStatus ideal_status, double lower, double upper);
// Developer summary of a pair of bound vectors: free, lower-only, upper-only, boxed and fixed counts.
void analyseModelBounds(const HgLogOptions& log_options, const char* message, int num_bounds,
                        const std::vector<double>& lower, const std::vector<double>& upper);

}  // namespace linh
