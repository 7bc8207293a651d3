/*
 * Keeps a private clause database and tests by unit propagation whether a new line follows from
 * it. A line is filled literal by literal, optionally checked, then sorted, hashed and simplified;
 * only lines with at least two unassigned literals become buckets, while units go straight onto
 * the permanent trail. Removal first asks whether the line is redundant and only then looks it up
 * by hash. The mark array is shared scratch space and is all zero between operations. Once the
 * database is found inconsistent, nothing more is stored.
 */
#include "solvers/ksat/core/checker.h"

#include <algorithm>

#include "core/base/ssb.h"
#include "core/services/log.h"

namespace kis {

checker_t::checker_t(const std::array<std::uint32_t, 32>& n) : nonces(n) {
    table.max_load_factor(1.0f);
}

void checker_t::push_external(int elit) {
    const std::uint32_t lit = import_lit(elit);
    if (lit / 2 >= vars) resize_checker(lit / 2 + 1);
    imported.push_back(lit);
}

// Capacity doubles from 2 so that growing one variable at a time stays cheap: for 5 variables it
// goes 2, 4, 8 and the arrays get 16 literal slots. Must run before a literal of a new variable
// indexes marks, values or watches.
void checker_t::resize_checker(std::uint32_t new_vars) {
    if (size < new_vars) {
        std::uint32_t capacity = size == 0 ? 2 : 2 * size;
        while (capacity < new_vars) capacity *= 2;
        const std::size_t lits = 2 * static_cast<std::size_t>(capacity);
        marks.resize(lits, 0);
        values.resize(lits, 0);
        watches.resize(lits);
        size = capacity;
    }
    for (std::size_t lit = 2 * static_cast<std::size_t>(vars); lit < 2 * static_cast<std::size_t>(new_vars); ++lit) {
        marks[lit] = 0;
        values[lit] = 0;
    }
    vars = new_vars;
}

void checker_t::sort_line() { std::sort(imported.begin(), imported.end()); }

// The nonce depends on the position, so equal clauses hash alike only after sort_line. Nonces
// repeat after 32 literals, and the sum wraps modulo 2^32.
std::uint32_t checker_t::hash_line() const {
    std::uint32_t hash = 0;
    for (std::size_t p = 0; p < imported.size(); ++p) hash += imported[p] * nonces[p % nonces.size()];
    return hash;
}

// Returns true when the line needs no bucket: it is a tautology, already satisfied, a unit, or
// empty under the current values. Otherwise two distinct unassigned literals stand at positions 0
// and 1, ready to be watched. No literal is removed, so the stored line still has its full size
// when it is looked up later.
bool checker_t::simplify_imported() {
    if (inconsistent) return true;
    bool done = false;
    std::size_t visited = 0, unassigned = 0;
    for (; visited < imported.size(); ++visited) {
        const std::uint32_t lit = imported[visited];
        if (marks[lit]) continue;
        if (marks[lit ^ 1u]) {
            done = true;
            break;
        }
        marks[lit] = 1;
        const std::int8_t v = values[lit];
        if (v > 0) {
            done = true;
            break;
        }
        if (v < 0) continue;
        // Example: in {2, 4, 9} with 2 falsified, 4 swaps with position 0 and 9 with position 1,
        // giving {4, 9, 2}. Repeated literals were skipped above and cannot fill both watch
        // positions.
        if (unassigned < 2) std::swap(imported[unassigned], imported[visited]);
        ++unassigned;
    }
    for (std::uint32_t lit : imported) marks[lit] = 0;
    if (done) return true;
    if (unassigned == 0) {
        inconsistent = true;
        return true;
    }
    if (unassigned == 1) {
        // The swap has put the only unassigned literal at position 0. It is propagated by the next
        // check or redundancy test, not here.
        assign(imported[0]);
        return true;
    }
    return false;
}

// Expects the hash of the sorted line, taken before simplify_imported reordered it; a hash of the
// present order could not be found again.
void checker_t::insert_imported(std::uint32_t hash) {
    if (hashed == hash_size) {
        hash_size = hash_size == 0 ? 1 : 2 * hash_size;
        table.reserve(hash_size);
    }
    auto bucket = std::make_shared<bucket_t>();
    bucket->hash = hash;
    bucket->lits = imported;
    table.emplace(hash, bucket);
    watches[bucket->lits[0]].push_back(bucket);
    watches[bucket->lits[1]].push_back(bucket);
    ++hashed;
    ++added;
}

void checker_t::assign(std::uint32_t lit) {
    values[lit] = 1;
    values[lit ^ 1u] = -1;
    trail.push_back(lit);
}

bool checker_t::propagate() {
    bool conflict = false;
    std::size_t pos = propagated;
    while (!conflict && pos < trail.size()) {
        const std::uint32_t n = trail[pos++] ^ 1u;
        std::vector<bucket_ptr>& list = watches[n];
        std::size_t keep = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            bucket_ptr& b = list[i];
            if (conflict) {
                list[keep++] = std::move(b);
                continue;
            }
            std::vector<std::uint32_t>& lits = b->lits;
            // The exclusive or cancels the falsified watch: for watches 4 and 9 with n = 9 the
            // result is 4, whichever position n is in.
            const std::uint32_t o = lits[0] ^ lits[1] ^ n;
            if (values[o] > 0) {
                list[keep++] = std::move(b);
                continue;
            }
            std::size_t r = 2;
            for (; r < lits.size(); ++r) {
                const std::uint32_t cand = lits[r];
                // A line may contain repeated literals, so another copy of either watch must not
                // be chosen as the replacement.
                if (cand != o && cand != n && values[cand] >= 0) break;
            }
            if (r < lits.size()) {
                const std::uint32_t replacement = lits[r];
                lits[0] = o;
                lits[1] = replacement;
                lits[r] = n;
                // The replacement differs from n, so this push never touches the list being
                // walked. The bucket is not kept in that list.
                watches[replacement].push_back(std::move(b));
                continue;
            }
            if (values[o] < 0) {
                conflict = true;
            } else {
                assign(o);
            }
            // Moving a shared pointer onto itself, as happens while nothing has been dropped yet,
            // leaves it intact.
            list[keep++] = std::move(b);
        }
        list.resize(keep);
    }
    propagations += pos - propagated;
    propagated = static_cast<std::uint32_t>(pos);
    return !conflict;
}

void checker_t::undo(std::size_t trail_size) {
    while (trail.size() > trail_size) {
        const std::uint32_t lit = trail.back();
        trail.pop_back();
        values[lit] = 0;
        values[lit ^ 1u] = 0;
    }
    // Correct only if everything below trail_size was propagated before, which check_line ensures
    // by propagating first.
    propagated = static_cast<std::uint32_t>(trail_size);
}

std::string checker_t::line_text() const {
    std::string text;
    for (std::uint32_t lit : imported) text += zb::ssb(" %d", export_lit(lit)).c_str();
    return text;
}

bool checker_t::check_line() {
    ++checked;
    if (inconsistent) return false;
    if (!propagate()) {
        inconsistent = true;
        return false;
    }
    const std::size_t before = trail.size();
    bool satisfied = false;
    std::uint64_t assumed = 0;
    // Assumes the negation of each literal; a conflict then proves the line. With {0, 2} and {3,
    // 4} stored, checking {0, 4} assumes 1 and 5: 2 is forced, and {3, 4} is left with both
    // literals false. A falsified literal needs no assumption, and a true one settles the check,
    // also for a tautology, where the negation was just assumed.
    for (std::uint32_t lit : imported) {
        const std::int8_t v = values[lit];
        if (v < 0) continue;
        if (v > 0) {
            satisfied = true;
            break;
        }
        assign(lit ^ 1u);
        ++assumed;
    }
    decisions += assumed;
    const bool implied = satisfied || !propagate();
    undo(before);
    if (!implied) {
        ++failed;
        ZB_LOG_AS(ksat, warning, "check_line", "Failed to check clause: {%s }", line_text().c_str());
    }
    return implied;
}

void checker_t::add_line() {
    ++unchecked;
    sort_line();
    const std::uint32_t hash = hash_line();
    if (!simplify_imported()) insert_imported(hash);
}

bool checker_t::check_and_add_line() {
    // The check comes first, since a line that is already stored would prove itself.
    const bool implied = check_line();
    sort_line();
    const std::uint32_t hash = hash_line();
    if (!simplify_imported()) insert_imported(hash);
    return implied;
}

bool checker_t::tautology_or_satisfied() {
    bool result = false;
    for (std::uint32_t lit : imported) {
        if (marks[lit ^ 1u] || values[lit] > 0) {
            result = true;
            break;
        }
        marks[lit] = 1;
    }
    for (std::uint32_t lit : imported) marks[lit] = 0;
    return result;
}

// Recognizes lines for which simplify_imported made no bucket, so that removing them is no error.
// Pending units are propagated first to make the values complete. Units are never retracted.
bool checker_t::bucket_redundant() {
    if (!inconsistent && !propagate()) inconsistent = true;
    if (inconsistent) return true;
    if (imported.empty()) {
        ZB_LOG_AS(ksat, critical, "bucket_redundant", "checker can not remove empty checker clause");
        return false;
    }
    if (imported.size() == 1) {
        const std::uint32_t u = imported[0];
        if (values[u] > 0) return true;
        if (values[u] < 0) {
            ZB_LOG_AS(ksat, critical, "bucket_redundant", "consistent checker can not remove falsified unit %d",
                      export_lit(u));
        } else {
            ZB_LOG_AS(ksat, critical, "bucket_redundant", "checker can not remove unassigned unit %d",
                      export_lit(u));
        }
        return false;
    }
    return tautology_or_satisfied();
}

checker_t::table_t::iterator checker_t::find_line() {
    if (hash_size == 0) return table.end();
    sort_line();
    ++searches;
    const std::uint32_t hash = hash_line();
    for (std::uint32_t lit : imported) marks[lit] = 1;
    auto found = table.end();
    auto [it, end] = table.equal_range(hash);
    for (; it != end; ++it) {
        const bucket_t& b = *it->second;
        bool match = b.lits.size() == imported.size();
        // Compared through marks instead of by position, because propagation reorders the literals
        // of a bucket.
        for (std::size_t i = 0; match && i < b.lits.size(); ++i) match = marks[b.lits[i]] != 0;
        if (match) {
            found = it;
            break;
        }
        ++collisions;
    }
    for (std::uint32_t lit : imported) marks[lit] = 0;
    return found;
}

// Unwatches this very bucket: a copy of the same line has the same hash and
// must keep its own watches.
void checker_t::unwatch(std::uint32_t lit, const bucket_t* bucket) {
    std::vector<bucket_ptr>& list = watches[lit];
    const auto it = std::find_if(list.begin(), list.end(), [bucket](const bucket_ptr& b) { return b.get() == bucket; });
    if (it == list.end()) {
        ZB_LOG_AS(ksat, warning, "unwatch_checker_literal",
                  "Unwatch checker literal: lit = <%u>, bucket with hash <%u> not found.", lit, bucket->hash);
        return;
    }
    list.erase(it);
}

bool checker_t::remove_line() {
    const auto found = find_line();
    if (found == table.end()) {
        ZB_LOG_AS(ksat, error, "remove_line", "Error: trying to remove non-existing clause [size = %zd]: {%s }",
                  imported.size(), line_text().c_str());
        return false;
    }
    const bucket_t* bucket = found->second.get();
    // The table still owns the bucket while its watches are taken out; erasing the entry first
    // would leave the raw pointer dangling.
    unwatch(bucket->lits[0], bucket);
    unwatch(bucket->lits[1], bucket);
    table.erase(found);
    --hashed;
    ++removed;
    return true;
}

bool checker_t::remove_current_line() {
    if (bucket_redundant()) return true;
    return remove_line();
}

bool checker_t::contains_line() {
    if (bucket_redundant()) return true;
    return find_line() != table.end();
}

}  // namespace kis
