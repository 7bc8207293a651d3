#pragma once
// mxpr::Options: the tuning values the preprocessor's techniques read, and
// their lookup by name from four typed maps.

#include <cstdint>
#include <map>
#include <string>

namespace mxpr {

struct Options {
    bool BVEgate = true;
    bool BVEsortMaxFirst = false;
    bool hardenInModelSearch = false;
    bool MRED_trimBefore = false;
    int skipTechnique = 0;
    int skipSkipConstant = 4;
    int modelSearchIterLimit = -1;
    int modelSearchAsearchType = 1;
    int BIG_tries = 9;
    int BVE_sizelimit = 6;
    int GSLE_tries = 10;
    int FLE_redTechniques = 0;
    double FLE_redTechniquesActivate = 1.0;
    int MRED_minLitsInClause = 3;
    int MRED_maxLitsInClause = 100;
    int MRED_randomizedTries = 0;
    int SE_Lim = 64;
    int SE_HashLim = 10;
    int SE_AmsLexLim = 30;
    int SE_HashAmsLexLim2 = 10000;
    int SSR_HashLim = 4;
    int SSR_AmsLexLim = 8;
    int SSR_HashAmsLexLim2 = 10000;
    int BBTMS_maxVars = 200;
    int HARD_asearchIterLimit = -1;
    int HARD_wlsTries = 0;
    int MRED_asearchIterLimit = 1;
    int MRED_wlsTries = 0;
    int LRED_minPartitions = 1;
    int LRED_maxUNSATReductChecksPerLabel = 20;
    std::uint64_t SSR_Lim = 50000;
    double HARD_improveTimeLimit = 1.0;
    double HARD_wlsTimeLimit = 0.0;
    double MRED_improveTimeLimit = 0.0;
    double MRED_wlsTimeLimit = 0.0;
    // The SAT solver's time limit in seconds; not settable by name.
    double timeLimit = 600.0;

    // Stores every known name found in the map of its type and erases it;
    // what stays in the maps is unknown.
    void parseValues(std::map<std::string, int>& intVars, std::map<std::string, bool>& boolVars,
                     std::map<std::string, double>& doubleVars, std::map<std::string, std::uint64_t>& uint64Vars);
};

}  // namespace mxpr
