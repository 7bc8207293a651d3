/*
 * Finds the clauses of a set that contain another clause of it, working on sorted clause lists. A
 * linear pass marks the clauses that have an earlier clause as a prefix; the unmarked ones go to
 * CSO1 or CSO2, which wrap their storage in an accessor and run the shared subsetSearch over the
 * clauses sorted after them. CSO2 reads the instance directly, while CSO1 reads segments that
 * append copied into the shared buffer and sortAndMark renumbered. A renumbering call raises stamp
 * first, so that ids left from earlier calls count as unset. Since buffer and the id tables are
 * shared, such calls must not overlap on one object.
 */
#include "solvers/ziru/prepro/amslex.h"

#include <algorithm>

namespace mxpr {

namespace {

// Ranges shorter than this are scanned instead of bisected.
constexpr std::uint32_t c_linear_range = 18;

// One level of the subset search: the clauses at lo..hi share their first d
// literals, met in S before position s; e is the end of the run that the
// level below is searching.
struct frame {
    std::uint32_t lo;
    std::uint32_t hi;
    std::uint32_t s;
    std::uint32_t d;
    std::uint32_t e;
    // Set while a deeper level searches lo..e; once that level is popped without a hit, this one
    // resumes at e + 1.
    bool waiting;
};

// The search for a proper subset of S among the sorted clauses lo..hi, with
// an explicit stack (a level per matched literal, so as deep as S is long).
// `acc` reads literal d of the clause at a position, the clause's length,
// S and its length, and at depth 0 may answer run bounds from an index.
template <typename Acc>
bool subsetSearch(const Acc& acc, vec<frame>& st, std::uint32_t lo0, std::uint32_t hi0, std::uint32_t s0,
                  std::uint32_t d0) {
    // With S = {1,3,5} and sorted clauses {1,2}, {1,5}, {3,4}: literal 1 matches the run 0..1, so
    // a level at depth 1 opens on it with s = 1. There 2 is not in S, the next wanted literal 3
    // moves lo to {1,5}, and 5 matches as that clause's last literal, so the answer is true.
    const std::uint32_t sLen = acc.sLen();
    st.clear();
    st.push_back({lo0, hi0, s0, d0, 0, false});
    while (!st.empty()) {
        frame f = st.back();
        if (f.waiting) {
            f.waiting = false;
            // The run lo..e held no subset, so it is skipped whole. s may stay where it is,
            // because the remaining clauses have larger literals at this depth.
            f.lo = f.e + 1;
            if (f.lo > f.hi) {
                st.pop_back();
                continue;
            }
        }
        for (;;) {
            if (f.s >= sLen) {
                st.pop_back();
                break;
            }
            // Reading literal d is in range: a clause that ends at d literals has either returned
            // true one level up or, when it is as long as S, left s at the end of S.
            const int x = acc.lit(f.lo, f.d);
            while (f.s < sLen && acc.S(f.s) < x) ++f.s;
            if (f.s >= sLen) {
                st.pop_back();
                break;
            }
            const int y = acc.S(f.s);
            if (y == x) {
                std::uint32_t e = f.lo;
                if (!acc.runEnd(f.d, x, e)) {
                    if (f.hi - f.lo < c_linear_range) {
                        while (e < f.hi && acc.lit(e + 1, f.d) == x) ++e;
                    } else {
                        std::uint32_t a = f.lo + 1;
                        std::uint32_t b = f.hi + 1;
                        while (a < b) {
                            const std::uint32_t m = a + (b - a) / 2;
                            if (acc.lit(m, f.d) <= x) a = m + 1; else b = m;
                        }
                        e = a - 1;
                    }
                }
                // Within a run the shortest clause sorts first, so checking f.lo is enough to see
                // whether a clause ends here. The test against sLen demands a proper subset, which
                // keeps identical clauses from eliminating each other.
                if (f.d + 1 < sLen && acc.len(f.lo) == f.d + 1) return true;
                f.e = e;
                f.waiting = true;
                // The level is saved before the push; f is a local copy, so a reallocation of the
                // stack cannot invalidate it.
                st.back() = f;
                st.push_back({f.lo, e, f.s + 1, f.d + 1, 0, false});
                break;
            }
            // S has no x, and its next candidate y is larger, so every clause whose literal d is
            // below y is out. The search moves lo to the first clause with at least y.
            std::uint32_t lo = f.lo;
            if (!acc.runStart(f.d, y, lo)) {
                if (f.hi - f.lo < c_linear_range) {
                    while (lo <= f.hi && acc.lit(lo, f.d) < y) ++lo;
                } else {
                    std::uint32_t a = f.lo;
                    std::uint32_t b = f.hi + 1;
                    while (a < b) {
                        const std::uint32_t m = a + (b - a) / 2;
                        if (acc.lit(m, f.d) < y) a = m + 1; else b = m;
                    }
                    lo = a;
                }
            }
            f.lo = lo;
            if (f.lo > f.hi) {
                st.pop_back();
                break;
            }
        }
    }
    return false;
}

// Kept between calls to reuse its memory. One per thread is enough, since subsetSearch clears it
// on entry and does not call itself.
thread_local vec<frame> t_stack;

}  // namespace

// Grows at least twofold so that repeated appends stay cheap. Resizing keeps the contents, and
// segments hold offsets rather than pointers, so existing ones stay valid.
void AMSLEX::assumeSize(std::uint32_t n) {
    if (n <= bufferCapacity) return;
    bufferCapacity = std::max(n, 2 * bufferCapacity);
    buffer.resize(bufferCapacity);
}

// Needs a to be no longer than b, because b is read at each index of a; the marking pass compares
// the lengths first.
bool AMSLEX::isPrefix(const vec<int>& a, const vec<int>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

bool AMSLEX::isPrefix(vecP a, vecP b) const {
    for (std::uint32_t i = a.begin, j = b.begin; i < a.end; ++i, ++j) {
        if (buffer[i] != buffer[j]) return false;
    }
    return true;
}

bool AMSLEX::CSO2(const vec<int>& sorted, std::uint32_t lo, std::uint32_t hi, const vec<int>& S, std::uint32_t s,
                  std::uint32_t d) const {
    struct acc_t {
        const ProblemInstance& in;
        const vec<int>& sorted;
        const vec<int>& S_;
        int lit(std::uint32_t p, std::uint32_t k) const { return in.clauses[sorted[p]].lits[k]; }
        std::uint32_t len(std::uint32_t p) const {
            return static_cast<std::uint32_t>(in.clauses[sorted[p]].lits.size());
        }
        int S(std::uint32_t i) const { return S_[i]; }
        std::uint32_t sLen() const { return static_cast<std::uint32_t>(S_.size()); }
        bool runEnd(std::uint32_t, int, std::uint32_t&) const { return false; }
        bool runStart(std::uint32_t, int, std::uint32_t&) const { return false; }
    } acc{instance, sorted, S};
    if (sorted.empty() || lo > hi) return false;
    return subsetSearch(acc, t_stack, lo, hi, s, d);
}

bool AMSLEX::CSO1(const vec<vecP>& sorted, std::uint32_t lo, std::uint32_t hi, vecP S, std::uint32_t s,
                  std::uint32_t d, const vec<std::uint32_t>& firstIndex) const {
    struct acc_t {
        const vec<int>& buf;
        const vec<vecP>& sorted;
        vecP S_;
        const vec<std::uint32_t>& first;
        int lit(std::uint32_t p, std::uint32_t k) const { return buf[sorted[p].begin + k]; }
        std::uint32_t len(std::uint32_t p) const { return sorted[p].end - sorted[p].begin; }
        int S(std::uint32_t i) const { return buf[S_.begin + i]; }
        std::uint32_t sLen() const { return S_.end - S_.begin; }
        // At depth 0 the first-literal index gives the run bounds directly.
        bool runEnd(std::uint32_t k, int x, std::uint32_t& e) const {
            if (k != 0) return false;
            // first[r] counts the segments whose first entry is below r, so the run of x ends just
            // before first[x + 1]. This ignores hi and is right only if hi is the last position of
            // the array, as in sortAndMark.
            e = first[static_cast<std::uint32_t>(x) + 1] - 1;
            return true;
        }
        bool runStart(std::uint32_t k, int y, std::uint32_t& lo) const {
            if (k != 0) return false;
            lo = first[static_cast<std::uint32_t>(y)];
            return true;
        }
    } acc{buffer, sorted, S, firstIndex};
    if (sorted.empty() || lo > hi) return false;
    return subsetSearch(acc, t_stack, lo, hi, s, d);
}

// Both ways mark the same kind of clause; small sets skip the cost of copying and renumbering. The
// output follows the respective sort order, not the order of the input.
vec<int> AMSLEX::amsLexSE(const vec<int>& clauses) {
    return clauses.size() <= 700 ? amsLexSENonPerm(clauses) : amsLexSEPerm(clauses);
}

vec<int> AMSLEX::amsLexSENonPerm(const vec<int>& clauses) const {
    vec<int> sorted = clauses;
    // Identical clauses are ordered by index, so the copy with the smallest
    // index is the one left unreported.
    std::sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        const vec<int>& la = instance.clauses[a].lits;
        const vec<int>& lb = instance.clauses[b].lits;
        if (la == lb) return a < b;
        return std::lexicographical_compare(la.begin(), la.end(), lb.begin(), lb.end());
    });
    const std::size_t n = sorted.size();
    vec<char> mark(n, 0);
    auto lits = [&](std::size_t p) -> const vec<int>& { return instance.clauses[sorted[p]].lits; };
    // o is the latest clause without a known prefix. All clauses sorted between a prefix and its
    // extension start with that prefix too, so comparing with o alone misses none.
    std::size_t o = 0;
    for (std::size_t k = 1; k < n; ++k) {
        if (lits(k).size() < lits(o).size()) {
            o = k;
        } else if (lits(o).empty() || isPrefix(lits(o), lits(k))) {
            mark[k] = 1;
        } else {
            o = k;
        }
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (mark[i] != 0) continue;
        // Looking only at later positions is enough. A subset that is not a prefix skips some
        // literal of this clause, so it has a larger one at the first difference and sorts later:
        // {1,5} comes after {1,3,5}. Prefixes were handled by the pass above.
        if (CSO2(sorted, static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(n - 1), lits(i), 0, 0)) {
            mark[i] = 1;
        }
    }
    vec<int> out;
    for (std::size_t i = 0; i < n; ++i) {
        if (mark[i] != 0) out.push_back(sorted[i]);
    }
    return out;
}

// Copies clause c to the buffer at fill and replaces its literals by ids numbered in order of
// first appearance, counting the uses of each id. The ids are not sorted here; sortAndMark does
// that after its own renumbering.
AMSLEX::vecP AMSLEX::append(int c, int tag, int dropVar, std::uint32_t& fill, int& ids, int& maxCount) {
    const vec<int>& lits = instance.clauses[c].lits;
    const auto len = static_cast<std::uint32_t>(lits.size());
    assumeSize(fill + len);
    vecP seg{fill, fill + len, tag};
    for (std::uint32_t i = 0; i < len; ++i) buffer[fill + i] = lits[i];
    if (dropVar >= 0) {
        for (std::uint32_t i = seg.begin; i < seg.end; ++i) {
            if ((buffer[i] >> 1) == dropVar) {
                // Swapping the literal to the end and shortening the segment drops it before ids
                // are given, so v gets none. The next segment starts at seg.end and overwrites it.
                std::swap(buffer[i], buffer[seg.end - 1]);
                --seg.end;
                break;
            }
        }
    }
    for (std::uint32_t i = seg.begin; i < seg.end; ++i) {
        const int l = buffer[i];
        if (static_cast<std::size_t>(l) >= litStamp.size()) {
            litStamp.resize(static_cast<std::size_t>(l) + 1, 0);
            litId.resize(static_cast<std::size_t>(l) + 1, 0);
        }
        // A literal not yet seen in this call gets the next id and a fresh count, which saves
        // clearing the tables each time.
        if (litStamp[l] != stamp) {
            litStamp[l] = stamp;
            litId[l] = ids++;
            if (static_cast<std::size_t>(ids) > idCount.size()) idCount.resize(static_cast<std::size_t>(ids), 0);
            idCount[litId[l]] = 0;
        }
        const int id = litId[l];
        buffer[i] = id;
        maxCount = std::max(maxCount, ++idCount[id]);
    }
    fill = seg.end;
    return seg;
}

// Lexicographic order with the shorter segment first on a common prefix, as the prefix pass and
// subsetSearch require. The tag breaks ties, so of equal segments the smallest tag stays unmarked.
bool AMSLEX::lessSeg(const vecP& a, const vecP& b) const {
    const int* pa = buffer.data() + a.begin;
    const int* pb = buffer.data() + b.begin;
    const std::uint32_t la = a.end - a.begin;
    const std::uint32_t lb = b.end - b.begin;
    const std::uint32_t m = std::min(la, lb);
    for (std::uint32_t i = 0; i < m; ++i) {
        if (pa[i] != pb[i]) return pa[i] < pb[i];
    }
    if (la != lb) return la < lb;
    return a.tag < b.tag;
}

vec<AMSLEX::vecP> AMSLEX::sortAndMark(vec<vecP>& segs, int ids, int maxCount, vec<char>& mark) {
    const auto nIds = static_cast<std::size_t>(ids);
    // Frequency numbers: rarest first, ties in order of first appearance.
    vec<int> start(static_cast<std::size_t>(maxCount) + 2, 0);
    // A counting sort. With counts 3, 1, 1 for ids 0, 1, 2 the sums give start[1] = 0 and start[3]
    // = 2, so the ids become 2, 0, 1.
    for (std::size_t id = 0; id < nIds; ++id) ++start[idCount[id] + 1];
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    vec<int> freq(nIds);
    for (std::size_t id = 0; id < nIds; ++id) freq[id] = start[idCount[id]]++;
    for (vecP& s : segs) {
        for (std::uint32_t i = s.begin; i < s.end; ++i) buffer[i] = freq[buffer[i]];
        std::sort(buffer.data() + s.begin, buffer.data() + s.end);
    }
    // Buckets by first entry, each sorted; their concatenation is sorted.
    vec<std::uint32_t> firstIndex(nIds + 1, 0);
    for (const vecP& s : segs) ++firstIndex[static_cast<std::size_t>(buffer[s.begin]) + 1];
    for (std::size_t r = 1; r <= nIds; ++r) firstIndex[r] += firstIndex[r - 1];
    const std::size_t n = segs.size();
    vec<vecP> sorted(n);
    {
        // The cursors advance on a copy because firstIndex is still needed for the bucket bounds
        // and by CSO1.
        vec<std::uint32_t> pos(firstIndex.begin(), firstIndex.end());
        for (const vecP& s : segs) sorted[pos[static_cast<std::size_t>(buffer[s.begin])]++] = s;
    }
    for (std::size_t r = 0; r < nIds; ++r) {
        std::sort(sorted.begin() + firstIndex[r], sorted.begin() + firstIndex[r + 1],
                  [&](const vecP& a, const vecP& b) { return lessSeg(a, b); });
    }
    mark.assign(n, 0);
    auto len = [&](std::size_t p) { return sorted[p].end - sorted[p].begin; };
    std::size_t o = 0;
    for (std::size_t k = 1; k < n; ++k) {
        if (len(k) < len(o)) {
            o = k;
        } else if (len(o) == 0 || isPrefix(sorted[o], sorted[k])) {
            mark[k] = 1;
        } else {
            o = k;
        }
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (mark[i] != 0) continue;
        if (CSO1(sorted, static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(n - 1), sorted[i], 0, 0,
                 firstIndex)) {
            mark[i] = 1;
        }
    }
    return sorted;
}

vec<int> AMSLEX::amsLexSEPerm(const vec<int>& clauses) {
    ++stamp;
    vec<vecP> segs;
    segs.reserve(clauses.size());
    std::uint32_t fill = 0;
    int ids = 0;
    int maxCount = 0;
    for (int c : clauses) segs.push_back(append(c, c, -1, fill, ids, maxCount));
    vec<char> mark;
    const vec<vecP> sorted = sortAndMark(segs, ids, maxCount, mark);
    vec<int> out;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (mark[i] != 0) out.push_back(sorted[i].tag);
    }
    return out;
}

std::pair<vec<int>, vec<int>> AMSLEX::amsLexSSR(const vec<int>& P, const vec<int>& N, int v) {
    return amsLexSSRPerm(P, N, v);
}

std::pair<vec<int>, vec<int>> AMSLEX::amsLexSSRPerm(const vec<int>& P, const vec<int>& N, int v) {
    ++stamp;
    vec<vecP> segs;
    segs.reserve(P.size() + N.size());
    std::uint32_t fill = 0;
    int ids = 0;
    int maxCount = 0;
    for (int side = 0; side < 2; ++side) {
        for (int c : side == 0 ? P : N) {
            // A unit clause on v's literal: every clause of the other side
            // resolves with it.
            if (instance.clauses[c].lits.size() == 1) return {P, N};
            // The tag keeps the clause and its side: clause 7 from N becomes 15 and is decoded
            // below as (15 - 1) / 2 = 7. For equal rests the smaller tag survives.
            segs.push_back(append(c, 2 * c + side, v, fill, ids, maxCount));
        }
    }
    std::pair<vec<int>, vec<int>> out;
    if (segs.empty()) return out;
    vec<char> mark;
    const vec<vecP> sorted = sortAndMark(segs, ids, maxCount, mark);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (mark[i] == 0) continue;
        const int tag = sorted[i].tag;
        if ((tag & 1) == 0) out.first.push_back(tag / 2); else out.second.push_back((tag - 1) / 2);
    }
    return out;
}

}  // namespace mxpr
