/*
 * Turns input literals into sorted outputs, where output i stands for "at least i + 1 inputs are
 * true" and only the first m are built. sort splits the inputs and merge joins the sorted halves.
 * For INPUT_TO_OUTPUT both weigh the available constructions by clause count and take the
 * cheapest. The cost of a recursive construction comes from running the same builder against a
 * counting database, so a change in what a builder emits also changes later choices. Those counts
 * sit in process-wide tables behind one mutex.
 */
#include "encoder/pb/sorting.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>

namespace PBL {

namespace {

// Recursive because a cost run holds the lock while it builds, and the building asks for further
// costs on the same thread. A plain mutex would deadlock there.
std::recursive_mutex& memoMutex() {
    static std::recursive_mutex m;
    return m;
}

// Function-local statics are created on first use; entries stay for the life of the process.
// Access these tables only with memoMutex held.
std::map<std::pair<int, int>, std::int64_t>& sorterValues() {
    static std::map<std::pair<int, int>, std::int64_t> t;
    return t;
}

std::map<std::tuple<int, int, int>, std::int64_t>& sorterLValues() {
    static std::map<std::tuple<int, int, int>, std::int64_t> t;
    return t;
}

std::map<std::tuple<int, int, int>, std::int64_t>& mergerValues() {
    static std::map<std::tuple<int, int, int>, std::int64_t> t;
    return t;
}

std::vector<int> range(int first, int count) {
    std::vector<int> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = first + i;
    return v;
}

bool forward(Sorting::Impl_Dir d) { return d == Sorting::INPUT_TO_OUTPUT || d == Sorting::BOTH; }
bool backward(Sorting::Impl_Dir d) { return d == Sorting::OUTPUT_TO_INPUT || d == Sorting::BOTH; }

}  // namespace

// Sorts two literals: v1 is their OR, v2 their AND. The forward clauses push true inputs to the
// outputs, as an upper bound needs; the backward ones make a true output imply its inputs, as a
// lower bound needs. The results are appended to out.
void Sorting::comparator(int x, int y, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out, Impl_Dir d) {
    int v1 = aux.getVariable();
    int v2 = aux.getVariable();
    if (forward(d)) {
        db.addClause(-x, v1);
        db.addClause(-y, v1);
        db.addClause(-x, -y, v2);
    }
    if (backward(d)) {
        db.addClause(-v1, x, y);
        db.addClause(-v2, x);
        db.addClause(-v2, y);
    }
    out.push_back(v1);
    out.push_back(v2);
}

// The comparator without its AND output, for places where only the larger value is wanted: one
// variable instead of two, and two forward clauses instead of three.
void Sorting::half_comparator(int x, int y, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out, Impl_Dir d) {
    int v1 = aux.getVariable();
    if (forward(d)) {
        db.addClause(-x, v1);
        db.addClause(-y, v1);
    }
    if (backward(d)) db.addClause(-v1, x, y);
    out.push_back(v1);
}

void Sorting::sort(int m, std::vector<int> const& in, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out, Impl_Dir d) {
    if (m <= 0) {
        out.clear();
        return;
    }
    int const n = static_cast<int>(in.size());
    // There cannot be more outputs than inputs, and the code below relies on m being at most n.
    m = std::min(m, n);
    if (n == 2) {
        out.clear();
        if (m == 2)
            comparator(in[0], in[1], db, aux, out, d);
        else
            half_comparator(in[0], in[1], db, aux, out, d);
        return;
    }
    if (n == 1) {
        // A single literal is already sorted and is passed through without a variable or clause.
        out.assign(1, in[0]);
        return;
    }
    if (n == 0) {
        out.clear();
        return;
    }
    // The counter and the direct sorter write only input-to-output clauses, so they compete for
    // that direction alone. The comparisons are strict, so ties fall through to the recursive
    // sorter.
    if (d == INPUT_TO_OUTPUT) {
        std::int64_t const C = counter_sorter_value(m, n, d);
        std::int64_t const D = direct_sorter_value(m, n, d);
        std::int64_t const R = recursive_sorter_value(m, n, INPUT_TO_OUTPUT);
        if (C < D && C < R) {
            counter_sorter(m, in, db, aux, out, d);
            return;
        }
        if (D < C && D < R) {
            direct_sorter(m, in, db, aux, out, d);
            return;
        }
    }
    recursive_sorter(m, in, db, aux, out, d);
}

void Sorting::recursive_sorter(int m, std::vector<int> const& in, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out,
                               Impl_Dir d) {
    out.clear();
    int const n = static_cast<int>(in.size());
    int l = n / 2;
    // Up to 100 inputs each split point is priced and the first cheapest wins; beyond that the
    // inputs are halved. The recursion ends because both parts are smaller than the whole.
    if (n < 101) {
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        for (int i = 1; i < n; ++i) {
            std::int64_t v = recursive_sorter_value(m, n, i, d);
            if (v < best) {
                best = v;
                l = i;
            }
        }
    }
    recursive_sorter(m, l, in, db, aux, out, d);
}

void Sorting::recursive_sorter(int m, int l, std::vector<int> const& in, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out,
                               Impl_Dir d) {
    std::vector<int> const left(in.begin(), in.begin() + l);
    std::vector<int> const right(in.begin() + l, in.end());
    std::vector<int> L, R;
    // Both halves get the full m, as all of the first m true inputs may lie in one of them; sort
    // cuts m down to the size of the half.
    sort(m, left, db, aux, L, d);
    sort(m, right, db, aux, R, d);
    // merge may choose direct_merger, which appends, so out has to be empty here.
    out.clear();
    merge(m, L, R, db, aux, out, d);
}

void Sorting::counter_sorter(int m, std::vector<int> const& in, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out,
                             Impl_Dir d) {
    std::size_t const n = in.size();
    std::size_t const mm = static_cast<std::size_t>(std::min<std::int64_t>(m, static_cast<std::int64_t>(n)));
    // s[j * mm + i]: at least i+1 of in[0..j] are true.
    std::vector<int> s(n * mm, 0);
    // Starts at j = i because the first j + 1 inputs cannot hold i + 1 true ones before that. The
    // skipped cells stay 0, which is no variable and must not reach a clause.
    for (std::size_t i = 0; i < mm; ++i)
        for (std::size_t j = i; j < n; ++j) s[j * mm + i] = aux.getVariable();
    auto S = [&](std::size_t j, std::size_t i) { return s[j * mm + i]; };
    if (forward(d) && mm > 0) {
        // Column 0 is a running OR: each true input sets its row, and a set row sets the next.
        db.addClause(-in[0], S(0, 0));
        for (std::size_t j = 1; j < n; ++j) {
            db.addClause(-in[j], S(j, 0));
            db.addClause(-S(j - 1, 0), S(j, 0));
        }
        for (std::size_t i = 1; i < mm; ++i)
            for (std::size_t j = i; j < n; ++j) {
                // If the earlier inputs already hold i true ones and in[j] is true as well, there
                // are now i + 1. The clause after it carries an old count forward, except in the
                // first row of a column, which has no predecessor.
                db.addClause(-in[j], -S(j - 1, i - 1), S(j, i));
                if (j > i) db.addClause(-S(j - 1, i), S(j, i));
            }
    }
    out.clear();
    for (std::size_t i = 0; i < mm; ++i) out.push_back(S(n - 1, i));
}

void Sorting::direct_sorter(int m, std::vector<int> const& in, ClauseDatabase& db, AuxVarManager& aux, std::vector<int>& out,
                            Impl_Dir) {
    out.clear();
    for (int i = 0; i < m; ++i) out.push_back(aux.getVariable());
    std::size_t const n = in.size();
    std::vector<int> clause;
    // Each mask is a non-empty subset of the inputs. If all its members are true, the output for
    // its size must be true: the subset {0, 2} yields (-in[0], -in[2], out[1]).
    for (std::uint64_t mask = 1; mask < (std::uint64_t{1} << n); ++mask) {
        int const size = __builtin_popcountll(mask);
        // Larger subsets add nothing, since any m of their members already force the last output.
        if (size > m) continue;
        clause.clear();
        for (std::size_t j = 0; j < n; ++j)
            if ((mask >> j) & 1u) clause.push_back(-in[j]);
        clause.push_back(out[static_cast<std::size_t>(size - 1)]);
        db.add_clause(clause);
    }
}

// Both inputs must already be sorted, largest first. Callers hand in an empty out, because the
// direct merger appends to it.
void Sorting::merge(int m, std::vector<int> const& a, std::vector<int> const& b, ClauseDatabase& db, AuxVarManager& aux,
                    std::vector<int>& out, Impl_Dir d) {
    if (m <= 0) {
        out.clear();
        return;
    }
    // The other side is already sorted and is returned whole, without new variables and without
    // being cut to m.
    if (a.empty() || b.empty()) {
        out = a.empty() ? b : a;
        return;
    }
    int const na = static_cast<int>(a.size()), nb = static_cast<int>(b.size());
    int const c = static_cast<int>(std::min<std::int64_t>(m, static_cast<std::int64_t>(na) + nb));
    if (d == INPUT_TO_OUTPUT && direct_merger_value(c, na, nb, d) < recursive_merger_value(c, na, nb, INPUT_TO_OUTPUT))
        direct_merger(c, a, b, db, aux, out, d);
    else
        recursive_merger(c, a, na, b, nb, db, aux, out, d);
}

void Sorting::direct_merger(int c, std::vector<int> const& a, std::vector<int> const& b, ClauseDatabase& db, AuxVarManager& aux,
                            std::vector<int>& out, Impl_Dir) {
    std::size_t const base = out.size();
    for (int i = 0; i < c; ++i) out.push_back(aux.getVariable());
    auto z = [&](std::size_t i) { return out[base + i]; };
    std::size_t const cc = static_cast<std::size_t>(c);
    // If a alone has i + 1 true literals, so does the merged list; the next loop says the same for
    // b.
    for (std::size_t i = 0; i < std::min(a.size(), cc); ++i) db.addClause(-a[i], z(i));
    for (std::size_t j = 0; j < std::min(b.size(), cc); ++j) db.addClause(-b[j], z(j));
    // a[i] stands for i + 1 true literals and b[j - 1] for j, together i + j + 1, which is output
    // i + j. So a[1] and b[0] force output 2, the third one.
    if (!a.empty() && !b.empty())
        for (std::size_t i = 0; i < a.size() && i + 1 < cc; ++i)
            for (std::size_t j = 1; j <= b.size() && i + j < cc; ++j) db.addClause(-a[i], -b[j - 1], z(i + j));
}

// An odd-even merge: the terms at even positions and those at odd positions are merged separately,
// then E[l + 1] is compared with O[l]. For two sorted pairs and c = 4, E and O hold two literals
// each; the outputs are E[0], the comparator's two results on E[1] and O[0], and O[1].
void Sorting::recursive_merger(int c, std::vector<int> const& a, int na, std::vector<int> const& b, int nb, ClauseDatabase& db,
                               AuxVarManager& aux, std::vector<int>& out, Impl_Dir d) {
    out.clear();
    if (c == 1) {
        half_comparator(a[0], b[0], db, aux, out, d);
        return;
    }
    // Inputs past position c cannot influence the first c outputs.
    int const ap = std::min(na, c), bp = std::min(nb, c);
    if (ap == 1 && bp == 1) {
        comparator(a[0], b[0], db, aux, out, d);
        return;
    }
    std::vector<int> evA, evB, oddA, oddB;
    for (int i = 0; i < ap; i += 2) evA.push_back(a[static_cast<std::size_t>(i)]);
    for (int i = 0; i < bp; i += 2) evB.push_back(b[static_cast<std::size_t>(i)]);
    for (int i = 1; i < ap; i += 2) oddA.push_back(a[static_cast<std::size_t>(i)]);
    for (int i = 1; i < bp; i += 2) oddB.push_back(b[static_cast<std::size_t>(i)]);
    std::vector<int> E, O;
    // The even side gets one more output because E[0] goes straight to the front and the pairs
    // start at E[1]. For c = 4 that asks for 3 and 2.
    merge(c / 2 + 1, evA, evB, db, aux, E, d);
    merge(c / 2, oddA, oddB, db, aux, O, d);
    out.push_back(E[0]);
    std::size_t rounds = 0;
    bool done = false;
    if (E.size() > 1) {
        std::vector<int> pair;
        for (std::size_t l = 0;; ++l) {
            ++rounds;
            // The odd side has run out, so the last even literal has no partner and closes the
            // list.
            if (l >= O.size()) {
                out.push_back(E.back());
                done = true;
                break;
            }
            // Only one place is left before c, so the smaller result would be thrown away and a
            // half comparator is enough.
            if (out.size() + 1 == static_cast<std::size_t>(c)) {
                pair.clear();
                half_comparator(E[l + 1], O[l], db, aux, pair, d);
                out.push_back(pair[0]);
                done = true;
                break;
            }
            if (out.size() + 1 < static_cast<std::size_t>(c)) {
                pair.clear();
                comparator(E[l + 1], O[l], db, aux, pair, d);
                out.push_back(pair[0]);
                out.push_back(pair[1]);
                if (out.size() == static_cast<std::size_t>(c)) {
                    done = true;
                    break;
                }
            }
            if (!(l + 2 < E.size())) break;
        }
    }
    // The even side ran out first, so the last odd literal is the smallest and goes to the end.
    if (!done && rounds < O.size()) out.push_back(O.back());
}

// A closed formula that only steers the choice in sort. For m = 3 and n = 5 it gives 10 + 14 - 3 -
// 2 + 2 = 21, against 31 for the direct sorter. Saturating steps keep large sizes from wrapping
// round to a small cost.
std::int64_t Sorting::counter_sorter_value(int m, int n, Impl_Dir) {
    std::int64_t const M = m, N = n;
    std::int64_t v = 2 * N;
    v = saturating_add(v, saturating_mul(M - 1, 2 * N - 3));
    v = saturating_add(v, -M);
    v = saturating_add(v, -2 * (saturating_mul(M - 1, M - 2) / 2));
    return saturating_add(v, 2);
}

std::int64_t Sorting::direct_sorter_value(int, int n, Impl_Dir) {
    // One clause per non-empty subset, 15 for n = 4. direct_sorter skips subsets above m, so this
    // is a ceiling when m is below n. From 31 inputs on, the maximum value loses each strict
    // comparison and so keeps the subset loop out of reach.
    if (n < 31) return (std::int64_t{1} << n) - 1;
    return std::numeric_limits<std::int64_t>::max();
}

// For two pairs and c = 4 this is 16 - 6 - 1 - 1 = 8, the four single and four paired clauses of
// direct_merger.
std::int64_t Sorting::direct_merger_value(int c, int a, int b, Impl_Dir) {
    std::int64_t const C = c, A = a, B = b;
    std::int64_t v = saturating_mul(C, A + B);
    v = saturating_add(v, -(saturating_mul(C, C - 1) / 2));
    v = saturating_add(v, -(saturating_mul(A, A - 1) / 2));
    return saturating_add(v, -(saturating_mul(B, B - 1) / 2));
}

std::int64_t Sorting::recursive_sorter_value(int m, int n, Impl_Dir d) {
    std::lock_guard<std::recursive_mutex> lock(memoMutex());
    auto key = std::make_pair(m, n);
    auto found = sorterValues().find(key);
    if (found != sorterValues().end()) return found->second;
    CountingClauseDatabase counting(nullptr);
    AuxVarManager aux(n + 1);
    std::vector<int> out;
    recursive_sorter(m, range(1, n), counting, aux, out, d);
    // Stored only after the run, which may itself have added entries for smaller sizes.
    sorterValues()[key] = counting.getNumberOfClauses();
    return counting.getNumberOfClauses();
}

std::int64_t Sorting::recursive_sorter_value(int m, int n, int l, Impl_Dir d) {
    std::lock_guard<std::recursive_mutex> lock(memoMutex());
    auto key = std::make_tuple(m, n, l);
    auto found = sorterLValues().find(key);
    if (found != sorterLValues().end()) return found->second;
    CountingClauseDatabase counting(nullptr);
    AuxVarManager aux(n + 1);
    std::vector<int> out;
    // Prices one fixed split point, while the overload above prices the sorter that picks its own.
    recursive_sorter(m, l, range(1, n), counting, aux, out, d);
    sorterLValues()[key] = counting.getNumberOfClauses();
    return counting.getNumberOfClauses();
}

std::int64_t Sorting::recursive_merger_value(int c, int a, int b, Impl_Dir d) {
    std::lock_guard<std::recursive_mutex> lock(memoMutex());
    auto key = std::make_tuple(c, a, b);
    auto found = mergerValues().find(key);
    if (found != mergerValues().end()) return found->second;
    CountingClauseDatabase counting(nullptr);
    AuxVarManager aux(a + b + 1);
    std::vector<int> out;
    // The second list is numbered on from the first, so that the two share no variable.
    recursive_merger(c, range(1, a), a, range(a + 1, b), b, counting, aux, out, d);
    mergerValues()[key] = counting.getNumberOfClauses();
    return counting.getNumberOfClauses();
}

}  // namespace PBL
