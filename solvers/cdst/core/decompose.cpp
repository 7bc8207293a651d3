// Equivalent-literal substitution: the strongly connected components of the
// binary implication graph (found iteratively, no recursion) are equivalence
// classes; every literal is replaced by its class representative (the
// literal of the smallest variable) in all clauses, and each equivalence is
// kept on the extension stack. A class with a literal and its negation makes
// the formula unsatisfiable.
#include <climits>

#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/core/proof.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

namespace {

struct DFS {
    unsigned idx = 0;
    unsigned min = 0;
};

constexpr unsigned c_finished = UINT_MAX;

}  // namespace

void InternalState::mark_removed(const Clause* c, int except) {
    for (int lit : *c) {
        if (lit == except) continue;
        set_elim_mark(lit);
        Flags& f = flags(lit);
        const std::uint32_t b = lit < 0 ? Flags::block_pos : Flags::block_neg;
        if (!f.has(b)) {
            f.set(b);
            ++stats.mark_block;
        }
    }
}

// The binary clauses leading from `from` to `to` (l -> ... -> to, each edge
// a binary clause (-x | y)) in the order a checker needs them once `to` is
// false: the clause next to `to` first. Empty when there is no path.
void InternalState::binary_path_chain(int from, int to, zb::zb_vector<unsigned>& out) {
    zb::zb_vector<int> bfs;
    zb::zb_vector<Clause*> via(2 * var_capacity, nullptr);
    zb::zb_vector<int> previous(2 * var_capacity, 0);
    zb::zb_vector<char> reached(2 * var_capacity, 0);
    bfs.push_back(from);
    reached[vlit(from)] = 1;
    for (std::size_t i = 0; i < bfs.size(); ++i) {
        const int l = bfs[i];
        if (l == to) break;
        for (const Watch& w : watch_list(-l)) {
            if (w.size != 2 || w.clause->garbage()) continue;
            const int k = w.blocking_literal;
            if (reached[vlit(k)] != 0) continue;
            reached[vlit(k)] = 1;
            via[vlit(k)] = w.clause;
            previous[vlit(k)] = l;
            bfs.push_back(k);
        }
    }
    if (reached[vlit(to)] == 0) return;
    for (int l = to; l != from; l = previous[vlit(l)]) out.push_back(via[vlit(l)]->id);
}

// The working tables of one substitution round: per literal its class
// representative (0: itself) and, with chains, the next literal towards the
// representative, the binary clause of that step and its component.
struct Decomposition {
    explicit Decomposition(std::size_t n, bool with_chains) : reprs(n, 0), chains(with_chains) {
        if (chains) {
            toward.resize(n, 0);
            toward_clause.resize(n, nullptr);
            component.resize(n, 0);
        }
    }

    int repr_of(int lit) const {
        const int r = reprs[InternalState::vlit(lit)];
        return r == 0 ? lit : r;
    }

    zb::zb_vector<int> reprs;
    bool chains;
    zb::zb_vector<int> toward;
    zb::zb_vector<Clause*> toward_clause;
    zb::zb_vector<int> component;
};

bool InternalState::decompose_round() {
    if (!cdst_param::get_bool(param_id::decompose_use) || inconsistent || terminated_asynchronously()) return false;
    start_simplifier(profile_module::decompose, mode_decompose);
    ++stats.decompositions;
    Decomposition dec(2 * (static_cast<std::size_t>(max_var) + 1), lrat());
    const std::int64_t substituted = decompose_find_classes(dec);
    stats.substituted_literals += substituted;
    const bool found_short = substituted > 0 && !inconsistent && decompose_rewrite_clauses(dec);
    if (!inconsistent && propagated < trail.size() && !propagate()) learn_empty_clause();
    decompose_substitute(dec);
    flush_all_occs_and_watches();
    const bool success = inconsistent || (substituted > 0 && found_short);
    if (opts.report_all || success) report('d');
    stop_simplifier(profile_module::decompose, mode_decompose);
    return success;
}

void InternalState::decompose() {
    const auto rounds = cdst_param::get_int(param_id::decompose_rounds);
    for (int round = 0; round < rounds; ++round)
        if (!decompose_round()) break;
}

// The strongly connected components of the binary implication graph, by an
// iterative depth-first search; each finished component gets its
// representative. Returns the number of literals that get a representative
// other than themselves; a component with a literal and its negation makes
// the formula inconsistent.
std::int64_t InternalState::decompose_find_classes(Decomposition& dec) {
    const std::size_t n = dec.reprs.size();
    zb::zb_vector<DFS> dfs(n);
    zb::zb_vector<int> work;
    zb::zb_vector<int> scc;
    unsigned visits = 0;
    std::int64_t substituted = 0;
    auto active_lit = [this](int lit) { return flags(lit).active_var(); };

    for (int idx = 1; idx <= max_var && !inconsistent; ++idx) {
        if (!active_lit(idx)) continue;
        for (const int root : {-idx, idx}) {
            if (inconsistent || dfs[vlit(root)].min == c_finished) continue;
            work.push_back(root);
            while (!work.empty() && !inconsistent) {
                const int p = work.back();
                DFS& d = dfs[vlit(p)];
                if (d.min == c_finished) {
                    work.pop_back();
                    continue;
                }
                if (d.idx != 0) {
                    work.pop_back();
                    unsigned lowest = d.min;
                    for (const Watch& w : watch_list(-p)) {
                        if (w.size != 2 || w.clause->garbage() || !active_lit(w.blocking_literal)) continue;
                        const unsigned m = dfs[vlit(w.blocking_literal)].min;
                        if (m < lowest) lowest = m;
                    }
                    if (lowest != d.idx) {
                        d.min = lowest;
                        continue;
                    }
                    // p closes a component: the members above it on `scc`.
                    std::size_t bottom = scc.size();
                    int repr = p;
                    bool contradiction = false;
                    while (bottom > 0) {
                        const int member = scc[--bottom];
                        if (member == -p) contradiction = true;
                        if (vidx(member) < vidx(repr)) repr = member;
                        if (member == p) break;
                    }
                    if (contradiction) {
                        if (lrat()) binary_path_chain(p, -p, lrat_chain);
                        assign_unit(-p);
                        if (!propagate()) learn_empty_clause();
                        if (!inconsistent) learn_empty_clause();
                        lrat_chain.clear();
                        break;
                    }
                    for (std::size_t i = bottom; i < scc.size(); ++i) {
                        const int member = scc[i];
                        dfs[vlit(member)].min = c_finished;
                        if (frozen(member)) {
                            dec.reprs[vlit(member)] = member;
                        } else {
                            dec.reprs[vlit(member)] = repr;
                            if (member != repr) ++substituted;
                        }
                    }
                    if (dec.chains) decompose_paths_to_representative(dec, scc, bottom, p, repr, work);
                    scc.resize(bottom);
                } else {
                    d.idx = d.min = ++visits;
                    scc.push_back(p);
                    for (const Watch& w : watch_list(-p)) {
                        if (w.size != 2 || w.clause->garbage()) continue;
                        const int k = w.blocking_literal;
                        if (active_lit(k) && dfs[vlit(k)].idx == 0) work.push_back(k);
                    }
                }
            }
            work.clear();
        }
    }
    return substituted;
}

// For the component of `scc` from `bottom` (closed by `p`), the steps from
// each member towards `repr`: breadth first from the representative over
// reversed edges, y -> x being the binary clause (-y | x). `work` is the
// search stack; its entries are kept.
void InternalState::decompose_paths_to_representative(Decomposition& dec, const zb::zb_vector<int>& scc,
                                                      std::size_t bottom, int p, int repr, zb::zb_vector<int>& work) {
    for (std::size_t i = bottom; i < scc.size(); ++i) dec.component[vlit(scc[i])] = p;
    work.push_back(0);  // keeps the depth-first stack apart
    const std::size_t base = work.size();
    work.push_back(repr);
    dec.toward[vlit(repr)] = repr;
    for (std::size_t i = base; i < work.size(); ++i) {
        const int x = work[i];
        for (const Watch& w : watch_list(x)) {
            if (w.size != 2 || w.clause->garbage()) continue;
            const int y = -w.blocking_literal;
            if (dec.component[vlit(y)] != p || dec.toward[vlit(y)] != 0) continue;
            dec.toward[vlit(y)] = x;
            dec.toward_clause[vlit(y)] = w.clause;
            work.push_back(y);
        }
    }
    work.resize(base - 1);
}

// Every clause with a substituted literal is rewritten over the
// representatives: satisfied ones are dropped (after the loop), empty ones
// make the formula inconsistent, units are assigned, and the rest keep their
// place (same watched literals) or are replaced. True when a unit or a
// binary clause came out.
bool InternalState::decompose_rewrite_clauses(const Decomposition& dec) {
    bool found_short = false;
    zb::zb_vector<Clause*> postponed;
    zb::zb_vector<int> chained;
    zb::zb_vector<unsigned> path;
    const std::size_t count = clauses.size();
    for (std::size_t i = 0; i < count && !inconsistent; ++i) {
        Clause* c = clauses[i];
        if (c->garbage()) continue;
        bool changes = false;
        for (int lit : *c)
            if (dec.repr_of(lit) != lit) changes = true;
        if (!changes) continue;
        bool satisfied = false;
        for (int lit : *c) {
            const int r = dec.repr_of(lit);
            if (fixed(lit) > 0 || fixed(r) > 0) {
                satisfied = true;
                break;
            }
            if (dec.chains) {
                if (fixed(lit) < 0) {
                    lrat_chain.push_back(unit_ids[vlit(-lit)]);
                } else if (r != lit && !flags(lit).has(lit < 0 ? Flags::decompose_neg : Flags::decompose_pos)) {
                    flags(lit).set(lit < 0 ? Flags::decompose_neg : Flags::decompose_pos);
                    chained.push_back(lit);
                    if (fixed(r) < 0) lrat_chain.push_back(unit_ids[vlit(-r)]);
                    path.clear();
                    for (int l = lit; l != r; l = dec.toward[vlit(l)]) path.push_back(dec.toward_clause[vlit(l)]->id);
                    lrat_chain.insert(lrat_chain.end(), path.rbegin(), path.rend());
                }
            }
            if (fixed(lit) < 0 || fixed(r) < 0) continue;
            const int m = marked(r);
            if (m > 0) continue;
            if (m < 0) {
                satisfied = true;
                break;
            }
            mark(r);
            clause.push_back(r);
        }
        for (int lit : chained) flags(lit).clear(lit < 0 ? Flags::decompose_neg : Flags::decompose_pos);
        chained.clear();
        if (dec.chains) lrat_chain.push_back(c->id);
        for (int lit : clause) unmark(lit);
        if (satisfied) {
            postponed.push_back(c);
        } else if (clause.empty()) {
            learn_empty_clause();
        } else if (clause.size() == 1) {
            assign_unit(clause[0]);
            mark_garbage(c);
            found_short = true;
        } else if (clause[0] == (*c)[0] && clause[1] == (*c)[1]) {
            if (decompose_rewrite_in_place(c)) found_short = true;
        } else {
            Clause* d = new_clause_as(c);
            clauses[i] = d;
            clauses.back() = c;
            mark_garbage(c);
            if (d->size == 2) found_short = true;
        }
        clause.clear();
        lrat_chain.clear();
    }
    if (!inconsistent)
        for (Clause* c : postponed) mark_garbage(c);
    return found_short;
}

// `c` becomes the literals of `clause`, whose first two are its watched
// ones: the proof gets the rewritten clause, the tail is replaced and the
// clause shrinks. True when it shrank to a binary clause.
bool InternalState::decompose_rewrite_in_place(Clause* c) {
    bool found_short = false;
    if (!c->redundant()) mark_removed(c, 0);
    if (proof) {
        raw_clause rewritten;
        rewritten.id = ++clause_id;
        rewritten.literals.assign(clause.begin(), clause.end());
        if (lrat()) {
            proof->add_derived_clause(rewritten, lrat_chain);
        } else {
            proof->add_derived_clause(rewritten);
        }
        proof->delete_clause(*c);
        c->id = rewritten.id;
    }
    const auto size = static_cast<int>(clause.size());
    for (int k = 2; k < size; ++k) (*c)[k] = clause[static_cast<std::size_t>(k)];
    if (size < c->size) {
        shrink_clause(c, size);
        if (size == 2) found_short = true;
    } else if (!c->redundant() || c->keep() || (c->glue <= limits.kept_glue && c->size <= limits.kept_size)) {
        mark_added(c);
    }
    if (c->size == 2) {
        for (int k = 0; k < 2; ++k) {
            for (Watch& w : watch_list((*c)[k])) {
                if (w.clause != c) continue;
                w.size = 2;
                w.blocking_literal = (*c)[1 - k];
            }
        }
    }
    return found_short;
}

// Every active variable with another representative is substituted (unless
// the representative is fixed) and its equivalence kept on the extension
// stack as two binary clauses.
void InternalState::decompose_substitute(const Decomposition& dec) {
    for (int idx = 1; idx <= max_var && !inconsistent; ++idx) {
        if (!flags(idx).active_var()) continue;
        const int r = dec.repr_of(idx);
        if (r == idx) continue;
        if (fixed(r) == 0) mark_substituted(idx);
        if (external != nullptr) {
            external->push_binary_clause_on_extension_stack(-idx, r);
            external->push_binary_clause_on_extension_stack(idx, -r);
        }
    }
}

}  // namespace cdst
