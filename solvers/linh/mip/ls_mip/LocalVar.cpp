#include "solvers/linh/mip/ls_mip/LocalVar.h"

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
    inner_log_i("lowerDeltaInLiftMove:");
    for (std::size_t i = 0; i < lowerDeltaInLiftMove.size(); ++i)
        inner_log_i(zb::ssb("lowerDeltaInLiftMove[%zu] = %f", i, lowerDeltaInLiftMove[i]).c_str());
    inner_log_i("upperDeltaInLifiMove:");
    for (std::size_t i = 0; i < upperDeltaInLifiMove.size(); ++i)
        inner_log_i(zb::ssb("upperDeltaInLifiMove[%zu] = %f", i, upperDeltaInLifiMove[i]).c_str());
    inner_log_i("tempDeltas:");
    for (std::size_t i = 0; i < tempDeltas.size(); ++i)
        inner_log_i(zb::ssb("tempDeltas[%zu] = %f", i, tempDeltas[i]).c_str());
    inner_log_i("tempVarIdxs:");
    for (std::size_t i = 0; i < tempVarIdxs.size(); ++i)
        inner_log_i(zb::ssb("tempVarIdxs[%zu] = %zu", i, tempVarIdxs[i]).c_str());
    inner_log_i("scoreTable:");
    for (std::size_t i = 0; i < scoreTable.size(); ++i)
        inner_log_i(zb::ssb("scoreTable[%zu] = %d", i, scoreTable[i] ? 1 : 0).c_str());
    inner_log_i("binaryIdx:");
    for (std::size_t i = 0; i < binaryIdx.size(); ++i)
        inner_log_i(zb::ssb("binaryIdx[%zu] = %zu", i, binaryIdx[i]).c_str());
    inner_log_i("affectedVar:");
}

}  // namespace linh
