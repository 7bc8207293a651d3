/*
 * Rewrites an LP as constraints of the form sum <= RHS plus an objective, shrinks that model and
 * readies it for the local search. load_model drives the steps: PushCoeffVarIdx records a nonzero
 * both in its constraint and in its variable, and the two entries point at each other. The
 * simplification keeps these links true while it takes fixed variables out of the constraints. The
 * order matters: single-term rows, then fixed variables, then final types and counts, then
 * objective positions.
 */
#include "solvers/linh/mip/ls_mip/LsMIPSolver.h"

#include <cmath>
#include <string>

#include "core/base/ssb.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

std::string nameOr(const std::vector<std::string>& names, std::size_t i, const char* prefix) {
    if (i < names.size() && !names[i].empty()) return names[i];
    return prefix + std::to_string(i);
}

// The value of smallest magnitude within [lower, upper], integral for an
// integer column.
double smallestValue(double lower, double upper, bool integral) {
    // Rounding inwards comes first, so the sign tests see bounds an integer can take: [2.3, 7]
    // gives 3 and [-7.5, -2.3] gives -3. A range that contains 0 gives 0.
    if (integral) {
        lower = std::ceil(lower);
        upper = std::floor(upper);
    }
    if (lower > 0.0) return lower;
    if (upper < 0.0) return upper;
    return 0.0;
}

}  // namespace

// lsMip is given the addresses of this object's own members, including its copy of the settings,
// so the object must stay where it is; the deleted copy operations keep that true.
LsMIPSolver::LsMIPSolver(const common_settings& settings_)
    : settings(settings_), lsMip(&conUtil, &varUtil, &settings) {}

void LsMIPSolver::clear() {
    conUtil.clear();
    varUtil.clear();
    lsMip.clear();
    fixedIdxs.clear();
    deleteConNum = deleteVarNum = inferVarNum = 0;
    integralityMarker = false;
}

// Links a term both ways: for term p of the constraint and entry t of the variable, posInCon[t] ==
// p and posInVar[p] == t. TightBoundGlobally relies on this to find and move terms without
// searching.
void LsMIPSolver::PushCoeffVarIdx(std::size_t con, double coefficient, std::size_t col) {
    const std::string name = colNames != nullptr ? nameOr(*colNames, col, "c") : "c" + std::to_string(col);
    const std::size_t v = varUtil.MakeVar(col, name, integralityMarker, settings.feasibility_tol);
    model_var& var = varUtil.GetVar(v);
    model_con& mcon = conUtil.GetCon(con);
    var.conIdxSet.push_back(con);
    var.posInCon.push_back(mcon.coeffSet.size());
    // The objective is stored for minimising: maximising 3x, with MIN at -1, stores -3.
    if (con == 0) coefficient *= conUtil.MIN;
    mcon.coeffSet.push_back(coefficient);
    mcon.varIdxSet.push_back(v);
    mcon.posInVar.push_back(var.conIdxSet.size() - 1);
}

bool LsMIPSolver::load_model(const HgLp& lp) {
    if (!conUtil.conSet.empty()) clear();
    const auto numCol = static_cast<std::size_t>(lp.num_col_);
    const auto numRow = static_cast<std::size_t>(lp.num_row_);
    colNames = &lp.col_names_;

    // Made first so that the objective gets index 0, which PushCoeffVarIdx, TightenBound and
    // SetVarIdx2ObjIdx count on.
    conUtil.MakeCon("");
    conUtil.MIN = lp.sense_ == ObjSense::kMinimize ? 1 : -1;
    conUtil.objName = lp.objective_name_;
    conUtil.rowUpperCon.assign(numRow, SIZE_MAX);
    conUtil.rowLowerCon.assign(numRow, SIZE_MAX);
    for (std::size_t r = 0; r < numRow; ++r) {
        const double lo = lp.row_lower_[r];
        const double up = lp.row_upper_[r];
        const std::string name = nameOr(lp.row_names_, r, "r");
        const bool hasLower = lo > -kHgInf;
        const bool hasUpper = up < kHgInf;
        // An equality becomes two opposite inequalities: 2x = 4 gives 2x <= 4 and -2x <= -4.
        if (hasLower && hasUpper && lo == up) {
            conUtil.rowUpperCon[r] = conUtil.MakeCon(name);
            conUtil.rowLowerCon[r] = conUtil.MakeCon(name + "!");
            conUtil.GetCon(conUtil.rowUpperCon[r]).isEqual = true;
            conUtil.GetCon(conUtil.rowLowerCon[r]).isEqual = true;
        } else if (!hasLower && !hasUpper) {
            inner_log_w(zb::ssb("LM: Unsupported comparison type (%c)", 'N').c_str());
            colNames = nullptr;
            return false;
        } else {
            // A ranged row keeps both sides: the lower one as the row itself,
            // the upper one beside it.
            if (hasLower) {
                conUtil.rowLowerCon[r] = conUtil.MakeCon(name);
                conUtil.GetCon(conUtil.rowLowerCon[r]).isLarge = true;
            }
            if (hasUpper) conUtil.rowUpperCon[r] = conUtil.MakeCon(hasLower ? name + "!" : name);
        }
    }

    varUtil.colCost.assign(lp.col_cost_.begin(), lp.col_cost_.begin() + static_cast<std::ptrdiff_t>(numCol));
    varUtil.col2var.assign(numCol, SIZE_MAX);
    for (std::size_t j = 0; j < numCol; ++j)
        if (lp.col_cost_[j] != 0.0) PushCoeffVarIdx(0, lp.col_cost_[j], j);

    HgSparseMatrix rowwiseCopy;
    const HgSparseMatrix* matrix = &lp.a_matrix_;
    if (!matrix->isColwise()) {
        rowwiseCopy = lp.a_matrix_;
        rowwiseCopy.ensureColwise();
        matrix = &rowwiseCopy;
    }
    for (std::size_t j = 0; j < numCol; ++j) {
        for (int k = matrix->start_[j]; k < matrix->start_[j + 1]; ++k) {
            const auto r = static_cast<std::size_t>(matrix->index_[static_cast<std::size_t>(k)]);
            const double a = matrix->value_[static_cast<std::size_t>(k)];
            if (a == 0.0) continue;
            // One entry can feed two constraints: in 2 <= x + y <= 5, x gets 1 in the upper one
            // and -1 in the lower one, whose RHS below becomes -2.
            if (conUtil.rowUpperCon[r] != SIZE_MAX) PushCoeffVarIdx(conUtil.rowUpperCon[r], a, j);
            if (conUtil.rowLowerCon[r] != SIZE_MAX) PushCoeffVarIdx(conUtil.rowLowerCon[r], -a, j);
        }
    }
    for (std::size_t r = 0; r < numRow; ++r) {
        if (conUtil.rowUpperCon[r] != SIZE_MAX) conUtil.GetCon(conUtil.rowUpperCon[r]).RHS = lp.row_upper_[r];
        if (conUtil.rowLowerCon[r] != SIZE_MAX) conUtil.GetCon(conUtil.rowLowerCon[r]).RHS = -lp.row_lower_[r];
    }

    varUtil.unusedColValue.assign(numCol, 0.0);
    for (std::size_t j = 0; j < numCol; ++j) {
        const double lb = lp.col_lower_[j];
        const double ub = lp.col_upper_[j];
        const HgVarType kind = j < lp.integrality_.size() ? lp.integrality_[j] : HgVarType::kContinuous;
        const std::size_t v = varUtil.col2var[j];
        // A column with no cost and no nonzero matrix entry was never pushed. It affects neither
        // the objective nor a row, so its value is settled here.
        if (v == SIZE_MAX) {
            const bool integral = kind == HgVarType::kInteger || kind == HgVarType::kImplicitInteger;
            varUtil.unusedColValue[j] = smallestValue(lb, ub, integral);
            continue;
        }
        model_var& var = varUtil.GetVar(v);
        if (lb == 0.0 && ub == 1.0) {
            var.SetType(binary);
            var.SetLowerBound(0.0);
            var.SetUpperBound(1.0);
        } else if (kind == HgVarType::kContinuous) {
            var.SetType(real);
            var.SetLowerBound(lb);
            var.SetUpperBound(ub);
        } else if (kind == HgVarType::kInteger || kind == HgVarType::kImplicitInteger) {
            if (lb == ub) {
                var.SetLowerBound(lb);
                var.SetUpperBound(ub);
                var.SetType(fixed);
            } else {
                var.SetType(integer);
                var.SetLowerBound(lb);
                var.SetUpperBound(ub);
            }
        } else {
            // A semi-continuous or semi-integer column may always be 0: the
            // search keeps it there.
            var.SetLowerBound(0.0);
            var.SetUpperBound(0.0);
            var.SetType(fixed);
        }
    }

    varUtil.objBias = 0.0;
    conUtil.conNum = conUtil.conSet.size();
    varUtil.varNum = varUtil.varSet.size();
    colNames = nullptr;

    // Bounds from single-term rows come first, as they may close a range and give
    // TightBoundGlobally more to remove.
    if (!TightenBound() || !TightBoundGlobally()) {
        inner_log_w("LM: model is infeasible");
        return false;
    }
    if (!SetVarType()) return false;
    // Taken last, because removing fixed variables reorders the objective's terms.
    SetVarIdx2ObjIdx();
    return true;
}

void LsMIPSolver::TightenBoundVar(const model_con& con) {
    const double a = con.coeffSet[0];
    model_var& var = varUtil.GetVar(con.varIdxSet[0]);
    // A fixed variable leaves the model at its value; the row it is left in is
    // checked once it has no terms. Rounding its bounds as an integer's could
    // only cross them.
    if (var.type == fixed) return;
    // The tolerance keeps an integral bound from being rounded past a value the
    // row allows. A continuous bound is the row's own: widened by the
    // tolerance, a start value on it would sit exactly where the row counts as
    // violated, a distance smaller than any move the search makes.
    const double slack = var.type == real ? 0.0 : settings.feasibility_tol;
    // Dividing by a negative coefficient turns the inequality round: -2x <= -6 gives x >= 3 for a
    // real variable. For an integer one and a tolerance of 1e-6 the quotient is 2.9999995, so 3
    // stays allowed. A bound looser than the present one is ignored.
    const double bound = (con.RHS + slack) / a;
    if (a > 0 && bound < var.upperBound) var.SetUpperBound(bound);
    if (a < 0 && bound > var.lowerBound) var.SetLowerBound(bound);
}

// Handles rows that are short from the start; those that shrink later are handled in
// TightBoundGlobally. Crossed bounds are left for SetVarType to find.
bool LsMIPSolver::TightenBound() {
    for (std::size_t c = 1; c < conUtil.conNum; ++c) {
        model_con& con = conUtil.GetCon(c);
        if (con.coeffSet.size() == 1) {
            TightenBoundVar(con);
        } else if (con.coeffSet.empty()) {
            if (con.RHS + settings.feasibility_tol >= 0) {
                con.inferSAT = true;
                ++deleteConNum;
            } else {
                inner_log_i(zb::ssb("LM: con.rhs %f", con.RHS).c_str());
                return false;
            }
        }
    }
    return true;
}

void LsMIPSolver::fixIfClosed(std::size_t v) {
    model_var& var = varUtil.GetVar(v);
    // The type test keeps a variable from being queued twice, which would make TightBoundGlobally
    // remove its terms twice.
    if (var.type == fixed || !var.IsFixed()) return;
    var.SetType(fixed);
    fixedIdxs.push_back(v);
    ++inferVarNum;
}

// Taking out one variable can leave a row with a single term, whose bound can close another
// variable's range and queue that one too. The loop ends because a variable is queued at most
// once, when its type becomes fixed.
bool LsMIPSolver::TightBoundGlobally() {
    for (std::size_t v = 0; v < varUtil.varNum; ++v) {
        model_var& var = varUtil.GetVar(v);
        if (!var.IsFixed()) continue;
        var.SetType(fixed);
        fixedIdxs.push_back(v);
    }
    // A row left without terms may miss its right-hand side by this much.
    constexpr double kEmptyRowSlack = 0.01;
    while (!fixedIdxs.empty()) {
        const std::size_t v = fixedIdxs.back();
        fixedIdxs.pop_back();
        ++deleteVarNum;
        const model_var& var = varUtil.GetVar(v);
        const double value = var.lowerBound;
        // The variable's own lists are read but not shortened, so SetVarType later counts its
        // terms as they were loaded.
        for (std::size_t t = 0; t < var.conIdxSet.size(); ++t) {
            const std::size_t c = var.conIdxSet[t];
            const std::size_t p = var.posInCon[t];
            model_con& con = conUtil.GetCon(c);
            const double d = con.coeffSet[p];
            const std::size_t last = con.coeffSet.size() - 1;
            // The last term fills the gap, and its variable is told the new position: taking out
            // position 1 of 0 to 3 moves term 3 to position 1 and sets that variable's posInCon
            // entry to 1. Term order is not kept.
            if (p != last) {
                con.coeffSet[p] = con.coeffSet[last];
                con.varIdxSet[p] = con.varIdxSet[last];
                con.posInVar[p] = con.posInVar[last];
                varUtil.GetVar(con.varIdxSet[p]).posInCon[con.posInVar[p]] = p;
            }
            con.coeffSet.pop_back();
            con.varIdxSet.pop_back();
            con.posInVar.pop_back();
            // The objective has no right-hand side to adjust; the constant goes to objBias,
            // already in the minimising sense. Maximising 3x with x at 2 adds -6.
            if (c == 0) {
                varUtil.objBias += d * value;
                continue;
            }
            con.RHS -= d * value;
            if (con.coeffSet.empty()) {
                if (con.RHS + kEmptyRowSlack >= 0) {
                    con.inferSAT = true;
                    ++deleteConNum;
                } else {
                    inner_log_i(zb::ssb("LM: con.rhs %f", con.RHS).c_str());
                    return false;
                }
            } else if (con.coeffSet.size() == 1) {
                TightenBoundVar(con);
                fixIfClosed(con.varIdxSet[0]);
            }
        }
    }
    return true;
}

bool LsMIPSolver::SetVarType() {
    for (model_var& var : varUtil.varSet) {
        var.termNum = var.conIdxSet.size();
        // Bounds may cross by less than the tolerance: at 1e-6, 3 against 2.9999995 passes and 3
        // against 2 ends the load.
        if (var.lowerBound >= var.upperBound + settings.feasibility_tol) {
            inner_log_w(zb::ssb("LM: %s LB: %f; UB: %f", var.name, var.lowerBound, var.upperBound).c_str());
            return false;
        }
        // Types are settled again from the tightened bounds. The counters are only raised, so a
        // second call would count the variables twice.
        if (var.IsFixed()) {
            var.SetType(fixed);
            ++varUtil.fixedNum;
        } else if (var.IsBinary()) {
            var.SetType(binary);
            ++varUtil.binaryNum;
        } else if (var.type == integer) {
            ++varUtil.integerNum;
        } else {
            var.SetType(real);
            ++varUtil.realNum;
        }
    }
    for (model_con& con : conUtil.conSet) con.termNum = con.coeffSet.size();
    if (varUtil.integerNum != 0 || varUtil.realNum != 0) varUtil.isBin = false;
    return true;
}

void LsMIPSolver::SetVarIdx2ObjIdx() {
    // SIZE_MAX marks a variable without a term in the objective, whether its cost was zero or it
    // was removed as fixed.
    varUtil.varIdx2ObjIdx.assign(varUtil.varNum, SIZE_MAX);
    const model_con& obj = conUtil.GetCon(0);
    for (std::size_t t = 0; t < obj.varIdxSet.size(); ++t) varUtil.varIdx2ObjIdx[obj.varIdxSet[t]] = t;
}

void LsMIPSolver::print_info() const {
    conUtil.print();
    varUtil.print();
    lsMip.print();
    // Empty after a successful load, as TightBoundGlobally drains it.
    printIndexed("fixedIdxs:", "fixedIdxs[ %zu ] = %zu", fixedIdxs);
    inner_log_i(zb::ssb("deleteConNum = %zu", deleteConNum).c_str());
    inner_log_i(zb::ssb("deleteVarNum = %zu", deleteVarNum).c_str());
    inner_log_i(zb::ssb("inferVarNum = %zu", inferVarNum).c_str());
    inner_log_i(zb::ssb("integralityMarker = %d", static_cast<int>(integralityMarker)).c_str());
}

}  // namespace linh
