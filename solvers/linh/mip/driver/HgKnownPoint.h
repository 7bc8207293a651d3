#pragma once
// HgKnownPoint: a debugging check of the branch and cut against a point known
// to be feasible for the original model. It exists only when the option
// mip_known_point_file names a point file; without it the solver data hold
// no check and each hook costs one null-pointer test.
//
// The point is carried into the columns of the model being presolved or
// searched (through every presolve and restart reduction), and each step
// that can remove points asks whether it removes the known point while the
// point is better than the optimality bound the incumbent gives:
//   - the model state after each presolve reduction (bounds, rows,
//     integrality, fixed columns),
//   - each cut added to the cut pool and each conflict added to the
//     conflict pool,
//   - each bound change of the global domain and each implied bound change
//     of a node domain that held the point (propagation, reduced-cost
//     fixing, the objective cutoff),
//   - each node pruned by its bound or as infeasible while it holds the
//     point, and the final answer.
// The first step that removes it is logged as an error naming the step and
// the violated row or bound; the solve then stops with the solve-error
// status. Symmetry handling may remove the known point in favour of a
// symmetric copy: it suspends the check instead (run with symmetry off to
// check every step).
//
// Point file: one `column value` line per nonzero value, columns by name
// (c<index> when the model has no column names), `#` starts a comment,
// columns not listed are 0.
#include <string>
#include <vector>

#include "solvers/linh/mip/domain/HgDomain.h"

namespace linh {

class HgLp;
class HgMipSolver;

namespace presolve {
class HgPresolve;
class HgPostsolveStack;
}  // namespace presolve

class HgKnownPoint {
public:
    // Reads a point file for the model; empty on success, else the error.
    static std::string readFile(const std::string& path, const HgLp& model, std::vector<double>& point);

    HgKnownPoint(HgMipSolver& solver, std::vector<double> originalPoint);

    // Whether steps are still checked: no fault found and not suspended.
    bool checking() const { return fault_.empty() && suspended_.empty(); }
    bool faulted() const { return !fault_.empty(); }
    const std::string& fault() const { return fault_; }
    // Ends the check with an error of its own setup (an unreadable or
    // infeasible point), which stops the solve like a fault.
    void setError(const std::string& error);

    // Carries the point into the columns of the stack's current model; the
    // generation counts the mappings, so that domains recount their data.
    void map(presolve::HgPostsolveStack& stack, const HgLp& model);
    int generation() const { return generation_; }
    double value(int col) const {
        return col >= 0 && static_cast<std::size_t>(col) < reduced_.size() ? reduced_[static_cast<std::size_t>(col)]
                                                                           : 0.0;
    }
    // Whether the point lies within [lower, upper] up to the tolerance.
    bool within(int col, double lower, double upper) const;
    // Whether the point is better than the solver's current bounds, so that
    // no step may remove it.
    bool protectedNow() const;

    // The checks; each reports the first fault and stops checking.
    void checkPresolve(const presolve::HgPresolve& presolve, presolve::HgPostsolveStack& stack);
    void checkCut(const int* index, const double* value, int len, double rhs, const char* what);
    void checkConflict(const HgDomainChange* changes, int len, const char* what);
    void checkBoundChange(const HgDomain& domain, const HgDomainChange& change, HgDomain::Reason reason);
    void checkPrunedNode(const HgDomain& domain, double nodeLowerBound, const char* how);
    // The same for a node of the queue given by its bound changes.
    void checkPrunedNode(const std::vector<HgDomainChange>& boundChanges, double nodeLowerBound, const char* how);
    // The answer of a finished solve: infeasible, or optimal at a worse point.
    void checkAnswer();
    // Symmetry handling about to change bounds: stops checking, since it may
    // remove the point for a symmetric copy.
    void suspend(const char* why);

    // Names the step that changes bounds without a reason of the domain's
    // own (reduced-cost fixing, probing) while it lives.
    class Step {
    public:
        Step(HgKnownPoint* point, const char* name);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        HgKnownPoint* point_;
        const char* previous_;
    };

    // The name of column j of the model being solved.
    std::string columnName(int col) const;

private:
    void report(const std::string& step, const std::string& detail);
    double tolerance(double scale) const;
    std::string reasonText(const HgDomain& domain, HgDomain::Reason reason) const;
    std::string rowName(int row) const;

    HgMipSolver& solver_;
    std::vector<double> original_;
    std::vector<double> reduced_;
    std::vector<int> originalCol_;
    std::vector<int> originalRow_;
    double objective_ = 0.0;
    int generation_ = 0;
    std::size_t checkedReductions_ = 0;
    const char* step_ = nullptr;
    std::string fault_;
    std::string suspended_;
};

}  // namespace linh
