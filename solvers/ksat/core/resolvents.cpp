// Resolvent generation for bounded variable elimination: counts and cleans
// both occurrence lists, picks the pivot, asks gate extraction for a
// definition and resolves the pivot's clauses against its negation's under
// the resolvent and clause-size limits. Unit resolvents are learned at once;
// the others go to the resolvent buffer, each ended by INVALID_LIT.

#include <algorithm>

#include "solvers/ksat/core/kit.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

namespace {

constexpr std::uint32_t c_too_long = 0xFFFFFFFFu;
// Which occurrences of a side take part in one generation pass.
constexpr int c_all = 0, c_gate = 1, c_non_gate = 2;

}  // namespace

void ksat_solver::init_map_and_kit() {
    m_kit.reset();
    if (pbool(param_id::definitions_use)) m_kit = kit_create(*this);
}

void ksat_solver::reset_map_and_kit() { m_kit.reset(); }

// Compacts the dense occurrence list of `lit` (satisfied binary clauses are
// deleted, garbage entries dropped) and gathers it into side `side`:
// binary clauses by their other literal, then the large clauses. Returns the
// number of occurrences, or c_too_long at the first clause longer than the
// clause limit (the rest of the list is kept as it is).
std::uint32_t ksat_solver::occurrences_literal(lit_t lit, int side) {
    const auto clause_limit = static_cast<std::uint32_t>(std::max(pint(param_id::eliminate_clause_limit), std::int32_t{1}));
    std::vector<lit_t>& binaries = m_elim_bin[side];
    std::vector<ref_t>& large = m_elim_large[side];
    binaries.clear();
    large.clear();
    std::vector<watch_unit>& stack = m_watch_store.stack_data;
    watch_block& block = m_watches[lit];
    std::uint64_t p = 0, q = 0;
    std::uint32_t count = 0;
    bool too_long = false;
    for (; p < block.size; ++p) {
        const watch_unit u = stack[block.begin + p];
        if (u.binary()) {
            const lit_t other = u.value();
            if (val(other) > 0) {
                ksat_eliminate_binary(lit, other);
                continue;
            }
            binaries.push_back(other);
        } else {
            const ref_t ref = u.value();
            if (hdr(ref) & clause_header::garbage) continue;
            if (csize(ref) > clause_limit) {
                too_long = true;
                break;
            }
            large.push_back(ref);
        }
        stack[block.begin + q++] = u;
        ++count;
    }
    for (; p < block.size; ++p) stack[block.begin + q++] = stack[block.begin + p];
    ksat_resize_vector(block, q);
    return too_long ? c_too_long : count;
}

bool ksat_solver::ksat_generate_resolvents(std::uint32_t idx, lit_t& pivot) {
    const lit_t p = pos_lit(idx), n = lit_not(p);
    const std::uint32_t pos_occ = occurrences_literal(p, 0);
    const std::uint32_t neg_occ = occurrences_literal(n, 1);
    const int a = neg_occ < pos_occ ? 1 : 0, b = 1 - a;
    const std::uint64_t c = a == 0 ? pos_occ : neg_occ, d = a == 0 ? neg_occ : pos_occ;
    if (c == 0) {
        pivot = a == 0 ? p : n;
        m_stats.inc(stat_id::eliminate_attempted);
        return true;
    }
    const auto occur_limit = static_cast<std::uint64_t>(std::max(pint(param_id::eliminate_occur_limit), std::int32_t{0}));
    if (c + d > occur_limit) return false;
    pivot = a == 0 ? p : n;
    m_elim_pivot = pivot;
    m_stats.inc(stat_id::eliminate_attempted);
    if (m_elim_marks.size() < 2 * static_cast<std::size_t>(m_vars)) {
        m_elim_marks.resize(2 * static_cast<std::size_t>(m_vars), 0);
    }
    const bool gate = ksat_find_gates(a);
    if (val(pivot) != 0) return false;
    m_resolvents.clear();
    const std::uint64_t limit = c + d + m_limits.eliminate_bound;
    std::uint64_t count = 0;
    bool ok;
    if (gate) {
        ok = generate_resolvents(a, c_gate, c_non_gate, count, limit) &&
             generate_resolvents(b, c_gate, c_non_gate, count, limit) &&
             (!m_resolve_gate || generate_resolvents(a, c_gate, c_gate, count, limit));
    } else {
        ok = generate_resolvents(a, c_all, c_all, count, limit);
    }
    if (!ok) m_resolvents.clear();
    return ok;
}

// Resolves the clauses of side `first_side` (they contain its literal)
// against those of the other side, each side filtered by its gate flags.
bool ksat_solver::generate_resolvents(int first_side, int first_select, int second_select, std::uint64_t& count,
                                      std::uint64_t limit) {
    const auto clause_limit = static_cast<std::uint64_t>(std::max(pint(param_id::eliminate_clause_limit), std::int32_t{1}));
    const int second_side = 1 - first_side;
    const std::uint32_t var = lit_idx(m_elim_pivot);
    const std::size_t first_count = m_elim_bin[first_side].size() + m_elim_large[first_side].size();
    const std::size_t second_count = m_elim_bin[second_side].size() + m_elim_large[second_side].size();
    auto selected = [this](int side, std::size_t k, int select) {
        if (select == c_all) return true;
        return (m_gate_flag[side][k] != 0) == (select == c_gate);
    };
    // The literals of occurrence `k` of `side` without the pivot's variable,
    // in `out`; false when the clause is garbage or satisfied (a satisfied
    // large clause becomes garbage).
    auto load = [this, var](int side, std::size_t k, std::vector<lit_t>& out) {
        out.clear();
        const std::size_t bins = m_elim_bin[side].size();
        if (k < bins) {
            out.push_back(m_elim_bin[side][k]);
            return true;
        }
        const ref_t ref = m_elim_large[side][k - bins];
        if (hdr(ref) & clause_header::garbage) return false;
        const std::uint32_t size = csize(ref);
        for (std::uint32_t i = 0; i < size; ++i) {
            const lit_t lit = clit(ref, i);
            if (lit_idx(lit) != var) out.push_back(lit);
        }
        return true;
    };
    auto satisfied = [this](int side, std::size_t k, const std::vector<lit_t>& lits) {
        for (lit_t lit : lits) {
            if (val(lit) <= 0) continue;
            const std::size_t bins = m_elim_bin[side].size();
            if (k >= bins) ksat_mark_clause_as_garbage(m_elim_large[side][k - bins]);
            return true;
        }
        return false;
    };
    std::vector<lit_t>& first = m_elim_scratch[0];
    std::vector<lit_t>& second = m_elim_scratch[1];
    for (std::size_t i = 0; i < first_count; ++i) {
        if (!selected(first_side, i, first_select) || !load(first_side, i, first)) continue;
        if (satisfied(first_side, i, first)) continue;
        for (lit_t lit : first) m_elim_marks[lit] = 1;
        bool failed = false, unit_of_first = false;
        for (std::size_t j = 0; j < second_count && !failed && !unit_of_first; ++j) {
            if (!selected(second_side, j, second_select) || !load(second_side, j, second)) continue;
            const std::size_t start = m_resolvents.size();
            m_stats.inc(stat_id::eliminate_resolutions);
            bool skip = false;
            for (lit_t lit : second) {
                const std::int8_t value = val(lit);
                if (value < 0 || m_elim_marks[lit] != 0) continue;
                if (value > 0) {
                    const std::size_t bins = m_elim_bin[second_side].size();
                    if (j >= bins) ksat_mark_clause_as_garbage(m_elim_large[second_side][j - bins]);
                    skip = true;
                    break;
                }
                if (m_elim_marks[lit_not(lit)] != 0) {
                    skip = true;  // tautology
                    break;
                }
                m_resolvents.push_back(lit);
            }
            if (skip) {
                m_resolvents.resize(start);
                continue;
            }
            if (++count > limit) {
                failed = true;
                break;
            }
            for (lit_t lit : first) {
                if (val(lit) >= 0) m_resolvents.push_back(lit);
            }
            const std::size_t size = m_resolvents.size() - start;
            if (size == 0) {
                root_inconsistent();
                failed = true;
            } else if (size == 1) {
                const lit_t unit = m_resolvents[start];
                m_resolvents.resize(start);
                m_stats.inc(stat_id::eliminate_units);
                learn_root_unit(unit);
                unit_of_first = m_elim_marks[unit] != 0;
            } else if (size > clause_limit) {
                failed = true;
            } else {
                m_resolvents.push_back(INVALID_LIT);
            }
        }
        for (lit_t lit : first) m_elim_marks[lit] = 0;
        if (failed) return false;
    }
    return true;
}

}  // namespace kis
