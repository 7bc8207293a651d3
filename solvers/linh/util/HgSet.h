#pragma once
// HgSet: a set of integers 0..max_entry with constant-time add, remove and
// membership. entry_ holds the members in no order; pointer_[e] is the slot of
// e in entry_, or -1 when e is absent.

#include <cstdio>
#include <vector>

namespace linh {

class HgSet {
public:
    HgSet() = default;

    bool setup(int size, int max_entry, bool output_flag = false, FILE* log_stream = nullptr, bool debug = false,
               bool spare_flag = true);
    void clear();
    bool add(int entry);
    bool remove(int entry);
    bool in(int entry) const;
    bool debug() const;
    void print() const;

    int count() const { return count_; }
    const std::vector<int>& entry() const { return entry_; }

private:
    // Tests break the invariant through it.
    friend struct hg_set_test_access;

    void defaultSetup(int max_entry);

    int count_ = 0;
    std::vector<int> entry_;
    bool setup_ = false;
    bool debug_ = false;
    bool spare_flag_ = true;
    bool output_flag_ = false;
    FILE* log_stream_ = nullptr;
    int max_entry_ = 0;
    std::vector<int> pointer_;
};

}  // namespace linh
