/*
 * Records substitutions that remove a column by solving an equation for it. Equations are taken in
 * order of how rarely they were used; for each, the columns with an acceptable coefficient are
 * tried, cheapest first, until one is found whose finite bounds are all implied by rows. That
 * column, the equation and the implying rows then go into one transaction. Within a call, marks on
 * columns and rows steer later choices away from earlier ones, while the use counts persist
 * between calls and must stay aligned with the row numbering.
 */
#include "solvers/plps/presolve/substitution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "solvers/plps/problem/plps_param.h"

namespace plps {

Substitution::Substitution() {
    setName("substitution");
    setTiming(ComplexityClass::exhaustive);
    setArgumentType(ArgumentType::kPrimal);
}

bool Substitution::initialize(const Problem& problem) {
    // With all counts equal, the first call orders the equations by length alone, then by the
    // permutation.
    m_substitution_count.assign(at(problem.getNRows()), 0);
    return true;
}

void Substitution::compress(const std::vector<int>& rowMap, const std::vector<int>& /*colMap*/) {
    // Counts must move with their rows; the size check in execute would notice a changed length
    // but not shifted entries.
    compress_vector(rowMap, m_substitution_count);
}

namespace {

// How often the time limit and the run's global timer are looked at.
constexpr int kTimeCheckInterval = 64;

bool is_binary(const Problem& problem, int col) {
    // Only the seven low flag bits count, so an implied-integer mark does not hide a binary.
    const auto low = static_cast<std::uint8_t>(problem.domains.flags[at(col)].bits() & 0x7f);
    return low == static_cast<std::uint8_t>(ColFlag::kIntegerCol) && problem.domains.lower_bounds[at(col)] == 0.0 &&
           problem.domains.upper_bounds[at(col)] == 1.0;
}

// Whether row `row`, whose coefficient of column `col` is `a`, implies the
// column's upper (upper = true) or lower bound.
bool row_implies_bound(const Problem& problem, const Num& num, int row, int col, double a, bool upper) {
    const ColFlags cf = problem.domains.flags[at(col)];
    const double lb = problem.domains.lower_bounds[at(col)];
    const double ub = problem.domains.upper_bounds[at(col)];
    const RowFlags rf = problem.matrix.rowFlagList[at(row)];
    const RowActivity& act = problem.activities[at(row)];
    // Upper with a > 0 and lower with a < 0 come from the right side and the
    // minimal activity; the other two from the left side and the maximal one.
    const bool fromRhs = upper == (a > 0.0);
    if (fromRhs ? rf.test(RowFlag::kRhsInfinite) : rf.test(RowFlag::kLhsInfinite)) return false;
    const double side = fromRhs ? problem.matrix.rightSides[at(row)] : problem.matrix.leftSides[at(row)];
    const double activity = fromRhs ? act.minActivity : act.maxActivity;
    const int infinite = fromRhs ? act.minInfCount : act.maxInfCount;
    // The bound of the column that enters that activity.
    const bool useLower = upper;
    const bool unbounded = cf.test(useLower ? ColFlag::kLowerUnbounded : ColFlag::kUpperUnbounded);
    double implied;
    // With no infinite contribution the column's own share is taken out of the activity. With
    // exactly one, and that the column's own, the stored activity is already the finite rest.
    // Otherwise another column is unbounded and the row implies nothing.
    if (infinite == 0)
        implied = (side - (activity - (useLower ? lb : ub) * a)) / a;
    else if (infinite == 1 && unbounded)
        implied = (side - activity) / a;
    else
        return false;
    // The implied bound may miss the column's own by the feasibility tolerance, on a scaled
    // difference.
    return upper ? num.scaled_difference(implied, ub) <= num.feastol
                 : num.scaled_difference(implied, lb) >= -num.feastol;
}

// The column chosen for an equation with the rows that imply its bounds
// (-1: implied by the equation itself or infinite).
struct Choice {
    int col = -1;
    int lowerRow = -1;
    int upperRow = -1;
};

}  // namespace

PresolveStatus Substitution::execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                     Reductions& reductions, const Timer& timer, int& /*cause*/) {
    const ConstraintMatrix& matrix = problem.matrix;
    const int nrows = problem.getNRows();
    const int ncols = problem.getNCols();
    if (m_substitution_count.size() != at(nrows)) m_substitution_count.resize(at(nrows), 0);
    const double markowitz = plps_param::get_double(plps_param::markowitz_tolerance);
    const bool binInts = plps_param::get_bool(plps_param::substitut_bin_ints);
    const int maxReductions = plps_param::get_int(plps_param::max_reduction_seq);
    const std::vector<int>& rowPerm = update.random_row_permutation();
    const std::vector<int>& colPerm = update.random_col_permutation();

    std::vector<int> equations;
    for (int i = 0; i < nrows; ++i) {
        const RowFlags f = matrix.rowFlagList[at(i)];
        // An equation with a single entry has no other column to express its column by.
        if (f.test(RowFlag::kEquality) && !f.test(RowFlag::kRedundantRow) && matrix.rowLengths[at(i)] > 1)
            equations.push_back(i);
    }
    // Rarely used equations go first, then short ones, which bring fewer entries into the rows
    // they are substituted into.
    std::sort(equations.begin(), equations.end(), [&](int a, int b) {
        if (m_substitution_count[at(a)] != m_substitution_count[at(b)])
            return m_substitution_count[at(a)] < m_substitution_count[at(b)];
        if (matrix.rowLengths[at(a)] != matrix.rowLengths[at(b)])
            return matrix.rowLengths[at(a)] < matrix.rowLengths[at(b)];
        return rowPerm[at(a)] < rowPerm[at(b)];
    });

    // Set once a column's bounds have been tested, whether or not it is chosen. The test covers
    // all rows of the column, so trying it again through another equation would give the same
    // answer.
    std::vector<bool> usedCol(at(ncols), false);
    // Rows containing a column already chosen in this call; carrying out that substitution changes
    // them.
    std::vector<bool> touchedRow(at(nrows), false);
    std::vector<int> candidates;
    // Indexed by column and not cleared between equations; only entries of the current candidates
    // are read.
    std::vector<double> candidateCoef(at(ncols), 0.0);
    bool recorded = false;

    for (std::size_t e = 0; e < equations.size(); ++e) {
        if (static_cast<int>(reductions.size()) >= maxReductions) break;
        if (e % kTimeCheckInterval == kTimeCheckInterval - 1 && presolve_time_is_up(timer)) break;
        const int r = equations[e];
        const SparseVectorView row = matrix.getRowCoefficients(r);

        double maxabs = 0.0;
        for (int k = 0; k < row.length; ++k) maxabs = std::max(maxabs, std::fabs(row.values[k]));

        // Integrality of the row, up to the first continuous column.
        bool allIntegral = true;
        bool generalInteger = false;
        double minIntegral = 0.0;
        // When a continuous column ends the loop early, generalInteger and minIntegral are
        // incomplete, but they are used only if allIntegral holds.
        for (int k = 0; k < row.length; ++k) {
            const int col = row.indices[k];
            if (!problem.domains.flags[at(col)].test(ColFlag::kIntegerCol)) {
                allIntegral = false;
                break;
            }
            if (!binInts && !is_binary(problem, col)) generalInteger = true;
            const double a = std::fabs(row.values[k]);
            minIntegral = k == 0 ? a : std::min(minIntegral, a);
        }
        // Solving for an integral column divides by its coefficient, so the others must be integer
        // multiples of it. In 2x + 4y + 6z = 8 the smallest is 2 and x = 4 - 2y - 3z; in 2x + 3y =
        // 6 the quotient 1.5 rules the equation out.
        if (allIntegral) {
            bool multiples = true;
            for (int k = 0; k < row.length && multiples; ++k) {
                const double q = row.values[k] / minIntegral;
                multiples = std::fabs(q - std::floor(q + 0.5)) <= num.epsilon;
            }
            if (!multiples) continue;
        }

        candidates.clear();
        for (int k = 0; k < row.length; ++k) {
            const int col = row.indices[k];
            if (usedCol[at(col)]) continue;
            if (problem.domains.flags[at(col)].test(ColFlag::kIntegerCol)) {
                // A mixed row offers only its continuous columns; an all-integral row offers only
                // columns whose coefficient has the smallest magnitude.
                if (!allIntegral || std::fabs(std::fabs(row.values[k]) - minIntegral) > num.epsilon) continue;
                // With the parameter off, binaries are passed over when the row also has a general
                // integer, and remain candidates in purely binary rows.
                if (!binInts && generalInteger && is_binary(problem, col)) continue;
            }
            candidates.push_back(col);
            candidateCoef[at(col)] = row.values[k];
        }
        // Short columns first, since each of their rows is rewritten; then columns without cost,
        // whose removal leaves the objective's coefficients as they are.
        std::sort(candidates.begin(), candidates.end(), [&](int a, int b) {
            if (matrix.colLengths[at(a)] != matrix.colLengths[at(b)])
                return matrix.colLengths[at(a)] < matrix.colLengths[at(b)];
            const bool za = problem.objective[at(a)] == 0.0;
            const bool zb = problem.objective[at(b)] == 0.0;
            if (za != zb) return za;
            return colPerm[at(a)] < colPerm[at(b)];
        });

        const double threshold = maxabs * markowitz;
        Choice choice;
        for (int col : candidates) {
            const double a = candidateCoef[at(col)];
            const SparseVectorView column = matrix.getColumnCoefficients(col);
            // A coefficient small for its row may still pass by being large enough for its column.
            // With a tolerance of 0.01, a = 0.5 fails against a row maximum of 100 (needs 1) but
            // passes against a column maximum of 20 (needs 0.2). A column failing both stays
            // unmarked and can be tried through another equation.
            if (std::fabs(a) < threshold) {
                double colmax = 0.0;
                for (int k = 0; k < column.length; ++k) colmax = std::max(colmax, std::fabs(column.values[k]));
                if (std::fabs(a) < colmax * markowitz) continue;
            }
            usedCol[at(col)] = true;
            const ColFlags cf = problem.domains.flags[at(col)];
            // An infinite bound needs no implying row, and the equation itself is asked first
            // because it is locked in any case.
            bool upper = cf.test(ColFlag::kUpperInfinite) || row_implies_bound(problem, num, r, col, a, true);
            bool lower = cf.test(ColFlag::kLowerInfinite) || row_implies_bound(problem, num, r, col, a, false);
            int lowerRow = -1;
            int upperRow = -1;
            // Other rows of the column, untouched ones first.
            for (int pass = 0; pass < 2 && !(upper && lower); ++pass) {
                for (int k = 0; k < column.length && !(upper && lower); ++k) {
                    const int i = column.indices[k];
                    if (i == r || touchedRow[at(i)] != (pass == 1)) continue;
                    if (!upper && row_implies_bound(problem, num, i, col, column.values[k], true)) {
                        upper = true;
                        if (lowerRow != i) upperRow = i;
                    }
                    if (!lower && row_implies_bound(problem, num, i, col, column.values[k], false)) {
                        lower = true;
                        if (upperRow != i) lowerRow = i;
                    }
                }
            }
            if (upper && lower) {
                // The first column that qualifies ends the search, so an equation yields at most
                // one substitution per call.
                choice = {col, lowerRow, upperRow};
                break;
            }
        }
        if (choice.col < 0) continue;

        const int j = choice.col;
        if (!check_if_substitution_generates_huge_or_small_coefficients(num, matrix, r, j))
            return PresolveStatus::unchanged;

        // Counts recorded substitutions: the count rises before the problem update has seen the
        // transaction.
        ++m_substitution_count[at(r)];
        reductions.startTransaction();
        reductions.lockRow(r);
        // The bounds are redundant only as long as the implying rows stay as they are, so those
        // rows are locked along with the equation and the column's bounds.
        if (choice.lowerRow != -1) reductions.lockRow(choice.lowerRow);
        if (choice.upperRow != -1) reductions.lockRow(choice.upperRow);
        reductions.lockColBounds(j);
        // The flag tells the bounds apart: true goes with the row implying the lower one, false
        // with the upper.
        if (choice.lowerRow != -1) reductions.impliedBounds(true, choice.lowerRow);
        if (choice.upperRow != -1) reductions.impliedBounds(false, choice.upperRow);
        reductions.aggregateFreeCol(j, r);
        reductions.closeTransaction();
        recorded = true;
        const SparseVectorView column = matrix.getColumnCoefficients(j);
        // Includes the equation itself, so later searches for implying rows turn to it last.
        for (int k = 0; k < column.length; ++k) touchedRow[at(column.indices[k])] = true;
    }
    return recorded ? PresolveStatus::reduced : PresolveStatus::unchanged;
}

}  // namespace plps
