// Updates of the LU factor after basis changes (Forrest-Tomlin, collective
// Forrest-Tomlin and three product forms) and the solves that apply their
// records.

#include <algorithm>
#include <cmath>
#include <utility>

#include "solvers/linh/la/HgFactor.h"

namespace linh {

namespace {
// Magnitude at or below which the code here treats a computed value as negligible: it is dropped
// from a record, skipped or replaced by a placeholder.
constexpr double kTiny = kHgTiny;

// Writes a record solve's value: a position that was exactly zero joins the
// index list (when the vector has a valid one), and a negligible value keeps
// a placeholder so it stays listed.
inline void writeValue(HgVectorBase<double>& rhs, int position, double value, double placeholder) {
    double& slot = rhs.array.data()[position];
    // A zero slot is the sign that the position is not listed yet. If a cancelled value were
    // stored as a plain zero, the next write would list the position a second time, which is why
    // the callers pass a nonzero placeholder.
    if (slot == 0 && rhs.count >= 0) rhs.index.data()[rhs.count++] = position;
    slot = std::fabs(value) < kTiny ? placeholder : value;
}
}  // namespace

// Records a basis change by the configured method, or collectively when column heads a chain. In
// that case row_ep must be a chain of at least the same length and row_out an array with one
// leaving row per column. hint may be null; it is set to 1 when the caller should refactor.
void HgFactor::update(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int* row_out, int* hint) {
    // The recorded pivot sequence belongs to the basis before this change, so a later rebuild()
    // must not replay it.
    refactor_info.clear();
    int num_new_pivots = 1;
    if (column->next)
        for (HgVectorBase<double>* v = column->next; v; v = v->next) num_new_pivots++;
    // Pivot positions index the work vectors' hyper-sparse marks, which hold
    // num_row + kFactorMaxUpdatePivots entries: a factor that reaches that
    // many U pivots asks for a rebuild, and one that would pass it records
    // nothing more until it is rebuilt.
    const int pivot_limit = num_row + kFactorMaxUpdatePivots;
    const int num_u_pivots = static_cast<int>(u_pivot_index.size());
    // The product forms leave the U pivots as they are, so the limit concerns only updates that
    // append some.
    const bool edits_u = column->next || update_method == kUpdateMethodFt;
    // Example: with a limit of 1100 and 1099 pivots, a single Forrest-Tomlin update is still
    // applied and then sets the hint below, while a collective update of two columns is refused
    // here.
    if (edits_u && num_u_pivots + num_new_pivots > pivot_limit) {
        if (hint) *hint = 1;
        return;
    }
    if (column->next) {
        updateCFT(column, row_ep, row_out);
    } else {
        switch (update_method) {
            case kUpdateMethodFt: updateFT(column, row_ep, *row_out); break;
            case kUpdateMethodPf: updatePF(column, *row_out, hint); break;
            case kUpdateMethodMpf: updateMPF(column, row_ep, *row_out, hint); break;
            case kUpdateMethodApf: updateAPF(column, row_ep, *row_out); break;
            default: break;
        }
    }
    if (edits_u && num_u_pivots + num_new_pivots >= pivot_limit && hint) *hint = 1;
}

// Removes U row p from the column copy: each column with an entry in the row
// loses it (its last entry moves into its place).
void HgFactor::removeUPivotRow(int p, int r) {
    int* uindex = u_index.data();
    double* uvalue = u_value.data();
    // The row copy tells which columns hold an entry in the row, which saves a search through U.
    // It stores pivot rows, so the lookup turns them into column positions.
    for (int k = ur_start.data()[p]; k < ur_lastp.data()[p]; k++) {
        const int c = u_pivot_lookup.data()[ur_index.data()[k]];
        // After the decrement, last is the slot of the old final entry, so the search has to
        // include it.
        const int last = --u_last_p.data()[c];
        u_live--;
        for (int e = u_start.data()[c]; e <= last; e++) {
            if (uindex[e] == r) {
                uindex[e] = uindex[last];
                uvalue[e] = uvalue[last];
                break;
            }
        }
    }
}

// Removes U column p from the row copy.
void HgFactor::removeUPivotColumn(int p, int r) {
    // The abandoned column stays in storage but no longer counts as live.
    u_live -= u_last_p.data()[p] - u_start.data()[p];
    int* urindex = ur_index.data();
    double* urvalue = ur_value.data();
    for (int k = u_start.data()[p]; k < u_last_p.data()[p]; k++) {
        const int q = u_pivot_lookup.data()[u_index.data()[k]];
        const int last = --ur_lastp.data()[q];
        // The freed slot becomes spare room of the same row, so ur_live does not change.
        ur_space.data()[q]++;
        for (int e = ur_start.data()[q]; e <= last; e++) {
            if (urindex[e] == r) {
                urindex[e] = urindex[last];
                urvalue[e] = urvalue[last];
                break;
            }
        }
    }
}

// Moves a full row to the end of the storage with room to grow: 20 entries get 27 slots, leaving 7
// spare. The old slots become dead until compactURows().
void HgFactor::relocateURow(int q) {
    const int n = ur_lastp.data()[q] - ur_start.data()[q];
    const int s = static_cast<int>(n * 1.1 + 5);
    const int m = static_cast<int>(ur_index.size());
    ur_index.resize(static_cast<size_t>(m + s));
    ur_value.resize(static_cast<size_t>(m + s));
    const int old_start = ur_start.data()[q];
    // The pointers are taken after the resize, since that may move the storage.
    std::copy(ur_index.data() + old_start, ur_index.data() + old_start + n, ur_index.data() + m);
    std::copy(ur_value.data() + old_start, ur_value.data() + old_start + n, ur_value.data() + m);
    ur_start.data()[q] = m;
    ur_lastp.data()[q] = m + n;
    ur_space.data()[q] = s - n;
    // The row counted n slots before, having had no spare ones, and counts s now. The difference
    // is right only because enterURow() relocates a row when its space is 0.
    ur_live += s - n;
}

// Adds an entry of a new U column (pivot row id) to row q of the row copy.
void HgFactor::enterURow(int q, int id, double value) {
    if (ur_space.data()[q] == 0) relocateURow(q);
    ur_space.data()[q]--;
    // The entry uses up a spare slot that was already counted, so ur_live stays the same.
    const int slot = ur_lastp.data()[q]++;
    ur_index.data()[slot] = id;
    ur_value.data()[slot] = value;
}

// The row of a new pivot starts empty in the storage of abandoned row p.
void HgFactor::appendNewURow(int p) {
    const int start = ur_start.data()[p];
    // The new row takes over used and spare slots alike: start 10, end 14 and 3 spare give an
    // empty row at 10 with 7 spare.
    const int space = ur_lastp.data()[p] + ur_space.data()[p] - start;
    ur_start.push_back(start);
    ur_lastp.push_back(start);
    ur_space.push_back(space);
}

// Replaces the U column of row_out by the packed entries of column, appended as a new last pivot,
// and records a row transformation built from row_ep. Both vectors must carry their packed form,
// and the dense array of column must hold the pivot entry alpha at row_out.
void HgFactor::updateFT(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int row_out) {
    const int r = row_out;
    const int p = u_pivot_lookup.data()[r];
    const double v = u_pivot_value.data()[p];
    const double alpha = column->array.data()[r];

    // The position is marked as abandoned rather than erased, so the positions of the other pivots
    // stay valid.
    u_pivot_index.data()[p] = -1;
    removeUPivotRow(p, r);
    removeUPivotColumn(p, r);

    const int new_start = static_cast<int>(u_index.size());
    u_start.push_back(new_start);
    const int* pack_index = column->packIndex.data();
    const double* pack_value = column->packValue.data();
    for (int k = 0; k < column->packCount; k++) {
        // The pivot entry is left out because the new pivot value is stored apart, in
        // u_pivot_value.
        if (pack_index[k] == r) continue;
        u_index.push_back(pack_index[k]);
        u_value.push_back(pack_value[k]);
    }
    const int new_end = static_cast<int>(u_index.size());
    u_last_p.push_back(new_end);
    u_live += new_end - new_start;
    u_total += new_end - new_start + 1;
    // The old column must be out of the row copy by now: both carry the id r, and a later removal
    // could not tell them apart.
    for (int e = new_start; e < new_end; e++) enterURow(u_pivot_lookup.data()[u_index.data()[e]], r, u_value.data()[e]);
    appendNewURow(p);

    u_pivot_lookup.data()[r] = static_cast<int>(u_pivot_index.size());
    u_pivot_index.push_back(r);
    // The new pivot is the old one scaled by alpha: an old pivot of 4 and alpha = 0.5 give 2.
    u_pivot_value.push_back(v * alpha);

    const size_t record_start = pf_index.size();
    const int* row_index = row_ep->packIndex.data();
    const double* row_value = row_ep->packValue.data();
    for (int k = 0; k < row_ep->packCount; k++) {
        if (row_index[k] == r) continue;
        pf_index.push_back(row_index[k]);
        // The sign suits ftranFT(), which subtracts the product of record and vector.
        pf_value.push_back(-row_value[k] * v);
    }
    u_total += static_cast<int>(pf_index.size() - record_start);
    pf_pivot_index.push_back(r);
    pf_start.push_back(static_cast<int>(pf_index.size()));

    // Both differences are negative and take the abandoned column and row out of the total. This
    // has to happen before compaction, which empties the ranges of abandoned pivots.
    u_total += (u_start.data()[p] - u_last_p.data()[p]) + (ur_start.data()[p] - ur_lastp.data()[p]);
    compactU();
    compactURows();
}

// Stores the column itself as a record and leaves U untouched. The pivot goes to pf_pivot_value,
// apart from the other entries, because the solves divide by it.
void HgFactor::updatePF(HgVectorBase<double>* column, int row_out, int* hint) {
    const int* pack_index = column->packIndex.data();
    const double* pack_value = column->packValue.data();
    for (int k = 0; k < column->packCount; k++) {
        if (pack_index[k] == row_out) continue;
        pf_index.push_back(pack_index[k]);
        pf_value.push_back(pack_value[k]);
    }
    pf_pivot_index.push_back(row_out);
    pf_pivot_value.push_back(column->array.data()[row_out]);
    pf_start.push_back(static_cast<int>(pf_index.size()));
    u_total += column->packCount;
    if (u_total > u_total_limit && hint) *hint = 1;
}

// Appends a vector's packed entries to the update records.
void HgFactor::appendPacked(const HgVectorBase<double>& vector) {
    const int* index = vector.packIndex.data();
    const double* value = vector.packValue.data();
    pf_index.insert(pf_index.end(), index, index + vector.packCount);
    pf_value.insert(pf_value.end(), value, value + vector.packCount);
}

// Stores a record of two parts: the new column minus the old U column with its pivot, then the
// row. Record i therefore owns pf_start entries 2i to 2i + 2. An index may occur twice in the
// first part; the solves add entry by entry, so the two contributions combine.
void HgFactor::updateMPF(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int row_out, int* hint) {
    const int p = u_pivot_lookup.data()[row_out];
    appendPacked(*column);
    for (int e = u_start.data()[p]; e < u_last_p.data()[p]; e++) {
        pf_index.push_back(u_index.data()[e]);
        pf_value.push_back(-u_value.data()[e]);
    }
    pf_index.push_back(row_out);
    pf_value.push_back(-u_pivot_value.data()[p]);
    pf_start.push_back(static_cast<int>(pf_index.size()));
    appendPacked(*row_ep);
    pf_start.push_back(static_cast<int>(pf_index.size()));
    pf_pivot_value.push_back(column->array.data()[row_out]);
    u_total += column->packCount + row_ep->packCount;
    if (u_total > u_total_limit && hint) *hint = 1;
}

void HgFactor::updateAPF(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int row_out) {
    appendPacked(*column);
    // basic_index must still name the leaving variable here, so the caller may put the entering
    // one in place only afterwards.
    const int leaving = basic_index[row_out];
    if (leaving < num_col) {
        for (int k = a_start[leaving]; k < a_start[leaving + 1]; k++) {
            pf_index.push_back(a_index[k]);
            pf_value.push_back(-a_value[k]);
        }
    } else {
        // A leaving logical is a unit column, so a single -1 in its row subtracts it.
        pf_index.push_back(leaving - num_col);
        pf_value.push_back(-1.0);
    }
    pf_start.push_back(static_cast<int>(pf_index.size()));
    appendPacked(*row_ep);
    pf_start.push_back(static_cast<int>(pf_index.size()));
    pf_pivot_value.push_back(column->array.data()[row_out]);
}

// Applies several Forrest-Tomlin updates at once. The given columns and rows do not know of the
// other updates in the batch, so the first loop carries each through the earlier ones and stores
// the new U columns, pivots and records. Only then does the second loop edit U and its row copy,
// one update after another.
void HgFactor::updateCFT(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int* row_out) {
    std::vector<HgVectorBase<double>*> cols;
    std::vector<HgVectorBase<double>*> rows;
    HgVectorBase<double>* row_vector = row_ep;
    for (HgVectorBase<double>* c = column; c; c = c->next) {
        cols.push_back(c);
        rows.push_back(row_vector);
        row_vector = row_vector->next;
    }
    const int n = static_cast<int>(cols.size());
    std::vector<int> r(static_cast<size_t>(n)), p(static_cast<size_t>(n));
    std::vector<double> v(static_cast<size_t>(n)), w(static_cast<size_t>(n));
    std::vector<int> s(static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; i++) {
        r.data()[i] = row_out[i];
        p.data()[i] = u_pivot_lookup.data()[row_out[i]];
        // The old pivots are read before the first change to U, as both loops work with the values
        // from before the batch.
        v.data()[i] = u_pivot_value.data()[p.data()[i]];
    }
    const int first_record = static_cast<int>(pf_pivot_index.size());
    s.data()[0] = static_cast<int>(u_index.size());
    std::vector<std::pair<int, int>> order;
    order.reserve(static_cast<size_t>(n));
    // This array must be zero between uses. Each gathering loop below restores that by clearing
    // the positions listed in iwork.
    double* work = dwork.data();

    auto scatter = [&](const HgVectorBase<double>* vec) {
        iwork.clear();
        for (int k = 0; k < vec->packCount; k++) {
            const int j = vec->packIndex.data()[k];
            work[j] = vec->packValue.data()[k];
            iwork.push_back(j);
        }
    };

    for (int i = 0; i < n; i++) {
        // The new U column: the column through the earlier row transformations.
        scatter(cols.data()[i]);
        for (int L = 0; L < i; L++) {
            const int rL = r.data()[L];
            double y = work[rL];
            // The same step as in ftranFT(), limited to the records that this batch has added.
            for (int k = pf_start.data()[first_record + L]; k < pf_start.data()[first_record + L + 1]; k++)
                y -= work[pf_index.data()[k]] * pf_value.data()[k];
            iwork.push_back(rL);
            work[rL] = y;
        }
        const int ri = r.data()[i];
        // The entry in the update's own pivot row is set aside for the new pivot and must not
        // enter the U column.
        const double x_i = work[ri];
        work[ri] = 0;
        // A position can be listed more than once. The first visit takes the value and clears it,
        // so a repeat finds zero and is dropped.
        for (int position : iwork) {
            const double y = work[position];
            work[position] = 0;
            if (std::fabs(y) > kTiny) {
                u_index.push_back(position);
                u_value.push_back(y);
            }
        }
        s.data()[i + 1] = static_cast<int>(u_index.size());

        // The row transformation: the row through the earlier updates.
        scatter(rows.data()[i]);
        if (i > 0) {
            // Earlier updates are visited by ascending old U position, so contributions from lower
            // positions have been added to a row's value before it is read.
            for (const auto& [pL, L] : order) {
                const int rL = r.data()[L];
                const double y = work[rL];
                const HgVectorBase<double>* row_L = rows.data()[L];
                if (std::fabs(y) > kTiny && row_L->packCount > 0) {
                    const double multiplier = -v.data()[L] * y;
                    for (int k = 0; k < row_L->packCount; k++) {
                        const int j = row_L->packIndex.data()[k];
                        iwork.push_back(j);
                        work[j] += row_L->packValue.data()[k] * multiplier;
                    }
                }
                work[rL] = 0;
            }
            // Next comes a transposed solve with the U columns that this batch has created, oldest
            // first, dividing by their new pivots.
            for (int L = 0; L < i; L++) {
                const int rL = r.data()[L];
                double y = work[rL];
                for (int k = s.data()[L]; k < s.data()[L + 1]; k++) y -= work[u_index.data()[k]] * u_value.data()[k];
                iwork.push_back(rL);
                work[rL] = y / w.data()[L];
            }
        }
        double sum = 0;
        for (int k = s.data()[i]; k < s.data()[i + 1]; k++) sum += work[u_index.data()[k]] * u_value.data()[k];
        // The new pivot combines the column's own entry with its product with the transformed row:
        // 0.5 with an old pivot of 4 and a sum of 0.25 gives 1.5.
        w.data()[i] = x_i + v.data()[i] * sum;
        work[ri] = 0;
        const size_t record_start = pf_index.size();
        for (int position : iwork) {
            const double y = work[position];
            work[position] = 0;
            if (std::fabs(y) > kTiny) {
                pf_index.push_back(position);
                pf_value.push_back(-y * v.data()[i]);
            }
        }
        pf_pivot_index.push_back(ri);
        u_total += static_cast<int>(pf_index.size() - record_start);
        pf_start.push_back(static_cast<int>(pf_index.size()));
        const std::pair<int, int> key(p.data()[i], i);
        // Insertion keeps the pairs sorted: updates at positions 7, 3 and 5 are afterwards visited
        // as 3, 5, 7.
        order.insert(std::upper_bound(order.begin(), order.end(), key), key);
    }

    for (int i = 0; i < n; i++) {
        const int pi = p.data()[i];
        const int ri = r.data()[i];
        // The lengths are taken now and not before the loop, because earlier updates of the batch
        // may have changed this row and column.
        u_total += ur_start.data()[pi] - ur_lastp.data()[pi];
        removeUPivotRow(pi, ri);
        u_total += u_start.data()[pi] - u_last_p.data()[pi];
        removeUPivotColumn(pi, ri);
        u_total += s.data()[i + 1] - s.data()[i];
        // An entry may lie in a row that a later update of the batch replaces. It is entered all
        // the same, and that update's removeUPivotRow() takes it out again.
        for (int e = s.data()[i]; e < s.data()[i + 1]; e++)
            enterURow(u_pivot_lookup.data()[u_index.data()[e]], ri, u_value.data()[e]);
        u_start.push_back(s.data()[i]);
        u_last_p.push_back(s.data()[i + 1]);
        u_live += s.data()[i + 1] - s.data()[i];
        appendNewURow(pi);
        // Later rounds find this column through the lookup, so it must point to the new position
        // before they start.
        u_pivot_lookup.data()[ri] = static_cast<int>(u_pivot_index.size());
        u_pivot_index.data()[pi] = -1;
        u_pivot_index.push_back(ri);
        u_pivot_value.push_back(w.data()[i]);
    }
    // Compaction waits for the end of the loop because s holds offsets into u_index, which it
    // would move.
    compactU();
    compactURows();
}

// Counts the live storage of U and of its row copy from scratch.
void HgFactor::countLiveU() {
    u_live = 0;
    ur_live = 0;
    const int num_pivots = static_cast<int>(u_pivot_index.size());
    for (int p = 0; p < num_pivots; p++) {
        // Abandoned pivots count for nothing; in the row copy their slots already belong to the
        // pivot that replaced them or are dead.
        if (u_pivot_index.data()[p] == -1) continue;
        u_live += u_last_p.data()[p] - u_start.data()[p];
        ur_live += ur_lastp.data()[p] - ur_start.data()[p] + ur_space.data()[p];
    }
}

// Updates abandon U columns and relocate rows of the row copy; once the dead
// storage exceeds the live one, the live columns (rows) are copied together
// in pivot order, each keeping its entries in their order, so solves give
// the same results.
void HgFactor::compactU() {
    // Example: of 100 stored entries, 60 live ones leave 40 dead and nothing moves, while 45 live
    // ones leave 55 dead and trigger the copy.
    if (static_cast<int>(u_index.size()) - u_live <= u_live) return;
    countLiveU();
    const int num_pivots = static_cast<int>(u_pivot_index.size());
    std::vector<int> index(static_cast<size_t>(u_live));
    std::vector<double> value(static_cast<size_t>(u_live));
    int next = 0;
    for (int p = 0; p < num_pivots; p++) {
        const int start = u_start.data()[p];
        const int end = u_last_p.data()[p];
        // An abandoned column keeps its position with an empty range, so u_pivot_lookup remains
        // valid without renumbering.
        u_start.data()[p] = next;
        if (u_pivot_index.data()[p] != -1) {
            for (int e = start; e < end; e++, next++) {
                index.data()[next] = u_index.data()[e];
                value.data()[next] = u_value.data()[e];
            }
        }
        u_last_p.data()[p] = next;
    }
    u_index = std::move(index);
    u_value = std::move(value);
}

void HgFactor::compactURows() {
    if (static_cast<int>(ur_index.size()) - ur_live <= ur_live) return;
    countLiveU();
    const int num_pivots = static_cast<int>(u_pivot_index.size());
    std::vector<int> index(static_cast<size_t>(ur_live), 0);
    std::vector<double> value(static_cast<size_t>(ur_live), 0);
    int next = 0;
    for (int p = 0; p < num_pivots; p++) {
        const int start = ur_start.data()[p];
        const int end = ur_lastp.data()[p];
        ur_start.data()[p] = next;
        if (u_pivot_index.data()[p] == -1) {
            ur_lastp.data()[p] = next;
            ur_space.data()[p] = 0;
            continue;
        }
        for (int e = start; e < end; e++, next++) {
            index.data()[next] = ur_index.data()[e];
            value.data()[next] = ur_value.data()[e];
        }
        ur_lastp.data()[p] = next;
        // The spare slots move along with the row, so later entries can still be added without
        // relocating it.
        next += ur_space.data()[p];
    }
    ur_index = std::move(index);
    ur_value = std::move(value);
}

// ---------------------------------------------------------- record solves

void HgFactor::ftranFT(HgVectorBase<double>& rhs) const {
    const int n = static_cast<int>(pf_pivot_index.size());
    const int* start = pf_start.data();
    const int* index = pf_index.data();
    const double* value = pf_value.data();
    const double* a = rhs.array.data();
    for (int i = 0; i < n; i++) {
        const int r = pf_pivot_index.data()[i];
        const double x0 = a[r];
        double x = x0;
        for (int k = start[i]; k < start[i + 1]; k++) x -= a[index[k]] * value[k];
        // Zero before and after needs no write, which keeps untouched rows out of the index list.
        if (x0 != 0 || x != 0) writeValue(rhs, r, x, kHgZeroPlaceholder);
    }
    const double total = start[n];
    rhs.syntheticTick += 20.0 * n + 5 * total;
    // Short records cost more per entry, so the entry cost counts twice when the integer average
    // is below 5: 9 records with 30 entries give 180 + 150 + 150 = 480.
    if (start[n] / (n + 1) < 5) rhs.syntheticTick += 5 * total;
}

// The transposed transformations in reverse order: the pivot row's value is spread over the
// entries of its record and itself stays the same. Skipped records add only their fixed share to
// the tick count.
void HgFactor::btranFT(HgVectorBase<double>& rhs) const {
    const int n = static_cast<int>(pf_pivot_index.size());
    const int* start = pf_start.data();
    const int* index = pf_index.data();
    const double* value = pf_value.data();
    const double* a = rhs.array.data();
    double applied = 0;
    for (int i = n - 1; i >= 0; i--) {
        const double x = a[pf_pivot_index.data()[i]];
        if (x == 0) continue;
        for (int k = start[i]; k < start[i + 1]; k++) writeValue(rhs, index[k], a[index[k]] - x * value[k], 1e-50);
        applied += start[i + 1] - start[i];
    }
    rhs.syntheticTick += 15 * applied + 10.0 * n;
}

// Undoes the recorded columns from oldest to newest by dividing at the pivot and eliminating the
// rest. With pivot 2, a value of 6 becomes 3, and a 4 facing an entry of 0.5 becomes 4 - 3 * 0.5 =
// 2.5.
void HgFactor::ftranPF(HgVectorBase<double>& rhs) const {
    const int n = static_cast<int>(pf_pivot_index.size());
    const int* start = pf_start.data();
    const int* index = pf_index.data();
    const double* value = pf_value.data();
    double* a = rhs.array.data();
    for (int i = 0; i < n; i++) {
        const int r = pf_pivot_index.data()[i];
        if (std::fabs(a[r]) <= kTiny) continue;
        const double x = a[r] / pf_pivot_value.data()[i];
        a[r] = x;
        for (int k = start[i]; k < start[i + 1]; k++) writeValue(rhs, index[k], a[index[k]] - x * value[k], 1e-50);
    }
}

// Works from the newest record back. The pivot row first loses the product with the record's other
// entries and is divided by the pivot last.
void HgFactor::btranPF(HgVectorBase<double>& rhs) const {
    const int n = static_cast<int>(pf_pivot_index.size());
    const int* start = pf_start.data();
    const int* index = pf_index.data();
    const double* value = pf_value.data();
    const double* a = rhs.array.data();
    for (int i = n - 1; i >= 0; i--) {
        const int r = pf_pivot_index.data()[i];
        double x = a[r];
        for (int k = start[i]; k < start[i + 1]; k++) x -= value[k] * a[index[k]];
        writeValue(rhs, r, x / pf_pivot_value.data()[i], 1e-100);
    }
}

namespace {
// One two-part record: y from the `from` part; when it matters, the `to`
// part is added with multiplier -y / pivot.
void applyTwoPart(HgVectorBase<double>& rhs, const int* index, const double* value, int from_start, int from_end,
                  int to_start, int to_end, double pivot) {
    const double* a = rhs.array.data();
    double y = 0;
    for (int k = from_start; k < from_end; k++) y += value[k] * a[index[k]];
    if (std::fabs(y) <= kTiny) return;
    const double multiplier = -y / pivot;
    // Values are read again at each step, so an index listed twice in the part receives both
    // contributions.
    for (int k = to_start; k < to_end; k++) writeValue(rhs, index[k], a[index[k]] + multiplier * value[k], 1e-50);
}
}  // namespace

// The row part of a record supplies the factor and the column part is added, oldest record first.
void HgFactor::ftranMPF(HgVectorBase<double>& rhs) const {
    const int n = static_cast<int>(pf_pivot_value.size());
    const int* s = pf_start.data();
    for (int i = 0; i < n; i++)
        applyTwoPart(rhs, pf_index.data(), pf_value.data(), s[2 * i + 1], s[2 * i + 2], s[2 * i], s[2 * i + 1],
                     pf_pivot_value.data()[i]);
}

// The transposed solve swaps the roles of the two parts and also reverses the order of the
// records.
void HgFactor::btranMPF(HgVectorBase<double>& rhs) const {
    const int n = static_cast<int>(pf_pivot_value.size());
    const int* s = pf_start.data();
    for (int i = n - 1; i >= 0; i--)
        applyTwoPart(rhs, pf_index.data(), pf_value.data(), s[2 * i], s[2 * i + 1], s[2 * i + 1], s[2 * i + 2],
                     pf_pivot_value.data()[i]);
}

// The order is opposite to ftranMPF(). These records hold differences of matrix columns and act on
// the basis from the left, so the newest one has to be undone first.
void HgFactor::ftranAPF(HgVectorBase<double>& rhs) const {
    const int n = static_cast<int>(pf_pivot_value.size());
    const int* s = pf_start.data();
    for (int i = n - 1; i >= 0; i--)
        applyTwoPart(rhs, pf_index.data(), pf_value.data(), s[2 * i + 1], s[2 * i + 2], s[2 * i], s[2 * i + 1],
                     pf_pivot_value.data()[i]);
}

// The transposed form of ftranAPF(), with the parts swapped and the oldest record first.
void HgFactor::btranAPF(HgVectorBase<double>& rhs) const {
    const int n = static_cast<int>(pf_pivot_value.size());
    const int* s = pf_start.data();
    for (int i = 0; i < n; i++)
        applyTwoPart(rhs, pf_index.data(), pf_value.data(), s[2 * i], s[2 * i + 1], s[2 * i + 1], s[2 * i + 2],
                     pf_pivot_value.data()[i]);
}

}  // namespace linh
