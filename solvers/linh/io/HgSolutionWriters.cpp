// LINH's solution files in the raw, sparse raw, pretty and old raw styles.
#include <algorithm>
#include <cmath>

#include "solvers/linh/io/HgModelUtils.h"
#include "solvers/linh/lp/HgHessian.h"

namespace linh {

namespace {

// Turns a solution, its basis and its objective into text, passing each piece through put.
// writeSolutionFile chooses a layout by style number and delegates the body to the writer of that
// layout, while the raw layouts share writeModelSolution, writePrimalSolution and the objective
// writers. The validity flags of the solution and the basis decide which vectors are read, so a
// vector whose flag is off may be empty. The numbers in the raw layouts and the objective lines go
// through valueText and so share one tolerance, whereas the pretty and old raw tables format
// theirs with printf conversions.
constexpr double kValueTolerance = 1e-13;

// The return value is a std::string built from the character data while the temporary that holds
// it still exists, so callers never keep a pointer into it.
std::string valueText(double value) { return hgDoubleToString(value, kValueTolerance).data(); }

void put(FILE* file, const HgLogOptions& log_options, const std::string& text) {
    hgFprintfString(file, log_options, text);
}

// "name value" lines of one kind after its count line.
void writeNameValues(FILE* file, const HgLogOptions& log_options, const char* kind, int count,
                     const std::vector<std::string>& names, const std::vector<double>& values) {
    put(file, log_options, hgFormatToString("# %s %d\n", kind, count));
    // Both vectors are indexed up to count without a check, so names and values must each hold at
    // least count entries.
    for (size_t k = 0; k < static_cast<size_t>(count); k++)
        put(file, log_options, names[k] + " " + valueText(values[k]) + "\n");
}

}  // namespace

// Only -1, 1, 2 and 3 are tested by number. Whatever remains takes the raw branch at the end,
// where 4 selects the sparse form and other numbers give the full one.
void writeSolutionFile(FILE* file, const HgOptions& options, const HgModel& model, const HgBasis& basis,
                       const HgSolution& solution, const HgInfo& info, HgModelStatus model_status, int style) {
    const HgLogOptions& log_options = options.log_options;
    const HgLp& lp = model.lp_;
    if (style == -1) {
        writeOldRawSolution(file, log_options, lp, basis, solution);
    } else if (style == 2 || style == 3) {
        // Styles 2 and 3 share one writer and differ only in the last argument, which is true for
        // style 2.
        writeGlpsolSolution(file, options, model, basis, solution, model_status, info, style == 2);
    } else if (style == 1) {
        const bool have_primal = solution.value_valid;
        const bool have_dual = solution.dual_valid;
        const bool have_basis = basis.valid;
        // An LP without integrality data passes null here, which drops the Type column from the
        // heading and from the lines alike. The row table below passes null in each case, since
        // rows have no type.
        writeModelBoundSolution(file, log_options, true, lp.num_col_, lp.col_lower_, lp.col_upper_, lp.col_names_,
                                have_primal, solution.col_value, have_dual, solution.col_dual, have_basis,
                                basis.col_status, lp.integrality_.empty() ? nullptr : lp.integrality_.data());
        writeModelBoundSolution(file, log_options, false, lp.num_row_, lp.row_lower_, lp.row_upper_, lp.row_names_,
                                have_primal, solution.row_value, have_dual, solution.row_dual, have_basis,
                                basis.row_status, nullptr);
        put(file, log_options, "\n");
        put(file, log_options, "Model_status: " + utilModelStatusToString(model_status) + "\n");
        put(file, log_options, "\n");
        put(file, log_options, "Objective value: " + valueText(info.objective_function_value) + "\n");
    } else {
        put(file, log_options, "Model_name = " + lp.model_name_ + "\n");
        put(file, log_options, "Model_status = " + utilModelStatusToString(model_status) + "\n");
        // The two header lines above have no blank line after them; the section heading written
        // first by writeModelSolution brings its own leading newline.
        writeModelSolution(file, log_options, model, solution, info, style == 4);
    }
}

// A section says "None" when its vector is not valid or its status is 0. Status 2 prints
// "Feasible" and other nonzero values print "Infeasible", so a point that violates the constraints
// is still written out in full.
void writeModelSolution(FILE* file, const HgLogOptions& log_options, const HgModel& model, const HgSolution& solution,
                        const HgInfo& info, bool sparse) {
    const HgLp& lp = model.lp_;
    put(file, log_options, "\n# Primal solution values\n");
    if (!solution.value_valid || info.primal_solution_status == 0) {
        put(file, log_options, "None\n");
    } else {
        put(file, log_options, info.primal_solution_status == 2 ? "Feasible\n" : "Infeasible\n");
        writeModelObjective(file, log_options, model, solution.col_value);
        writePrimalSolution(file, log_options, lp, solution.col_value, sparse);
        // A sparse file with primal values ends here, without row values or a dual section. When
        // the primal section is "None" this return is not reached and the dual section still
        // follows.
        if (sparse) return;
        writeNameValues(file, log_options, "Rows", lp.num_row_, lp.row_names_, solution.row_value);
    }
    put(file, log_options, "\n# Dual solution values\n");
    if (!solution.dual_valid || info.dual_solution_status == 0) {
        put(file, log_options, "None\n");
        return;
    }
    put(file, log_options, info.dual_solution_status == 2 ? "Feasible\n" : "Infeasible\n");
    writeNameValues(file, log_options, "Columns", lp.num_col_, lp.col_names_, solution.col_dual);
    writeNameValues(file, log_options, "Rows", lp.num_row_, lp.row_names_, solution.row_dual);
}

// In the sparse form the count is the negated number of nonzeros, and its sign tells the two forms
// apart. Values 0, 2.5, 0, -1 give "# Columns -2" followed by two lines that end in the indices 1
// and 3. The vector must hold at least num_col_ entries.
void writePrimalSolution(FILE* file, const HgLogOptions& log_options, const HgLp& lp,
                         const std::vector<double>& primal_solution, bool sparse) {
    const bool have_names = !lp.col_names_.empty();
    const size_t num_col = static_cast<size_t>(lp.num_col_);
    int count = lp.num_col_;
    if (sparse)
        count = -static_cast<int>(std::count_if(primal_solution.begin(), primal_solution.begin() + lp.num_col_,
                                                [](double v) { return v != 0; }));
    put(file, log_options, hgFormatToString("# Columns %d\n", count));
    for (size_t col = 0; col < num_col; col++) {
        const double value = primal_solution[col];
        // This test is the exact complement of the one used for the count, so the number of lines
        // matches the heading even for a NaN, which is counted and written, or a negative zero,
        // which is neither.
        if (sparse && value == 0) continue;
        // Without names each line carries the same placeholder, so a column is then identified by
        // its position, or by the appended index in the sparse form.
        std::string line = (have_names ? lp.col_names_[col] : std::string("NoName")) + " " + valueText(value);
        if (sparse) line += " " + std::to_string(col);
        put(file, log_options, line + "\n");
    }
    // The null test matters because fflush on a null pointer flushes every open output stream
    // instead of doing nothing.
    if (file != nullptr) std::fflush(file);
}

// Both parts stay in two-piece precision until the last step. With a linear part of 1e16 + 0.5 and
// a quadratic part of -1e16, the high pieces cancel to 0 and the low piece leaves 0.5; rounding
// each part to a double first would give 0.
void writeModelObjective(FILE* file, const HgLogOptions& log_options, const HgModel& model,
                         const std::vector<double>& primal_solution) {
    const HgCDouble lp_part = model.lp_.objectiveCDoubleValue(primal_solution);
    const HgCDouble quadratic_part = model.hessian_.objectiveCDoubleValue(primal_solution);
    double sum = 0;
    double error = 0;
    HgCDouble::twoSum(lp_part.hi, quadratic_part.hi, sum, error);
    const double value = sum + (error + lp_part.lo + quadratic_part.lo);
    writeObjectiveValue(file, log_options, value);
}

// Covers the linear objective and the LP's own terms only; a model with a Hessian needs
// writeModelObjective.
void writeLpObjective(FILE* file, const HgLogOptions& log_options, const HgLp& lp,
                      const std::vector<double>& primal_solution) {
    writeObjectiveValue(file, log_options, static_cast<double>(lp.objectiveCDoubleValue(primal_solution)));
}

void writeObjectiveValue(FILE* file, const HgLogOptions& log_options, double objective_value) {
    put(file, log_options, "Objective " + valueText(objective_value) + "\n");
}

void writeModelBoundSolution(FILE* file, const HgLogOptions& log_options, bool columns, int dim,
                             const std::vector<double>& lower, const std::vector<double>& upper,
                             const std::vector<std::string>& names, bool have_primal, const std::vector<double>& primal,
                             bool have_dual, const std::vector<double>& dual, bool have_basis,
                             const std::vector<HgBasisStatus>& status, const HgVarType* integrality) {
    put(file, log_options, columns ? "Columns\n" : "Rows\n");
    put(file, log_options,
        std::string("    Index Status        Lower        Upper       Primal         Dual") +
            (integrality != nullptr ? "  Type      " : "") + "  Name\n");
    for (size_t i = 0; i < static_cast<size_t>(dim); i++) {
        std::string code;
        // A status numbered above kNonbasic, or a basis that is not valid, leaves the code empty.
        // The %4s below then prints four blanks and the columns stay aligned.
        if (have_basis && static_cast<int>(status[i]) <= static_cast<int>(HgBasisStatus::kNonbasic))
            code = statusToString(status[i], lower[i], upper[i]);
        std::string line =
            hgFormatToString("%9d   %4s %12g %12g", static_cast<int>(i), code.c_str(), lower[i], upper[i]);
        // Thirteen blanks match the width of " %12g", so a missing value keeps the later columns
        // in place. The format shows six significant digits: 1234567.5 appears as 1.23457e+06, so
        // this table is for reading, not for restoring values.
        line += have_primal ? hgFormatToString(" %12g", primal[i]) : std::string(13, ' ');
        line += have_dual ? hgFormatToString(" %12g", dual[i]) : std::string(13, ' ');
        if (integrality != nullptr) line += "  " + typeToString(integrality[i]);
        line += "  " + names[i] + "\n";
        put(file, log_options, line);
    }
}

void writeOldRawSolution(FILE* file, const HgLogOptions& log_options, const HgLp& lp, const HgBasis& basis,
                         const HgSolution& solution) {
    const bool have_primal = solution.value_valid;
    const bool have_dual = solution.dual_valid;
    const bool have_basis = basis.valid;
    // With nothing valid the file gets no text at all, not even the line of dimensions.
    if (!have_primal && !have_dual && !have_basis) return;
    put(file, log_options,
        hgFormatToString("%d %d : Number of columns and rows for primal or dual solution or basis\n", lp.num_col_,
                         lp.num_row_));
    put(file, log_options, std::string(have_primal ? "T" : "F") + " Primal solution\n");
    put(file, log_options, std::string(have_dual ? "T" : "F") + " Dual solution\n");
    put(file, log_options, std::string(have_basis ? "T" : "F") + " Basis\n");
    // Each line holds just the parts flagged T in the header, in the order primal, dual, status.
    // Values 1.5 and 0 with status 1 give "1.5 0 1". The vectors of an absent part are passed in
    // but not indexed.
    const auto section = [&](const char* heading, int count, const std::vector<double>& value,
                             const std::vector<double>& dual, const std::vector<HgBasisStatus>& status) {
        put(file, log_options, heading);
        for (size_t k = 0; k < static_cast<size_t>(count); k++) {
            std::string line;
            if (have_primal) line += hgFormatToString("%.15g ", value[k]);
            if (have_dual) line += hgFormatToString("%.15g ", dual[k]);
            // The status is written as its enumerator's number, so renumbering HgBasisStatus would
            // change the meaning of existing files.
            if (have_basis) line += std::to_string(static_cast<int>(status[k]));
            put(file, log_options, line + "\n");
        }
    };
    section("Columns\n", lp.num_col_, solution.col_value, solution.col_dual, basis.col_status);
    section("Rows\n", lp.num_row_, solution.row_value, solution.row_dual, basis.row_status);
}

}  // namespace linh
