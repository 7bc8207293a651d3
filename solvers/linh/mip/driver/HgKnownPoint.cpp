// The known-point check: reading the point, carrying it through presolve and
// testing it against each step that can remove points.
#include "solvers/linh/mip/driver/HgKnownPoint.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/presolve/HgPostsolveStack.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

// Gives the wording that checkPresolve lists in its step text. The switch has no default case, so
// a type added to ReductionType without a case here falls through to the generic word at the end.
const char* reductionName(presolve::HgPostsolveStack::ReductionType type) {
    using Type = presolve::HgPostsolveStack::ReductionType;
    switch (type) {
        case Type::kLinearTransform: return "linear transform";
        case Type::kFreeColSubstitution: return "free column substitution";
        case Type::kDoubletonEquation: return "doubleton equation";
        case Type::kEqualityRowAddition: return "equality row addition";
        case Type::kEqualityRowAdditions: return "equality row additions";
        case Type::kSingletonRow: return "singleton row";
        case Type::kFixedCol: return "fixed column";
        case Type::kRedundantRow: return "redundant row";
        case Type::kForcingRow: return "forcing row";
        case Type::kForcingColumn: return "forcing column";
        case Type::kForcingColumnRemovedRow: return "forcing column removed row";
        case Type::kDuplicateRow: return "duplicate row";
        case Type::kDuplicateColumn: return "duplicate column";
        case Type::kSlackColSubstitution: return "slack column substitution";
    }
    return "reduction";
}

// Lets int indices be used on containers indexed by std::size_t. There is no range check, and a
// negative index would wrap to a huge one, so callers test the range first or loop within it.
template <typename Vector>
const auto& at(const Vector& v, int i) {
    return v[static_cast<std::size_t>(i)];
}

std::string number(double value) {
    std::ostringstream text;
    text.precision(12);
    text << value;
    return text.str();
}

// Whether the point meets the bound change, up to rounding only: a conflict
// or a node removes the point only when the point meets all of its bounds.
bool meets(const HgKnownPoint& point, const HgDomainChange& change) {
    const double x = point.value(change.column);
    // The slack is relative above magnitude 1 and absolute below it. At x = 3 it is 3e-9, so a
    // lower bound of 3.000000002 still counts as met.
    const double slack = 1e-9 * std::max(1.0, std::fabs(x));
    return change.boundType == HgBoundType::kLower ? x >= change.boundValue - slack : x <= change.boundValue + slack;
}

// The terms of a cut or conflict the message shows.
constexpr int kMaxTerms = 40;

std::string boundText(const HgDomainChange& change) {
    return (change.boundType == HgBoundType::kLower ? " >= " : " <= ") + number(change.boundValue);
}

}  // namespace

// Returns an empty string on success and a message otherwise. On a failure part way through, point
// already holds the values read so far, so callers must test the message before using it.
std::string HgKnownPoint::readFile(const std::string& path, const HgLp& model, std::vector<double>& point) {
    std::ifstream in(path);
    if (!in) return "cannot read the known point file " + path;
    std::unordered_map<std::string, int> byName;
    // The fallback names c0, c1, ... match those columnName prints for a model without names.
    // emplace keeps the first entry, so a duplicated name refers to its lowest column index.
    for (int j = 0; j < model.num_col_; ++j)
        byName.emplace(model.col_names_.empty() ? "c" + std::to_string(j) : at(model.col_names_, j), j);
    // Columns the file doesn't mention keep the value 0, so a file may list the nonzeros only.
    point.assign(static_cast<std::size_t>(model.num_col_), 0.0);
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        // Cuts off a comment. Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name)) continue;
        double value = 0.0;
        std::string rest;
        // The read into rest must fail: a third field, as in "x 2.5 7", or trailing characters, as
        // in "x 2.5abc", reject the line instead of being dropped silently.
        if (!(fields >> value) || (fields >> rest) || !std::isfinite(value))
            return path + " line " + std::to_string(lineNumber) + ": expected a column name and a finite value";
        const auto it = byName.find(name);
        if (it == byName.end())
            return path + " line " + std::to_string(lineNumber) + ": the model has no column " + name;
        // When a column is listed twice, the later line wins.
        point[static_cast<std::size_t>(it->second)] = value;
    }
    return {};
}

HgKnownPoint::HgKnownPoint(HgMipSolver& solver, std::vector<double> originalPoint)
    : solver_(solver), original_(std::move(originalPoint)) {}

// Feasibility tolerance, relative for scales above 1 and absolute below. With an option value of
// 1e-6, a scale of 2000 gives 0.002 and a scale of 0.1 gives 1e-6.
double HgKnownPoint::tolerance(double scale) const {
    return solver_.options->mip_feasibility_tolerance * std::max(1.0, std::fabs(scale));
}

bool HgKnownPoint::within(int col, double lower, double upper) const {
    const double x = value(col);
    const double tol = tolerance(x);
    return x >= lower - tol && x <= upper + tol;
}

// Carries the original point into the column space of the given model. Point, index maps and
// objective are replaced together, because the checks combine them. On a size mismatch it returns
// early and the previous mapping stays in force, with generation_ unchanged.
void HgKnownPoint::map(presolve::HgPostsolveStack& stack, const HgLp& model) {
    if (original_.size() != static_cast<std::size_t>(stack.getOrigNumCol())) return;
    reduced_ = stack.getReducedPrimalSolution(original_);
    originalCol_ = stack.getOrigColsIndex();
    originalRow_ = stack.getOrigRowsIndex();
    // The model's offset is taken out so that objective_ compares with bounds that don't contain
    // it: a full objective of 105 with an offset of 100 is stored as 5.
    objective_ = minimisedObjective() - model.offset_;
    ++generation_;
}

// Evaluates the original objective at the original point, including its offset, and negates it for
// maximisation so that smaller is better. An offset of 2 and a cost of 3 on a column at 4 give 14,
// or -14 when maximising.
double HgKnownPoint::minimisedObjective() const {
    const HgLp& orig = *solver_.origModel;
    HgCDouble full = orig.offset_;
    for (std::size_t j = 0; j < original_.size(); ++j) full += orig.col_cost_[j] * original_[j];
    return (orig.sense_ == ObjSense::kMaximize ? -1.0 : 1.0) * double(full);
}

// Tells whether removing the point would be an error at this moment. Once the solver holds a bound
// that the point doesn't beat, cutting the point off is legitimate, so most checks ask this before
// reporting.
bool HgKnownPoint::protectedNow() const {
    const HgMipSolverData& data = *solver_.mipData;
    const double bound = std::min(data.cutoffBound, data.optimalityBound);
    // Needed as a separate case: the tolerance of an infinite bound is infinite too, and infinity
    // minus infinity is NaN, which would make the comparison below false.
    if (bound == kHgInf) return true;
    // While a restart presolves, the bounds hold the objective offset; the
    // first presolve runs before any incumbent.
    const double objective = data.inMipPresolve ? minimisedObjective() : objective_;
    // The point must beat the bound by more than the tolerance. With a bound of 100 and an option
    // of 1e-6 the limit is 99.9999, so an objective of 99.99995 is no longer protected.
    return objective < bound - tolerance(bound);
}

std::string HgKnownPoint::columnName(int col) const {
    const HgLp& orig = *solver_.origModel;
    // Translates an index of the current model to the original one. An index outside the map, such
    // as any index before the first mapping, is taken as original already.
    const int j = col >= 0 && static_cast<std::size_t>(col) < originalCol_.size() ? at(originalCol_, col) : col;
    if (j >= 0 && static_cast<std::size_t>(j) < orig.col_names_.size()) return at(orig.col_names_, j);
    return "c" + std::to_string(j);
}

std::string HgKnownPoint::rowName(int row) const {
    const HgLp& orig = *solver_.origModel;
    const int i = row >= 0 && static_cast<std::size_t>(row) < originalRow_.size() ? at(originalRow_, row) : row;
    // Rows mapped past the original row count have no original name, so the message gives their
    // index in the current model.
    if (i >= orig.num_row_) return "cut row " + std::to_string(row);
    if (i >= 0 && static_cast<std::size_t>(i) < orig.row_names_.size()) return "row " + at(orig.row_names_, i);
    return "row r" + std::to_string(i);
}

// The string step names the culprit and detail gives the evidence. The text is kept in fault_ as
// well as logged.
void HgKnownPoint::report(const std::string& step, const std::string& detail) {
    if (!checking()) return;
    fault_ = step + " removes the known point: " + detail;
    hgLogUser(solver_.options->log_options, HgLogType::kError, "Known point check: %s\n", fault_.c_str());
}

// Unlike report, this doesn't ask checking() first, so the error replaces whatever fault_ held.
void HgKnownPoint::setError(const std::string& error) {
    fault_ = error;
    hgLogUser(solver_.options->log_options, HgLogType::kError, "Known point check: %s\n", fault_.c_str());
}

void HgKnownPoint::suspend(const char* why) {
    if (!checking()) return;
    suspended_ = why;
    hgLogUser(solver_.options->log_options, HgLogType::kWarning,
              "Known point check: stopped before %s, which may remove the point for a symmetric copy\n", why);
}

// Tests the reductions added since the last tested batch against the presolved model: first the
// columns, then the rows. It stops at the first violation, so the message covers a range of
// reductions and not necessarily a single one.
void HgKnownPoint::checkPresolve(const presolve::HgPresolve& presolve, presolve::HgPostsolveStack& stack) {
    const std::size_t numReductions = stack.numReductions();
    if (!checking() || numReductions == checkedReductions_) return;
    // Must come before the tests, which look up the point by the current model's column indices.
    map(stack, presolve.currentModel());
    // Leaving here keeps checkedReductions_ unchanged, so the next batch that is tested also spans
    // these reductions.
    if (!protectedNow()) return;
    std::string step = "presolve reduction " + std::to_string(checkedReductions_ + 1);
    if (numReductions > checkedReductions_ + 1) step += " to " + std::to_string(numReductions);
    step += " (";
    // Names at most four reductions. With 10 checked and 16 on the stack, the text reads "presolve
    // reduction 11 to 16", four names and then an ellipsis.
    for (std::size_t k = checkedReductions_; k < numReductions && k < checkedReductions_ + 4; ++k)
        step += std::string(k == checkedReductions_ ? "" : ", ") + reductionName(stack.getReductions()[k].type);
    step += numReductions > checkedReductions_ + 4 ? ", ...)" : ")";
    if (solver_.mipData->numRestarts > 0) step = "restart " + step;
    checkedReductions_ = numReductions;

    const HgLp& model = presolve.currentModel();
    for (int col = 0; col < model.num_col_; ++col) {
        const double lower = at(model.col_lower_, col);
        const double upper = at(model.col_upper_, col);
        const double x = value(col);
        // A removed column whose bounds differ was not fixed to a value there, so its bounds are
        // not tested.
        if (presolve.isColDeleted(col)) {
            // A removed column that was fixed keeps its value in its bounds.
            if (lower == upper && !within(col, lower, upper))
                return report(
                    step, "column " + columnName(col) + " fixed at " + number(lower) + ", the point has " + number(x));
            continue;
        }
        if (!within(col, lower, upper))
            return report(step, "column " + columnName(col) + " bounded to [" + number(lower) + ", " + number(upper) +
                                    "], the point has " + number(x));
        // The distance to an integer is judged absolutely. With an option of 1e-6, 1000.0005 fails
        // here although the bound test would allow an error of about 0.001 at that size.
        if (at(model.integrality_, col) != HgVarType::kContinuous && std::fabs(x - std::round(x)) > tolerance(1.0))
            return report(step, "column " + columnName(col) + " made integral, the point has " + number(x));
    }
    for (int row = 0; row < model.num_row_; ++row) {
        if (presolve.isRowDeleted(row)) continue;
        HgCDouble activity = 0.0;
        double scale = 1.0;
        for (const presolve::HgSliceEntry& nz : presolve.getRowVector(row)) {
            activity += nz.value() * value(nz.index());
            // The tolerance follows the largest single term, not the sum, because large terms that
            // cancel leave a rounding error of their own size.
            scale = std::max(scale, std::fabs(nz.value() * value(nz.index())));
        }
        const double tol = tolerance(scale);
        const double lower = at(model.row_lower_, row);
        const double upper = at(model.row_upper_, row);
        if (double(activity) < lower - tol || double(activity) > upper + tol)
            return report(step, rowName(row) + " has the sides [" + number(lower) + ", " + number(upper) +
                                    "], the point's activity is " + number(double(activity)));
    }
}

// Tests a cut of the form sum of value[k] * x[index[k]] <= rhs, with indices in the current model.
// The parameter value hides the method of that name, hence this->value for the point's entries.
void HgKnownPoint::checkCut(const int* index, const double* value, int len, double rhs, const char* what) {
    if (!checking() || !protectedNow()) return;
    HgCDouble activity = 0.0;
    double scale = std::fabs(rhs);
    for (int k = 0; k < len; ++k) {
        activity += value[k] * this->value(index[k]);
        scale = std::max(scale, std::fabs(value[k] * this->value(index[k])));
    }
    if (double(activity) <= rhs + tolerance(scale)) return;
    std::string cut;
    for (int k = 0; k < len && k < kMaxTerms; ++k)
        cut += (k == 0 ? "" : " + ") + number(value[k]) + " " + columnName(index[k]) + "[" +
               number(this->value(index[k])) + "]";
    if (len > kMaxTerms) cut += " + ...";
    // The name of the active Step, if there is one, tells which part of the solver produced the
    // cut.
    report(step_ != nullptr ? std::string(what) + " by " + step_ : std::string(what),
           cut + " <= " + number(rhs) + ", the point's activity is " + number(double(activity)));
}

// A conflict states that its bounds can't all hold together, so it removes the point only when the
// point meets them all. For {x >= 1, y <= 0}, a point with x = 1, y = 1 survives and one with x =
// 1, y = 0 is reported. An empty conflict excludes everything and is reported too.
void HgKnownPoint::checkConflict(const HgDomainChange* changes, int len, const char* what) {
    if (!checking() || !protectedNow()) return;
    std::string conflict;
    for (int k = 0; k < len; ++k) {
        const HgDomainChange& c = changes[k];
        if (!meets(*this, c)) return;
        if (k < kMaxTerms) conflict += (k == 0 ? "" : ", ") + columnName(c.column) + boundText(c);
    }
    if (len > kMaxTerms) conflict += ", ...";
    report(what, "the point satisfies every bound of the conflict {" + conflict + "}");
}

std::string HgKnownPoint::reasonText(const HgDomain& domain, HgDomain::Reason reason) const {
    using Reason = HgDomain::Reason;
    switch (reason.type) {
        case Reason::kRowUpper: return "propagation of the upper side of " + rowName(reason.index);
        case Reason::kRowLower: return "propagation of the lower side of " + rowName(reason.index);
        case Reason::kCliqueImplication:
            // The index packs column and value as 2 * column + value: 7 means column 3 fixed at 1.
            return "the clique table after fixing " + columnName(reason.index / 2) + " = " +
                   std::to_string(reason.index % 2);
        case Reason::kBoundConflict: return "a bound conflict";
        case Reason::kObjectiveBound: return "objective propagation against the cutoff";
        case Reason::kBranching: return "branching";
        case Reason::kUnspecified: return step_ != nullptr ? step_ : "a bound change without a stated reason";
        default: break;
    }
    const int cutPools = static_cast<int>(domain.cutpoolPropagation.size());
    // Types left over from the switch number the pools, cut pools first. With two cut pools, type
    // 1 is a cut and type 2 a conflict.
    if (reason.type < cutPools) return "propagation of cut " + std::to_string(reason.index) + " of the cut pool";
    return "propagation of conflict " + std::to_string(reason.index) + " of the conflict pool";
}

// Doesn't compare the bound with the point: the caller must call it only for a change that cuts
// the point off. What is decided here is whether the reason makes that an error.
void HgKnownPoint::checkBoundChange(const HgDomain& domain, const HgDomainChange& change, HgDomain::Reason reason) {
    if (!checking()) return;
    // A domain with open branching decisions counts as a node, even if it is the global one.
    const bool global = domain.isGlobal() && domain.branchPos.empty();
    // Decisions narrow a node on purpose; so do heuristics that fix columns
    // without a reason in a domain of their own.
    if (reason.type == HgDomain::Reason::kBranching) return;
    // Inside a Step the change has a name to blame, so it is reported even without a reason.
    if (reason.type == HgDomain::Reason::kUnspecified && !global && step_ == nullptr) return;
    if (!protectedNow()) return;
    report((global ? "global bound change by " : "node bound change by ") + reasonText(domain, reason),
           columnName(change.column) + boundText(change) + ", the point has " + number(value(change.column)));
}

// Takes the caller's word that the domain contains the point; the overload below tests this
// itself.
void HgKnownPoint::checkPrunedNode(const HgDomain& domain, double nodeLowerBound, const char* how) {
    if (!checking() || !protectedNow()) return;
    const HgMipSolverData& data = *solver_.mipData;
    report(how, "the node at depth " + std::to_string(domain.branchPos.size()) + " holds the point of objective " +
                    number(objective_) + "; its lower bound is " + number(nodeLowerBound) + ", the cutoff bound " +
                    number(data.cutoffBound));
}

void HgKnownPoint::checkPrunedNode(const std::vector<HgDomainChange>& boundChanges, double nodeLowerBound,
                                   const char* how) {
    if (!checking() || !protectedNow()) return;
    // The point lies in the node only if it meets the whole list. An empty list describes an
    // unrestricted node, which contains it.
    for (const HgDomainChange& c : boundChanges)
        if (!meets(*this, c)) return;
    const HgMipSolverData& data = *solver_.mipData;
    report(how, "the node with " + std::to_string(boundChanges.size()) +
                    " bound changes holds the point of objective " + number(objective_) + "; its lower bound is " +
                    number(nodeLowerBound) + ", the cutoff bound " + number(data.cutoffBound));
}

// Last check, for a wrong result that no earlier step was blamed for. Without a mapping there is
// nothing to compare. Statuses other than infeasible and optimal make no claim the point could
// contradict.
void HgKnownPoint::checkAnswer() {
    if (!checking() || generation_ == 0) return;
    const HgMipSolverData& data = *solver_.mipData;
    const HgModelStatus status = solver_.modelStatus;
    if (status == HgModelStatus::kInfeasible)
        return report("the solve", "it ends infeasible, with no step above named");
    // The incumbent's value holds no offset of the model solved last; a restart
    // whose presolve ends the solve leaves that offset unlike the one of the
    // point's last mapping.
    const double objective = minimisedObjective() - solver_.model->offset_;
    // Only a worse optimum is a fault: against a point of 5, ending at 5.1 is reported, while 4.9
    // just means a better solution was found.
    if (status == HgModelStatus::kOptimal && data.upperBound > objective + tolerance(objective))
        report("the solve", "it ends optimal at " + number(data.upperBound) + " while the point has " +
                                number(objective) + ", with no step above named");
}

// Names the running step for the lifetime of this object. The previous name is saved first, so
// steps can nest and must end in reverse order. Only the pointer is kept, so the name must outlive
// the Step; a null point makes it a no-op.
HgKnownPoint::Step::Step(HgKnownPoint* point, const char* name)
    : point_(point), previous_(point != nullptr ? point->step_ : nullptr) {
    if (point_ != nullptr) point_->step_ = name;
}

HgKnownPoint::Step::~Step() {
    if (point_ != nullptr) point_->step_ = previous_;
}

}  // namespace linh
