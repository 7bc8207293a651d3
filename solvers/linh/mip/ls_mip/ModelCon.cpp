/*
 * Grows, resets and logs the list of constraints that the solver fills. A constraint is addressed
 * by its index in conSet, and the two row maps hold such indices.
 */
#include "solvers/linh/mip/ls_mip/ModelCon.h"

#include "solvers/linh/mip/ls_mip/Common.h"

#include "core/base/ssb.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

model_con::model_con(const std::string& name_, std::size_t idx_) : name(name_), idx(idx_) {}

// The name and idx stay, so the constraint keeps its place in conSet while its terms and flags go.
void model_con::clear() {
    isEqual = false;
    isLarge = false;
    coeffSet.clear();
    varIdxSet.clear();
    posInVar.clear();
    RHS = 0.0;
    inferSAT = false;
    termNum = SIZE_MAX;
}

void model_con::print() const {
    inner_log_i(zb::ssb("name = %s", name).c_str());
    inner_log_i(zb::ssb("idx = %zu", idx).c_str());
    inner_log_i(zb::ssb("isEqual = %d", static_cast<int>(isEqual)).c_str());
    inner_log_i(zb::ssb("isLarge = %d", static_cast<int>(isLarge)).c_str());
    inner_log_i(zb::ssb("RHS = %f", RHS).c_str());
    inner_log_i(zb::ssb("inferSAT = %d", static_cast<int>(inferSAT)).c_str());
    inner_log_i(zb::ssb("termNum = %zu", termNum).c_str());
    printIndexed("coeffSet:", "coeffSet[ %zu ] = %f", coeffSet);
    printIndexed("varIdxSet:", "varIdxSet[ %zu ] = %zu", varIdxSet);
    printIndexed("posInVar:", "posInVar[ %zu ] = %zu", posInVar);
}

// The size before the append is the new position, so idx matches it and the first constraint gets
// 0. Appending can move the elements, so references taken from GetCon must be fetched again
// afterwards.
std::size_t model_con_util::MakeCon(const std::string& name) {
    const std::size_t idx = conSet.size();
    conSet.emplace_back(name, idx);
    return idx;
}

void model_con_util::clear() {
    rowUpperCon.clear();
    rowLowerCon.clear();
    conSet.clear();
    objName.clear();
    conNum = SIZE_MAX;
    MIN = 1;
}

void model_con_util::print() const {
    inner_log_i("rowCons:");
    // load_model gives both maps one entry per row; SIZE_MAX, printed as a very large number,
    // means that side has no constraint.
    for (std::size_t r = 0; r < rowUpperCon.size(); ++r)
        inner_log_i(zb::ssb("row[ %zu ]: upper = %zu, lower = %zu", r, rowUpperCon[r], rowLowerCon[r]).c_str());
    inner_log_i("conSet:");
    for (std::size_t i = 0; i < conSet.size(); ++i) {
        inner_log_i(zb::ssb("conSet[ %zu ]:", i).c_str());
        conSet[i].print();
    }
    inner_log_i(zb::ssb("objName = %s", objName).c_str());
    inner_log_i(zb::ssb("conNum = %zu", conNum).c_str());
    inner_log_i(zb::ssb("MIN = %d", MIN).c_str());
}

}  // namespace linh
