/*
 * Sizes, empties and logs the per-variable records and the scratch containers that the moves of
 * the search share.
 */
#include "solvers/linh/mip/ls_mip/LocalVar.h"

#include "solvers/linh/mip/ls_mip/Common.h"

#include "core/base/ssb.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

void local_var::print() const {
    inner_log_i(zb::ssb("nowValue = %f", nowValue).c_str());
    inner_log_i(zb::ssb("bestValue = %f", bestValue).c_str());
    inner_log_i(zb::ssb("allowIncStep = %zu", allowIncStep).c_str());
    inner_log_i(zb::ssb("allowDecStep = %zu", allowDecStep).c_str());
    inner_log_i(zb::ssb("lastIncStep = %zu", lastIncStep).c_str());
    inner_log_i(zb::ssb("lastDecStep = %zu", lastDecStep).c_str());
}

// Reserved lists stay empty here, while the resized ones are indexed directly and need their full
// length from the start. binaryIdx is not touched: ls_mip::Allocate appends to it, so it must be
// empty beforehand or the binaries would be listed twice.
void local_var_util::Allocate(std::size_t n, std::size_t m) {
    tempDeltas.reserve(n);
    tempVarIdxs.reserve(n);
    affectedVar.max_load_factor(1.0f);
    affectedVar.reserve(n);
    varSet.resize(n);
    scoreTable.resize(n, false);
    lowerDeltaInLiftMove.resize(m, 0.0);
    upperDeltaInLifiMove.resize(m, 0.0);
}

void local_var_util::clear() {
    varSet.clear();
    lowerDeltaInLiftMove.clear();
    upperDeltaInLifiMove.clear();
    tempDeltas.clear();
    tempVarIdxs.clear();
    scoreTable.clear();
    binaryIdx.clear();
    affectedVar.clear();
}

void local_var_util::print() const {
    inner_log_i("varSet:");
    for (std::size_t i = 0; i < varSet.size(); ++i) {
        inner_log_i(zb::ssb("varSet[%zu]:", i).c_str());
        varSet[i].print();
    }
    printIndexed("lowerDeltaInLiftMove:", "lowerDeltaInLiftMove[%zu] = %f", lowerDeltaInLiftMove);
    printIndexed("upperDeltaInLifiMove:", "upperDeltaInLifiMove[%zu] = %f", upperDeltaInLifiMove);
    printIndexed("tempDeltas:", "tempDeltas[%zu] = %f", tempDeltas);
    printIndexed("tempVarIdxs:", "tempVarIdxs[%zu] = %zu", tempVarIdxs);
    inner_log_i("scoreTable:");
    // A vector<bool> element is a proxy object, so it is turned into an int before it goes to the
    // %d format.
    for (std::size_t i = 0; i < scoreTable.size(); ++i)
        inner_log_i(zb::ssb("scoreTable[%zu] = %d", i, scoreTable[i] ? 1 : 0).c_str());
    printIndexed("binaryIdx:", "binaryIdx[%zu] = %zu", binaryIdx);
    // The set contributes its heading alone; its elements are not logged.
    inner_log_i("affectedVar:");
}

}  // namespace linh
