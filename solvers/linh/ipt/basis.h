#pragma once
// The simplex-type basis of the interior point solver over the n structural
// and m slack variables of the model's matrix [A I]: exactly m variables are
// basic. The basis keeps the LU factorisation of its basis matrix B (the
// columns of its basic variables in position order) current through column
// replacements, and offers solves, tableau rows, exchanges guarded by a
// stability check, basic solutions, estimates and statistics.
//
// Position code of variable j: -2 nonbasic fixed, -1 nonbasic, 0 <= c < m
// basic at position c, m <= c < 2m basic at position c-m and free (never
// moved out).

#include <memory>
#include <vector>

#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/indexed_vector.h"
#include "solvers/linh/ipt/info.h"
#include "solvers/linh/ipt/lu_update.h"
#include "solvers/linh/ipt/model.h"
#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {

// Results of the basis operations beside the model's error flags.
enum BasisError : int {
    IPT_ERROR_basis_singular = 301,  // dependent columns were replaced by slacks
    IPT_ERROR_basis_too_ill = 306,   // an update failed on fresh factors at the tightest tolerance
};

class Basis {
public:
    enum VariableStatus { NONBASIC_FIXED = -2, NONBASIC = -1, BASIC = 0, BASIC_FREE = 1 };

    // Installs and factorises the slack basis.
    Basis(const Control& control, const Model& model);

    const Model& model() const { return model_; }

    int BasicVariable(int p) const { return basic_vars_[usz(p)]; }
    int PositionOf(int j) const {
        const int c = position_code_[usz(j)];
        return c < 0 ? -1 : (c >= rows() ? c - rows() : c);
    }
    int StatusOf(int j) const;
    bool IsBasic(int j) const { return position_code_[usz(j)] >= 0; }
    bool IsNonbasic(int j) const { return position_code_[usz(j)] < 0; }
    int code(int j) const { return position_code_[usz(j)]; }
    const std::vector<int>& basic_vars() const { return basic_vars_; }

    int SetToSlackBasis();
    // One code per variable: -2, -1, 0 (basic) or 1 (basic free). 107 when
    // a code is invalid or not exactly m are basic (nothing changes).
    int Load(const int* basic_status);

    void FixNonbasicVariable(int j);
    void FreeBasicVariable(int j);
    void UnfixVariables();
    void UnfreeVariables();

    // 0, or 301 when B was singular (dependent positions now hold slacks).
    int Factorize();
    bool FactorizationIsFresh() const { return factorization_fresh_; }
    void GetLuFactors(SparseMatrix* L, SparseMatrix* U, int* rowperm, int* colperm) const;

    void SolveDense(const Vector& rhs, Vector& lhs, char trans) const;
    // Nonbasic j: FTRAN of its column; basic j: BTRAN of its position.
    void SolveForUpdate(int j, IndexedVector& lhs);
    void SolveForUpdate(int j);
    // Row p of B^-1 (p the position of basic jb) in btran, and the tableau
    // row over the nonbasic variables in row (fixed ones skipped on request).
    void TableauRow(int jb, IndexedVector& btran, IndexedVector& row, bool ignore_fixed);
    // Replaces basic jb by nonbasic jn when the update passes its stability
    // test. sys > 0: the FTRAN of jn is missing; < 0: the BTRAN of jb; 0: none.
    int ExchangeIfStable(int jb, int jn, double tableau_entry, int sys, bool* exchanged);

    // x at basic, y, and z at nonbasic variables from x at nonbasic and z at
    // basic variables.
    void ComputeBasicSolution(Vector& x, Vector& y, Vector& z) const;
    double MinSingularValue() const;
    void SymbolicInvert(int* rowcounts, int* colcounts) const;
    double DensityInverse() const;

    // Construction from column weights (+inf: must be basic, 0: must be
    // nonbasic, larger: better), crash and repair.
    void ConstructBasisFromWeights(const double* colweights, Info* info);
    // The crash basis and its repair (each factorization heeds the time
    // limit: a stopped one throws LuInterrupted).
    void CrashAndRepair(const double* colweights, Info* info);
    void CrashBasis(const double* colweights);
    void Repair(Info* info);
    void PivotFreeVariablesIntoBasis(const double* colweights, Info* info);
    void PivotFixedVariablesOutOfBasis(const double* colweights, Info* info);

    int factorizations() const { return num_factorizations_; }
    int updates_total() const { return num_updates_; }
    double frac_ftran_sparse() const { return 1.0 * num_ftran_sparse_ / num_ftran_; }
    double frac_btran_sparse() const { return 1.0 * num_btran_sparse_ / num_btran_; }
    double time_factorize() const { return time_factorize_; }
    double time_ftran() const { return time_ftran_; }
    double time_btran() const { return time_btran_; }
    double time_update() const { return time_update_; }
    double mean_fill() const;
    double max_fill() const;
    void reportBasisData() const;

private:
    int rows() const { return model_.rows(); }
    int cols() const { return model_.cols(); }
    int AdaptToSingularFactorization();
    bool TightenLuPivotTol();
    void CrashFactorize(int* num_dropped);
    void CrashExchange(int jb, int jn, double tableau_entry, int sys, int* num_dropped);
    void InstallSlackBasis();
    // The solve an exchange still misses: sys > 0 the FTRAN of jn, < 0 the
    // BTRAN of jb.
    void CompletePreparation(int jb, int jn, int sys);
    // jn takes the position of jb as plain basic, jb becomes plain nonbasic.
    void SwapInArrays(int jb, int jn);
    int TimedUpdate(double tableau_entry);
    // Column starts and ends of the basic columns in [A I] (empty for an
    // empty position); returns the number of entries.
    int BasisColumns(std::vector<int>& begin, std::vector<int>& end) const;

    const Control& control_;
    const Model& model_;
    std::vector<int> basic_vars_;
    std::vector<int> position_code_;
    std::unique_ptr<LuUpdate> lu_;
    bool factorization_fresh_ = false;
    int num_factorizations_ = 0;
    int num_updates_ = 0;
    int num_ftran_ = 0, num_btran_ = 0;
    int num_ftran_sparse_ = 0, num_btran_sparse_ = 0;
    double time_ftran_ = 0, time_btran_ = 0, time_update_ = 0, time_factorize_ = 0;
    std::vector<double> fill_factors_;
    double sum_ftran_density_ = 0, sum_btran_density_ = 0;
};

// The m values x[basic_vars[p]] in position order.
Vector CopyBasic(const Vector& x, const Basis& basis);

// Nonzero counts per row (basic position) and column (model row) of the
// symbolic pattern of the inverse of the basis matrix of basic_vars.
void SymbolicInvert(const Model& model, const std::vector<int>& basic_vars, int* rowcounts, int* colcounts);

}  // namespace linh::ipt
