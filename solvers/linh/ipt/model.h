#pragma once
// The linear program the interior point solver works on. It is kept twice:
// in the user form (the caller's program with some columns flipped and the
// matrix scaled by powers of two) and in the solver form
//     minimise c'x  subject to  [A I] x = b,  lb <= x <= ub,
// which is either the primal with one slack column per row or the dual of
// the program. The model carries points, solutions and bases between the
// caller's program and the solver form and evaluates solutions against the
// caller's program.

#include <vector>

#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/info.h"
#include "solvers/linh/ipt/sparse_matrix.h"
#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {

class Model {
public:
    Model() = default;

    // Validates and copies the caller's program (compressed columns Ap, Ai,
    // Ax; one type '<', '=' or '>' per row), scales it and builds the solver
    // form. Returns 0, or 102 (an array missing), 103 (bad dimension), 104
    // (bad matrix) or 105 (bad vector) before anything is kept.
    int Load(const Control& control, int num_constr, int num_var, const int* Ap, const int* Ai, const double* Ax,
             const double* rhs, const char* constr_type, double offset, const double* obj, const double* lb,
             const double* ub);
    void clear();
    void GetInfo(Info* info) const;
    bool empty() const { return num_cols_ == 0; }

    // The solver form.
    bool dualized() const { return dualized_; }
    int rows() const { return num_rows_; }
    int cols() const { return num_cols_; }
    int num_dense_cols() const { return num_dense_cols_; }
    int dense_min_nz() const { return dense_min_nz_; }
    const SparseMatrix& AI() const { return AI_; }
    const SparseMatrix& AIt() const { return AIt_; }
    const Vector& b() const { return b_; }
    const Vector& c() const { return c_; }
    const Vector& lb() const { return lb_; }
    const Vector& ub() const { return ub_; }
    double norm_bounds() const { return norm_bounds_; }
    double norm_c() const { return norm_c_; }
    double offset() const { return obj_offset_; }

    // The user form.
    int num_constr() const { return num_constr_; }
    int num_eq_constr() const { return num_eq_constr_; }
    int num_var() const { return num_var_; }
    int num_free_var() const { return num_free_var_; }
    int num_entries() const { return num_entries_; }
    const std::vector<int>& boxed_vars() const { return boxed_vars_; }
    const std::vector<char>& constr_type() const { return constr_type_; }
    const std::vector<int>& flipped_vars() const { return flipped_vars_; }
    const Vector& scaled_obj() const { return scaled_obj_; }
    const Vector& scaled_rhs() const { return scaled_rhs_; }
    const Vector& scaled_lbuser() const { return scaled_lbuser_; }
    const Vector& scaled_ubuser() const { return scaled_ubuser_; }
    const Vector& colscale() const { return colscale_; }
    const Vector& rowscale() const { return rowscale_; }
    double norm_obj() const { return norm_obj_; }
    double norm_rhs() const { return norm_rhs_; }

    // ---- Transforms between the caller's program and the solver form ----
    // A caller point (x, slack, y, z; any may be null, then zeros) into solver
    // vectors x, y, z.
    void PresolveStartingPoint(const double* x_user, const double* slack_user, const double* y_user,
                               const double* z_user, Vector& x_solver, Vector& y_solver, Vector& z_solver) const;
    // An interior caller point into the solver form: 102 for a missing
    // array, 901 for a dualized model, 105 for a point that breaks its bounds
    // or signs; nothing is written then.
    int PresolveIPMStartingPoint(const double* x_user, const double* xl_user, const double* xu_user,
                                 const double* slack_user, const double* y_user, const double* zl_user,
                                 const double* zu_user, Vector& x_solver, Vector& xl_solver, Vector& xu_solver,
                                 Vector& y_solver, Vector& zl_solver, Vector& zu_solver) const;
    void PostsolveInteriorSolution(const Vector& x_solver, const Vector& xl_solver, const Vector& xu_solver,
                                   const Vector& y_solver, const Vector& zl_solver, const Vector& zu_solver,
                                   double* x_user, double* xl_user, double* xu_user, double* slack_user, double* y_user,
                                   double* zl_user, double* zu_user) const;
    void PostsolveBasicSolution(const Vector& x_solver, const Vector& y_solver, const Vector& z_solver,
                                const std::vector<int>& basic_status_solver, double* x_user, double* slack_user,
                                double* y_user, double* z_user) const;
    void PostsolveBasis(const std::vector<int>& basic_status_solver, int* cbasis_user, int* vbasis_user) const;

    // ---- Evaluation against the caller's program ----
    void EvaluateInteriorSolution(const Vector& x_solver, const Vector& xl_solver, const Vector& xu_solver,
                                  const Vector& y_solver, const Vector& zl_solver, const Vector& zu_solver,
                                  Info* info) const;
    void EvaluateBasicSolution(const Vector& x_solver, const Vector& y_solver, const Vector& z_solver,
                               const std::vector<int>& basic_status_solver, Info* info) const;
    // lhs += alpha * A * rhs (trans 'N') or alpha * A' * rhs ('T'/'t') with A
    // the scaled user matrix, read from the solver form.
    void MultiplyWithScaledMatrix(const Vector& rhs, double alpha, Vector& lhs, char trans) const;

    // The steps of the transforms, each on the scaled user form.
    void ScalePoint(Vector& x, Vector& slack, Vector& y, Vector& z) const;
    void ScalePoint(Vector& x, Vector& xl, Vector& xu, Vector& slack, Vector& y, Vector& zl, Vector& zu) const;
    void ScaleBackInteriorSolution(Vector& x, Vector& xl, Vector& xu, Vector& slack, Vector& y, Vector& zl,
                                   Vector& zu) const;
    void ScaleBackResiduals(Vector& rb, Vector& rc, Vector& rl, Vector& ru) const;
    void ScaleBackBasicSolution(Vector& x, Vector& slack, Vector& y, Vector& z) const;
    void ScaleBackBasis(std::vector<int>& cbasis, std::vector<int>& vbasis) const;
    void DualizeBasicSolution(const Vector& x_user, const Vector& slack_user, const Vector& y_user,
                              const Vector& z_user, Vector& x_solver, Vector& y_solver, Vector& z_solver) const;
    void DualizeBackBasicSolution(const Vector& x_solver, const Vector& y_solver, const Vector& z_solver,
                                  Vector& x_user, Vector& slack_user, Vector& y_user, Vector& z_user) const;
    void DualizeBackBasis(const std::vector<int>& basic_status_solver, std::vector<int>& cbasis_user,
                          std::vector<int>& vbasis_user) const;
    void DualizeIPMStartingPoint(const Vector& x_user, const Vector& xl_user, const Vector& xu_user,
                                 const Vector& slack_user, const Vector& y_user, const Vector& zl_user,
                                 const Vector& zu_user, Vector& x_solver, Vector& xl_solver, Vector& xu_solver,
                                 Vector& y_solver, Vector& zl_solver, Vector& zu_solver) const;
    void DualizeBackInteriorSolution(const Vector& x_solver, const Vector& xl_solver, const Vector& xu_solver,
                                     const Vector& y_solver, const Vector& zl_solver, const Vector& zu_solver,
                                     Vector& x_user, Vector& xl_user, Vector& xu_user, Vector& slack_user,
                                     Vector& y_user, Vector& zl_user, Vector& zu_user) const;
    void CorrectScaledBasicSolution(Vector& x, Vector& slack, Vector& y, Vector& z, const std::vector<int>& cbasis,
                                    const std::vector<int>& vbasis) const;

private:
    int CopyInput(int num_constr, int num_var, const int* Ap, const int* Ai, const double* Ax, const double* rhs,
                  const char* constr_type, double offset, const double* obj, const double* lb, const double* ub);
    void PrintCoefficientRange(const Control& control) const;
    void ScaleModel(const Control& control);
    void EquilibrateMatrix();
    void LoadPrimal();
    void LoadDual();
    void FindDenseColumns();
    void PrintPreprocessingLog(const Control& control) const;
    // A basic solution of the solver form in the scaled user form, snapped
    // to the user statuses it is given with.
    void BasicSolutionToScaledUser(const Vector& x_solver, const Vector& y_solver, const Vector& z_solver,
                                   const std::vector<int>& basic_status_solver, Vector& x, Vector& slack, Vector& y,
                                   Vector& z, std::vector<int>& cbasis, std::vector<int>& vbasis) const;

    // Solver form.
    bool dualized_ = false;
    int num_rows_ = 0;
    int num_cols_ = 0;
    int num_dense_cols_ = 0;
    int dense_min_nz_ = 0;
    SparseMatrix AI_;
    SparseMatrix AIt_;
    Vector b_;
    Vector c_;
    Vector lb_;
    Vector ub_;
    double norm_bounds_ = 0.0;
    double norm_c_ = 0.0;

    // User form.
    int num_constr_ = 0;
    int num_eq_constr_ = 0;
    int num_var_ = 0;
    int num_free_var_ = 0;
    int num_entries_ = 0;
    std::vector<int> boxed_vars_;
    std::vector<char> constr_type_;
    double norm_obj_ = 0.0;
    double norm_rhs_ = 0.0;
    double obj_offset_ = 0.0;
    Vector scaled_obj_;
    Vector scaled_rhs_;
    Vector scaled_lbuser_;
    Vector scaled_ubuser_;
    SparseMatrix A_;
    std::vector<int> flipped_vars_;
    Vector colscale_;
    Vector rowscale_;
};

// Measures of a point on the solver form.
double PrimalInfeasibility(const Model& model, const Vector& x);
double DualInfeasibility(const Model& model, const Vector& x, const Vector& z);
double PrimalResidual(const Model& model, const Vector& x);
double DualResidual(const Model& model, const Vector& y, const Vector& z);

}  // namespace linh::ipt
