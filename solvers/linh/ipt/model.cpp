/*
 * Checks and copies the caller's linear program, scales it, and builds the equality form with an
 * identity block that the solver works on, as the primal or as the dual. Load drives the sequence:
 * the copy fills the user-form members, scaling edits them in place, and one of two builders turns
 * them into AI_, b_, c_, lb_ and ub_. The steps hand data on through the members, so their order
 * matters: the builders expect flipped and scaled data, and A_ is dropped once AI_ holds its
 * entries. Norms of the caller's data are taken before scaling, those of the solver form
 * afterwards.
 */
#include "solvers/linh/ipt/model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace linh::ipt {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

bool Finite(double v) { return std::isfinite(v); }

// Fixed notation with six decimals, as "%f" prints.
std::string Fixed(double v) {
    std::ostringstream s;
    s.setf(std::ios_base::fixed, std::ios_base::floatfield);
    s.precision(6);
    s << v;
    return s.str();
}

// The power-of-two factor that brings a row or column maximum into [0.5, 8).
double ScaleFactor(double maximum) {
    // frexp writes maximum as f * 2^e with f in [0.5, 1), so e from 0 to 3 is exactly the interval
    // [0.5, 8). A maximum of 0 yields e = 0 and factor 1, which leaves empty rows and columns
    // alone.
    int e = 0;
    std::frexp(maximum, &e);
    if (e >= 0 && e <= 3) return 1.0;
    // Outside the interval about half of the excess exponent is removed per call, because an entry
    // gets both a row and a column factor. For 1000, e is 10 and the factor is 2^-4; applied from
    // both sides it gives 1000 / 256, about 3.9.
    if (e < 0) return std::ldexp(1.0, (1 - e) / 2);
    return std::ldexp(1.0, -((e - 2) / 2));
}

// Smallest nonzero and largest absolute value of a range, 0 and 0 when empty.
struct Range {
    double min = kInf;
    double max = 0.0;
    void add(double v) {
        const double a = std::fabs(v);
        // Zeros are skipped, otherwise a single one would pin the minimum to 0.
        if (a == 0.0) return;
        min = std::min(min, a);
        max = std::max(max, a);
    }
    std::string text(const char* label) const {
        return label + Fixed(min == kInf ? 0.0 : min) + ", " + Fixed(max) + "] ";
    }
};

}  // namespace

int Model::Load(const Control& control, int num_constr, int num_var, const int* Ap, const int* Ai, const double* Ax,
                const double* rhs, const char* constr_type, double offset, const double* obj, const double* lb,
                const double* ub) {
    // The old model goes first, so a rejected program leaves an empty model and not the previous
    // one.
    clear();
    const int errflag = CopyInput(num_constr, num_var, Ap, Ai, Ax, rhs, constr_type, offset, obj, lb, ub);
    if (errflag != 0) {
        clear();
        return errflag;
    }
    control.hLog("Input number of variables        : " + std::to_string(num_var_));
    control.hLog("      Number of free variables   : " + std::to_string(num_free_var_));
    control.hLog("      Number of constraints      : " + std::to_string(num_constr_));
    control.hLog("      Number of equa constraints : " + std::to_string(num_eq_constr_));
    control.hLog("      Number of matrix entries   : " + std::to_string(num_entries_));
    // Must run before ScaleModel, which overwrites the matrix and vectors whose ranges are logged
    // here.
    PrintCoefficientRange(control);
    ScaleModel(control);

    // With -1 the shape decides: 100 variables are dualized from 201 constraints on, not at 200.
    // The values 0 and -2 select the primal, other values the dual. The product is formed in long
    // long so that doubling a large variable count cannot overflow.
    const int dualize = control.dualize();
    bool dual = false;
    if (dualize == -1)
        dual = 2 * static_cast<long long>(num_var_) < num_constr_;
    else
        dual = dualize != -2 && dualize != 0;
    if (dual)
        LoadDual();
    else
        LoadPrimal();
    // AI_ now holds the entries of A_, or of its transpose, so the working copy can go. Later
    // products with the user matrix have to read AI_.
    A_.clear();
    Transpose(AI_, AIt_);
    FindDenseColumns();

    norm_c_ = Infnorm(c_);
    // Covers the right-hand side and the finite bounds of the solver form together; infinite
    // bounds would make the norm useless.
    norm_bounds_ = Infnorm(b_);
    for (double v : lb_)
        if (Finite(v)) norm_bounds_ = std::max(norm_bounds_, std::fabs(v));
    for (double v : ub_)
        if (Finite(v)) norm_bounds_ = std::max(norm_bounds_, std::fabs(v));
    PrintPreprocessingLog(control);
    return 0;
}

void Model::clear() { *this = Model(); }

void Model::GetInfo(Info* info) const {
    info->num_var = num_var_;
    info->num_constr = num_constr_;
    info->num_entries = num_entries_;
    info->num_rows_solver = num_rows_;
    // num_cols_ leaves out the identity block, which adds one column per row. The entry count
    // below does include it.
    info->num_cols_solver = num_rows_ + num_cols_;
    info->num_entries_solver = AI_.entries();
    info->dualized = dualized_ ? 1 : 0;
    info->dense_cols = num_dense_cols_;
}

int Model::CopyInput(int num_constr, int num_var, const int* Ap, const int* Ai, const double* Ax, const double* rhs,
                     const char* constr_type, double offset, const double* obj, const double* lb, const double* ub) {
    if (!Ap || !Ai || !Ax || !rhs || !constr_type || !obj || !lb || !ub) return IPT_ERROR_argument_null;
    // Zero constraints are accepted, but at least one variable is required.
    if (num_constr < 0 || num_var <= 0) return IPT_ERROR_invalid_dimension;
    for (int i = 0; i < num_constr; i++)
        if (!Finite(rhs[i])) return IPT_ERROR_invalid_vector;
    for (int j = 0; j < num_var; j++)
        if (!Finite(obj[j])) return IPT_ERROR_invalid_vector;
    // A lower bound of -infinity and an upper bound of +infinity mean "no bound"; the opposite
    // infinities and NaN are refused. Equal bounds pass and describe a fixed variable.
    for (int j = 0; j < num_var; j++) {
        if (lb[j] == kInf || std::isnan(lb[j])) return IPT_ERROR_invalid_vector;
        if (ub[j] == -kInf || std::isnan(ub[j])) return IPT_ERROR_invalid_vector;
        if (lb[j] > ub[j]) return IPT_ERROR_invalid_vector;
    }
    for (int i = 0; i < num_constr; i++)
        if (constr_type[i] != '<' && constr_type[i] != '=' && constr_type[i] != '>') return IPT_ERROR_invalid_vector;
    if (Ap[0] != 0) return IPT_ERROR_invalid_matrix;
    // Starting at 0 and never decreasing makes Ap[num_var] a valid, nonnegative entry count, which
    // the loops over Ax and Ai below depend on.
    for (int j = 0; j < num_var; j++)
        if (Ap[j + 1] < Ap[j]) return IPT_ERROR_invalid_matrix;
    const int nz = Ap[num_var];
    for (int p = 0; p < nz; p++)
        if (!Finite(Ax[p])) return IPT_ERROR_invalid_matrix;
    {
        // marker[i] holds the last column that had an entry in row i, so a second entry of the
        // same column is found without clearing the array between columns. The start value -1
        // matches no column.
        std::vector<int> marker(usz(num_constr), -1);
        for (int j = 0; j < num_var; j++) {
            for (int p = Ap[j]; p < Ap[j + 1]; p++) {
                const int i = Ai[p];
                if (i < 0 || i >= num_constr) return IPT_ERROR_invalid_matrix;
                if (marker[usz(i)] == j) return IPT_ERROR_invalid_matrix;
                marker[usz(i)] = j;
            }
        }
    }

    // Members are written from here on, after the last check that can fail.
    num_constr_ = num_constr;
    num_var_ = num_var;
    num_entries_ = nz;
    constr_type_.assign(constr_type, constr_type + num_constr);
    num_eq_constr_ = static_cast<int>(std::count(constr_type_.begin(), constr_type_.end(), '='));
    boxed_vars_.clear();
    num_free_var_ = 0;
    for (int j = 0; j < num_var; j++) {
        // Fixed variables count as boxed too. The list stays valid after ScaleModel, because the
        // flip there touches columns with just one finite bound and positive scaling keeps finite
        // and infinite bounds apart.
        if (Finite(lb[j]) && Finite(ub[j])) boxed_vars_.push_back(j);
        if (lb[j] == -kInf && ub[j] == kInf) num_free_var_++;
    }
    obj_offset_ = offset;
    scaled_obj_ = Vector(num_var);
    scaled_rhs_ = Vector(num_constr);
    scaled_lbuser_ = Vector(num_var);
    scaled_ubuser_ = Vector(num_var);
    std::copy_n(obj, num_var, scaled_obj_.begin());
    std::copy_n(rhs, num_constr, scaled_rhs_.begin());
    std::copy_n(lb, num_var, scaled_lbuser_.begin());
    std::copy_n(ub, num_var, scaled_ubuser_.begin());
    A_.LoadFromArrays(num_constr, num_var, Ap, Ap + 1, Ai, Ax);

    // Taken from the unscaled data, so these norms fit residuals that have been scaled back to the
    // caller's units. norm_rhs_ also covers the finite variable bounds.
    norm_obj_ = Infnorm(scaled_obj_);
    norm_rhs_ = Infnorm(scaled_rhs_);
    for (double v : scaled_lbuser_)
        if (Finite(v)) norm_rhs_ = std::max(norm_rhs_, std::fabs(v));
    for (double v : scaled_ubuser_)
        if (Finite(v)) norm_rhs_ = std::max(norm_rhs_, std::fabs(v));
    return 0;
}

void Model::PrintCoefficientRange(const Control& control) const {
    Range matrix, rhs, obj, bounds;
    for (int p = 0; p < A_.entries(); p++) matrix.add(A_.value(p));
    for (double v : scaled_rhs_) rhs.add(v);
    for (double v : scaled_obj_) obj.add(v);
    for (double v : scaled_lbuser_)
        if (Finite(v)) bounds.add(v);
    for (double v : scaled_ubuser_)
        if (Finite(v)) bounds.add(v);
    control.hLog(matrix.text("Matrix range: ["));
    control.hLog(rhs.text("RHS range: ["));
    control.hLog(obj.text("Objective range: ["));
    control.hLog(bounds.text("Bounds range: ["));
}

void Model::ScaleModel(const Control& control) {
    flipped_vars_.clear();
    for (int j = 0; j < num_var_; j++) {
        // A variable with just an upper bound is replaced by its negative: x <= 5 becomes -x >=
        // -5, with its cost and matrix column negated. Afterwards a variable without a finite
        // lower bound is free, which LoadDual relies on. The index is recorded because the sign
        // change has to be undone for the caller.
        if (Finite(scaled_ubuser_[j]) && scaled_lbuser_[j] == -kInf) {
            // The lower bound must be set before the upper bound is overwritten with infinity.
            scaled_lbuser_[j] = -scaled_ubuser_[j];
            scaled_ubuser_[j] = kInf;
            double* values = A_.values();
            for (int p = A_.begin(j); p < A_.end(j); p++) values[p] = -values[p];
            scaled_obj_[j] = -scaled_obj_[j];
            flipped_vars_.push_back(j);
        }
    }
    colscale_ = Vector();
    rowscale_ = Vector();
    if (control.scale() > 0) EquilibrateMatrix();
    // With the matrix scaled as R * A * C, the variables become x / C. Costs are therefore
    // multiplied and bounds divided by the column factor, which leaves the objective value
    // unchanged. The factors are positive, so infinite bounds stay infinite.
    if (colscale_.size() > 0) {
        for (int j = 0; j < num_var_; j++) {
            scaled_obj_[j] *= colscale_[j];
            scaled_lbuser_[j] /= colscale_[j];
            scaled_ubuser_[j] /= colscale_[j];
        }
    }
    if (rowscale_.size() > 0)
        for (int i = 0; i < num_constr_; i++) scaled_rhs_[i] *= rowscale_[i];
}

void Model::EquilibrateMatrix() {
    const int m = num_constr_;
    const int n = num_var_;
    const int nz = A_.entries();
    const int* Ap = A_.colptr();
    const int* Ai = A_.rowidx();
    double* Ax = A_.values();
    // If each entry already has a magnitude in [0.5, 8), nothing is scaled and both scale vectors
    // stay empty, which ScaleModel reads as "no scaling". Stored zeros have exponent 0 and pass.
    bool in_range = true;
    for (int p = 0; p < nz && in_range; p++) {
        int e = 0;
        std::frexp(Ax[p], &e);
        if (e < 0 || e > 3) in_range = false;
    }
    if (in_range) return;

    colscale_ = Vector(n, 1.0);
    rowscale_ = Vector(m, 1.0);
    Vector colmax(n), rowmax(m), colfactor(n), rowfactor(m);
    // ScaleFactor moves a maximum only part of the way, so passes repeat until all factors are 1,
    // at most ten times. Powers of two change just the exponent, so no rounding error enters short
    // of underflow or overflow.
    for (int pass = 0; pass < 10; pass++) {
        rowmax = 0.0;
        for (int j = 0; j < n; j++) {
            double cmax = 0.0;
            for (int p = Ap[j]; p < Ap[j + 1]; p++) {
                const double a = std::fabs(Ax[p]);
                cmax = std::max(cmax, a);
                rowmax[Ai[p]] = std::max(rowmax[Ai[p]], a);
            }
            colmax[j] = cmax;
        }
        bool changed = false;
        for (int i = 0; i < m; i++) {
            rowfactor[i] = ScaleFactor(rowmax[i]);
            if (rowfactor[i] != 1.0) {
                rowscale_[i] *= rowfactor[i];
                changed = true;
            }
        }
        for (int j = 0; j < n; j++) {
            colfactor[j] = ScaleFactor(colmax[j]);
            if (colfactor[j] != 1.0) {
                colscale_[j] *= colfactor[j];
                changed = true;
            }
        }
        if (!changed) break;
        // Row and column maxima were both measured on the matrix as it stood at the start of the
        // pass, and both factors are applied together here.
        for (int j = 0; j < n; j++)
            for (int p = Ap[j]; p < Ap[j + 1]; p++) Ax[p] = Ax[p] * colfactor[j] * rowfactor[Ai[p]];
    }
}

void Model::LoadPrimal() {
    const int m = num_constr_;
    const int n = num_var_;
    dualized_ = false;
    num_rows_ = m;
    num_cols_ = n;
    AI_ = SparseMatrix(m, 0);
    AI_.reserve(A_.entries() + m);
    // Entries pushed before add_column form that column. User columns come first and the identity
    // last, so column n + i is the slack of row i.
    for (int j = 0; j < n; j++) {
        for (int p = A_.begin(j); p < A_.end(j); p++) AI_.push_back(A_.index(p), A_.value(p));
        AI_.add_column();
    }
    for (int i = 0; i < m; i++) {
        AI_.push_back(i, 1.0);
        AI_.add_column();
    }
    b_ = scaled_rhs_;
    // The slack costs c_[n + i] are not assigned below, so they depend on the vector starting at
    // zero.
    c_ = Vector(n + m);
    lb_ = Vector(n + m);
    ub_ = Vector(n + m);
    for (int j = 0; j < n; j++) {
        c_[j] = scaled_obj_[j];
        lb_[j] = scaled_lbuser_[j];
        ub_[j] = scaled_ubuser_[j];
    }
    // The slack is the right-hand side minus the row activity: a '<' row with right-hand side 10
    // and activity 7 has slack 3. Hence it is nonnegative for '<', nonpositive for '>' and fixed
    // at 0 for '='.
    for (int i = 0; i < m; i++) {
        switch (constr_type_[usz(i)]) {
            case '<':
                lb_[n + i] = 0.0;
                ub_[n + i] = kInf;
                break;
            case '>':
                lb_[n + i] = -kInf;
                ub_[n + i] = 0.0;
                break;
            default:
                lb_[n + i] = 0.0;
                ub_[n + i] = 0.0;
                break;
        }
    }
}

// Builds A'y - zu + zl = c, with one row per user variable. The columns are y for the constraints,
// zu for the boxed variables, then zl as the identity block. Three constraints and two variables,
// one of them boxed, give 2 rows and 3 + 1 + 2 columns, of which num_cols_ counts the first 4.
void Model::LoadDual() {
    const int m = num_constr_;
    const int n = num_var_;
    const int nb = static_cast<int>(boxed_vars_.size());
    dualized_ = true;
    num_rows_ = n;
    num_cols_ = m + nb;
    const SparseMatrix At = Transpose(A_);
    AI_ = SparseMatrix(n, 0);
    AI_.reserve(At.entries() + nb + n);
    for (int i = 0; i < m; i++) {
        for (int p = At.begin(i); p < At.end(i); p++) AI_.push_back(At.index(p), At.value(p));
        AI_.add_column();
    }
    // After the flip a finite upper bound occurs only together with a finite lower one, so boxed
    // variables are the ones that need a zu column.
    for (int j : boxed_vars_) {
        AI_.push_back(j, -1.0);
        AI_.add_column();
    }
    for (int j = 0; j < n; j++) {
        AI_.push_back(j, 1.0);
        AI_.add_column();
    }
    b_ = scaled_obj_;
    const int nc = num_cols_;
    c_ = Vector(nc + n);
    lb_ = Vector(nc + n);
    ub_ = Vector(nc + n);
    // The dual maximises rhs'y + lb'zl - ub'zu while the solver minimises, so the costs here and
    // below carry the opposite signs. The row type sets the sign of y: nonpositive for '<',
    // nonnegative for '>', free for '='.
    for (int i = 0; i < m; i++) {
        c_[i] = -scaled_rhs_[i];
        switch (constr_type_[usz(i)]) {
            case '<':
                lb_[i] = -kInf;
                ub_[i] = 0.0;
                break;
            case '>':
                lb_[i] = 0.0;
                ub_[i] = kInf;
                break;
            default:
                lb_[i] = -kInf;
                ub_[i] = kInf;
                break;
        }
    }
    for (int k = 0; k < nb; k++) {
        const int j = boxed_vars_[usz(k)];
        c_[m + k] = scaled_ubuser_[j];
        lb_[m + k] = 0.0;
        ub_[m + k] = kInf;
    }
    // A free variable has no lower-bound multiplier, so its zl is fixed at 0 with zero cost; using
    // its infinite bound as cost would spoil c_.
    for (int j = 0; j < n; j++) {
        const bool has_lb = Finite(scaled_lbuser_[j]);
        c_[nc + j] = has_lb ? -scaled_lbuser_[j] : 0.0;
        lb_[nc + j] = 0.0;
        ub_[nc + j] = has_lb ? kInf : 0.0;
    }
}

void Model::FindDenseColumns() {
    num_dense_cols_ = 0;
    // No column can have more than num_rows_ entries, so this threshold means that none is dense.
    dense_min_nz_ = num_rows_ + 1;
    std::vector<int> counts(usz(num_cols_));
    for (int j = 0; j < num_cols_; j++) counts[usz(j)] = AI_.end(j) - AI_.begin(j);
    std::sort(counts.begin(), counts.end());
    for (int j = 1; j < num_cols_; j++) {
        const int count = counts[usz(j)];
        // Looks for the first jump in the sorted counts; that column and all longer ones are
        // dense. Counts 2, 3, 60 give one dense column and threshold 60, since 60 exceeds max(40,
        // 30). The floor of 40 keeps short columns from counting as dense.
        if (count > std::max(40, 10 * counts[usz(j) - 1])) {
            num_dense_cols_ = num_cols_ - j;
            dense_min_nz_ = count;
            break;
        }
    }
    // With more than 1000 such columns the split is given up and all columns are treated as
    // ordinary.
    if (num_dense_cols_ > 1000) {
        num_dense_cols_ = 0;
        dense_min_nz_ = num_rows_ + 1;
    }
}

void Model::PrintPreprocessingLog(const Control& control) const {
    control.hLog(std::string("Preprocessing - Dualized model: ") + (dualized_ ? "yes" : "no") +
                 ";   Number of dense columns: " + std::to_string(num_dense_cols_));
    if (control.scale() > 0) {
        double smallest = kInf, largest = 0.0;
        for (double v : colscale_) smallest = std::min(smallest, v), largest = std::max(largest, v);
        for (double v : rowscale_) smallest = std::min(smallest, v), largest = std::max(largest, v);
        // Empty scale vectors mean the matrix was already in range, so the factors are reported as
        // 1 and not as the start values infinity and 0.
        if (colscale_.size() == 0 && rowscale_.size() == 0) smallest = largest = 1.0;
        control.hLog("Range of scaling factors: [" + Fixed(smallest) + ", " + Fixed(largest) + "]");
    }
    control.hLog("Scaled cost norm: " + Fixed(norm_c_) + "; Scaled bounds norm: " + Fixed(norm_bounds_));
}

}  // namespace linh::ipt
