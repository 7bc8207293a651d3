/*
 * Moves tuning values given by name into the members of an Options object. The caller fills four
 * maps, one per value type, and parseValues looks up a fixed list of names in them, consuming each
 * match. A name that is absent leaves its member as it was, so defaults and values from an earlier
 * call survive.
 */
#include "solvers/ziru/prepro/options.h"

#include <utility>

namespace mxpr {

namespace {

// The value is copied before the erase because erasing the entry invalidates the iterator. With
// BIG_tries mapped to 5, the member becomes 5 and the key is gone.
template <typename T>
void take(std::map<std::string, T>& m, const char* name, T& member) {
    auto it = m.find(name);
    if (it == m.end()) return;
    member = it->second;
    m.erase(it);
}

}  // namespace

void Options::parseValues(std::map<std::string, int>& iv, std::map<std::string, bool>& bv,
                          std::map<std::string, double>& dv, std::map<std::string, std::uint64_t>& uv) {
    take(bv, "BVEgate", BVEgate);
    take(bv, "BVEsortMaxFirst", BVEsortMaxFirst);
    take(bv, "hardenInModelSearch", hardenInModelSearch);
    take(bv, "MRED_trimBefore", MRED_trimBefore);
    // The pointers refer to this object's own members, so the table is built anew on each call. An
    // int option without a row here stays in the map as unknown.
    const std::pair<const char*, int*> ints[] = {
        {"skipTechnique", &skipTechnique},
        {"skipSkipConstant", &skipSkipConstant},
        {"modelSearchIterLimit", &modelSearchIterLimit},
        {"modelSearchAsearchType", &modelSearchAsearchType},
        {"BIG_tries", &BIG_tries},
        {"BVE_sizelimit", &BVE_sizelimit},
        {"GSLE_tries", &GSLE_tries},
        {"FLE_redTechniques", &FLE_redTechniques},
        {"MRED_minLitsInClause", &MRED_minLitsInClause},
        {"MRED_maxLitsInClause", &MRED_maxLitsInClause},
        {"MRED_randomizedTries", &MRED_randomizedTries},
        {"SE_Lim", &SE_Lim},
        {"SE_HashLim", &SE_HashLim},
        {"SE_AmsLexLim", &SE_AmsLexLim},
        {"SE_HashAmsLexLim2", &SE_HashAmsLexLim2},
        {"SSR_HashLim", &SSR_HashLim},
        {"SSR_AmsLexLim", &SSR_AmsLexLim},
        {"SSR_HashAmsLexLim2", &SSR_HashAmsLexLim2},
        {"BBTMS_maxVars", &BBTMS_maxVars},
        {"HARD_asearchIterLimit", &HARD_asearchIterLimit},
        {"HARD_wlsTries", &HARD_wlsTries},
        {"MRED_asearchIterLimit", &MRED_asearchIterLimit},
        {"MRED_wlsTries", &MRED_wlsTries},
        {"LRED_minPartitions", &LRED_minPartitions},
        {"LRED_maxUNSATReductChecksPerLabel", &LRED_maxUNSATReductChecksPerLabel},
    };
    for (const auto& [name, member] : ints) take(iv, name, *member);
    take(uv, "SSR_Lim", SSR_Lim);
    take(dv, "FLE_redTechniquesActivate", FLE_redTechniquesActivate);
    take(dv, "HARD_improveTimeLimit", HARD_improveTimeLimit);
    take(dv, "HARD_wlsTimeLimit", HARD_wlsTimeLimit);
    take(dv, "MRED_improveTimeLimit", MRED_improveTimeLimit);
    take(dv, "MRED_wlsTimeLimit", MRED_wlsTimeLimit);
}

}  // namespace mxpr
