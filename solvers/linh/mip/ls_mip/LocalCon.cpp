/*
 * Keeps the list of violated constraints in step with the position stored in each record, so a
 * constraint enters or leaves the list without a search, and sizes, empties and logs the
 * containers around it.
 */
#include "solvers/linh/mip/ls_mip/LocalCon.h"

#include "solvers/linh/mip/ls_mip/Common.h"

#include "core/base/ssb.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

void local_con::print() const {
    inner_log_i(zb::ssb("weight = %zu", weight).c_str());
    inner_log_i(zb::ssb("posInUnsatConIdxs = %zu", posInUnsatConIdxs).c_str());
    inner_log_i(zb::ssb("RHS = %f", RHS).c_str());
    inner_log_i(zb::ssb("LHS = %f", LHS).c_str());
}

void local_con_util::Allocate(std::size_t n) {
    unsatConIdxs.reserve(n);
    tempSatConIdxs.reserve(n);
    tempUnsatConIdxs.reserve(n);
    sampleSet.max_load_factor(1.0f);
    conSet.resize(n);
}

void local_con_util::insertUnsat(std::size_t i) {
    conSet[i].posInUnsatConIdxs = unsatConIdxs.size();
    unsatConIdxs.push_back(i);
}

// The last entry fills the gap, so the order of the list is not kept. With the list 4, 7, 9,
// removing 4 gives 9, 7 and record 9 now stores position 0. The stored position of the removed
// record goes stale until insertUnsat sets it again.
void local_con_util::RemoveUnsat(std::size_t i) {
    if (unsatConIdxs.size() > 1) {
        const std::size_t last = unsatConIdxs.back();
        const std::size_t pos = conSet[i].posInUnsatConIdxs;
        unsatConIdxs[pos] = last;
        conSet[last].posInUnsatConIdxs = pos;
    }
    unsatConIdxs.pop_back();
}

void local_con_util::clear() {
    conSet.clear();
    unsatConIdxs.clear();
    tempUnsatConIdxs.clear();
    tempSatConIdxs.clear();
    sampleSet.clear();
}

void local_con_util::print() const {
    inner_log_i("conSet:");
    for (std::size_t i = 0; i < conSet.size(); ++i) {
        inner_log_i(zb::ssb("conSet[%zu]:", i).c_str());
        conSet[i].print();
    }
    printIndexed("unsatConIdxs:", "unsatConIdxs[%zu] = %zu", unsatConIdxs);
    printIndexed("tempUnsatConIdxs:", "tempUnsatConIdxs[%zu] = %zu", tempUnsatConIdxs);
    printIndexed("tempSatConIdxs:", "tempSatConIdxs[%zu] = %zu", tempSatConIdxs);
    inner_log_i("sampleSet:");
}

}  // namespace linh
