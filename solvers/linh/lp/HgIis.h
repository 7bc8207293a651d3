#pragma once
// The record of an irreducible infeasible subsystem (IIS) of an LP: the
// listed columns and rows with the bounds that take part, one membership
// status per LP column and row, the IIS as an LP of its own, how far the
// computation got and the statistics of its LP solves. The light finders and
// the checks that need no solver live here; the deletion filter and the
// re-solve of the IIS LP run a private solver and belong to the facade.
#include <string>
#include <vector>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

class HgCallback;
class HgOptions;
class linh_solver;

enum IisModelStatus : int {
    kIisFeasible = -1,
    kIisUnknown = 0,
    kIisTimeLimit = 1,
    kIisReducible = 2,
    kIisIrreducible = 3,
};

// Which bounds of a listed column or row take part.
enum IisBoundStatus : int {
    kIisBoundDropped = -1,
    kIisBoundNull = 0,
    kIisBoundFree = 1,
    kIisBoundLower = 2,
    kIisBoundUpper = 3,
    kIisBoundBoxed = 4,
};

// Membership of one LP column or row.
enum IisMemberStatus : int {
    kIisNotMember = -1,
    kIisMaybeMember = 0,
    kIisMember = 1,
};

// Bit of iis_strategy that puts columns before rows.
inline constexpr int kIisStrategyColPriority = 8;

// Statistics of the LP solves of one IIS computation.
struct HgIisInfo {
    int num_lp_solve = 0;
    int sum_iterations = 0;
    int min_iterations = 0;
    int max_iterations = 0;
    double sum_time = 0;
    double min_time = 0;
    double max_time = 0;
    // Records one solve.
    void update(double time, int iterations);
};

class HgIis {
public:
    HgIis() { clear(); }

    void clearData();
    void clear();
    void clearLogInfo();
    // Cleared, with every LP column and row maybe a member.
    void invalid(const HgLp& lp);
    void addCol(int col, int bound_status);
    void addRow(int row, int bound_status);
    void removeCol(int i);
    void removeRow(int i);

    // One column or row with crossing bounds, or one empty row whose bounds
    // exclude zero.
    bool trivial(const HgLp& lp, const HgOptions& options);
    // One row whose activity range over the column bounds misses its bounds.
    bool rowValueBounds(const HgLp& lp, const HgOptions& options);
    // The deletion filter on the rows of row_index_ (the matrix must be
    // column-wise), and on a whole LP (facade).
    HgStatus deduce(const HgLp& lp, const HgOptions& options, const HgCallback& callback, const HgBasis& basis);
    HgStatus compute(const HgLp& lp, const HgOptions& options, const HgCallback& callback, const HgBasis* basis);
    void processBoundRelaxation(linh_solver& solver, bool is_row, bool is_lower, int index, double& lower,
                                double& upper, int& status, HgStatus& run_status);

    int determineBoundStatus(double lower, double upper, bool is_row) const;
    std::string iisBoundStatusToString(int bound_status) const;
    std::string iisModelStatusToString(int model_status) const;

    void report(const HgOptions& options, const std::string& message, const HgLp& lp) const;
    void reportIteration(const HgOptions& options, int iteration, int num_row, bool force);
    void reportFinal(const HgOptions& options) const;

    // The IIS LP, the membership statuses and their checks.
    void setLp(const HgLp& lp);
    int nonIsStatus() const;
    void setStatus(const HgLp& lp);
    bool indexStatusOk(const HgLp& lp) const;
    bool lpDataOk(const HgLp& lp, const HgOptions& options) const;
    // Re-solves the IIS LP on a private solver (facade).
    bool lpOk(const HgOptions& options) const;

    bool valid_ = false;
    int status_ = kIisUnknown;
    int strategy_ = 0;
    std::vector<int> col_index_;
    std::vector<int> row_index_;
    std::vector<int> col_bound_;
    std::vector<int> row_bound_;
    std::vector<int> col_status_;
    std::vector<int> row_status_;
    HgIisInfo info_;
    double last_report_time_ = 0;
    int report_count_ = 0;
    HgModel model_;

private:
    void setResult(int status, const HgOptions& options);
    // Solves on the filter's solver and records the solve in info_.
    HgStatus solveRecorded(linh_solver& solver);
};

}  // namespace linh
