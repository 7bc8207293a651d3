/*
 * Builds two truth tables over the inputs 1..n, one by searching for a model of the clauses and
 * one by summing weights, so that an encoding can be held against its constraint entry by entry.
 * Both tables are indexed by the same bit mask. The search shares one assignment vector across its
 * recursion, so a failing branch has to restore it before the other value is tried.
 */
#include "encoder/pb/tests/pb_test_util.h"

#include <cstdlib>

namespace pbtest {

namespace {

// Entries of `val` are -1 (open), 0 or 1, indexed by variable. Units are propagated to a fixpoint,
// then one open variable is branched on. Failure restores `val`; success leaves the assignments in
// it.
bool dpll(Clauses const& clauses, std::vector<int>& val) {
    std::vector<int> trail;
    auto undo = [&]() {
        for (int v : trail) val[static_cast<std::size_t>(v)] = -1;
    };
    for (;;) {
        bool changed = false;
        for (auto const& c : clauses) {
            int unassigned = 0, last = 0;
            bool sat = false;
            for (int l : c) {
                int x = val[static_cast<std::size_t>(std::abs(l))];
                if (x < 0) {
                    ++unassigned;
                    last = l;
                } else if ((x == 1) == (l > 0)) {
                    sat = true;
                    break;
                }
            }
            if (sat) continue;
            // No literal is true or open: a conflict. An empty clause ends here too.
            if (unassigned == 0) {
                undo();
                return false;
            }
            if (unassigned == 1) {
                val[static_cast<std::size_t>(std::abs(last))] = last > 0 ? 1 : 0;
                trail.push_back(std::abs(last));
                changed = true;
            }
        }
        if (!changed) break;
    }
    int pick = 0;
    for (auto const& c : clauses) {
        bool sat = false;
        int free = 0;
        for (int l : c) {
            int x = val[static_cast<std::size_t>(std::abs(l))];
            if (x < 0) {
                if (free == 0) free = std::abs(l);
            } else if ((x == 1) == (l > 0)) {
                sat = true;
                break;
            }
        }
        if (!sat && free != 0) {
            pick = free;
            break;
        }
    }
    // The fixpoint left no falsified clause, so without a pick each clause has a true literal.
    if (pick == 0) return true;
    for (int b = 1; b >= 0; --b) {
        val[static_cast<std::size_t>(pick)] = b;
        if (dpll(clauses, val)) return true;
    }
    val[static_cast<std::size_t>(pick)] = -1;
    undo();
    return false;
}

}  // namespace

int maxVarOf(Clauses const& clauses) {
    int m = 0;
    for (auto const& c : clauses)
        for (int l : c) m = std::max(m, std::abs(l));
    return m;
}

// `lit` must be nonzero and its variable at most 32, or the shift is out of range.
bool literalHolds(int lit, std::uint32_t mask) {
    bool const value = ((mask >> (std::abs(lit) - 1)) & 1u) != 0;
    return lit > 0 ? value : !value;
}

std::vector<bool> projectedModels(Clauses const& clauses, int n) {
    int const maxVar = std::max(maxVarOf(clauses), n);
    std::vector<bool> result(std::size_t{1} << n);
    // Needs n below 32. With n = 3, mask 5 sets variables 1 and 3 true and 2 false; auxiliary
    // variables start open.
    for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
        std::vector<int> val(static_cast<std::size_t>(maxVar) + 1, -1);
        for (int v = 1; v <= n; ++v) val[static_cast<std::size_t>(v)] = static_cast<int>((mask >> (v - 1)) & 1u);
        result[mask] = dpll(clauses, val);
    }
    return result;
}

std::vector<bool> bruteForce(PBL::PBConstraint const& c, int n) {
    std::vector<bool> result(std::size_t{1} << n);
    for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
        // One false conditional switches the constraint off: the entry is true whatever the sum.
        bool guarded = true;
        for (int cond : c.getConditionals()) guarded = guarded && literalHolds(cond, mask);
        std::int64_t sum = 0;
        for (auto const& wl : c.getWeightedLiterals())
            if (literalHolds(wl.lit, mask)) sum += wl.weight;
        bool holds = true;
        if (c.getComparator() != PBL::GEQ) holds = holds && sum <= c.getLeq();
        if (c.getComparator() != PBL::LEQ) holds = holds && sum >= c.getGeq();
        result[mask] = !guarded || holds;
    }
    return result;
}

// With first > last no auxiliary variable is accepted.
bool variablesInRange(Clauses const& clauses, int n, int first, int last) {
    for (auto const& c : clauses)
        for (int l : c) {
            int v = std::abs(l);
            if (v == 0) return false;
            if (v > n && (v < first || v > last)) return false;
        }
    return true;
}

}  // namespace pbtest
