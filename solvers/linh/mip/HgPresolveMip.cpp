// The MIP solver's side of presolve: loading a MIP into the presolve store,
// the MIP steps of the driver (clique table flag, pools, cut rows of a
// restart, the interrupt, compaction of the MIP's structures) and the
// variable bounds a row gives.
#include "solvers/linh/mip/HgPresolveMip.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "math/entry_counts.h"
#include "math/integer_side.h"
#include "math/row_rule.h"
#include "solvers/linh/mip/implications/HgImplications.h"
#include "solvers/linh/mip/cuts/HgIntegers.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/util/HgCDouble.h"

namespace linh::presolve {

namespace {

// Coefficients whose scaled value lies this close to an integer count as integral.
constexpr double kIntegralCoefficientDelta = 1e-9;
// An equation with a continuous column enters the elimination only where its
// coefficients are integral in a common scale up to round-off: a continuous
// column takes any value, so a coefficient taken for a rounded one could move
// the combination by any amount.
constexpr double kExactCoefficientDelta = 1e-12;
// The elimination's bounds, so that it stays cheap on large models: an
// equation longer than this (also after a combination) leaves it, and a
// continuous column in more equations than this leaves them all out.
constexpr std::size_t kMaxEquationLength = 64;
constexpr std::size_t kMaxColumnEquations = 32;
// The model's rows one combination may sum.
constexpr std::size_t kMaxCombinedRows = 64;
// Combined coefficients stay below this magnitude: exact in a double, and
// their products with each other within 64 bits.
constexpr std::int64_t kMaxCoefficient = std::int64_t{1} << 30;
// Beyond this magnitude a scaled side says nothing about integrality.
constexpr double kMaxScaledSide = 1e15;
// A generous bound on the relative round-off of one double-double step.
constexpr double kSideRoundOff = 1e-28;

// An equation with integer coefficients, sum(terms) = side. It holds within
// weight * tolerance wherever the rows it combines hold within the
// tolerance; sideError bounds the round-off in its side.
struct IntegerEquation {
    std::vector<std::pair<int, std::int64_t>> terms;  // ascending columns
    HgCDouble side = 0.0;
    double sideError = 0;
    double weight = 0;
    int numContinuous = 0;
    std::vector<int> rows;  // the model's rows it combines, ascending
    bool live = true;
};

// An equation of the model with its fixed columns moved to the side.
struct ModelEquation {
    std::vector<std::pair<int, double>> entries;  // the columns that are not fixed
    HgCDouble side = 0.0;
    // Doubles whose exact sum is the side: the row's side and the two exact
    // halves (fma) of every term moved to it.
    std::vector<double> sideParts;
    double magnitude = 0;  // |side| and every |a_ij x_j| moved to it
    int numContinuous = 0;
};

// The equations of `model` with a finite side, fixed columns moved to it, one
// per row (a row that is no such equation has no entries).
std::vector<ModelEquation> modelEquations(const HgLp& model, const std::vector<char>& continuous) {
    const auto numRow = static_cast<std::size_t>(model.num_row_);
    std::vector<ModelEquation> equations(numRow);
    std::vector<char> equation(numRow, 0);
    for (std::size_t i = 0; i < numRow; ++i) {
        equation[i] = model.row_lower_[i] == model.row_upper_[i] && std::isfinite(model.row_lower_[i]);
        equations[i].side = model.row_lower_[i];
        if (equation[i]) equations[i].sideParts = {model.row_lower_[i]};
        equations[i].magnitude = std::fabs(model.row_lower_[i]);
    }
    const HgSparseMatrix& matrix = model.a_matrix_;
    const bool colwise = matrix.isColwise();
    const int outer = colwise ? model.num_col_ : model.num_row_;
    for (int k = 0; k < outer; ++k) {
        for (int pos = matrix.start_[static_cast<std::size_t>(k)]; pos < matrix.start_[static_cast<std::size_t>(k) + 1];
             ++pos) {
            const int inner = matrix.index_[static_cast<std::size_t>(pos)];
            const auto i = static_cast<std::size_t>(colwise ? inner : k);
            const int j = colwise ? k : inner;
            const auto uj = static_cast<std::size_t>(j);
            const double value = matrix.value_[static_cast<std::size_t>(pos)];
            if (!equation[i] || value == 0) continue;
            ModelEquation& e = equations[i];
            if (model.col_lower_[uj] == model.col_upper_[uj]) {
                const double term = value * model.col_lower_[uj];
                e.side -= HgCDouble(value) * model.col_lower_[uj];
                e.sideParts.push_back(-term);
                e.sideParts.push_back(-std::fma(value, model.col_lower_[uj], -term));
                e.magnitude += std::fabs(term);
            } else {
                e.entries.emplace_back(j, value);
                e.numContinuous += continuous[uj];
            }
        }
    }
    return equations;
}

// Whether no integer point meets an equation with coprime integer
// coefficients: its side is farther from every integer than the equation's
// tolerance and its round-off (with a margin for the round-off of that
// test). Nothing is concluded from a side too big to tell.
bool sideIsNoInteger(const HgCDouble& side, double sideError, double weight, double tolerance) {
    const double value = side.value();
    if (!std::isfinite(value) || std::fabs(value) > kMaxScaledSide) return false;
    double distance = std::fabs((side - std::round(value)).value());
    distance = std::min(distance, std::fabs(1.0 - distance));
    return distance > (weight * tolerance + sideError) * (1.0 + 1e-9);
}

// Whether no integer point within the columns' bounds meets the model's
// equation over integer columns within the row rule's limit, decided
// exactly. With c_j = round(scale * a_j), g their divisor and a_r, c_r the
// first entry, every activity is a multiple of the step a_r * g / c_r plus
// sum (a_j - c_j * a_r / c_r) x_j, which the bounds hold to `spread`
// (nothing for the coefficients that are c_j * a_r / c_r exactly); the
// side's distance to the nearest multiple is formed in 128-bit integers.
// False where that cannot be done (a coefficient off the lattice on an
// unbounded column, a number beyond 127 bits): the search decides then.
bool integerRowWithoutPoint(const HgLp& model, const ModelEquation& e, double scale, double tolerance) {
    std::vector<std::int64_t> scaled;
    scaled.reserve(e.entries.size());
    std::int64_t divisor = 0;
    for (const auto& entry : e.entries) {
        const double c = std::round(scale * entry.second);
        if (!(std::fabs(c) < static_cast<double>(kMaxCoefficient))) return false;
        scaled.push_back(static_cast<std::int64_t>(c));
        divisor = std::gcd(divisor, scaled.back());
    }
    if (divisor == 0) return false;
    const double reference = e.entries.front().second;
    const std::int64_t referenceScaled = scaled.front();
    // The spread of the activities off the lattice, and the sum of |a_j x_j|
    // the row rule's round-off is taken of (over the columns' finite bounds).
    long double spread = 0;
    long double magnitude = e.magnitude;
    for (std::size_t k = 0; k < e.entries.size(); ++k) {
        const double a = e.entries[k].second;
        const auto j = static_cast<std::size_t>(e.entries[k].first);
        const double reach = zb::math::column_reach(model.col_lower_[j], model.col_upper_[j]);
        if (std::isfinite(reach)) magnitude += std::fabs(static_cast<long double>(a) * reach);
        if (zb::math::exact_products_equal(a, referenceScaled, reference, scaled[k])) continue;
        if (!std::isfinite(reach)) return false;
        const long double onLattice =
            static_cast<long double>(scaled[k]) * static_cast<long double>(reference) / referenceScaled;
        const long double off =
            std::fabs(static_cast<long double>(a) - onLattice) +
            4 * std::numeric_limits<long double>::epsilon() * std::fabs(static_cast<long double>(a));
        spread += off * reach;
    }
    zb::math::exact_fraction side;
    if (!zb::math::scaled_exact_sum(e.sideParts.data(), e.sideParts.size(), referenceScaled / divisor, reference, side))
        return false;
    const long double step = std::fabs(static_cast<long double>(reference) * divisor / referenceScaled);
    const long double distance = zb::math::distance_to_integer(side) * step;
    const long double roundOff = zb::math::c_row_round_off * magnitude;
    return (distance - spread) * (1 - tolerance) > (tolerance + roundOff) * (1 + 1e-9);
}

// The model's equation in integer coefficients, or false where its
// coefficients have no common integral scale within bounds.
bool scaledEquation(const ModelEquation& e, int row, IntegerEquation& out) {
    if (e.entries.size() > kMaxEquationLength) return false;
    std::vector<double> values;
    values.reserve(e.entries.size());
    for (const auto& entry : e.entries) values.push_back(entry.second);
    const double scale = HgIntegers::integralScale(values, kExactCoefficientDelta, kExactCoefficientDelta);
    if (scale <= 0 || !std::isfinite(scale)) return false;
    out.terms.clear();
    for (const auto& [column, value] : e.entries) {
        const double scaled = std::round(scale * value);
        if (!(std::fabs(scaled) < static_cast<double>(kMaxCoefficient))) return false;
        out.terms.emplace_back(column, static_cast<std::int64_t>(scaled));
    }
    // A continuous column takes any value, so the integers must be the
    // coefficients exactly in one scale, c_r / a_r of the first entry (a
    // double scale such as fl(1/3) is not: its round-off times a side of
    // 3e10 is 1.7e-7): the side is taken to that scale in double-double.
    const double reference = e.entries.front().second;
    const std::int64_t referenceScaled = out.terms.front().second;
    for (std::size_t k = 0; k < e.entries.size(); ++k)
        if (!zb::math::exact_products_equal(e.entries[k].second, referenceScaled, reference, out.terms[k].second))
            return false;
    std::sort(out.terms.begin(), out.terms.end());
    const double exactScale = std::fabs(static_cast<double>(referenceScaled) / reference);
    out.side = e.side * static_cast<double>(referenceScaled) / reference;
    out.sideError = kSideRoundOff * exactScale * e.magnitude * static_cast<double>(e.entries.size() + 2);
    out.weight = exactScale;
    out.numContinuous = e.numContinuous;
    out.rows = {row};
    return true;
}

std::int64_t coefficientOf(const IntegerEquation& e, int column) {
    const auto it = std::lower_bound(e.terms.begin(), e.terms.end(), std::make_pair(column, INT64_MIN));
    return it != e.terms.end() && it->first == column ? it->second : 0;
}

// r := alpha r - beta p with the coefficients of `column` cancelling, reduced
// by the common divisor of what is left; false (r unchanged or spoilt) where
// the result leaves the elimination's bounds.
bool eliminate(IntegerEquation& r, const IntegerEquation& p, int column, const std::vector<char>& continuous) {
    const std::int64_t inR = coefficientOf(r, column);
    const std::int64_t inP = coefficientOf(p, column);
    const std::int64_t divisor = std::gcd(inR, inP);
    const std::int64_t alpha = inP / divisor;
    const std::int64_t beta = inR / divisor;
    std::vector<std::pair<int, std::int64_t>> terms;
    terms.reserve(r.terms.size() + p.terms.size());
    std::size_t a = 0;
    std::size_t b = 0;
    std::int64_t common = 0;
    int numContinuous = 0;
    while (a < r.terms.size() || b < p.terms.size()) {
        const int ca = a < r.terms.size() ? r.terms[a].first : INT_MAX;
        const int cb = b < p.terms.size() ? p.terms[b].first : INT_MAX;
        const int j = std::min(ca, cb);
        const std::int64_t fromR = ca == j ? r.terms[a++].second : 0;
        const std::int64_t fromP = cb == j ? p.terms[b++].second : 0;
        // |alpha|, |beta| and the coefficients stay below 2^30: no overflow.
        const std::int64_t value = alpha * fromR - beta * fromP;
        if (value == 0) continue;
        terms.emplace_back(j, value);
        common = std::gcd(common, value);
        numContinuous += continuous[static_cast<std::size_t>(j)];
    }
    if (terms.size() > kMaxEquationLength) return false;
    std::vector<int> rows;
    std::set_union(r.rows.begin(), r.rows.end(), p.rows.begin(), p.rows.end(), std::back_inserter(rows));
    if (rows.size() > kMaxCombinedRows) return false;
    const double absAlpha = std::fabs(static_cast<double>(alpha));
    const double absBeta = std::fabs(static_cast<double>(beta));
    HgCDouble side = r.side * static_cast<double>(alpha) - p.side * static_cast<double>(beta);
    double sideError = absAlpha * r.sideError + absBeta * p.sideError +
                       kSideRoundOff * (absAlpha * std::fabs(r.side.value()) + absBeta * std::fabs(p.side.value()));
    double weight = absAlpha * r.weight + absBeta * p.weight;
    if (common > 1) {
        for (auto& term : terms) term.second /= common;
        const auto d = static_cast<double>(common);
        side /= d;
        sideError = sideError / d + kSideRoundOff * std::fabs(side.value());
        weight /= d;
    }
    for (const auto& term : terms)
        if (term.second >= kMaxCoefficient || term.second <= -kMaxCoefficient) return false;
    r.terms = std::move(terms);
    r.side = side;
    r.sideError = sideError;
    r.weight = weight;
    r.numContinuous = numContinuous;
    r.rows = std::move(rows);
    return true;
}

void drop(IntegerEquation& e) {
    e.live = false;
    std::vector<std::pair<int, std::int64_t>>().swap(e.terms);
    std::vector<int>().swap(e.rows);
}

// Eliminates the continuous columns among the equations, one column at a time
// (fewest equations first): the shortest equation with the column is the
// pivot, taken out of the others and then dropped (it only fixes the column's
// value). Equations that would leave the bounds are dropped, and the work
// stops at `budget` term operations. Every equation left is a valid
// combination of the model's equations.
void eliminateContinuousColumns(std::vector<IntegerEquation>& equations, const std::vector<char>& continuous,
                                std::int64_t budget) {
    const std::size_t numCol = continuous.size();
    std::vector<std::vector<int>> withColumn(numCol);
    for (std::size_t e = 0; e < equations.size(); ++e)
        for (const auto& term : equations[e].terms)
            if (continuous[static_cast<std::size_t>(term.first)])
                withColumn[static_cast<std::size_t>(term.first)].push_back(static_cast<int>(e));
    std::vector<int> order;
    for (std::size_t j = 0; j < numCol; ++j)
        if (!withColumn[j].empty()) order.push_back(static_cast<int>(j));
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return withColumn[static_cast<std::size_t>(x)].size() < withColumn[static_cast<std::size_t>(y)].size();
    });
    std::vector<int> seen(equations.size(), -1);
    std::vector<int> holding;
    for (const int column : order) {
        holding.clear();
        for (const int e : withColumn[static_cast<std::size_t>(column)]) {
            const auto ue = static_cast<std::size_t>(e);
            if (!equations[ue].live || seen[ue] == column || coefficientOf(equations[ue], column) == 0) continue;
            seen[ue] = column;
            holding.push_back(e);
        }
        std::vector<int>().swap(withColumn[static_cast<std::size_t>(column)]);
        if (holding.empty()) continue;
        if (holding.size() > kMaxColumnEquations) {
            for (const int e : holding) drop(equations[static_cast<std::size_t>(e)]);
            continue;
        }
        const int pivot = *std::min_element(holding.begin(), holding.end(), [&](int x, int y) {
            return equations[static_cast<std::size_t>(x)].terms.size() <
                   equations[static_cast<std::size_t>(y)].terms.size();
        });
        const IntegerEquation& p = equations[static_cast<std::size_t>(pivot)];
        for (const int e : holding) {
            if (e == pivot) continue;
            IntegerEquation& r = equations[static_cast<std::size_t>(e)];
            budget -= static_cast<std::int64_t>(r.terms.size() + p.terms.size());
            if (budget < 0) return;
            if (!eliminate(r, p, column, continuous)) {
                drop(r);
                continue;
            }
            for (const auto& term : r.terms)
                if (continuous[static_cast<std::size_t>(term.first)])
                    withColumn[static_cast<std::size_t>(term.first)].push_back(e);
        }
        drop(equations[static_cast<std::size_t>(pivot)]);
    }
}

}  // namespace

std::vector<int> integerEquationWithoutPoint(const HgLp& model, double tolerance) {
    if (model.integrality_.empty() || model.num_row_ == 0) return {};
    const auto numCol = static_cast<std::size_t>(model.num_col_);
    // Every column but an integer one counts as continuous (a relaxation for
    // the semi-continuous and semi-integer ones).
    std::vector<char> continuous(numCol, 0);
    for (std::size_t j = 0; j < numCol; ++j) continuous[j] = model.integrality_[j] != HgVarType::kInteger;
    const std::vector<ModelEquation> rows = modelEquations(model, continuous);

    bool mixedWithInteger = false;
    std::vector<double> coefficients;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ModelEquation& e = rows[i];
        if (e.entries.empty()) continue;
        if (e.numContinuous > 0) {
            mixedWithInteger = mixedWithInteger || static_cast<std::size_t>(e.numContinuous) < e.entries.size();
            continue;
        }
        // Scaled to coprime integers, the row's activity is an integer at
        // every integer point (up to the coefficients' spread off them): a
        // side that is not one, beyond the row's limit, is met by none.
        coefficients.clear();
        for (const auto& entry : e.entries) coefficients.push_back(entry.second);
        const double scale =
            HgIntegers::integralScale(coefficients, kIntegralCoefficientDelta, kIntegralCoefficientDelta);
        if (scale <= 0 || !std::isfinite(scale)) continue;
        if (integerRowWithoutPoint(model, e, scale, tolerance)) return {static_cast<int>(i)};
    }
    // A combination of equations is an equation: where one cancels every
    // continuous column, the same test holds for what is left. Only the
    // equations with a continuous column take part, and only where one of
    // them has an integer column too (else every combination has none).
    if (!mixedWithInteger) return {};
    std::vector<IntegerEquation> mixed;
    std::int64_t mixedTerms = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].numContinuous == 0) continue;
        IntegerEquation scaled;
        if (!scaledEquation(rows[i], static_cast<int>(i), scaled)) continue;
        mixedTerms += static_cast<std::int64_t>(scaled.terms.size());
        mixed.push_back(std::move(scaled));
    }
    eliminateContinuousColumns(mixed, continuous, 20 * mixedTerms + 10000);
    for (const IntegerEquation& e : mixed)
        if (e.live && e.numContinuous == 0 && !e.terms.empty() &&
            sideIsNoInteger(e.side, e.sideError, e.weight, tolerance))
            return e.rows;
    return {};
}

const HgPresolveMip& HgPresolveMip::instance() {
    static const HgPresolveMip rules;
    return rules;
}

double HgPresolveMip::integralScale(const double* values, int numValues, double deltaDown, double deltaUp) const {
    return HgIntegers::integralScale(values, numValues, deltaDown, deltaUp);
}

bool HgPresolveMip::okSetInput(HgPresolve& presolve, HgMipSolver& mipSolver, int presolveReductionLimit) const {
    presolve.mipsolver = &mipSolver;
    presolve.mipRules = this;
    HgMipSolverData& data = *mipSolver.mipData;
    presolve.mipRestart = data.numRestarts > 0;
    presolve.mipPostsolveStack = &data.postsolveStack;
    presolve.mipOrigNumRow = mipSolver.origModel->num_row_;
    presolve.solverName = mipSolver.solverName;
    presolve.probingBudget = 1000;
    presolve.probingDeletedCols = 0;
    presolve.probedCount = 0;
    if (!presolve.okAssign(presolve.probeCount, static_cast<std::size_t>(mipSolver.model->num_col_), uint16_t{0}))
        return false;
    if (mipSolver.model == &data.presolvedModel) {
        // A restart presolves the model in place with the bounds the search
        // proved globally.
        data.presolvedModel.col_lower_.assign(data.domain.colLower.begin(), data.domain.colLower.end());
        data.presolvedModel.col_upper_.assign(data.domain.colUpper.begin(), data.domain.colUpper.end());
    } else {
        data.presolvedModel = *mipSolver.model;
        mipSolver.model = &data.presolvedModel;
        // The MIP works with integral bounds of its integer columns from the
        // start: every step that reads or tightens them (presolve, the
        // domain, propagation, cuts) may take them as integers.
        data.integerColumnWithoutValue = roundIntegerBoundsInward(data.presolvedModel, data.feasibilityTolerance);
        if (data.integerColumnWithoutValue < 0)
            data.equationRowsWithoutIntegerPoint =
                integerEquationWithoutPoint(data.presolvedModel, data.feasibilityTolerance);
    }
    return presolve.okSetInput(data.presolvedModel, *mipSolver.options, presolveReductionLimit, &mipSolver.timer);
}

void HgPresolveMip::checkKnownPoint(const HgPresolve& presolve, HgPostsolveStack& postsolveStack) const {
    HgKnownPoint* known = presolve.mipsolver->mipData->knownPoint.get();
    if (known != nullptr && known->checking()) known->checkPresolve(presolve, postsolveStack);
}

void HgPresolveMip::beginPresolve(HgPresolve& presolve) const {
    presolve.mipsolver->mipData->cliqueTable.setPresolveFlag(true);
    HgKnownPoint* known = presolve.mipsolver->mipData->knownPoint.get();
    if (known != nullptr) known->map(presolve.mipsolver->mipData->postsolveStack, *presolve.model);
}

void HgPresolveMip::finishRun(HgPresolve& presolve, HgPostsolveStack& postsolveStack) const {
    HgMipSolverData& data = *presolve.mipsolver->mipData;
    data.cliqueTable.setPresolveFlag(false);
    data.cliqueTable.setMaxEntries(2000000 + 10 * presolve.liveNonzeros());
    data.domain.addCutpool(data.cutPool);
    data.domain.addConflictPool(data.conflictPool);
    if (data.numRestarts == 0) return;

    // The cut rows a restart appended sit at the end of the model: they go
    // back to the cut pool.
    const int origNumRow = presolve.mipsolver->origModel->num_row_;
    int numCutRows = 0;
    std::vector<int> index;
    std::vector<double> value;
    for (int row = presolve.model->num_row_ - 1; row >= 0; --row) {
        if (postsolveStack.originalRow(row) < origNumRow) break;
        ++numCutRows;
        presolve.getRowPositions(row, presolve.rowPositions);
        index.clear();
        value.clear();
        for (const int pos : presolve.rowPositions) {
            index.push_back(presolve.nzCol[pos]);
            value.push_back(presolve.nzValue[pos]);
        }
        const bool integral = presolve.rowSizeInteger[row] + presolve.rowSizeImplInt[row] == presolve.rowSize[row] &&
                              presolve.rowCoefficientsIntegral(row, 1.0);
        data.cutPool.addCut(*presolve.mipsolver, index.data(), value.data(), static_cast<int>(index.size()),
                            presolve.rowUpper(row), integral, true, false, false);
        if (presolve.rowLower(row) == presolve.rowUpper(row) &&
            presolve.equationIter[row] != presolve.equationsBySize.end()) {
            presolve.equationsBySize.erase(presolve.equationIter[row]);
            presolve.equationIter[row] = presolve.equationsBySize.end();
        }
        presolve.changedRowFlag[row] = 1;
        presolve.rowDeleted[row] = 1;
        ++presolve.deletedRowCount;
        for (const int pos : presolve.rowPositions) presolve.unlink(pos);
    }
    if (numCutRows == 0) return;
    presolve.model->num_row_ -= numCutRows;
    presolve.model->row_lower_.resize(static_cast<std::size_t>(presolve.model->num_row_));
    presolve.model->row_upper_.resize(static_cast<std::size_t>(presolve.model->num_row_));
    if (!presolve.model->row_names_.empty())
        presolve.model->row_names_.resize(static_cast<std::size_t>(presolve.model->num_row_));
}

bool HgPresolveMip::emptyModelInfeasible(HgPresolve& presolve) const {
    HgMipSolverData& data = *presolve.mipsolver->mipData;
    if (presolve.model->offset_ > data.cutoffBound) return true;
    data.lowerBound = 0.0;
    return false;
}

bool HgPresolveMip::interruptRequested(HgPresolve& presolve) const {
    HgCallback* callback = presolve.mipsolver->callback;
    if (callback == nullptr || !callback->user_callback || !callback->callbackActive(kCallbackPresolveInterrupt))
        return false;
    return callback->callbackAction(kCallbackPresolveInterrupt, "HgPresolve interrupt check");
}

int HgPresolveMip::cliqueCount(const HgPresolve& presolve) const {
    return presolve.mipsolver->mipData->cliqueTable.numCliques();
}

void HgPresolveMip::rebuildAfterShrink(HgPresolve& presolve, HgPostsolveStack& postsolveStack,
                                       const std::vector<int>& newColIndex, const std::vector<int>& newRowIndex) const {
    HgMipSolverData& data = *presolve.mipsolver->mipData;
    const HgOptions& mipOptions = *presolve.mipsolver->options;
    data.rowMatrixBuilt = false;
    // The known point follows the columns to their new indices.
    if (data.knownPoint != nullptr) data.knownPoint->map(postsolveStack, *presolve.model);
    data.objectiveFunction = HgObjectiveFunction(*presolve.mipsolver);
    data.domain = HgDomain(*presolve.mipsolver);
    data.cliqueTable.rebuild(presolve.model->num_col_, postsolveStack, data.domain, newColIndex, newRowIndex);
    data.implications.rebuild(presolve.model->num_col_, newColIndex, newRowIndex);
    data.cutPool = HgCutPool(presolve.model->num_col_, mipOptions.mip_pool_age_limit, mipOptions.mip_pool_soft_limit);
    data.conflictPool = HgConflictPool(5 * mipOptions.mip_pool_age_limit, mipOptions.mip_pool_soft_limit);
    std::size_t kept = 0;
    for (std::size_t j = 0; j < newColIndex.size() && j < presolve.probeCount.size(); ++j) {
        if (newColIndex[j] == -1) continue;
        presolve.probeCount[static_cast<std::size_t>(newColIndex[j])] = presolve.probeCount[j];
        ++kept;
    }
    presolve.probeCount.resize(kept);
}

void HgPresolveMip::columnTransformed(HgPresolve& presolve, int col, double scale, double constant) const {
    presolve.mipsolver->mipData->implications.columnTransformed(col, scale, constant);
}

void HgPresolveMip::extractVarBounds(HgPresolve& presolve, int row) const {
    if (presolve.mipsolver == nullptr || presolve.rowSize[row] <= 1 || presolve.rowSizeInteger[row] == 0) return;
    const int numInfLower = presolve.rowActivityBounds.getNumInfSumLower(row);
    const int numInfUpper = presolve.rowActivityBounds.getNumInfSumUpper(row);
    const double lower = presolve.rowLower(row);
    const double upper = presolve.rowUpper(row);
    bool useUpper = numInfLower < 2 && upper != kHgInf;
    bool useLower = numInfUpper < 2 && lower != -kHgInf;
    if (!useUpper && !useLower) return;

    // The row's only binary column that is not fixed.
    int binCol = -1;
    double binCoef = 0.0;
    for (const HgSliceEntry& nz : presolve.getRowVector(row)) {
        const int col = nz.index();
        if (presolve.integrality(col) != HgVarType::kInteger || presolve.colLower(col) != 0.0 ||
            presolve.colUpper(col) != 1.0)
            continue;
        if (binCol != -1) return;
        binCol = col;
        binCoef = nz.value();
    }
    if (binCol == -1) return;

    // L <= a_z z + a x + rest <= U bounds x by a line in z.
    HgImplications& implications = presolve.mipsolver->mipData->implications;
    for (const HgSliceEntry& nz : presolve.getRowVector(row)) {
        const int col = nz.index();
        if (col == binCol || presolve.colLower(col) == presolve.colUpper(col)) continue;
        const double a = nz.value();
        double v = -kHgInf;
        double w = kHgInf;
        if (useLower) {
            const double maxRest = presolve.rowActivityBounds.getResidualSumUpper(row, col, a, binCol, binCoef, 0.0);
            if (maxRest != kHgInf) {
                v = double((HgCDouble(lower) - maxRest) / std::fabs(a));
                useLower = numInfUpper == 0;
            }
        }
        if (useUpper) {
            const double minRest = presolve.rowActivityBounds.getResidualSumLower(row, col, a, binCol, binCoef, 0.0);
            if (minRest != -kHgInf) {
                w = double((HgCDouble(upper) - minRest) / std::fabs(a));
                useUpper = numInfLower == 0;
            }
        }
        const double coef = -binCoef / a;
        const bool integral = presolve.integrality(col) != HgVarType::kContinuous;
        const double vlbConstant = a < 0 ? -w : v;
        if (vlbConstant > -kHgInf)
            implications.addVLB(col, binCol, coef, vlbConstant, presolve.colLower(col), integral);
        const double vubConstant = a < 0 ? -v : w;
        if (vubConstant < kHgInf) implications.addVUB(col, binCol, coef, vubConstant, presolve.colUpper(col), integral);
        if (!useLower && !useUpper) break;
    }
}

}  // namespace linh::presolve
