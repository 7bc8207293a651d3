// Subsumption and self-subsuming strengthening over all clauses, run with
// the watch lists released. Candidates are tried by increasing size against
// the clauses connected before them; each connected clause sits in the list
// of one literal only (its rarest), irredundant binary clauses as compact
// (other literal, id) pairs. The phase also runs vivification and
// transitive reduction.
#include <algorithm>
#include <climits>
#include <limits>

#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/core/proof.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

using p = param_id;

namespace {

constexpr int c_subsumed = INT_MIN;

struct clause_size {
    std::uint64_t size;
    Clause* clause;
};

}  // namespace

bool InternalState::subsuming() const {
    if (!opts.subsume && !opts.vivify) return false;
    if (!preprocessing && !opts.inprocessing) return false;
    if (opts.reducing && stats.conflicts != last.reduce_conflicts) return false;
    return stats.conflicts >= limits.subsume;
}

void InternalState::subsume(bool update_limits) {
    ++stats.subsume_phases;
    if (stats.current.redundant != 0 || stats.current.irredundant != 0) {
        if (inconsistent) return;
        backtrack(0);
        if (!propagate()) {
            learn_empty_clause();
            return;
        }
        if (opts.subsume) {
            reset_watches();
            subsume_round();
            init_watches();
            connect_watches(false);
            if (!inconsistent && !propagate()) learn_empty_clause();
        }
        if (opts.vivify) vivify();
        if (cdst_param::get_bool(p::trans_reduct_mode)) transred();
    }
    if (update_limits)
        limits.subsume = stats.conflicts + scale1(static_cast<double>(stats.subsume_phases + 1) *
                                                  static_cast<double>(opts.subsume_interval));
}

void InternalState::strengthen_clause(Clause* c, int lit) {
    if (proof) {
        if (lrat()) {
            proof->strengthen_clause(*c, lit, lrat_chain);
        } else {
            proof->strengthen_clause(*c, lit);
        }
    }
    if (!c->redundant()) {
        set_elim_mark(lit);
        Flags& f = flags(lit);
        const std::uint32_t b = lit < 0 ? Flags::block_pos : Flags::block_neg;
        if (!f.has(b)) {
            f.set(b);
            ++stats.mark_block;
        }
    }
    int* end = std::remove(c->begin(), c->end(), lit);
    const int old_glue = c->glue;
    const bool was_used = c->used != 0;
    shrink_clause(c, static_cast<int>(end - c->begin()));
    if (c->glue == old_glue) c->used = (was_used && c->glue <= opts.reduce_tier2_glue) ? 2 : 1;
    ++stats.strengthened;
    if (external != nullptr && external->has_solution()) external->check_solution_on_shrunken_clause(c);
}

namespace {

// The candidates of a round by increasing size: clauses up to `clause_limit`
// literals, irredundant or kept, without a value and with at least two
// literals whose variables were touched since the last round. Counts their
// literals' occurrences; when none is flagged, every longer one is.
zb::zb_vector<clause_size> subsume_schedule(InternalState& s, std::int64_t clause_limit) {
    zb::zb_vector<clause_size> schedule;
    std::size_t flagged = 0;
    for (Clause* c : s.clauses) {
        if (c->garbage() || c->size > clause_limit) continue;
        if (c->redundant() && !c->keep() && !(c->glue <= s.limits.kept_glue && c->size <= s.limits.kept_size)) continue;
        bool assigned = false;
        int fresh = 0;
        for (int lit : *c) {
            if (s.val(lit) != 0) {
                assigned = true;
                break;
            }
            if (s.flags(lit).has(Flags::subsume)) ++fresh;
        }
        if (assigned || fresh < 2) continue;
        schedule.push_back(clause_size{static_cast<std::uint64_t>(c->size), c});
        if (c->has(Clause::f_subsume)) ++flagged;
        for (int lit : *c) ++s.noccs(lit);
    }
    schedule.shrink_to_fit();
    std::sort(schedule.begin(), schedule.end(),
              [](const clause_size& a, const clause_size& b) { return a.size < b.size; });
    if (flagged == 0)
        for (const clause_size& cs : schedule)
            if (cs.clause->size > 2) cs.clause->set(Clause::f_subsume);
    return schedule;
}

}  // namespace

bool InternalState::subsume_round() {
    if (!opts.subsume || inconsistent || terminated_asynchronously()) return false;
    if (stats.current.redundant == 0 && stats.current.irredundant == 0) return false;
    start_simplifier(profile_module::subsume, mode_subsume);
    ++stats.subsume_rounds;
    const bool limited = cdst_param::get_bool(p::subsume_limited);
    const std::int64_t min_eff = cdst_param::get_int(p::subsume_min_eff);
    const std::int64_t max_eff = cdst_param::get_int(p::subsume_max_eff);
    const std::int64_t rel_eff = cdst_param::get_int(p::subsume_rel_eff);
    const auto clause_limit = cdst_param::get_int(p::subsume_clause_limit);
    const auto occur_limit = static_cast<std::size_t>(cdst_param::get_int(p::subsume_occur_limit));
    const auto bin_limit = static_cast<std::size_t>(cdst_param::get_int(p::subsume_bin_limit));
    const bool strengthen = cdst_param::get_bool(p::subsume_strengthen);

    std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    if (limited) {
        std::int64_t d = (rel_eff / 1000) * stats.search_propagations;
        d = std::max(d, min_eff);
        d = std::min(d, max_eff);
        d = std::max(d, 2 * stats.active);
        limit = stats.subsume_checks + d;
    }
    const std::int64_t marks_before = stats.mark_elim;
    init_noccs();
    zb::zb_vector<clause_size> schedule = subsume_schedule(*this, clause_limit);

    init_occs();
    init_bins();
    zb::zb_vector<Clause*> shrunken;
    Clause* binary_record = static_cast<Clause*>(::operator new(Clause::bytes_for(2)));
    new (binary_record) Clause();
    binary_record->size = 2;

    std::size_t visited = 0;
    for (const clause_size& cs : schedule) {
        if (terminated_asynchronously() || stats.subsume_checks >= limit) break;
        ++visited;
        Clause* c = cs.clause;
        if (c->size > 2 && c->has(Clause::f_subsume)) {
            c->clear(Clause::f_subsume);
            if (subsume_try_candidate(c, binary_record, strengthen, shrunken) == 1) continue;
        }
        subsume_connect(c, occur_limit, bin_limit);
    }
    const bool complete = visited == schedule.size();
    schedule.clear();
    schedule.shrink_to_fit();
    reset_noccs();
    reset_occs();
    reset_bins();
    binary_record->~Clause();
    ::operator delete(binary_record);
    if (complete) reset_subsume_bits();
    for (Clause* c : shrunken) mark_added(c);
    report('s');
    stop_simplifier(profile_module::subsume, mode_subsume);
    return stats.mark_elim > marks_before;
}

// Checks `d` against the marked candidate: c_subsumed when the candidate
// holds all of `d`, the one literal of `d` found negated when strengthening
// is on and that is the only difference, else 0. Rotates the literal that
// stopped the check to the front of `d`.
int InternalState::subsume_check(Clause* d, bool strengthen) {
    ++stats.subsume_checks;
    int flipped = 0;
    int* lits = d->lits();
    int prev = 0;
    int result = c_subsumed;
    int i = 0;
    for (; i < d->size; ++i) {
        const int x = lits[i];
        lits[i] = prev;
        prev = x;
        const int m = marked(x);
        if (m == 0) {
            result = 0;
            break;
        }
        if (m < 0) {
            if (flipped != 0) {
                result = 0;
                break;
            }
            flipped = x;
        }
    }
    lits[0] = prev;
    if (result == 0) return 0;
    if (flipped == 0) return c_subsumed;
    return strengthen ? flipped : 0;
}

// Looks for a connected clause (or binary pair, seen through
// `binary_record`) that subsumes or strengthens `c`. Returns 1 when `c` was
// subsumed (and removed), -1 when it was strengthened (and added to
// `shrunken`), 0 otherwise.
int InternalState::subsume_try_candidate(Clause* c, Clause* binary_record, bool strengthen,
                                         zb::zb_vector<Clause*>& shrunken) {
    for (int lit : *c) mark(lit);
    Clause* subsumer = nullptr;
    int flip = 0;
    for (int lit : *c) {
        if (!flags(lit).has(Flags::subsume)) continue;
        for (const int sign : {-1, 1}) {
            const int h = sign * lit;
            for (const bin_t& b : bins(h)) {
                const int m = marked(b.other);
                int res = 0;
                if (h == lit && m > 0) {
                    res = c_subsumed;
                } else if (h == lit && m < 0) {
                    res = b.other;
                } else if (h == -lit && m > 0) {
                    res = -lit;
                }
                if (res == 0) continue;
                binary_record->id = b.id;
                (*binary_record)[0] = h;
                (*binary_record)[1] = b.other;
                subsumer = binary_record;
                flip = res;
                break;
            }
            if (subsumer != nullptr) break;
            for (Clause* d : occs(h)) {
                if (d->garbage()) continue;
                const int res = subsume_check(d, strengthen);
                if (res == 0) continue;
                subsumer = d;
                flip = res;
                break;
            }
            if (subsumer != nullptr) break;
        }
        if (subsumer != nullptr) break;
    }
    for (int lit : *c) unmark(lit);
    if (subsumer == nullptr) return 0;
    if (flip == c_subsumed) {
        const bool irredundant = !c->redundant();
        mark_garbage(c);
        if (irredundant && subsumer->redundant()) {
            subsumer->clear(Clause::f_redundant);
            stats.irredundant_literals += subsumer->size;
            --stats.current.redundant;
            ++stats.current.irredundant;
        }
        ++stats.subsumed;
        return 1;
    }
    if (lrat()) {
        lrat_chain.push_back(c->id);
        lrat_chain.push_back(subsumer->id);
    }
    strengthen_clause(c, -flip);
    lrat_chain.clear();
    shrunken.push_back(c);
    return -1;
}

// Connects `c` for the later candidates: an irredundant binary clause as a
// pair in the list of its rarer literal, any other clause in the occurrence
// list of its rarest literal (its literals sorted by occurrences), unless
// that list is already longer than its limit or a literal was not touched.
void InternalState::subsume_connect(Clause* c, std::size_t occur_limit, std::size_t bin_limit) {
    const bool binary = c->size == 2 && !c->redundant();
    int chosen = 0;
    std::size_t chosen_length = 0;
    for (int lit : *c) {
        if (!flags(lit).has(Flags::subsume)) return;
        const std::size_t length = binary ? bins(lit).size() : occs(lit).size();
        if (chosen == 0 || length < chosen_length || (length == chosen_length && noccs(lit) > noccs(chosen))) {
            chosen = lit;
            chosen_length = length;
        }
    }
    if (binary) {
        if (chosen_length > bin_limit) return;
        const int other = (*c)[0] ^ (*c)[1] ^ chosen;
        bins(chosen).push_back(bin_t{other, c->id});
    } else {
        if (chosen_length > occur_limit) return;
        occs(chosen).push_back(c);
        auto less_noccs = [this](int a, int b) {
            const bool ua = val(a) == 0;
            const bool ub = val(b) == 0;
            if (ua != ub) return ua;
            const std::int64_t na = noccs(a);
            const std::int64_t nb = noccs(b);
            if (na != nb) return na < nb;
            return vidx(a) < vidx(b);
        };
        std::sort(c->begin(), c->end(), less_noccs);
    }
}

}  // namespace cdst
