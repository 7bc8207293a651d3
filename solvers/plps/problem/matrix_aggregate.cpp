// Matrix operations that move entries between lines: making room by moving
// neighbouring lines, substituting a column out through an equation
// (aggregation) with its fill-in check, and adding a multiple of an equation
// to another row when that cancels entries (sparsify).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "solvers/plps/problem/constraint_matrix.h"
#include "solvers/plps/problem/variable_domains.h"

namespace plps {
namespace {

// Moves line i so that it begins at `begin`, values and indices together.
void move_line(SparseStorage& s, int i, int begin) {
    // Free room is not stored anywhere: it is the gap between one line's end and the next line's
    // begin, so changing this range also changes the room of line i and of the line before it.
    IndexRange& r = s.lineRanges[at(i)];
    const int length = r.size();
    if (begin == r.beginSlot) return;
    // A line often moves by less than its own length, so source and target overlap; memmove allows
    // that, memcpy does not.
    std::memmove(s.entryValues.data() + begin, s.entryValues.data() + r.beginSlot, sizeof(double) * at(length));
    std::memmove(s.entryIndices.data() + begin, s.entryIndices.data() + r.beginSlot, sizeof(int) * at(length));
    r = {begin, begin + length};
}

// Number of the sorted indices a[0..na) not found in the sorted b[0..nb).
int count_missing(const int* a, int na, const int* b, int nb) {
    // Both lists are walked once, and q never goes back, which is why both must be ascending. For
    // a = {1, 4, 6} and b = {1, 5, 6}, only 4 is missing and the result is 1.
    int missing = 0;
    int q = 0;
    for (int p = 0; p < na; ++p) {
        while (q < nb && b[q] < a[p]) ++q;
        if (q == nb || b[q] != a[p]) ++missing;
    }
    return missing;
}

}  // namespace

// Makes room for extra[k] more entries behind each lines[k] by sliding nearby lines into gaps. The
// listed lines must be ascending, since their neighbours in the list bound what may move. A false
// return does not undo moves made for earlier lines: the entries are unchanged, but views taken
// before may point at old slots.
bool SparseStorage::shiftRows(const int* lines, int n, int maxShift, const std::vector<int>& extra) {
    const auto begin = [&](int i) { return lineRanges[at(i)].beginSlot; };
    const auto end = [&](int i) { return lineRanges[at(i)].endSlot; };
    const auto length = [&](int i) { return lineRanges[at(i)].size(); };
    for (int k = 0; k < n; ++k) {
        const int t = lines[k];
        // With end 10, extra 3 and the next line beginning at 11, 2 slots are lacking. The last
        // line is handled the same way, so lineRanges needs one range past it.
        int need = end(t) + extra[at(k)] - begin(t + 1);
        if (need <= 0) continue;
        // Lines that may move lie in (lo, t] on the left and [t+1, hi) on the
        // right; neither a neighbouring listed line nor the room after the
        // previous one is taken.
        const int lo = k == 0 ? 0 : lines[k - 1] + 1;
        const int hi = k == n - 1 ? lineCount : lines[k + 1];
        int left = t;
        int right = t + 1;
        // The limit on moved entries starts afresh for each listed line; it is not a total for the
        // call.
        int budget = maxShift;
        int leftTaken = 0;
        int rightTaken = 0;
        while (need > 0) {
            const bool canLeft = left > lo;
            const bool canRight = right < hi;
            if (!canLeft && !canRight) return false;
            // The cost of moving a line is its entry count, and the gain is the gap on its far
            // side, capped at what is still needed. Nothing moves during this search, so running
            // out of candidates or budget leaves the lines around t in place.
            const int leftCost = canLeft ? length(left) : 0;
            const int rightCost = canRight ? length(right) : 0;
            const int leftGain = canLeft ? std::min(begin(left) - end(left - 1), need) : 0;
            const int rightGain = canRight ? std::min(begin(right + 1) - end(right), need) : 0;
            bool takeLeft;
            if (canLeft && canRight) {
                // Empty lines cost nothing to move and are taken first. This also keeps the
                // divisions below free of a zero cost.
                if (leftCost == 0) {
                    takeLeft = true;
                } else if (rightCost == 0) {
                    takeLeft = false;
                } else if (leftCost > budget) {
                    if (rightCost > budget) return false;
                    takeLeft = false;
                } else {
                    // The side that frees more slots per moved entry wins, and a tie goes left: 2
                    // slots for 4 entries (0.5) beats 3 slots for 10 (0.3).
                    takeLeft = static_cast<double>(leftGain) / leftCost >= static_cast<double>(rightGain) / rightCost;
                    if (!takeLeft && rightCost > budget) return false;
                }
            } else {
                takeLeft = canLeft;
                if ((takeLeft ? leftCost : rightCost) > budget) return false;
            }
            if (takeLeft) {
                budget -= leftCost;
                need -= leftGain;
                leftTaken += leftGain;
                --left;
            } else {
                budget -= rightCost;
                need -= rightGain;
                rightTaken += rightGain;
                ++right;
            }
        }
        // Lines (left, t] slide down and lines (t, right) slide up, each by
        // at most the gains taken on its side and never past a neighbour.
        if (left < t) {
            const int shift = leftTaken;
            // The leftmost line goes first, so that each line slides into space its predecessor
            // has just left. With gaps of 2 and 1 and a shift of 3, line t - 1 slides 2 and line t
            // then slides the full 3. The right side mirrors this, starting from the far end.
            for (int i = left + 1; i <= t; ++i) move_line(*this, i, std::max(end(i - 1), begin(i) - shift));
        }
        if (right > t + 1) {
            const int shift = rightTaken;
            for (int i = right - 1; i > t; --i) move_line(*this, i, std::min(begin(i + 1), end(i) + shift) - length(i));
        }
    }
    return true;
}

bool ConstraintMatrix::checkAggregationSparsityCondition(int col, const SparseVectorView& equation, int maxFillin,
                                                         int maxShift, std::vector<int>& scratch) {
    // Making room may move the equation row itself: keep its indices apart.
    const std::vector<int> eqIndices(equation.indices, equation.indices + equation.length);
    // This view stays valid while rows are shifted, because that touches only rowStore; the column
    // store is moved in the last step, after the view's last use.
    const SparseVectorView column = colStore.line(col);
    scratch.clear();
    int total = 0;
    bool containsEquation = false;
    for (int k = 0; k < column.length; ++k) {
        const int r = column.indices[k];
        const SparseVectorView row = rowStore.line(r);
        int extra;
        // The equation row is recognised by where its values lie, not by a row number, so the view
        // must be current. An empty row can begin at the same slot, hence the length test.
        if (row.length > 0 && row.values == equation.values) {
            extra = 0;
            total -= equation.length;
            containsEquation = true;
        } else {
            // The row gains the equation's columns it lacks and loses col. With equation {1, 3,
            // 5}, row {1, 2} and col 1, it gains two and loses one, so extra is 1. Cancellation is
            // not considered, which makes total an upper bound on the fill-in.
            extra = count_missing(eqIndices.data(), equation.length, row.indices, row.length) - 1;
            total += extra;
        }
        scratch.push_back(extra);
    }
    // Tested before any line is moved, so a refusal for fill-in leaves both stores as they were.
    if (total > maxFillin) return false;
    if (!rowStore.shiftRows(column.indices, column.length, maxShift, scratch)) return false;
    // Room in the columns of the equation for the rows they do not hold yet.
    scratch.clear();
    bool short_of_room = false;
    for (int k = 0; k < equation.length; ++k) {
        const int c = eqIndices[at(k)];
        int need = 0;
        if (c != col) {
            const SparseVectorView other = colStore.line(c);
            // The equation row leaves column c and frees one slot, hence the subtraction. If col
            // has rows {2, 4, 7}, the equation is row 4 and c has rows {4, 9}, then 2 and 7 are
            // new, 4 goes, and one more slot is needed.
            need =
                count_missing(column.indices, column.length, other.indices, other.length) - (containsEquation ? 1 : 0);
        }
        scratch.push_back(need);
        if (need > colStore.freeRoom(c)) short_of_room = true;
    }
    if (!short_of_room) return true;
    return colStore.shiftRows(eqIndices.data(), equation.length, maxShift, scratch);
}

void ConstraintMatrix::aggregate(const Num& num, int col, const SparseVectorView& equation, double rhs,
                                 const VariableDomains& domains, std::vector<int>& indexBuffer,
                                 std::vector<double>& valueBuffer,
                                 std::vector<std::tuple<int, int, double>>& columnChanges,
                                 std::vector<int>& changedActivities, std::vector<RowActivity>& activities,
                                 std::vector<int>& singletonRows, std::vector<int>& singletonCols,
                                 std::vector<int>& emptyCols, int round) {
    // The equation's entries are copied first: its slots become free room of
    // the row before it once the equation row leaves the store.
    const std::vector<int> eqIndices(equation.indices, equation.indices + equation.length);
    const std::vector<double> eqValues(equation.values, equation.values + equation.length);
    // The column must occur in the equation with a nonzero coefficient; otherwise the next line
    // reads past the values or divides by zero.
    const int pos = static_cast<int>(std::find(eqIndices.begin(), eqIndices.end(), col) - eqIndices.begin());
    const double f = -1.0 / eqValues[at(pos)];
    columnChanges.clear();
    columnChanges.reserve(at(colLengths[at(col)]) * eqIndices.size());
    std::vector<double> added(eqValues.size());

    // The loop reads col through a view into colStore, so column updates are only collected in
    // columnChanges here and applied after the loop.
    const SparseVectorView column = colStore.line(col);
    for (int k = 0; k < column.length; ++k) {
        const int r = column.indices[k];
        const double a = column.values[k];
        if (rowLengths[at(r)] > 0 && rowStore.line(r).values == equation.values) {
            // A new value of zero makes the later column pass drop the equation row's entry from
            // each of its columns.
            for (int c : eqIndices) columnChanges.emplace_back(c, r, 0.0);
            rowFlagList[at(r)].set(RowFlag::kRedundantRow);
            const int next = rowStore.lineRanges[at(r + 1)].beginSlot;
            rowStore.lineRanges[at(r)] = {next, next};
            leftSides[at(r)] = 0.0;
            rightSides[at(r)] = 0.0;
            rowStore.entryCount -= rowLengths[at(r)];
            rowLengths[at(r)] = -1;
            continue;
        }
        // The factor that cancels col: with coefficient 2 in the equation and a = 6, f is -0.5 and
        // s is -3, and 6 - 3 * 2 = 0. An equation right side of 4 then shifts the row's sides by
        // -12.
        const double s = a * f;
        // For col the addend is exactly -a, because s times the equation's coefficient could miss
        // it by a rounding error and leave a tiny entry behind.
        for (std::size_t e = 0; e < eqIndices.size(); ++e) added[e] = eqIndices[e] == col ? -a : s * eqValues[e];
        const SparseVectorView before = rowStore.line(r);
        RowActivity& activity = activities[at(r)];
        const auto onChange = [&](int, int index, double oldValue, double newValue) {
            if (oldValue == newValue) return;
            columnChanges.emplace_back(index, r, newValue);
            update_row_activity(domains, r, index, oldValue, newValue, activity, before, num, changedActivities, round);
        };
        const auto merge = [&](double v, double x) { return add_dropping_tiny(v, x, num.epsilon); };
        const int n = rowStore.changeRow(r, eqIndices.data(), added.data(), static_cast<int>(eqIndices.size()), merge,
                                         onChange, indexBuffer, valueBuffer);
        if (n != rowLengths[at(r)]) {
            if (n == 1) singletonRows.push_back(r);
            // An empty row sums to exactly zero, so setting the bounds outright also clears
            // rounding errors gathered by the updates.
            if (n == 0) activity.minActivity = activity.maxActivity = 0.0;
            rowLengths[at(r)] = n;
        }
        if (rhs != 0.0) shiftSides(r, s * rhs);
    }

    // Sorting by column, then row, gives one run per column with its rows ascending, so each
    // column is rewritten once.
    std::sort(columnChanges.begin(), columnChanges.end());
    // The collected numbers are final values, not increments, so they overwrite what the column
    // holds.
    const auto replace = [](double, double x) { return x; };
    std::vector<int> runRows;
    std::vector<double> runValues;
    for (std::size_t p = 0; p < columnChanges.size();) {
        const int c = std::get<0>(columnChanges[p]);
        runRows.clear();
        runValues.clear();
        for (; p < columnChanges.size() && std::get<0>(columnChanges[p]) == c; ++p) {
            runRows.push_back(std::get<1>(columnChanges[p]));
            runValues.push_back(std::get<2>(columnChanges[p]));
        }
        // No callback is passed because the row pass has already updated the activities; doing it
        // again would count each change twice.
        const int n = colStore.changeRow(c, runRows.data(), runValues.data(), static_cast<int>(runRows.size()), replace,
                                         nullptr, indexBuffer, valueBuffer);
        if (n != colLengths[at(c)]) {
            if (n == 1) singletonCols.push_back(c);
            // Column col takes part in this loop as well, so emptyCols can name a column whose
            // length is set to -1 below.
            if (n == 0) emptyCols.push_back(c);
            colLengths[at(c)] = n;
        }
    }
    columnChanges.clear();

    const int next = colStore.lineRanges[at(col + 1)].beginSlot;
    colStore.lineRanges[at(col)] = {next, next};
    colStore.entryCount -= colLengths[at(col)];
    colLengths[at(col)] = -1;
}

int ConstraintMatrix::sparsify(const Num& num, int eqRow, double scale, int targetRow, std::vector<int>& indexBuffer,
                               std::vector<double>& valueBuffer, const VariableDomains& domains,
                               std::vector<int>& changedActivities, std::vector<RowActivity>& activities,
                               std::vector<int>& singletonRows, std::vector<int>& singletonCols,
                               std::vector<int>& emptyCols, int round) {
    const SparseVectorView e = rowStore.line(eqRow);
    if (e.length == 0) return 0;
    const SparseVectorView t = rowStore.line(targetRow);
    // The first pass only reads. It counts the entries that would vanish and accepts at most one
    // new one, so each early return leaves the matrix untouched.
    int cancellations = 0;
    int fillColumn = -1;
    double fillValue = 0.0;
    int q = 0;
    for (int p = 0; p < e.length; ++p) {
        const int k = e.indices[p];
        while (q < t.length && t.indices[q] < k) ++q;
        if (q < t.length && t.indices[q] == k) {
            const double v = scale * e.values[p] + t.values[q];
            if (std::fabs(v) <= num.epsilon)
                ++cancellations;
            else if (std::fabs(v) <= num.feastol)
                return 0;
            continue;
        }
        if (fillColumn != -1 || colStore.freeRoom(k) == 0) return 0;
        fillColumn = k;
        fillValue = scale * e.values[p];
    }
    // Two cancelled entries and one filled in give a gain of 1. A positive gain means the target
    // row gets shorter, so free room was tested only for the fill-in column.
    const int gain = cancellations - (fillColumn != -1 ? 1 : 0);
    if (gain <= 0) return 0;

    const auto replace = [](double, double x) { return x; };
    if (fillColumn != -1)
        colLengths[at(fillColumn)] =
            colStore.changeRow(fillColumn, &targetRow, &fillValue, 1, replace, nullptr, indexBuffer, valueBuffer);
    // The columns are updated before the row because t still views the target row's old values.
    // The formula and threshold match the first pass, so the same entries cancel.
    q = 0;
    for (int p = 0; p < e.length; ++p) {
        const int k = e.indices[p];
        while (q < t.length && t.indices[q] < k) ++q;
        if (q == t.length || t.indices[q] != k) continue;
        double v = scale * e.values[p] + t.values[q];
        if (std::fabs(v) <= num.epsilon) {
            const int left = --colLengths[at(k)];
            if (left == 1) singletonCols.push_back(k);
            if (left == 0) emptyCols.push_back(k);
            v = 0.0;
        }
        colStore.changeRowInplace(k, &targetRow, &v, 1, nullptr);
    }

    // The right side stands for the value of the whole row, so eqRow must be an equation.
    const double eqRhs = rightSides[at(eqRow)];
    if (eqRhs != 0.0) shiftSides(targetRow, scale * eqRhs);

    std::vector<double> added(at(e.length));
    for (int p = 0; p < e.length; ++p) added[at(p)] = scale * e.values[p];
    const SparseVectorView before = rowStore.line(targetRow);
    RowActivity& activity = activities[at(targetRow)];
    const auto onChange = [&](int, int index, double oldValue, double newValue) {
        update_row_activity(domains, targetRow, index, oldValue, newValue, activity, before, num, changedActivities,
                            round);
    };
    const auto merge = [&](double v, double x) { return add_dropping_tiny(v, x, num.epsilon); };
    const int n =
        rowStore.changeRow(targetRow, e.indices, added.data(), e.length, merge, onChange, indexBuffer, valueBuffer);
    rowLengths[at(targetRow)] = n;
    // The row has just lost at least one entry, so a length of 1 is new and needs no comparison
    // with the old length, unlike in aggregate.
    if (n == 1) singletonRows.push_back(targetRow);
    if (n == 0) activity.minActivity = activity.maxActivity = 0.0;
    return gain;
}

}  // namespace plps
