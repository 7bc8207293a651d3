/*
 * Accumulates calls and run time per kind of sub-solver, merges such records, prints them as a
 * table, and decides whether a first-order solution is worth cleaning up. Arrays indexed by
 * HgSubSolverKind tie the parts together: names, counts and times share one index. Times are
 * meaningful in add and in the report only once the solve that opened them has closed them, since
 * an open entry carries a subtracted clock reading.
 */
#include "solvers/linh/facade/HgSubSolverCallTime.h"

#include <algorithm>

#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

// The order has to follow the values of HgSubSolverKind, because initialise copies the names by
// index. A new kind needs an entry at the matching place.
constexpr std::array<const char*, kNumSubSolverKinds> c_kind_names = {"MIP",
                                                                      "Dual simplex (basis)",
                                                                      "Dual simplex (no basis)",
                                                                      "Prim simplex (basis)",
                                                                      "Prim simplex (no basis)",
                                                                      "VoDO",
                                                                      "IPM",
                                                                      "VoDO (AC)",
                                                                      "IPM (AC)",
                                                                      "PDLP",
                                                                      "QP ASM",
                                                                      "Sub-MIP"};

// Used where the record is const, since the accessors calls and time hand out mutable references.
constexpr std::size_t index_of(HgSubSolverKind kind) { return static_cast<std::size_t>(kind); }

// The default of kkt_tolerance: any other value replaces every measure's own tolerance.
constexpr double c_default_kkt_tolerance = 1e-7;
// Largest factor by which a KKT measure may exceed its tolerance.
constexpr double c_cleanup_margin = 100.0;

}  // namespace

void HgSubSolverCallTime::initialise() {
    for (std::size_t k = 0; k < name.size(); ++k) {
        name[k] = c_kind_names[k];
        num_call[k] = 0;
        run_time[k] = 0.0;
    }
}

// With `analytic_centre`, kVodo is added to kVodoAc and kIpm to kIpmAc. Three IPM calls in `other`
// raise the "IPM (AC)" count by 3 and leave "IPM" as it was. Entries already under an AC kind keep
// their index, so repeated merging is harmless.
void HgSubSolverCallTime::add(const HgSubSolverCallTime& other, bool analytic_centre) {
    for (std::size_t k = 0; k < name.size(); ++k) {
        std::size_t to = k;
        if (analytic_centre && k == index_of(HgSubSolverKind::kVodo)) to = index_of(HgSubSolverKind::kVodoAc);
        if (analytic_centre && k == index_of(HgSubSolverKind::kIpm)) to = index_of(HgSubSolverKind::kIpmAc);
        num_call[to] += other.num_call[k];
        run_time[to] += other.run_time[k];
    }
}

void reportSubSolverCallTime(const HgLogOptions& log_options, const HgSubSolverCallTime& record) {
    const double mip_time = record.run_time[index_of(HgSubSolverKind::kMip)];
    // Without MIP time there is nothing to take a share of; the flag also keeps the divisions by
    // mip_time away from zero.
    const bool with_share = mip_time > 0;
    hgLogUser(log_options, HgLogType::kInfo, "Sub-solver                  Calls        Time           Time/call%s\n",
              with_share ? "   MIP %" : "");
    // One entry's line; `share` appends its percentage of the MIP time.
    auto line = [&](std::size_t k, bool share) {
        const double time = record.run_time[k];
        // Divides by the call count, so the callers below pass only entries with at least one
        // call.
        const double per_call = time / record.num_call[k];
        if (share)
            hgLogUser(log_options, HgLogType::kInfo, "%-23s %9d %16.5e %14.5e %5.1f %%\n", record.name[k].c_str(),
                      record.num_call[k], time, per_call, 100.0 * time / mip_time);
        else
            hgLogUser(log_options, HgLogType::kInfo, "%-23s %9d %16.5e %14.5e\n", record.name[k].c_str(),
                      record.num_call[k], time, per_call);
    };
    if (record.num_call[0] > 0) line(0, false);
    double total = 0.0;
    for (std::size_t k = 1; k < record.name.size(); ++k) {
        if (record.num_call[k] <= 0) continue;
        line(k, with_share);
        // The analytic-centre entries get their own lines but stay out of the total, as the label
        // of the last line says.
        if (with_share && k != index_of(HgSubSolverKind::kVodoAc) && k != index_of(HgSubSolverKind::kIpmAc))
            total += record.run_time[k];
    }
    if (with_share)
        hgLogUser(log_options, HgLogType::kInfo,
                  "Total (excluding AC)                  %12.5e                %5.1f %%\n", total,
                  100.0 * total / mip_time);
}

// The largest ratio of measure to tolerance decides. At a tolerance of 1e-7, a measure of 5e-6
// gives 50 and is accepted, while 2e-5 gives 200 and is refused. On refusal `allowance` keeps its
// old value.
bool tryPdlpCleanup(const HgOptions& options, const HgInfo& solver_info, int& allowance, const HgInfo& info) {
    const bool kkt_overrides = options.kkt_tolerance != c_default_kkt_tolerance;
    const struct {
        double measure;
        double own_tolerance;
        const char* label;
    } measures[] = {
        {solver_info.max_relative_primal_infeasibility, options.primal_feasibility_tolerance,
         "Max relative primal infeasibility"},
        {solver_info.max_relative_dual_infeasibility, options.dual_feasibility_tolerance,
         "Max relative dual infeasibility"},
        {solver_info.max_relative_primal_residual_error, options.primal_residual_tolerance,
         "Max relative primal residual error"},
        {solver_info.max_relative_dual_residual_error, options.dual_residual_tolerance,
         "Max relative dual residual error"},
        {solver_info.primal_dual_objective_error, options.optimality_tolerance, "Primal-dual objective error"},
    };
    double factor = 0.0;
    for (const auto& m : measures) {
        const double tolerance = kkt_overrides ? options.kkt_tolerance : m.own_tolerance;
        const double ratio = m.measure / tolerance;
        if (ratio > c_cleanup_margin)
            hgLogUser(options.log_options, HgLogType::kInfo,
                      "KKT measure (%11.4g, %11.4g) gives relative violation of %11.4g for %s\n", m.measure, tolerance,
                      ratio, m.label);
        // The loop does not stop at the first excess, so each violated measure is logged before
        // the decision.
        factor = std::max(factor, ratio);
    }
    if (factor > c_cleanup_margin) {
        hgLogUser(options.log_options, HgLogType::kInfo,
                  "No PDLP cleanup due to KKT errors exceeding tolerances by a max factor = %g > %g = allowed margin\n",
                  factor, c_cleanup_margin);
        return false;
    }
    const int count = info.pdlp_iteration_count;
    // No iterations give 1000; otherwise a tenth of the count is allowed, but at least 10000. So
    // 50000 iterations give 10000 and 400000 give 40000.
    allowance = count < 1 ? 1000 : std::max(10000, count / 10);
    return true;
}

}  // namespace linh
