// The solution report in the Glpsol layout: raw (one tagged record per line)
// or pretty (summary, row and column tables, optimality check). The report
// counts the objective as one extra row, the cost row.
#include <algorithm>
#include <cmath>

#include "solvers/linh/io/HgModelUtils.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/lp/HgKkt.h"

namespace linh {

namespace {

constexpr double kGlpsolTolerance = 1e-13;
constexpr double kCostRowTolerance = 1e-12;
constexpr double kSmall = 1e-9;

// The string is built from the returned object's data before that temporary is destroyed, so the
// caller owns its own copy.
std::string valueText(double value, double tolerance) { return hgDoubleToString(value, tolerance).data(); }

// The pretty and raw codes of a basis status.
const char* prettyCode(HgBasisStatus status, double lower, double upper) {
    // Nonbasic at either bound gives NS when the two bounds are equal, so a column fixed at 4
    // shows NS whether its status is kLower or kUpper. Each code is two characters wide, which the
    // table's alignment relies on.
    switch (status) {
        case HgBasisStatus::kLower: return lower == upper ? "NS" : "NL";
        case HgBasisStatus::kBasic: return "B ";
        case HgBasisStatus::kUpper: return lower == upper ? "NS" : "NU";
        case HgBasisStatus::kZero: return "NF";
        default: return "??";
    }
}

// Same cases as prettyCode, in the one-letter form of the raw records; the two switches have to be
// kept in step.
const char* rawCode(HgBasisStatus status, double lower, double upper) {
    switch (status) {
        case HgBasisStatus::kLower: return lower == upper ? "s" : "l";
        case HgBasisStatus::kBasic: return "b";
        case HgBasisStatus::kUpper: return lower == upper ? "s" : "u";
        case HgBasisStatus::kZero: return "f";
        default: return "?";
    }
}

const char* solutionStatusCode(int status) {
    switch (status) {
        case 2: return "f";
        case 1: return "i";
        case 0: return "u";
        default: return "?";
    }
}

// Grades a relative error, bounds included: 1e-9 is still high, 5e-7 is medium, 2e-4 is low. Above
// 1e-3, and for NaN, since its comparisons all fail, the result is empty, and check() then prints
// its own failure text.
std::string quality(double relative) {
    if (relative <= 1e-9) return "High quality";
    if (relative <= 1e-6) return "Medium quality";
    if (relative <= 1e-3) return "Low quality";
    return "";
}

// Everything one report needs besides the records passed in.
struct GlpsolReport {
    // The struct is filled by position in writeGlpsolSolution, so a field added or moved here
    // needs the same change there. The reference members borrow the caller's objects, so a report
    // must not outlive them.
    FILE* file;
    const HgLogOptions& log_options;
    const HgLp& lp;
    const HgBasis& basis;
    const HgSolution& solution;
    bool raw;
    bool is_mip = false;
    bool have_duals = false;
    std::string objective_name;
    double objective = 0;       // 0 when the model has no objective
    double cost_row_value = 0;  // the information record's objective
    int cost_row = 0;           // position among the reported rows, from 1; 0: not reported

    void put(const std::string& text) const { hgFprintfString(file, log_options, text); }

    // One row or column line; `index` counts within its kind.
    void entry(int number, const std::string& name, bool column, size_t index) const {
        const double lower = column ? lp.col_lower_[index] : lp.row_lower_[index];
        const double upper = column ? lp.col_upper_[index] : lp.row_upper_[index];
        const double value = column ? solution.col_value[index] : solution.row_value[index];
        const double dual = column ? solution.col_dual[index] : solution.row_dual[index];
        const HgBasisStatus status = column ? basis.col_status[index] : basis.row_status[index];
        // Used only for the "* " mark in the pretty table when there is no valid basis. The size
        // test guards against an integrality vector that is empty or short.
        const bool integer =
            column && is_mip && index < lp.integrality_.size() && lp.integrality_[index] != HgVarType::kContinuous;
        // Raw records carry no name, only the kind letter (i for a row, j for a column) and the
        // number. A MIP record then has just the value; otherwise code, value and dual follow, and
        // without a basis or duals their places stay empty while the separating blanks are still
        // written.
        if (raw) {
            std::string line = hgFormatToString("%s%d ", column ? "j " : "i ", number);
            if (is_mip) {
                line += valueText(value, kGlpsolTolerance) + "\n";
            } else {
                line += std::string(basis.valid ? rawCode(status, lower, upper) : "") + " " +
                        valueText(value, kGlpsolTolerance) + " ";
                if (have_duals) line += valueText(dual, kGlpsolTolerance);
                line += "\n";
            }
            put(line);
            return;
        }
        std::string line = hgFormatToString("%6d ", number);
        // A name over 12 characters would push the table out of line, so it ends its own line and
        // the next one starts with 20 blanks: 6 for the number, 1 blank, 12 for the name, 1 blank.
        if (name.size() <= 12) {
            line += hgFormatToString("%-12s ", name.c_str());
        } else {
            put(line + name + "\n");
            line = std::string(20, ' ');
        }
        const char* code = basis.valid ? prettyCode(status, lower, upper) : (integer ? "* " : "  ");
        line += std::string(code) + " ";
        // Values within 1e-9 of zero print as a plain 0, which also drops the sign of a negative
        // zero.
        line += hgFormatToString("%13.6g ", std::fabs(value) <= kSmall ? 0.0 : value);
        // A lower bound of minus infinity leaves its 13 characters blank, and an upper bound of
        // plus infinity does the same below, so the later columns keep their place. With equal
        // bounds the value appears once, under the lower bound, and "=" stands in the upper
        // column.
        line += std::isinf(lower) && lower < 0 ? hgFormatToString("%13s ", "") : hgFormatToString("%13.6g ", lower);
        if (lower == upper) {
            line += hgFormatToString("%13s ", "=");
        } else {
            line += std::isinf(upper) && upper > 0 ? hgFormatToString("%13s ", "") : hgFormatToString("%13.6g ", upper);
        }
        // The marginal is shown for nonbasic entries only, so it needs a valid basis as well as
        // duals; a tiny one shows as "< eps" instead of a number.
        if (have_duals && basis.valid && status != HgBasisStatus::kBasic)
            line += std::fabs(dual) <= kSmall ? hgFormatToString("%13s", "< eps") : hgFormatToString("%13.6g ", dual);
        put(line + "\n");
    }

    void costRow(int number) const {
        writeGlpsolCostRow(file, log_options, raw, is_mip, number, objective_name, cost_row_value);
    }

    // Numbers the rows from 1 and slips the cost row in at its position, shifting the rows after
    // it. With 3 rows and cost_row 2, the model's first row is 1, the cost row is 2, and the other
    // two become 3 and 4. Position num_row_ + 1 is never met inside the loop, so it is handled
    // after it; cost_row 0 matches neither test.
    void rows() const {
        int number = 1;
        for (size_t row = 0; row < static_cast<size_t>(lp.num_row_); row++) {
            if (number == cost_row) costRow(number++);
            entry(number++, lp.row_names_[row], false, row);
        }
        if (cost_row == lp.num_row_ + 1) costRow(number);
    }

    void columns() const {
        for (size_t col = 0; col < static_cast<size_t>(lp.num_col_); col++)
            entry(static_cast<int>(col) + 1, lp.col_names_[col], true, col);
    }

    // Column titles and the rule under them, with the same widths as the lines from entry(). The
    // passed heading must be 20 characters long to cover the number and name fields; without a
    // basis, blanks hold the status column's place.
    void heading(const char* kind_heading) const {
        put(std::string(kind_heading) + (basis.valid ? "St" : "  ") + "   Activity     Lower bound   Upper bound" +
            (have_duals ? "    Marginal" : "") + "\n");
        put(std::string("------ ------------ ") + (basis.valid ? "--" : "  ") +
            " ------------- ------------- -------------" + (have_duals ? " -------------" : "") + "\n");
    }

    // One group of the optimality check.
    void check(const char* tag, const HgError& error, bool mixed, const char* wrong) const {
        // Turns a 0-based index into the number shown, with 0 standing for no error at all. In a
        // mixed group the columns come first and the rows after them: with 3 columns, index 1
        // reads "column 2" and index 4 reads "row 2".
        const auto place = [&](int index, double value) -> std::string {
            const int shown = value == 0 ? 0 : index + 1;
            if (!mixed) return hgFormatToString("%d", shown);
            if (shown > lp.num_col_) return hgFormatToString("row %d", shown - lp.num_col_);
            if (shown >= 1) return hgFormatToString("column %d", shown);
            return "row 0";
        };
        // In a mixed group the text from place() already says row or column, so no kind is put
        // before it.
        const char* kind = std::string(tag) == "DE" ? "column " : (mixed ? "" : "row ");
        put(hgFormatToString("KKT.%s: max.abs.err = %.2e on %s%s\n", tag, error.absolute_value, kind,
                             place(error.absolute_index, error.absolute_value).c_str()));
        put(hgFormatToString("        max.rel.err = %.2e on %s%s\n", error.relative_value, kind,
                             place(error.relative_index, error.relative_value).c_str()));
        const std::string judged = quality(error.relative_value);
        // An empty grade means the relative error is too large for any quality level, and the
        // group's own failure message takes its place.
        put(hgFormatToString("%8s%s\n", "", judged.empty() ? wrong : judged.c_str()));
    }
};

}  // namespace

// Writes the objective as if it were a basic row without bounds: raw gives it code b and a dual of
// 0, pretty gives it B and two blank bound fields. For a MIP the code and the dual are left out,
// as entry() does in raw. The widths, and the line break after a name over 12 characters, match
// entry() so that the row lines up with the others.
void writeGlpsolCostRow(FILE* file, const HgLogOptions& log_options, bool raw, bool is_mip, int row_id,
                        const std::string& objective_name, double objective_function_value) {
    std::string line;
    if (raw) {
        line = hgFormatToString("i %d ", row_id) + (is_mip ? "" : "b ") +
               valueText(objective_function_value, kCostRowTolerance) + (is_mip ? "" : " 0") + "\n";
    } else {
        line = hgFormatToString("%6d ", row_id);
        line += objective_name.size() <= 12 ? hgFormatToString("%-12s ", objective_name.c_str())
                                            : objective_name + "\n" + std::string(20, ' ');
        line += is_mip ? "   " : "B  ";
        line += hgFormatToString("%13.6g %13s %13s \n", objective_function_value, "", "");
    }
    hgFprintfString(file, log_options, line);
}

void writeGlpsolSolution(FILE* file, const HgOptions& options, const HgModel& model, const HgBasis& basis,
                         const HgSolution& solution, HgModelStatus model_status, const HgInfo& info, bool raw) {
    const HgLogOptions& log_options = options.log_options;
    const HgLp& lp = model.lp_;
    GlpsolReport report{file, log_options, lp, basis, solution, raw, false, false, std::string(), 0.0, 0.0, 0};
    // Zero costs don't count, so a cost vector full of zeros is treated like a model without
    // linear costs.
    const int cost_nonzeros =
        static_cast<int>(std::count_if(lp.col_cost_.begin(), lp.col_cost_.end(), [](double c) { return c != 0; }));
    const bool empty_cost_row = cost_nonzeros == 0;
    // A Hessian alone is enough for an objective, even when the cost row has no entries.
    const bool has_objective = !empty_cost_row || model.hessian_.dim_ != 0;
    const bool artificial_cost_row = lp.objective_name_ == "R0000000";
    int num_integer = 0;
    int num_binary = 0;
    // Integer columns are counted only if there is one type per column; otherwise the counts stay
    // 0 and the model is reported as an LP.
    if (lp.num_col_ > 0 && lp.integrality_.size() == static_cast<size_t>(lp.num_col_)) {
        for (size_t col = 0; col < lp.integrality_.size(); col++) {
            if (lp.integrality_[col] == HgVarType::kContinuous) continue;
            num_integer++;
            // Any column that isn't continuous counts as binary when its bounds are exactly 0 and
            // 1, whatever its declared type.
            if (lp.col_lower_[col] == 0 && lp.col_upper_[col] == 1) num_binary++;
        }
    }
    report.is_mip = num_integer > 0;
    report.have_duals = solution.dual_valid;
    report.objective_name = lp.objective_name_;
    report.objective = has_objective ? info.objective_function_value : 0;
    report.cost_row_value = info.objective_function_value;
    const int m = lp.num_row_;
    const int location = options.glpsol_cost_row_location;
    if (artificial_cost_row)
        hgLogUser(log_options, HgLogType::kWarning,
                  "The cost row name of <%s> is assumed to be artificial and will not be reported in the Glpsol "
                  "solution file\n",
                  lp.objective_name_.c_str());
    // Chooses the cost row's position among the reported rows. With m = 5, location 3 puts it
    // third, while 9 or -2 puts it last, as row 6. Location -1 matches no branch, so cost_row
    // stays 0 and the row is left out. Location 0 takes the place stored in the model.
    if (location < -1 || location > m) {
        report.cost_row = m + 1;
    } else if (location == 0) {
        if (!(empty_cost_row && artificial_cost_row)) {
            if (lp.cost_row_location_ >= 0) {
                // The stored location counts from 0, the reported position from 1; a negative
                // location means the place isn't known.
                report.cost_row = lp.cost_row_location_ + 1;
            } else {
                report.cost_row = m + 1;
                hgLogUser(log_options, HgLogType::kWarning,
                          "The cost row for the Glpsol solution file is reported last since there is no indication "
                          "of where it should be\n");
            }
        }
    } else if (location >= 1) {
        report.cost_row = location;
    }
    const bool report_cost_row = report.cost_row > 0;
    const int reported_rows = m + (report_cost_row ? 1 : 0);
    // The costs are added only if their row is reported, so the count agrees with the rows listed.
    const int reported_nonzeros = lp.a_matrix_.numNz() + (report_cost_row ? cost_nonzeros : 0);

    const char* lp_text = "UNDEFINED";
    const char* mip_text = "UNDEFINED";
    const char* mip_code = "u";
    // The model status is decided first; a feasible point is mentioned only when the status is
    // none of these three. The LP and MIP texts are set side by side, and is_mip picks between
    // them when the status line is written.
    if (model_status == HgModelStatus::kOptimal) {
        lp_text = "OPTIMAL";
        mip_text = "INTEGER OPTIMAL";
        mip_code = "o";
    } else if (model_status == HgModelStatus::kInfeasible) {
        lp_text = "INFEASIBLE (FINAL)";
        mip_text = "INTEGER EMPTY";
        mip_code = "n";
    } else if (model_status == HgModelStatus::kUnbounded) {
        lp_text = "UNBOUNDED";
        mip_text = "UNBOUNDED";
    } else if (info.primal_solution_status == 2) {
        lp_text = "FEASIBLE";
        mip_text = "INTEGER NON-OPTIMAL";
        mip_code = "f";
    }

    // In the raw layout the summary lines are comment records, so each gets the "c " prefix.
    std::string prefix = raw ? "c " : "";
    report.put(hgFormatToString("%s%-12s%s\n", prefix.c_str(), "Problem:", lp.model_name_.c_str()));
    report.put(hgFormatToString("%s%-12s%d\n", prefix.c_str(), "Rows:", reported_rows));
    std::string columns_line = hgFormatToString("%s%-12s%d", prefix.c_str(), "Columns:", lp.num_col_);
    if (!raw && report.is_mip)
        columns_line += hgFormatToString(" (%d integer, including %d binary)", num_integer, num_binary);
    report.put(columns_line + "\n");
    report.put(hgFormatToString("%s%-12s%d\n", prefix.c_str(), "Non-zeros:", reported_nonzeros));
    report.put(hgFormatToString("%s%-12s%s\n", prefix.c_str(), "Status:", report.is_mip ? mip_text : lp_text));
    // The problem summary is still written without valid info; the objective and all that follows
    // depend on it.
    if (!info.valid) return;
    const std::string objective_label =
        has_objective && !lp.objective_name_.empty() ? lp.objective_name_ + " = " : std::string();
    report.put(hgFormatToString("%s%-12s%s%.10g (%s)\n", prefix.c_str(), "Objective:", objective_label.c_str(),
                                report.objective, lp.sense_ == ObjSense::kMinimize ? "MINimum" : "MAXimum"));
    // The separator line after the summary is a bare "c" in raw, without the trailing blank, and
    // an empty line in pretty.
    if (raw) prefix = "c";
    report.put(prefix + "\n");

    if (raw) {
        // The solution record gives kind, row count, column count, status and objective. An LP
        // with 3 rows plus the cost row, 2 columns and both solution statuses 2 starts "s bas 4 2
        // f f"; a MIP has the single mip_code letter there. The row count includes the cost row,
        // as the records below do.
        std::string line = hgFormatToString("s %s %d %d ", report.is_mip ? "mip" : "bas", reported_rows, lp.num_col_);
        if (report.is_mip) {
            line += mip_code;
        } else {
            line += std::string(solutionStatusCode(info.primal_solution_status)) + " " +
                    solutionStatusCode(info.dual_solution_status);
        }
        report.put(line + " " + valueText(report.objective, kGlpsolTolerance) + "\n");
        // The row and column records index the solution's value vectors, so they are written only
        // when those values are valid.
        if (!solution.value_valid) return;
        report.rows();
        report.columns();
        report.put("e o f\n");
        return;
    }
    if (!solution.value_valid) return;
    report.heading("   No.   Row name   ");
    report.rows();
    report.put("\n");
    report.heading("   No. Column name  ");
    report.columns();

    // The residuals are computed afresh into local objects, because the caller's info is const and
    // stays as it was passed in.
    HgInfo local_info;
    HgPrimalDualErrors errors;
    getLpKktFailures(options, lp, solution, basis, local_info, errors, true);
    report.put("\n");
    report.put(report.is_mip ? "Integer feasibility conditions:\n" : "Karush-Kuhn-Tucker optimality conditions:\n");
    report.put("\n");
    report.check("PE", errors.glpsol_primal_residual, false, "PRIMAL SOLUTION IS WRONG");
    // The two bound groups (PB and DB) can point at a column or a row, hence the mixed flag; PE
    // refers to rows only and DE to columns only.
    report.check("PB", errors.glpsol_primal_infeasibility, true, "PRIMAL SOLUTION IS INFEASIBLE");
    // Without valid duals the check ends after the primal groups.
    if (report.have_duals) {
        report.check("DE", errors.glpsol_dual_residual, false, "DUAL SOLUTION IS WRONG");
        report.check("DB", errors.glpsol_dual_infeasibility, true, "DUAL SOLUTION IS INFEASIBLE");
    }
    report.put("End of output\n");
}

}  // namespace linh
