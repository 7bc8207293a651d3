/*
 * Keeps a variable's bounds in step with its kind and hands out dense variable indices for LP
 * columns. The kind in force when a bound is set decides the rounding, so a caller sets the type
 * before the bounds. MakeVar appends to varSet and records the position in col2var, so an index
 * survives growth of the collection, while a reference into varSet may not.
 */
#include "solvers/linh/mip/ls_mip/ModelVar.h"

#include "solvers/linh/mip/ls_mip/Common.h"

#include <cmath>
#include <limits>

#include "core/base/ssb.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

model_var::model_var(const std::string& name_, std::size_t idx_, bool isBinary, double tolerance_)
    : name(name_),
      idx(idx_),
      upperBound(isBinary ? 1.0 : std::numeric_limits<double>::infinity()),
      lowerBound(0.0),
      type(isBinary ? binary : real),
      tolerance(tolerance_) {}

// Every kind but real is rounded up, so 0.2 becomes 1. The stored value is returned because it can
// differ from x.
double model_var::SetLowerBound(double x) {
    lowerBound = type == real ? x : std::ceil(x);
    return lowerBound;
}

double model_var::SetUpperBound(double x) {
    // floor leaves infinity as it is, so an integer without an upper limit stays unlimited.
    upperBound = type == real ? x : std::floor(x);
    return upperBound;
}

// An infinite gap is not fixed. Bounds that cross by less than the tolerance still count as fixed.
bool model_var::IsFixed() const { return std::fabs(lowerBound - upperBound) < tolerance; }

bool model_var::IsBinary() const {
    if (type == binary) return true;
    if (type == integer) return std::fabs(lowerBound) < tolerance && std::fabs(upperBound - 1.0) < tolerance;
    return false;
}

// Keeps name, idx and tolerance, but a variable made binary comes back as real on [0, inf).
void model_var::clear() {
    upperBound = std::numeric_limits<double>::infinity();
    lowerBound = 0.0;
    conIdxSet.clear();
    posInCon.clear();
    termNum = 0;
    type = real;
}

void model_var::print() const {
    inner_log_i(zb::ssb("name = %s", name).c_str());
    inner_log_i(zb::ssb("idx = %zu", idx).c_str());
    inner_log_i(zb::ssb("upperBound = %f", upperBound).c_str());
    inner_log_i(zb::ssb("lowerBound = %f", lowerBound).c_str());
    inner_log_i(zb::ssb("termNum = %zu", termNum).c_str());
    inner_log_i(zb::ssb("type = %d", static_cast<int>(type)).c_str());
    printIndexed("conIdxSet:", "conIdxSet[ %zu ] = %zu", conIdxSet);
    printIndexed("posInCon:", "posInCon[ %zu ] = %zu", posInCon);
}

std::size_t model_var_util::MakeVar(std::size_t col, const std::string& name, bool isBinary, double tolerance) {
    // The gap is filled with SIZE_MAX: a first call for column 4 makes five entries, four of them
    // still unset.
    if (col >= col2var.size()) col2var.resize(col + 1, SIZE_MAX);
    // A known column returns here, so the name, kind and tolerance of a repeated call are ignored.
    if (col2var[col] != SIZE_MAX) return col2var[col];
    // The size before the append is the position the new variable will take.
    const std::size_t idx = varSet.size();
    varSet.emplace_back(name, idx, isBinary, tolerance);
    col2var[col] = idx;
    return idx;
}

void model_var_util::clear() {
    col2var.clear();
    varSet.clear();
    varIdx2ObjIdx.clear();
    colCost.clear();
    unusedColValue.clear();
    isBin = true;
    varNum = integerNum = binaryNum = fixedNum = realNum = 0;
    objBias = 0.0;
}

void model_var_util::print() const {
    inner_log_i("col2var:");
    for (std::size_t j = 0; j < col2var.size(); ++j)
        if (col2var[j] != SIZE_MAX) inner_log_i(zb::ssb("col2var[ %zu ] = %zu", j, col2var[j]).c_str());
    inner_log_i("varSet:");
    for (std::size_t i = 0; i < varSet.size(); ++i) {
        inner_log_i(zb::ssb("varSet[ %zu ]:", i).c_str());
        varSet[i].print();
    }
    printIndexed("varIdx2ObjIdx:", "varIdx2ObjIdx[ %zu ] = %zu", varIdx2ObjIdx);
    inner_log_i(zb::ssb("isBin = %d", static_cast<int>(isBin)).c_str());
    inner_log_i(zb::ssb("varNum = %zu", varNum).c_str());
    inner_log_i(zb::ssb("integerNum = %zu", integerNum).c_str());
    inner_log_i(zb::ssb("binaryNum = %zu", binaryNum).c_str());
    inner_log_i(zb::ssb("fixedNum = %zu", fixedNum).c_str());
    inner_log_i(zb::ssb("realNum = %zu", realNum).c_str());
    inner_log_i(zb::ssb("objBias = %f", objBias).c_str());
}

}  // namespace linh
