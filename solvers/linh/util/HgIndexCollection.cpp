/*
 * Builds, checks and walks a selection of indices held as an interval, a set or a mask. One of the
 * create overloads fills the collection and raises the flag of its form, and the other functions
 * branch on these flags. A caller takes the walking range from limits and then calls
 * updateOutInIndex repeatedly, which keeps its place in the caller's in_to and current_set_entry
 * and not in the collection. The create functions raise one flag and clear none, so they need a
 * fresh collection; ok reports one that carries two forms.
 */
#include "solvers/linh/util/HgIndexCollection.h"

#include "core/base/ssb.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgSort.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

int create(HgIndexCollection& collection, int from, int to, int dimension) {
    // There is no test of from against to, so from = 0 with to = -1 makes a legal empty interval.
    if (from < 0 || to >= dimension) return 1;
    collection.dimension_ = dimension;
    collection.is_interval_ = true;
    collection.from_ = from;
    collection.to_ = to;
    return 0;
}

int create(HgIndexCollection& collection, int num_set_entries, const int* set, int dimension) {
    if (num_set_entries < 0) return 1;
    if (dimension < 0) return 2;
    collection.dimension_ = dimension;
    collection.is_set_ = true;
    collection.set_.assign(set, set + num_set_entries);
    collection.set_num_entries_ = num_set_entries;
    // The collection is already filled here, so after code 3 or a negative code it holds the
    // refused set and must not be walked.
    if (!increasingSetOk(collection.set_, 1, 0, true)) return 3;
    // The offset of 1 keeps a bad first entry apart from success: k = 0 returns -1, not 0.
    for (int k = 0; k < num_set_entries; k++)
        if (set[k] < 0 || set[k] >= dimension) return -(k + 1);
    return 0;
}

int create(HgIndexCollection& collection, const int* mask, int dimension) {
    if (dimension < 0) return 1;
    collection.dimension_ = dimension;
    collection.is_mask_ = true;
    collection.mask_.assign(mask, mask + dimension);
    return 0;
}

bool ok(const HgIndexCollection& collection) {
    auto fail = [](const char* text) {
        hgLogLine(inner_log_i, text);
        return false;
    };
    if (collection.is_interval_) {
        if (collection.is_set_) return fail("Index collection is both interval and set");
        if (collection.is_mask_) return fail("Index collection is both interval and mask");
        if (collection.from_ < 0)
            return fail(zb::ssb("Index interval lower limit is %d < 0", collection.from_).c_str());
        if (collection.to_ >= collection.dimension_)
            return fail(
                zb::ssb("Index interval upper limit is %d > %d\n", collection.to_, collection.dimension_ - 1).c_str());
        return true;
    }
    if (collection.is_set_) {
        if (collection.is_mask_) return fail("Index collection is both set and mask");
        if (collection.set_.empty()) return fail("Index set is NULL");
        // Starting at -1 lets a first entry of 0 pass the test for strict increase.
        int previous = -1;
        const int* set = collection.set_.data();
        for (int k = 0; k < collection.set_num_entries_; k++) {
            const int entry = set[k];
            if (entry < 0 || entry > collection.dimension_ - 1)
                return fail(zb::ssb("Index set entry set[%d] = %d is out of bounds [0, %d]\n", k, entry,
                                    collection.dimension_ - 1)
                                .c_str());
            if (entry <= previous)
                return fail(
                    zb::ssb("Index set entry set[%d] = %d is not greater than previous entry %d\n", k, entry, previous)
                        .c_str());
            previous = entry;
        }
        return true;
    }
    if (collection.is_mask_) {
        if (collection.mask_.empty()) return fail("Index mask is NULL");
        return true;
    }
    return fail("Undefined index collection");
}

// For a set these are positions in set_, not indices. With no flag raised, from and to keep the
// caller's values, so callers give them a start value.
void limits(const HgIndexCollection& collection, int& from, int& to) {
    if (collection.is_interval_) {
        from = collection.from_;
        to = collection.to_;
    } else if (collection.is_set_) {
        from = 0;
        to = collection.set_num_entries_ - 1;
    } else if (collection.is_mask_) {
        from = 0;
        to = collection.dimension_ - 1;
    }
}

// The set {2, 3, 7} of dimension 10 gives selected 2..3 and unselected 4..6 on the first call,
// then 7..7 and 8..9 on the second. Unselected indices before the first selected one (0 and 1
// here) are not reported for a set or an interval.
void updateOutInIndex(const HgIndexCollection& collection, int& out_from, int& out_to, int& in_from, int& in_to,
                      int& current_set_entry) {
    const int dimension = collection.dimension_;
    if (collection.is_interval_) {
        out_from = collection.from_;
        out_to = collection.to_;
        in_from = collection.to_ + 1;
        in_to = dimension - 1;
        return;
    }
    if (collection.is_set_) {
        const int* set = collection.set_.data();
        const int num_entries = collection.set_num_entries_;
        out_from = set[current_set_entry];
        out_to = out_from;
        current_set_entry++;
        // Neighbouring entries are merged into one run, which is why a walk may need fewer calls
        // than the set has entries.
        while (current_set_entry < num_entries && set[current_set_entry] <= out_to + 1) {
            out_to = set[current_set_entry];
            current_set_entry++;
        }
        in_from = out_to + 1;
        in_to = (current_set_entry < num_entries ? set[current_set_entry] : dimension) - 1;
        return;
    }
    const int* mask = collection.mask_.data();
    // A mask resumes right after the last unselected run, hence the start value in_to = -1. If
    // mask[0] is 0, the first selected run comes out empty as 0..-1.
    out_from = in_to + 1;
    out_to = dimension - 1;
    in_from = dimension;
    for (int j = out_from; j < dimension; j++) {
        if (mask[j] == 0) {
            out_to = j - 1;
            in_from = j;
            break;
        }
    }
    in_to = dimension - 1;
    // The unselected run ends before the next nonzero entry: the mask 1, 0, 0, 1 gives in_to = 2,
    // and the next call starts at 3.
    for (int j = out_to + 1; j < dimension; j++) {
        if (mask[j] != 0) {
            in_to = j - 1;
            break;
        }
    }
}

int dataSize(const HgIndexCollection& collection) {
    if (collection.is_set_) return collection.set_num_entries_;
    if (collection.is_interval_) return collection.to_ - collection.from_ + 1;
    // A mask counts in full because forSelection uses the index itself as the data entry, so its
    // data needs one place per index.
    return collection.dimension_;
}

}  // namespace linh
