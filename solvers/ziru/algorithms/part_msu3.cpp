/*
 * Solves unweighted MaxSAT by bringing in the soft clauses partition by partition instead of all
 * at once. Each core raises the lower bound by one and relaxes its soft clauses, which from then
 * on are limited by a cardinality bound rather than assumed to hold. PartMSU3_sequential adds
 * partitions to one growing problem with a single encoder, while PartMSU3_binary solves the leaves
 * of a tree separately and merges their encoders upwards. Both share active_softs, the record of
 * relaxed soft clauses, and call join_list to update it before rebuild_over reads it.
 */
#include "solvers/ziru/algorithms/part_msu3.h"

#include <algorithm>

#include "core/services/log.h"
#include "solvers/ziru/algorithms/support.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

namespace {

std::size_t code(glcs::Lit l) { return static_cast<std::size_t>(glcs::toInt(l)); }

}  // namespace

bool PartMSU3::init() {
    MaxSAT_Partition::init();
    init_global_timer(*this);
    partition_strategy = ziru_param::get_int(ziru_param::partition_strategy);
    graph_type = ziru_param::get_int(ziru_param::graph_type);
    return true;
}

void PartMSU3::printConfiguration() { print_Card_configuration(cardinality_encoding); }

zb::result_status PartMSU3::search() {
    // The global timer stops with the search, however it ends.
    zb::events::timer_wrapper stop_timer(global_timer.get());
    auto refuse = [](const char* text, int value) { return refuse_search("search", text, value); };
    // A formula without soft clauses counts as weighted but has no weight.
    if (maxsat_formula->problem_type == 1 && !maxsat_formula->soft_clauses.empty()) {
        return refuse("Error: Currently algorithm MSU3 does not support weighted Max SAT instances.", 0);
    }
    if (incremental_strategy != 3) return refuse("Error: No incremental strategy.", 0);
    if (cardinality_encoding != 1) {
        return refuse("Error: Currently iterative encoding in PartMSU3 only supports the Totalizer encoding (%d)",
                      cardinality_encoding);
    }
    zb::result_status r = zb::result_status::error;
    if (partition_strategy == 0 || partition_strategy == 1) {
        r = PartMSU3_sequential();
    } else if (partition_strategy == 2) {
        r = PartMSU3_binary();
    } else {
        return refuse("Error: No partition merging strategy (%d).", partition_strategy);
    }
    // Drops the second handle that rebuildSolver made; partition_solver still holds the same
    // solver.
    glcs_unit.reset();
    cut_model_to_input(*this);
    return r;
}

void PartMSU3::initRelaxation() { relax_every_soft(*this, relax_lits); }

bool PartMSU3::rebuildSolver() {
    if (!cdst_solver) partition_solver = new_glcs_solver();
    if (!partition_solver) {
        log_invalid_solver(*this);
        return false;
    }
    // The shared loaders fill the GLCS unit: it is the partition solver here.
    glcs_unit = partition_solver;
    load_hard_clauses(*this);
    load_relaxed_soft_clauses(*this);
    return encode_constraints(*this, true);
}

// Relaxation comes first, because the solver is loaded with the relaxed clauses and m_soft_of is
// indexed by their assumption literals. The table has two codes per variable and stores index + 1,
// so 0 means no soft clause.
bool PartMSU3::setup() {
    initRelaxation();
    if (!rebuildSolver()) return false;
    const auto& softs = maxsat_formula->soft_clauses;
    active_softs.resize(softs.size(), false);
    m_soft_of.assign(2 * static_cast<std::size_t>(maxsat_formula->var_count) + 2, 0);
    for (std::size_t i = 0; i < softs.size(); ++i) m_soft_of[code(softs[i].assumption_var)] = static_cast<int>(i) + 1;
    return true;
}

void PartMSU3::model_step() {
    ++sat_calls;
    const zb::zb_vector<glcs::lbool>& model = partition_solver->get_model();
    // The cost of the witness over the input's soft clauses, in the lower
    // bound's frame (soft units cancelled at setup count).
    const weight_t c = computeCostWitness(model);
    if (sat_calls == 1 || c < ub_cost) {
        maxsat_formula->model.assign_from(model);
        printBound(c);
        ub_cost = c;
    }
}

// Marks the core's soft clauses as relaxed and collects their relaxation literals. Core members
// that name no soft clause, such as literals of the cardinality bound, are skipped.
void PartMSU3::join_list(const zb::zb_vector<glcs::Lit>& core, zb::zb_vector<glcs::Lit>& join) {
    join.clear();
    for (glcs::Lit l : core) {
        const std::size_t c = code(l);
        if (c >= m_soft_of.size() || m_soft_of[c] == 0) continue;
        const auto i = static_cast<std::size_t>(m_soft_of[c] - 1);
        active_softs[i] = true;
        join.push_back(maxsat_formula->soft_clauses[i].relaxation_vars[0]);
    }
}

// Splits the soft clauses of the given partitions: those not yet relaxed are assumed to hold, the
// relaxed ones go into the objective to be counted. Bound assumptions are wiped from the list too,
// so callers append them again.
void PartMSU3::rebuild_over(const zb::zb_vector<int>& parts, zb::zb_vector<glcs::Lit>& assumptions,
                            zb::zb_vector<glcs::Lit>& objective) const {
    assumptions.clear();
    objective.clear();
    for (int p : parts) {
        for (int si : partitions[static_cast<std::size_t>(p)].sclauses) {
            const auto i = static_cast<std::size_t>(si);
            const Soft& s = maxsat_formula->soft_clauses[i];
            if (active_softs[i]) {
                objective.push_back(s.relaxation_vars[0]);
            } else {
                assumptions.push_back(~s.assumption_var);
            }
        }
    }
}

// Lets at most bound objective literals be true. With an encoding in place, new literals are
// joined in a separate step first or handed to the update, as join_first says. Without one,
// nothing is built while bound equals the objective size, since that limit excludes nothing: one
// relaxed clause with bound 1 needs no encoder, but after a second core that adds three more,
// bound 2 over four literals does.
bool PartMSU3::update_cardinality(Encoder& enc, std::int64_t bound, zb::zb_vector<glcs::Lit>& objective,
                                  zb::zb_vector<glcs::Lit>& join, zb::zb_vector<glcs::Lit>& bound_assumptions,
                                  bool join_first) {
    zb::zb_vector<glcs::Lit> none;
    if (enc.hasCardEncoding()) {
        if (join_first) {
            if (!join.empty() && !enc.joinEncoding(join, bound)) return false;
            return enc.incUpdateCardinality(none, objective, bound, bound_assumptions);
        }
        return enc.incUpdateCardinality(join, objective, bound, bound_assumptions);
    }
    if (bound != static_cast<std::int64_t>(objective.size())) {
        const bool built = enc.buildCardinality(objective, bound);
        const bool updated = enc.incUpdateCardinality(none, objective, bound, bound_assumptions);
        return built && updated;
    }
    return true;
}

// Orders the partitions greedily. The start is the one with the most clauses per variable; after
// that the partition with the strongest total link to those already taken follows, and when the
// link is 0 the ratio decides again. If A is linked to B by 0.4 and to C by 0.1, B follows A, and
// B's own link to C is then added to C's 0.1.
void PartMSU3::sortPartitions(zb::zb_vector<int>& order) {
    order.clear();
    const auto n = static_cast<std::size_t>(partition_count);
    const Graph* g = communities.graph.get();
    auto links_of = [&](int p) -> std::pair<const zb::zb_vector<int>*, const zb::zb_vector<double>*> {
        if (g == nullptr || p < 0 || static_cast<std::size_t>(p) >= g->neighbours.size()) return {nullptr, nullptr};
        return {&g->neighbours[static_cast<std::size_t>(p)], &g->weights[static_cast<std::size_t>(p)]};
    };
    zb::zb_vector<int> singles;
    // Sums the link weights from taken partitions. Taken ones sit at -1.0, which both the >= 0.0
    // tests and the search for a score above -1.0 pass over.
    std::vector<double> score(n, 0.0);  // -1.0: taken
    int current = -1;
    double link = 0.0;
    for (;;) {
        int picked = current;
        if (link != 0.0) {
            const auto [targets, ws] = links_of(current);
            if (targets != nullptr) {
                for (std::size_t e = 0; e < targets->size(); ++e) {
                    const auto t = static_cast<std::size_t>((*targets)[e]);
                    if (score[t] >= 0.0) score[t] += (*ws)[e];
                }
            }
            double best = -1.0;
            for (std::size_t i = 0; i < n; ++i) {
                if (score[i] > best) {
                    best = score[i];
                    picked = static_cast<int>(i);
                }
            }
            link = score[static_cast<std::size_t>(picked)];
        } else {
            double best = -1.0;
            int found = -1;
            for (std::size_t i = 0; i < n; ++i) {
                const Partition& part = partitions[i];
                if (score[i] < 0.0 || part.sclauses.empty()) continue;
                // A partition without variables is divided by 1, so the ratio stays finite.
                const double vars = part.vars.empty() ? 1.0 : static_cast<double>(part.vars.size());
                const double ratio = static_cast<double>(part.sclauses.size() + part.hclauses.size()) / vars;
                if (ratio > best) {
                    best = ratio;
                    found = static_cast<int>(i);
                }
            }
            if (found >= 0) {
                picked = found;
                // The heaviest link to a partition not yet taken decides whether the next round
                // follows links or falls back to the ratio.
                link = 0.0;
                const auto [targets, ws] = links_of(found);
                if (targets != nullptr) {
                    for (std::size_t e = 0; e < targets->size(); ++e) {
                        const int t = (*targets)[e];
                        if (t != found && score[static_cast<std::size_t>(t)] >= 0.0) link = std::max(link, (*ws)[e]);
                    }
                }
            }
        }
        // Nothing new was found, so all candidates are taken. This also ends the loop at once when
        // there are no partitions, as both values are then -1.
        if (picked == current) {
            order.insert_to_end(singles);
            return;
        }
        // Partitions with one soft clause are held back to the end of the order, where the search
        // adds them together; those with none are left out.
        if (soft_count(picked) >= 2) {
            order.push_back(picked);
        } else if (soft_count(picked) == 1) {
            singles.push_back(picked);
        }
        score[static_cast<std::size_t>(picked)] = -1.0;
        current = picked;
    }
}

// The first solve has no assumptions and so tests the hard clauses alone. Each model then brings
// in the next partition on top of the assumptions in force, and each core rebuilds the assumptions
// over the partitions brought in so far.
zb::result_status PartMSU3::PartMSU3_sequential() {
    if (partition_count == 0) split(1, graph_type);
    printConfiguration();
    zb::zb_vector<int> order;
    if (partition_strategy == 1) sortPartitions(order);
    if (!setup()) return zb::result_status::error;
    Encoder enc(incremental_strategy, 1, 0, 0);
    enc.init_solvers(partition_solver, cdst_unit);
    zb::zb_vector<glcs::Lit> bound_assumptions;
    zb::zb_vector<glcs::Lit> assumptions;
    zb::zb_vector<glcs::Lit> objective;
    zb::zb_vector<glcs::Lit> join;
    zb::zb_vector<int> singles;
    zb::zb_vector<int> parts;
    std::size_t p = 0;
    bool singles_in = false;
    const auto count = static_cast<std::size_t>(partition_count);
    auto force_partition = [&](int part) {
        for (int si : partitions[static_cast<std::size_t>(part)].sclauses) {
            assumptions.push_back(~maxsat_formula->soft_clauses[static_cast<std::size_t>(si)].assumption_var);
        }
    };
    for (;;) {
        const zb::result_status r = search_glcs_sat_solver(partition_solver, assumptions);
        if (r == zb::result_status::sat) {
            model_step();
            if (partition_strategy == 0) {
                // Passes over partitions with fewer than two soft clauses and remembers those with
                // exactly one, to be added together after the larger ones.
                while (p < count && soft_count(static_cast<int>(p)) <= 1) {
                    if (soft_count(static_cast<int>(p)) == 1) singles.push_back(static_cast<int>(p));
                    ++p;
                }
                if (p < count) {
                    force_partition(static_cast<int>(p++));
                } else {
                    // The model just found was solved with every partition in, so no further soft
                    // clause can raise the cost.
                    if (singles_in) return zb::result_status::optimum;
                    singles_in = true;
                    for (int s : singles) force_partition(s);
                }
            } else {
                if (p >= order.size()) return zb::result_status::optimum;
                // sortPartitions puts the single-clause partitions last, so the first one met
                // means the rest can be added in one go.
                if (soft_count(order[p]) == 1) {
                    for (; p < order.size(); ++p) force_partition(order[p]);
                } else {
                    force_partition(order[p++]);
                }
            }
            continue;
        }
        if (r != zb::result_status::unsat) return stopped_search_status(*this, r);
        ++lb_cost;
        ++unsat_calls;
        if (sat_calls == 0) return zb::result_status::unsat;
        // The stored model may already match the lower bound before all partitions are in, which
        // ends the search early.
        if (lb_cost == ub_cost) return zb::result_status::optimum;
        const zb::zb_vector<glcs::Lit> core(partition_solver->get_conflict_list());
        core_size_sum += core.size();
        if (core.empty()) return zb::result_status::unsat;
        join_list(core, join);
        parts.clear();
        if (partition_strategy == 0) {
            // Only partitions already brought in may appear: the larger ones before p, and the
            // singles once they have been added.
            for (std::size_t i = 0; i < p; ++i) {
                if (soft_count(static_cast<int>(i)) >= 2) parts.push_back(static_cast<int>(i));
            }
            if (singles_in) parts.insert_to_end(singles);
        } else {
            for (std::size_t i = 0; i < p; ++i) parts.push_back(order[i]);
        }
        rebuild_over(parts, assumptions, objective);
        // The offset is part of lb_cost but not of the relaxed literals being counted: with offset
        // 2 and lb_cost 5 the bound is 3.
        const auto bound = static_cast<std::int64_t>(lb_cost - lowerBoundOffset());
        if (!update_cardinality(enc, bound, objective, join, bound_assumptions, false)) {
            return zb::result_status::error;
        }
        assumptions.insert_to_end(bound_assumptions);
    }
}

// The queue starts with the leaves, and a parent enters it only when its second child is solved. A
// node assumes just the soft clauses of its own partitions, so its cores count for that part alone
// and the lower bounds of two children can be added. The search ends at a node without a parent or
// as soon as lb_cost meets ub_cost.
zb::result_status PartMSU3::PartMSU3_binary() {
    if (partition_count == 0) split(1, graph_type);
    printConfiguration();
    std::deque<std::shared_ptr<TreeNode>> queue;
    computeGuideTree(queue);
    if (!setup()) return zb::result_status::error;
    // Runs after setup because the encoders need partition_solver. Only leaves get an encoder
    // here; a null encoder on another node marks that none of its children has finished.
    for (auto& leaf : queue) {
        leaf->encoder = std::make_shared<Encoder>(incremental_strategy, cardinality_encoding, 0, 0);
        leaf->encoder->init_solvers(partition_solver, cdst_unit);
        leaf->assumptions = std::make_shared<zb::zb_vector<glcs::Lit>>();
    }
    zb::zb_vector<glcs::Lit> v;
    zb::zb_vector<glcs::Lit> objective;
    zb::zb_vector<glcs::Lit> join;
    zb::zb_vector<glcs::Lit> none;
    std::shared_ptr<TreeNode> c;
    // The active relaxation literals of some partitions.
    auto active_of = [&](const zb::zb_vector<int>& parts, std::size_t from, std::size_t to,
                         zb::zb_vector<glcs::Lit>& out) {
        out.clear();
        for (std::size_t k = from; k < to; ++k) {
            for (int si : partitions[static_cast<std::size_t>(parts[k])].sclauses) {
                if (active_softs[static_cast<std::size_t>(si)]) {
                    out.push_back(maxsat_formula->soft_clauses[static_cast<std::size_t>(si)].relaxation_vars[0]);
                }
            }
        }
    };
    auto take_next = [&]() {
        c = queue.front();
        queue.pop_front();
        rebuild_over(c->partition_indexes, v, objective);
        v.insert_to_end(*c->assumptions);
    };
    for (;;) {
        const zb::result_status r = search_glcs_sat_solver(partition_solver, v);
        if (r == zb::result_status::unsat) {
            if (sat_calls == 0) return zb::result_status::unsat;
            const zb::zb_vector<glcs::Lit> core(partition_solver->get_conflict_list());
            if (core.empty() || !c) return zb::result_status::unsat;
            // Raised before the update below, which takes the node's new count as its bound.
            ++c->lower_bound;
            ++lb_cost;
            ++unsat_calls;
            if (lb_cost == ub_cost) return zb::result_status::optimum;
            core_size_sum += core.size();
            join_list(core, join);
            rebuild_over(c->partition_indexes, v, objective);
            // The literals of the previous, tighter bound are dropped before the list is filled
            // for the new one.
            if (c->encoder->hasCardEncoding()) c->assumptions->clear();
            if (!update_cardinality(*c->encoder, c->lower_bound, objective, join, *c->assumptions, true)) {
                return zb::result_status::error;
            }
            v.insert_to_end(*c->assumptions);
            continue;
        }
        if (r != zb::result_status::sat) return stopped_search_status(*this, r);
        model_step();
        if (sat_calls == 1) {
            // No partition holds a soft clause: the hard part's model is optimal.
            if (queue.empty()) return zb::result_status::optimum;
            take_next();
            continue;
        }
        std::shared_ptr<TreeNode> parent = c->parent;
        if (!parent) return zb::result_status::optimum;
        bool ok = true;
        // The first child to finish hands its encoder and assumptions to the parent and waits
        // there; the second child finds them and does the merge.
        if (!parent->encoder) {
            parent->encoder = c->encoder;
            parent->assumptions = c->assumptions;
        } else {
            queue.push_back(parent);
            active_of(parent->partition_indexes, 0, parent->partition_indexes.size(), objective);
            // parent->lower_bound still holds only the first child's count, so children with 2 and
            // 3 cores give a bound of 5.
            const std::int64_t b = c->lower_bound + parent->lower_bound;
            const bool mine = c->encoder->hasCardEncoding();
            const bool theirs = parent->encoder->hasCardEncoding();
            if (mine && theirs) {
                ok = parent->encoder->addCardinality(*c->encoder, b);
                parent->assumptions->clear();
                parent->encoder->incUpdateCardinality(none, objective, b, *parent->assumptions);
            } else if (mine || theirs) {
                // The part without an encoding joins the one that has it.
                zb::zb_vector<glcs::Lit> a;
                const auto& idx = parent->partition_indexes;
                const std::size_t own = c->partition_indexes.size();
                if (mine) {
                    // The parent's index list holds one child's partitions after the other's, so
                    // the sibling is the slice that c does not cover. For {0, 1, 2} and c = {0, 1}
                    // it starts at position 2; for c = {2} it is the first two positions.
                    const bool c_first = !idx.empty() && !c->partition_indexes.empty() && idx[0] == c->partition_indexes[0];
                    if (c_first) {
                        active_of(idx, own, idx.size(), a);
                    } else {
                        active_of(idx, 0, idx.size() - own, a);
                    }
                    parent->encoder = c->encoder;
                    parent->assumptions = c->assumptions;
                } else {
                    active_of(c->partition_indexes, 0, own, a);
                }
                // With no relaxed literals to join, that child found no cores, so b equals the
                // bound already assumed and the lists stay as they are.
                if (!a.empty()) {
                    parent->assumptions->clear();
                    const bool joined = parent->encoder->joinEncoding(a, b);
                    const bool updated = parent->encoder->incUpdateCardinality(none, objective, b, *parent->assumptions);
                    ok = joined && updated;
                }
            }
        }
        // Done for both children, so the parent starts with the sum of their counts. The child's
        // handles are then released; the parent keeps its own.
        parent->lower_bound += c->lower_bound;
        c->encoder.reset();
        c->assumptions.reset();
        c.reset();
        if (!ok) return zb::result_status::error;
        if (queue.empty()) return zb::result_status::optimum;
        take_next();
    }
}

}  // namespace omsat
