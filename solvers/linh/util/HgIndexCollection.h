#pragma once
// How LINH operations receive a selection of columns or rows: an interval, a strictly increasing set or a mask,
// and the walk that turns it into alternating runs of selected and unselected indices.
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

}  // namespace linh
