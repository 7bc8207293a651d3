#pragma once
// HgBasis: a simplex basis as one status per column and per row, with its validity conventions.
#include <cstdint>
#include <string>
#include <vector>

namespace linh {

enum class HgBasisStatus : uint8_t {
    kLower = 0,  // at lower bound, also a fixed variable
    kBasic = 1,
    kUpper = 2,
    kZero = 3,      // nonbasic free variable at zero
    kNonbasic = 4,  // nonbasic, bound side still to be chosen
};

struct HgBasis {
    bool valid = false;
    bool alien = true;
    bool useful = false;
    bool was_alien = true;
    int debug_id = -1;
    int debug_update_count = -1;
    std::string debug_origin_name = "None";
    std::vector<HgBasisStatus> col_status;
    std::vector<HgBasisStatus> row_status;

    void invalidate();
    void clear();
    void printScalars(const std::string& prefix, const std::string& message) const;
    void print(const std::string& prefix, const std::string& message) const;
};

}  // namespace linh
