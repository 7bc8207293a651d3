/*
 * Turns the final simplex data of an optimal LP into ranges for its costs and bounds.
 * getRangingData checks and unscales the kernel, builds RangingWork from it, and runs ratioTests
 * and leavingVariables before costRanging and boundRanging, which read the arrays those two fill.
 * All of this works on the kernel's variables, the columns first and then one per row, with costs
 * in minimisation form. Only the last copy into the ranging records turns signs and sides back to
 * those of the LP. An index of -1 means that no variable enters, leaves or blocks.
 */
#include "solvers/linh/facade/HgRangingData.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

// Column entries up to this size are left out of both ratio tests, since dividing by them would
// give steps made mostly of rounding error.
constexpr double kAlphaDropTolerance = 1e-9;
// Range ends smaller than this in magnitude are reported as exactly 0.
constexpr double kValueCleanTolerance = 1e-13;

std::size_t at(int index) { return static_cast<std::size_t>(index); }

// v times infinity with the sign of v, 0 for v == 0.
double infTimes(double v) { return v > 0 ? kHgInf : (v < 0 ? -kHgInf : 0.0); }
// a * b, 0 when b is 0 (so that an infinite a times a zero b stays 0).
double timesUnlessZero(double a, double b) { return b == 0 ? 0.0 : a * b; }

// Up and down results of one direction for every kernel variable.
struct DirectionResult {
    // The cost or bound at the end of the range; the other three vectors describe the objective
    // and the basis change at that same point.
    std::vector<double> value;
    std::vector<double> objective;
    std::vector<int> entering;
    std::vector<int> leaving;
    explicit DirectionResult(int n)
        : value(at(n), 0.0), objective(at(n), 0.0), entering(at(n), -1), leaving(at(n), -1) {}
    void set(int k, double v, double obj, int in, int out) {
        value[at(k)] = v;
        objective[at(k)] = obj;
        entering[at(k)] = in;
        leaving[at(k)] = out;
    }
};

// Copies entries from..from+count-1 of `source` into `record` starting at
// `to`, the values multiplied by `factor`.
void copyInto(HgRangingRecord& record, int to, const DirectionResult& source, int from, int count, double factor) {
    for (int i = 0; i < count; i++) {
        const auto t = at(to + i);
        const auto s = at(from + i);
        record.value[t] = factor * source.value[s];
        // The objective is not multiplied by factor: it was computed in the LP's own sense, so a
        // change of sign of the cost or bound does not touch it.
        record.objective[t] = source.objective[s];
        record.entering[t] = source.entering[s];
        record.leaving[t] = source.leaving[s];
    }
}

// The kernel's final data and the ratio tests of every nonbasic variable,
// from which the cost and bound ranges follow.
struct RangingWork {
    // The vectors held by reference belong to the kernel, which must outlive this object. The
    // rooms and adjusted duals are computed once in the constructor, so the kernel has to be
    // unscaled before that.
    const HgLp& lp;
    SimplexDataK& kernel;
    const HgSimplexInfo& kinfo;
    const int num_col;
    const int num_row;
    const int num_tot;
    // Turns an objective change of the kernel's minimisation form into one of the LP: 1 when
    // minimising, -1 when maximising.
    const double s;
    const double f;
    const std::vector<double>& cost;
    const std::vector<double>& dual;
    const std::vector<double>& lower;
    const std::vector<double>& upper;
    const std::vector<double>& value;
    const std::vector<int>& basic;
    const std::vector<int8_t>& nonbasic;
    const std::vector<int8_t>& move;
    // The first three are indexed by basis position, the last three by variable.
    std::vector<double> xb, room_up, room_dn, dual_adj, cost_up_room, cost_dn_room;
    // theta and alpha_up, alpha_dn belong to a nonbasic variable: its longest step and the pivot
    // entry that limits it. best and alpha_cu, alpha_cd belong to a basis position: the largest
    // cost change of its basic variable and the entry that limits that.
    std::vector<double> theta_up, theta_dn, alpha_up, alpha_dn, best_up, best_dn, alpha_cu, alpha_cd;
    // p is the blocking position, dir the side on which its basic variable is stopped, and out the
    // leaving variable, all three by nonbasic variable. in is the entering variable by basis
    // position.
    std::vector<int> p_up, p_dn, dir_up, dir_dn, in_up, in_dn, out_up, out_dn;

    RangingWork(const HgLp& lp_, SimplexDataK& kernel_, double objective)
        : lp(lp_),
          kernel(kernel_),
          kinfo(kernel_.info_),
          num_col(lp_.num_col_),
          num_row(lp_.num_row_),
          num_tot(lp_.num_col_ + lp_.num_row_),
          s(lp_.sense_ == ObjSense::kMinimize ? 1.0 : -1.0),
          f(objective),
          cost(kernel_.info_.workCost_),
          dual(kernel_.info_.workDual_),
          lower(kernel_.info_.workLower_),
          upper(kernel_.info_.workUpper_),
          value(kernel_.info_.workValue_),
          basic(kernel_.basis_.basicIndex_),
          nonbasic(kernel_.basis_.nonbasicFlag_),
          move(kernel_.basis_.nonbasicMove_) {
        // Basic values within their bounds and the room each has up and down.
        xb.assign(at(num_row), 0.0);
        room_up.assign(at(num_row), 0.0);
        room_dn.assign(at(num_row), 0.0);
        for (int r = 0; r < num_row; r++) {
            const auto i = at(r);
            // Clamping keeps room_up at or above 0 and room_dn at or below 0. A value a hair above
            // its upper bound would otherwise give a negative upward room and a step of the wrong
            // sign.
            xb[i] = std::min(std::max(kinfo.baseValue_[i], kinfo.baseLower_[i]), kinfo.baseUpper_[i]);
            room_up[i] = kinfo.baseUpper_[i] - xb[i];
            room_dn[i] = kinfo.baseLower_[i] - xb[i];
        }
        // Duals with the sign their bound allows, and the cost rooms.
        dual_adj = dual;
        cost_up_room.assign(at(num_tot), 0.0);
        cost_dn_room.assign(at(num_tot), 0.0);
        for (int k = 0; k < num_tot; k++) {
            const auto v = at(k);
            if (!nonbasic[v]) continue;
            // A fixed variable may have a dual of either sign, so its dual stays as it is. At a
            // lower bound the dual of a minimisation cannot be negative, at an upper bound not
            // positive, and a free nonbasic variable has none.
            if (lower[v] != upper[v]) {
                if (value[v] == lower[v]) dual_adj[v] = std::max(dual_adj[v], 0.0);
                if (value[v] == upper[v]) dual_adj[v] = std::min(dual_adj[v], 0.0);
                if (lower[v] == -kHgInf && upper[v] == kHgInf) dual_adj[v] = 0;
            }
            // At its lower bound a variable stays there however much its cost rises. At its upper
            // bound with dual -3 the cost can rise by 3 before the dual reaches 0.
            cost_up_room[v] = value[v] == lower[v] ? kHgInf : -dual_adj[v];
            // The mirror case: at its lower bound with dual 3 the room is -3, at its upper bound
            // it has no end.
            cost_dn_room[v] = value[v] == upper[v] ? -kHgInf : -dual_adj[v];
        }
    }

    // Runs both tests in one pass over the nonbasic columns, so that each needs a single FTRAN.
    // Within a column the smallest ratio limits that variable's own step; across the columns each
    // basis position keeps the nonbasic variable that first limits a cost change of its basic
    // variable.
    void ratioTests() {
        // Primal ratio tests per nonbasic variable, dual ratio tests per position.
        theta_up.assign(at(num_tot), kHgInf);
        theta_dn.assign(at(num_tot), -kHgInf);
        p_up.assign(at(num_tot), -1);
        p_dn.assign(at(num_tot), -1);
        alpha_up.assign(at(num_tot), 0.0);
        alpha_dn.assign(at(num_tot), 0.0);
        dir_up.assign(at(num_tot), 0);
        dir_dn.assign(at(num_tot), 0);
        best_up.assign(at(num_row), kHgInf);
        best_dn.assign(at(num_row), -kHgInf);
        alpha_cu.assign(at(num_row), 0.0);
        alpha_cd.assign(at(num_row), 0.0);
        in_up.assign(at(num_row), -1);
        in_dn.assign(at(num_row), -1);
        HgVectorBase<double> column;
        column.setup(num_row);
        std::vector<int> kept_row;
        std::vector<double> kept_alpha;
        for (int k = 0; k < num_tot; k++) {
            const auto v = at(k);
            if (!nonbasic[v]) continue;
            column.clear();
            lp.a_matrix_.collectAj(column, k, 1.0);
            kernel.ftran(column, kinfo.col_aq_density);
            kept_row.clear();
            kept_alpha.clear();
            // A negative count means that the index list does not hold, so every row of the dense
            // array is scanned instead.
            const bool listed = column.count >= 0;
            const int count = listed ? column.count : num_row;
            for (int j = 0; j < count; j++) {
                const int r = listed ? column.index[at(j)] : j;
                const double alpha = column.array[at(r)];
                if (std::fabs(alpha) <= kAlphaDropTolerance) continue;
                kept_row.push_back(r);
                kept_alpha.push_back(alpha);
            }
            for (std::size_t j = 0; j < kept_row.size(); j++) {
                const int r = kept_row[j];
                const auto i = at(r);
                const double alpha = kept_alpha[j];
                // A step t of variable k changes the basic value by -alpha * t. With alpha = 2 and
                // room_dn = -6 an upward step ends at -6 / -2 = 3; with room_up = 4 a downward one
                // ends at 4 / -2 = -2.
                const double tu = (alpha > 0 ? room_dn[i] : room_up[i]) / -alpha;
                const double td = (alpha < 0 ? room_dn[i] : room_up[i]) / -alpha;
                // An infinite room gives an infinite ratio, which fails the strict comparison, so
                // p_up stays -1 when nothing blocks. On a tie the row met first is kept.
                if (tu < theta_up[v]) {
                    theta_up[v] = tu;
                    p_up[v] = r;
                    alpha_up[v] = alpha;
                    // 1 when the blocking variable rises to its upper bound, -1 when it falls to
                    // its lower one; the signs are reversed for the downward step below.
                    dir_up[v] = alpha < 0 ? 1 : -1;
                }
                if (td > theta_dn[v]) {
                    theta_dn[v] = td;
                    p_dn[v] = r;
                    alpha_dn[v] = alpha;
                    dir_dn[v] = alpha > 0 ? 1 : -1;
                }
                // Raising the cost of the basic variable by t changes the dual of k by -alpha * t.
                // With k at its lower bound, dual 3 and alpha 2, the dual reaches 0 at t = -3 / -2
                // = 1.5.
                const double t1 = (alpha < 0 ? cost_up_room[v] : cost_dn_room[v]) / -alpha;
                if (t1 < best_up[i]) {
                    best_up[i] = t1;
                    alpha_cu[i] = alpha;
                    in_up[i] = k;
                }
                const double t2 = (alpha > 0 ? cost_up_room[v] : cost_dn_room[v]) / -alpha;
                if (t2 > best_dn[i]) {
                    best_dn[i] = t2;
                    alpha_cd[i] = alpha;
                    in_dn[i] = k;
                }
            }
        }
    }

    // Finds what leaves when a nonbasic variable enters in the direction of its move; needs the
    // steps from ratioTests. The variable itself as result means that it only goes over to its
    // other bound, and a fixed variable keeps -1.
    void leavingVariables() {
        // Leaving variables of the nonbasic variables.
        out_up.assign(at(num_tot), -1);
        out_dn.assign(at(num_tot), -1);
        for (int k = 0; k < num_tot; k++) {
            const auto v = at(k);
            if (!nonbasic[v]) continue;
            if (move[v] > 0) {
                // With value 0, upper bound 4 and a step of 6, the variable meets its own bound
                // first and no basic variable leaves.
                if (upper[v] < value[v] + theta_up[v]) {
                    out_up[v] = k;
                } else if (p_up[v] != -1) {
                    out_up[v] = basic[at(p_up[v])];
                }
            } else if (move[v] < 0) {
                if (value[v] + theta_dn[v] < lower[v]) {
                    out_dn[v] = k;
                } else if (p_dn[v] != -1) {
                    out_dn[v] = basic[at(p_dn[v])];
                }
            } else if (lower[v] == -kHgInf && upper[v] == kHgInf) {
                // A free variable has no move direction, so both sides get the same leaving
                // variable; one that blocks the downward step replaces one from the upward step.
                if (p_up[v] != -1) out_up[v] = out_dn[v] = basic[at(p_up[v])];
                if (p_dn[v] != -1) out_up[v] = out_dn[v] = basic[at(p_dn[v])];
            }
        }
    }

    // The quantities of a variable in the direction of its move.
    int out_of(int e) const { return move[at(e)] > 0 ? out_up[at(e)] : out_dn[at(e)]; }
    double theta_of(int e) const { return move[at(e)] > 0 ? theta_up[at(e)] : theta_dn[at(e)]; }
    int p_of(int e) const { return move[at(e)] > 0 ? p_up[at(e)] : p_dn[at(e)]; }
    int dir_of(int e) const { return move[at(e)] > 0 ? dir_up[at(e)] : dir_dn[at(e)]; }
    double alpha_of(int e) const { return move[at(e)] > 0 ? alpha_up[at(e)] : alpha_dn[at(e)]; }

    // A nonbasic column is limited by its own dual alone, a basic one by the dual ratio test of
    // its position. The solution does not change inside the range, so the objective moves by the
    // cost change times the column's value.
    void costRanging(DirectionResult& c_up, DirectionResult& c_dn) const {
        // Cost ranging of the columns, in the kernel's minimisation form.
        for (int k = 0; k < num_col; k++) {
            const auto v = at(k);
            if (nonbasic[v]) {
                const double x = value[v];
                if (cost_up_room[v] == kHgInf) {
                    // With no end to the range the objective goes to infinity with the sign of x,
                    // or stays at f when x is 0.
                    c_up.set(k, kHgInf, f + s * infTimes(x), -1, -1);
                } else {
                    // With cost 2, value 5 and room 3 the range ends at 5, where a minimised
                    // objective is f + 15. Beyond it the variable enters from its upper bound, so
                    // the leaving variable of the downward step applies.
                    c_up.set(k, cost[v] + cost_up_room[v], f + s * timesUnlessZero(cost_up_room[v], x), k, out_dn[v]);
                }
                if (cost_dn_room[v] == -kHgInf) {
                    c_dn.set(k, -kHgInf, f - s * infTimes(x), -1, -1);
                } else {
                    c_dn.set(k, cost[v] + cost_dn_room[v], f + s * timesUnlessZero(cost_dn_room[v], x), k, out_up[v]);
                }
            }
        }
        for (int r = 0; r < num_row; r++) {
            const auto i = at(r);
            const int k = basic[i];
            // Basic row variables have no cost to range, and the results hold num_col entries
            // only.
            if (k >= num_col) continue;
            const auto v = at(k);
            if (in_up[i] == -1) {
                c_up.set(k, kHgInf, f + s * infTimes(xb[i]), -1, -1);
            } else {
                const int e = in_up[i];
                // With cost 2, best_up 1.5 and basic value 4 the range ends at 3.5 and a minimised
                // objective is f + 6.
                c_up.set(k, cost[v] + best_up[i], f + s * timesUnlessZero(best_up[i], xb[i]), e, out_of(e));
            }
            if (in_dn[i] == -1) {
                c_dn.set(k, -kHgInf, f - s * infTimes(xb[i]), -1, -1);
            } else {
                const int e = in_dn[i];
                c_dn.set(k, cost[v] + best_dn[i], f + s * timesUnlessZero(best_dn[i], xb[i]), e, out_of(e));
            }
        }
    }

    // A nonbasic variable follows its bound, so the range ends where a basic variable is blocked
    // and the objective moves by step times dual. Basic variables come second and are ranged
    // through the pivot that would drive them out.
    void boundRanging(DirectionResult& b_up, DirectionResult& b_dn) const {
        // Bound ranging of every kernel variable.
        for (int k = 0; k < num_tot; k++) {
            const auto v = at(k);
            if (!nonbasic[v]) continue;
            const double x = value[v];
            const double d = dual_adj[v];
            if (lower[v] == -kHgInf && upper[v] == kHgInf) {
                b_up.set(k, kHgInf, f, -1, -1);
                b_dn.set(k, -kHgInf, f, -1, -1);
                continue;
            }
            if (p_up[v] == -1) {
                b_up.set(k, kHgInf, f + s * infTimes(d), -1, -1);
            } else {
                const auto p = at(p_up[v]);
                // The blocked basic variable leaves. The one that replaces it comes from the dual
                // ratio test of the same position, on the side where the variable was stopped.
                b_up.set(k, x + theta_up[v], f + s * timesUnlessZero(theta_up[v], d),
                         dir_up[v] > 0 ? in_up[p] : in_dn[p], basic[p]);
            }
            // The range cannot pass the variable's other bound. From 0 with upper bound 4 and a
            // step of 6 it is cut to 4, with the variable recorded as both entering and leaving.
            if (x != upper[v] && upper[v] < b_up.value[v])
                b_up.set(k, upper[v], f + (upper[v] - lower[v]) * s * d, k, k);
            if (p_dn[v] == -1) {
                b_dn.set(k, -kHgInf, f - s * infTimes(d), -1, -1);
            } else {
                const auto p = at(p_dn[v]);
                b_dn.set(k, x + theta_dn[v], f + s * timesUnlessZero(theta_dn[v], d),
                         dir_dn[v] > 0 ? in_up[p] : in_dn[p], basic[p]);
            }
            if (x != lower[v] && b_dn.value[v] < lower[v])
                b_dn.set(k, lower[v], f + (lower[v] - upper[v]) * s * d, k, k);
        }
        // A basic variable's range ends where the entering variable of the cost
        // ranging of its position (in the opposite direction) makes it leave.
        auto basic_bound = [&](DirectionResult& result, int k, int r, int e, double a, double end_when_unblocked) {
            const auto i = at(r);
            if (e == -1) {
                result.set(k, xb[i], f, -1, -1);
                return;
            }
            const int out_e = out_of(e);
            if (out_e == e) {
                // The entering variable only changes bounds, and move gives the direction. With
                // bounds 2 and 5, move 1 and a = 0.5, delta is 3 and a basic value of 10 ends at
                // 8.5.
                const double delta = (upper[at(e)] - lower[at(e)]) * move[at(e)];
                result.set(k, xb[i] - a * delta, f + delta * s * dual[at(e)], e, e);
            } else if (out_e == -1) {
                result.set(k, end_when_unblocked, f, -1, -1);
            } else {
                const auto p = at(p_of(e));
                // The step of e is room / -alpha_of(e), and the basic value changes by -a times
                // that step, hence the plus sign. With room -6, alpha 2 and a = 0.5 it falls by
                // 1.5.
                const double room = dir_of(e) > 0 ? room_up[p] : room_dn[p];
                result.set(k, xb[i] + a * room / alpha_of(e), f + theta_of(e) * s * dual[at(e)], e, out_e);
            }
        };
        for (int r = 0; r < num_row; r++) {
            const auto i = at(r);
            const int k = basic[i];
            // A higher cost drives a basic variable down, so the entering variable found for a
            // cost rise gives the lower end, and the one for a cost fall the upper end.
            basic_bound(b_dn, k, r, in_up[i], alpha_cu[i], lower[at(k)]);
            basic_bound(b_up, k, r, in_dn[i], alpha_cd[i], upper[at(k)]);
        }
    }
};

}  // namespace

HgStatus getRangingData(HgRanging& ranging, HgLpSolverObject& solver_object) {
    ranging.clear();
    const HgLogOptions& log_options = solver_object.options.log_options;
    if (solver_object.model_status != HgModelStatus::kOptimal) {
        hgLogUser(log_options, HgLogType::kError, "Cannot get ranging without an optimal solution\n");
        return HgStatus::kError;
    }
    const HgLp& lp = solver_object.lp;
    SimplexDataK& kernel = solver_object.simplex_data;
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    const int num_tot = num_col + num_row;
    const SimplexBasis& kbasis = kernel.basis_;
    HgSimplexInfo& kinfo = kernel.info_;
    // ftran needs the factor and collectAj the columns of the matrix. The size checks refuse a
    // kernel whose vectors do not fit the present LP, because the ranging loops index them without
    // further tests.
    const bool valid_instance = kernel.status_.has_invert && kernel.lpFactorRowCompatible(num_row) &&
                                kbasis.basicIndex_.size() == at(num_row) &&
                                kbasis.nonbasicFlag_.size() == at(num_tot) && kinfo.workValue_.size() == at(num_tot) &&
                                kinfo.baseValue_.size() == at(num_row) && lp.a_matrix_.isColwise();
    if (!valid_instance) {
        hgLogUser(log_options, HgLogType::kError, "Cannot get ranging without a valid Simplex instance\n");
        return HgStatus::kError;
    }
    // Has to come before RangingWork is built, as its constructor computes rooms from the kernel's
    // values, and before the FTRANs, which must work on the same unscaled LP.
    kernel.unscaleSimplex(lp);
    kernel.setNlaPointersForLpAndScale(lp);

    RangingWork work(lp, kernel, solver_object.info.objective_function_value);
    work.ratioTests();
    work.leavingVariables();
    DirectionResult c_up(num_col), c_dn(num_col);
    work.costRanging(c_up, c_dn);
    DirectionResult b_up(num_tot), b_dn(num_tot);
    work.boundRanging(b_up, b_dn);

    auto clean = [](std::vector<double>& values) {
        for (double& x : values)
            if (std::fabs(x) < kValueCleanTolerance) x = 0;
    };
    clean(c_up.value);
    clean(c_dn.value);
    clean(b_up.value);
    clean(b_dn.value);

    // Sized for columns and rows, although only the num_col column entries are copied in below.
    ranging.cost_up.resize(num_tot);
    ranging.cost_down.resize(num_tot);
    if (lp.sense_ == ObjSense::kMinimize) {
        copyInto(ranging.cost_up, 0, c_up, 0, num_col, 1.0);
        copyInto(ranging.cost_down, 0, c_dn, 0, num_col, 1.0);
    } else {
        // The kernel minimises the negated costs, so up and down swap. A cost of 5 is -5 there,
        // and a lower end of -8 becomes an upper end of 8.
        copyInto(ranging.cost_up, 0, c_dn, 0, num_col, -1.0);
        copyInto(ranging.cost_down, 0, c_up, 0, num_col, -1.0);
    }
    ranging.col_bound_up.resize(num_col);
    ranging.col_bound_down.resize(num_col);
    copyInto(ranging.col_bound_up, 0, b_up, 0, num_col, 1.0);
    copyInto(ranging.col_bound_down, 0, b_dn, 0, num_col, 1.0);
    // A row's kernel variable is the negated activity: its ranges swap sides.
    ranging.row_bound_up.resize(num_row);
    ranging.row_bound_down.resize(num_row);
    // A kernel range from -10 to -4 means an activity from 4 to 10, so the lower end -10 becomes
    // the upper end 10.
    copyInto(ranging.row_bound_up, 0, b_dn, num_col, num_row, -1.0);
    copyInto(ranging.row_bound_down, 0, b_up, num_col, num_row, -1.0);
    ranging.valid = true;

    if (solver_object.options.log_dev_level != 0)
        writeRangingFile(stdout, log_options, lp, work.f, solver_object.basis, solver_object.solution, ranging, 1);
    return HgStatus::kOk;
}

}  // namespace linh
