#pragma once
// mxpr::AMSLEX: which clauses of a set contain another clause of the set.
// The clauses are sorted lexicographically; one linear pass finds the
// clauses that have a prefix in the set, and a depth-first search over the
// sorted array, narrowing ranges of equal literals, finds the other subsets.
// Large sets are first renumbered so that the rarest literals become the
// smallest numbers, which narrows the ranges at the first depths. The
// results are candidate lists: the instance is never changed here.

#include <cstdint>
#include <utility>

#include "solvers/ziru/prepro/instance.h"

namespace mxpr {

class AMSLEX {
public:
    // One clause copied into the buffer: [begin, end) and a tag (the clause
    // index, or 2c / 2c+1 for the two sides of a resolution search).
    struct vecP {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        int tag = 0;
    };

    explicit AMSLEX(const ProblemInstance& inst) : instance(inst) {}
    AMSLEX(const AMSLEX&) = delete;
    AMSLEX& operator=(const AMSLEX&) = delete;

    void assumeSize(std::uint32_t n);
    static bool isPrefix(const vec<int>& a, const vec<int>& b);
    bool isPrefix(vecP a, vecP b) const;

    bool CSO2(const vec<int>& sorted, std::uint32_t lo, std::uint32_t hi, const vec<int>& S, std::uint32_t s,
              std::uint32_t d) const;
    bool CSO1(const vec<vecP>& sorted, std::uint32_t lo, std::uint32_t hi, vecP S, std::uint32_t s, std::uint32_t d,
              const vec<std::uint32_t>& firstIndex) const;

    // The clauses of the set that contain another clause of the set; of a
    // group of identical clauses all but one.
    vec<int> amsLexSE(const vec<int>& clauses);
    vec<int> amsLexSENonPerm(const vec<int>& clauses) const;
    vec<int> amsLexSEPerm(const vec<int>& clauses);
    // The clauses of P (first) and N (second) whose rest without variable v
    // contains the rest of another clause of P and N.
    std::pair<vec<int>, vec<int>> amsLexSSR(const vec<int>& P, const vec<int>& N, int v);
    std::pair<vec<int>, vec<int>> amsLexSSRPerm(const vec<int>& P, const vec<int>& N, int v);

    vec<int> litStamp;
    vec<int> litId;
    vec<int> idCount;
    int stamp = 0;
    vec<int> buffer;
    std::uint32_t bufferCapacity = 0;

private:
    // Appends a segment for `c`, optionally without the literal of
    // variable `dropVar`, and gives its literals compact ids.
    vecP append(int c, int tag, int dropVar, std::uint32_t& fill, int& ids, int& maxCount);
    // Renumbers the segments by frequency, sorts them and marks the clauses
    // that have a subset among the others.
    vec<vecP> sortAndMark(vec<vecP>& segs, int ids, int maxCount, vec<char>& mark);
    bool lessSeg(const vecP& a, const vecP& b) const;

    const ProblemInstance& instance;
};

}  // namespace mxpr
