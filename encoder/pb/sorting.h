#pragma once
// Cardinality networks: from input literals, outputs o_0, o_1, ... where o_i
// stands for "at least i+1 inputs are true". sort builds a network over a
// list, merge combines two sorted lists; both build only as many outputs as
// asked and choose between constructions by estimated clause counts. The
// estimates of the recursive constructions are trial runs, remembered per
// shape for the whole process in memo tables behind one recursive lock.

#include <cstdint>
#include <vector>

#include "encoder/pb/clause_database.h"

namespace PBL {

class Sorting {
public:
    enum Impl_Dir : std::int32_t { INPUT_TO_OUTPUT = 0, OUTPUT_TO_INPUT = 1, BOTH = 2 };

    static void sort(int m, std::vector<int> const& in, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out, Impl_Dir d);
    static void merge(int m, std::vector<int> const& a, std::vector<int> const& b, ClauseDatabase& db, AuxVarManager& aux,
                      std::vector<int>& out, Impl_Dir d);

    static void recursive_sorter(int m, std::vector<int> const& in, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out,
                                 Impl_Dir d);
    static void recursive_sorter(int m, int l, std::vector<int> const& in, ClauseDatabase& db, AuxVarManager& aux,
                                 std::vector<int>& out, Impl_Dir d);
    static void counter_sorter(int m, std::vector<int> const& in, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out,
                               Impl_Dir d);
    static void direct_sorter(int m, std::vector<int> const& in, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out,
                              Impl_Dir d);
    static void recursive_merger(int c, std::vector<int> const& a, int na, std::vector<int> const& b, int nb, ClauseDatabase& db,
                                 AuxVarManager& aux, std::vector<int>& out, Impl_Dir d);
    static void direct_merger(int c, std::vector<int> const& a, std::vector<int> const& b, ClauseDatabase& db, AuxVarManager& aux,
                              std::vector<int>& out, Impl_Dir d);

    // Clause counts; 64-bit and saturating.
    static std::int64_t counter_sorter_value(int m, int n, Impl_Dir d);
    static std::int64_t direct_sorter_value(int m, int n, Impl_Dir d);
    static std::int64_t direct_merger_value(int c, int a, int b, Impl_Dir d);
    static std::int64_t recursive_sorter_value(int m, int n, Impl_Dir d);
    static std::int64_t recursive_sorter_value(int m, int n, int l, Impl_Dir d);
    static std::int64_t recursive_merger_value(int c, int a, int b, Impl_Dir d);

    static void comparator(int x, int y, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out, Impl_Dir d);
    static void half_comparator(int x, int y, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out, Impl_Dir d);
};

}  // namespace PBL
