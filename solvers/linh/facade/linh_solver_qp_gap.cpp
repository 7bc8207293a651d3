// The point and multipliers a QP's OPTIMUM goes out with: those its dual
// bound proves on the model the facade holds. The solver's own where they
// do; the refined point of the bound where it keeps the rows and bounds and
// its gap closes; else the answer of a second solve without the
// regularisation. The claim is judged by the verdict on what is left here.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "math/certificate.h"
#include "math/row_rule.h"
#include "solvers/linh/facade/HgQpEntry.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/lp/HgHessianUtils.h"
#include "solvers/linh/lp/HgKkt.h"
#include "solvers/linh/lp/HgLpCertificate.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

// The gap an OPTIMUM may leave, as a share of the objective's terms: the
// distance to the optimum it proves is what the answers are held to.
constexpr double kQpGapTolerance = 1e-6;
// The share of its terms within which a reduced cost's sign is not read on
// models beyond the size of the rational check: the QP solver's
// multipliers on the linear columns of the corpus's QPs reach 3.8e-7
// (QFFFFF80) and 9e-7 (QPILOTNO) of their terms at points within 1e-9 of
// the optimum.
constexpr double kQpDualShare = 1e-6;

// The Hessian of the model as the cells of q(x) = 1/2 x'Qx: its lower
// triangle, the diagonal halved (exact).
class HgQuadCells : public zb::math::lp_cells {
public:
    explicit HgQuadCells(const HgModel& model) {
        const int n = model.lp_.num_col_;
        HgHessian complete = model.hessian_;
        if (complete.dim_ != n) completeHessian(n, complete);
        std::vector<int> start;
        std::vector<int> index;
        std::vector<double> value;
        triangularToSquareHessian(complete, start, index, value);
        if (start.size() != sz(n) + 1) return;
        for (int j = 0; j < n; j++)
            for (int el = start[sz(j)]; el < start[sz(j) + 1]; el++) {
                const int i = index[sz(el)];
                if (i < j) continue;
                cells_.push_back({sz(i), sz(j), i == j ? 0.5 * value[sz(el)] : value[sz(el)]});
            }
    }
    void visit(const visitor& cell) const override {
        for (const Cell& c : cells_) cell(c.row, c.col, c.value);
    }

private:
    struct Cell {
        std::size_t row;
        std::size_t col;
        double value;
    };
    std::vector<Cell> cells_;
};

// The model's QP as its dual bound reads it, and the judge of its points.
class QpJudge {
public:
    explicit QpJudge(const HgModel& model) : lp_(model.lp_), a_(model.lp_.a_matrix_), cells_(a_), quad_(model) {
        a_.ensureColwise();
        view_ = certificateView(lp_, cells_);
    }

    zb::math::qp_certificate bound(const std::vector<double>& x, const std::vector<double>* duals) const {
        const bool has_duals = duals != nullptr && duals->size() == sz(lp_.num_row_);
        return zb::math::check_qp_dual_bound(view_, quad_, x.data(), has_duals ? duals->data() : nullptr,
                                             kQpGapTolerance, kQpDualShare);
    }

    // The bounds and the row rule, as every answer is judged.
    bool holds(const std::vector<double>& x, double tolerance) const {
        const zb::math::column_model model{a_.start_,      a_.index_,      a_.value_,     lp_.col_lower_,
                                           lp_.col_upper_, lp_.row_lower_, lp_.row_upper_};
        return zb::math::point_holds(model, x, tolerance);
    }

    // g - A'y.
    std::vector<double> reducedCosts(const std::vector<double>& gradient, const std::vector<double>& duals) const {
        std::vector<double> reduced = gradient;
        for (int j = 0; j < lp_.num_col_; j++)
            for (int el = a_.start_[sz(j)]; el < a_.start_[sz(j) + 1]; el++)
                reduced[sz(j)] -= a_.value_[sz(el)] * duals[sz(a_.index_[sz(el)])];
        return reduced;
    }

private:
    const HgLp& lp_;
    HgSparseMatrix a_;
    HgLpCells cells_;
    HgQuadCells quad_;
    zb::math::lp_view view_;
};

// The gap a check leaves, as a share of the objective's size (infinite
// without a bound).
double gapShare(const zb::math::certificate_check& c) {
    if (!std::isfinite(c.bound)) return kHgInf;
    return std::max(0.0, c.value) / std::max(1.0, std::fabs(c.objective));
}

}  // namespace

HgStatus linh_solver::refineQpOptimum(const HgQpEntry& entry) {
    const HgLogOptions& log_options = options_.log_options;
    const HgLp& lp = model_.lp_;
    qp_bound_proof_ = {};
    if (!solution_.value_valid || solution_.col_value.size() != sz(lp.num_col_)) return HgStatus::kOk;
    const bool has_duals = solution_.dual_valid && solution_.row_dual.size() == sz(lp.num_row_);
    const QpJudge judge(model_);
    const zb::math::qp_certificate first = judge.bound(solution_.col_value, has_duals ? &solution_.row_dual : nullptr);
    // The log's primal-dual accuracy of a QP is this gap, not the linear one.
    info_.primal_dual_objective_error = gapShare(first.check);
    if (first.check.holds) {
        qp_bound_proof_ = first.proof;
        return HgStatus::kOk;
    }
    const auto take_point = [&](const std::vector<double>& x, const zb::math::qp_certificate& proven) {
        const zb::math::certificate_check& c = proven.check;
        qp_bound_proof_ = proven.proof;
        solution_.col_value = x;
        calculateRowValuesQuad(lp, solution_);
        std::vector<double> gradient;
        model_.objectiveGradient(solution_.col_value, gradient);
        if (solution_.dual_valid) solution_.col_dual = judge.reducedCosts(gradient, solution_.row_dual);
        info_.objective_function_value = model_.objectiveValue(solution_.col_value);
        getKktFailures(options_, true, lp, gradient, solution_, info_, true);
        info_.primal_dual_objective_error = gapShare(c);
    };
    // The bound's own point: where it keeps the rows and bounds and its gap
    // closes, it is the answer.
    if (first.refined_better && judge.holds(first.refined, options_.primal_feasibility_tolerance)) {
        const zb::math::qp_certificate again = judge.bound(first.refined, has_duals ? &solution_.row_dual : nullptr);
        if (again.check.holds) {
            hgLogUser(log_options, HgLogType::kInfo,
                      "QP solver's point refined: its primal-dual gap of %g comes to %g, the objective from "
                      "%.10g to %.10g\n",
                      first.check.value, again.check.value, first.check.objective, again.check.objective);
            take_point(first.refined, again);
            return HgStatus::kOk;
        }
    }
    return resolveQpOptimum(entry, first.check);
}

HgStatus linh_solver::resolveQpOptimum(const HgQpEntry& entry, const zb::math::certificate_check& first) {
    const HgLogOptions& log_options = options_.log_options;
    const HgLp& lp = model_.lp_;
    const QpJudge judge(model_);
    // Solved again without the regularisation, from this point, then from
    // the start: the second run's point with its multipliers, or the first
    // point with the second run's multipliers, where its bound proves it.
    const HgSolution first_solution = solution_;
    const HgBasis first_basis = basis_;
    const bool regularized = options_.qp_regularization_value > 0.0;
    for (const bool cold : {false, true}) {
        if (!regularized) break;
        if (cold) {
            basis_.valid = false;
            solution_.value_valid = false;
            solution_.dual_valid = false;
        }
        const double regularization = options_.qp_regularization_value;
        options_.qp_regularization_value = 0.0;
        HgQpRun run{model_, options_, timer_, model_status_, basis_, solution_};
        const int result = entry.solve(run);
        options_.qp_regularization_value = regularization;
        info_.simplex_iteration_count += run.phase1_iterations;
        info_.qp_iteration_count += run.qp_iterations;
        const bool timed_out = model_status_ == HgModelStatus::kTimeLimit;
        if (result != 2 && model_status_ == HgModelStatus::kOptimal && solution_.value_valid && solution_.dual_valid &&
            solution_.col_value.size() == sz(lp.num_col_) && solution_.row_dual.size() == sz(lp.num_row_) &&
            judge.holds(solution_.col_value, options_.primal_feasibility_tolerance)) {
            const zb::math::qp_certificate second = judge.bound(solution_.col_value, &solution_.row_dual);
            const zb::math::qp_certificate crossed = judge.bound(first_solution.col_value, &solution_.row_dual);
            const bool take_second =
                second.check.holds && (!crossed.check.holds || second.check.objective <= crossed.check.objective);
            if (take_second || crossed.check.holds) {
                const zb::math::certificate_check& chosen = take_second ? second.check : crossed.check;
                qp_bound_proof_ = take_second ? second.proof : crossed.proof;
                if (!take_second) {
                    const std::vector<double> duals = solution_.row_dual;
                    solution_ = first_solution;
                    basis_ = first_basis;
                    solution_.row_dual = duals;
                    solution_.dual_valid = true;
                }
                hgLogUser(log_options, HgLogType::kInfo,
                          "QP solved again without the regularisation%s: the primal-dual gap of %g at the first "
                          "point comes to %g at the %s (objective %.10g, dual bound %.10g)\n",
                          cold ? " from the start" : "", first.value, chosen.value, take_second ? "second" : "first",
                          chosen.objective, chosen.bound);
                std::vector<double> gradient;
                model_.objectiveGradient(solution_.col_value, gradient);
                info_.objective_function_value = model_.objectiveValue(solution_.col_value);
                getKktFailures(options_, true, lp, gradient, solution_, info_, true);
                info_.primal_dual_objective_error = gapShare(chosen);
                return HgStatus::kOk;
            }
        }
        solution_ = first_solution;
        basis_ = first_basis;
        // A run stopped by the time limit: the first point, which holds, is
        // the run's answer as the limit left it.
        if (timed_out) {
            hgLogUser(log_options, HgLogType::kWarning,
                      "QP solver's point has a primal-dual gap of %g; the time limit stopped the solve that would "
                      "close it\n",
                      first.value);
            return HgStatus::kWarning;
        }
        model_status_ = HgModelStatus::kOptimal;
    }
    if (std::isfinite(first.bound))
        hgLogUser(log_options, HgLogType::kWarning,
                  "QP solver's point has a primal-dual gap of %g (objective %.10g, dual bound %.10g, allowed %g): "
                  "no refinement or second solve closes it\n",
                  first.value, first.objective, first.bound, first.limit);
    else
        hgLogUser(log_options, HgLogType::kWarning,
                  "QP solver's multipliers give no finite dual bound (column %zd's reduced cost %g asks for its "
                  "infinite bound): no refinement or second solve gives one\n",
                  first.index, first.value);
    return HgStatus::kOk;
}

}  // namespace linh
