#pragma once
// How LINH operations receive a selection of columns or rows: an interval, a strictly increasing set or a mask,
// and the walk that turns it into alternating runs of selected and unselected indices.
#include <cstddef>
#include <vector>

namespace linh {

struct HgIndexCollection {
    int dimension_ = -1;
    bool is_interval_ = false;
    int from_ = -1;
    int to_ = -2;
    bool is_set_ = false;
    int set_num_entries_ = -1;
    std::vector<int> set_;
    bool is_mask_ = false;
    std::vector<int> mask_;
};

// The interval [from, to]: 1 when from < 0 or to >= dimension (collection untouched), else 0.
int create(HgIndexCollection& collection, int from, int to, int dimension);
// The set of the first num_set_entries values: 1 for a negative count, 2 for a negative dimension (untouched);
// otherwise stored, then 3 when not strictly increasing, -(k + 1) for the first entry k out of range, else 0.
int create(HgIndexCollection& collection, int num_set_entries, const int* set, int dimension);
// The mask of the first dimension values (nonzero = selected): 1 for a negative dimension, else 0.
int create(HgIndexCollection& collection, const int* mask, int dimension);

// Validity check; the first fault goes to the information log.
bool ok(const HgIndexCollection& collection);
// First and last position to walk: the interval's ends, 0 .. entries - 1 of a set, 0 .. dimension - 1 of a mask.
void limits(const HgIndexCollection& collection, int& from, int& to);
// The next run of selected indices [out_from, out_to] and the following unselected run [in_from, in_to]. Start
// with in_to = -1 and current_set_entry = 0; stop when in_to reaches dimension - 1 or after to - from + 1 calls.
void updateOutInIndex(const HgIndexCollection& collection, int& out_from, int& out_to, int& in_from, int& in_to,
                      int& current_set_entry);
// Number of selected entries of a set or interval, the dimension of a mask.
int dataSize(const HgIndexCollection& collection);

// Walks a selection in increasing order: visit(data entry, index) for each selected index, the data entry being
// the position counted from the interval's start, the index itself for a mask, the set position for a set.
template <typename Visit>
void forSelection(const HgIndexCollection& collection, Visit visit) {
    int from_k = 0;
    int to_k = -1;
    limits(collection, from_k, to_k);
    for (int k = from_k; k <= to_k; k++) {
        int data_ix = k;
        int ix = k;
        if (collection.is_interval_ && !collection.is_mask_) {
            data_ix = k - from_k;
        } else if (collection.is_mask_) {
            if (!collection.mask_[static_cast<std::size_t>(k)]) continue;
        } else {
            ix = collection.set_[static_cast<std::size_t>(k)];
        }
        visit(static_cast<std::size_t>(data_ix), ix);
    }
}

// The deletion walk over dimension entries: deleted_run(from, to) for each run of selected entries, and
// copy_entry(to, from) moving each kept entry after the first deleted one down to its new place. Returns the
// number of entries kept.
template <typename Copy, typename Deleted>
int compactByCollection(int dimension, const HgIndexCollection& collection, Copy copy_entry, Deleted deleted_run) {
    int from_k = 0;
    int to_k = 0;
    limits(collection, from_k, to_k);
    int new_count = dimension;
    if (from_k > to_k) return new_count;
    int delete_from = -1;
    int delete_to = -1;
    int keep_from = -1;
    int keep_to = -1;
    int current_set_entry = 0;
    for (int k = from_k; k <= to_k; k++) {
        updateOutInIndex(collection, delete_from, delete_to, keep_from, keep_to, current_set_entry);
        if (k == from_k) new_count = delete_from;
        deleted_run(delete_from, delete_to);
        if (delete_to >= dimension - 1) break;
        for (int i = keep_from; i <= keep_to; i++) {
            copy_entry(new_count, i);
            new_count++;
        }
        if (keep_to >= dimension - 1) break;
    }
    return new_count;
}

template <typename Copy>
int compactByCollection(int dimension, const HgIndexCollection& collection, Copy copy_entry) {
    return compactByCollection(dimension, collection, copy_entry, [](int, int) {});
}

}  // namespace linh
