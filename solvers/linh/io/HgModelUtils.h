#pragma once
// Names in model files and LINH's solution files.
//
// Before a model, basis or solution is written, normaliseNames makes the
// column and row names of the LP complete, free of repeats and usable in the
// file kind about to be written, and reports each repair as a warning. The
// solution writers produce the styles of `write_solution_style`: -1 old raw,
// 0 raw, 1 pretty, 2 and 3 the Glpsol-style report (raw and pretty), 4
// sparse raw; any other value writes the raw style.

#include <cstdio>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgFileType.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"
#include "solvers/linh/util/HgVarType.h"

namespace linh {

class HgHessian;
class HgModel;

// Bytes allowed in a name of an LP file, anywhere and as its first byte.
extern const std::string kLegalLpFileColRowNameChar;
extern const std::string kLegalLpFileColRowNameFirstChar;

// Columns, then rows; warning when either was repaired, else OK.
HgStatus normaliseNames(const HgLogOptions& log_options, HgLp& lp, HgFileType file_type);
HgStatus normaliseNames(const HgLogOptions& log_options, bool column, int num_name_required, std::string& name_prefix,
                        int& name_suffix, std::vector<std::string>& names, HgNameHash& name_hash, HgFileType file_type);

// Some name holds a byte outside the LP file's name set.
bool hasIllegalNameForLpFile(const std::vector<std::string>& names);
// Every space becomes an underscore; whether there was one.
bool replaceSpacesByUnderscores(std::string& name);
bool hasNamesWithSpaces(const HgLogOptions& log_options, bool column, const std::vector<std::string>& names);
bool hasNamesWithSpaces(const HgLogOptions& log_options, const HgLp& lp);
int maxNameLength(const std::vector<std::string>& names);
int maxNameLength(const HgLp& lp);
// A name for the objective that no (trimmed) row name equals: the LP's own
// objective name when set, else "Obj" or "NoObj", numbered when needed.
std::string findModelObjectiveName(const HgLp* lp, const HgHessian* hessian);

// ---- solution files ----
void writeSolutionFile(FILE* file, const HgOptions& options, const HgModel& model, const HgBasis& basis,
                       const HgSolution& solution, const HgInfo& info, HgModelStatus model_status, int style);
void writeModelSolution(FILE* file, const HgLogOptions& log_options, const HgModel& model, const HgSolution& solution,
                        const HgInfo& info, bool sparse);
void writePrimalSolution(FILE* file, const HgLogOptions& log_options, const HgLp& lp,
                         const std::vector<double>& primal_solution, bool sparse);
void writeModelBoundSolution(FILE* file, const HgLogOptions& log_options, bool columns, int dim,
                             const std::vector<double>& lower, const std::vector<double>& upper,
                             const std::vector<std::string>& names, bool have_primal, const std::vector<double>& primal,
                             bool have_dual, const std::vector<double>& dual, bool have_basis,
                             const std::vector<HgBasisStatus>& status, const HgVarType* integrality);
void writeModelObjective(FILE* file, const HgLogOptions& log_options, const HgModel& model,
                         const std::vector<double>& primal_solution);
void writeLpObjective(FILE* file, const HgLogOptions& log_options, const HgLp& lp,
                      const std::vector<double>& primal_solution);
void writeObjectiveValue(FILE* file, const HgLogOptions& log_options, double objective_value);
void writeOldRawSolution(FILE* file, const HgLogOptions& log_options, const HgLp& lp, const HgBasis& basis,
                         const HgSolution& solution);
// The report in the layout of the Glpsol solution report, raw or pretty.
void writeGlpsolSolution(FILE* file, const HgOptions& options, const HgModel& model, const HgBasis& basis,
                         const HgSolution& solution, HgModelStatus model_status, const HgInfo& info, bool raw);
void writeGlpsolCostRow(FILE* file, const HgLogOptions& log_options, bool raw, bool is_mip, int row_id,
                        const std::string& objective_name, double objective_function_value);

}  // namespace linh
