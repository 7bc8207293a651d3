// Techniques built on the positive-reduct checks: label redundancy (d),
// clause redundancy (D), model-cutting redundancy (M) and UP-literal
// redundancy (L).
#include <algorithm>
#include <limits>
#include <random>

#include "solvers/ziru/prepro/preprocessor.h"

namespace mxpr {

namespace {

// v must be ascending, or the binary search can miss an entry that is there.
bool has(const vec<int>& v, int x) { return std::binary_search(v.begin(), v.end(), x); }

// Number of literals two ascending clauses share.
std::size_t overlap(const vec<int>& a, const vec<int>& b) {
    // Walks both lists once, so the work is at most the sum of their lengths: {2, 5, 8} and {5, 7,
    // 8} share 2.
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t n = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            ++n;
            ++i;
            ++j;
        } else if (a[i] < b[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    return n;
}

// Sum of the two smallest weights of a candidate list of at least two.
weight_t twoSmallest(const vec<std::pair<weight_t, int>>& list) {
    // Both start at the largest value so that the first two entries replace them. With fewer
    // entries that value would stay in the sum, which is why callers check the size first. Equal
    // weights count separately: 3 and 3 give 6.
    weight_t a = std::numeric_limits<weight_t>::max();
    weight_t b = a;
    for (const auto& [w, x] : list) {
        if (w < a) {
            b = a;
            a = w;
        } else if (w < b) {
            b = w;
        }
    }
    return a + b;
}

}  // namespace

// Tries each label literal and returns how many were fixed. The sign of tryREDOnLit tells the two
// kinds of success apart: positive when added clauses made the clauses with the negated literal
// superfluous, negative when the groups were proved within the label's weight.
int Preprocessor::doLabelRED() {
    log.startTechnique(Log::label_red);
    prepareSatSolver();
    stats["doLabelRED"] += 1;
    // Adding 0 creates the keys, so the counters exist even when nothing is found.
    for (const char* key :
         {"red_literals", "red_labels", "red_labels_a", "red_labels_b", "added_reduct_clauses",
          "reduct_clause_size_before_trimming", "reduct_clause_size_after_trimming", "trimmed_reduct_clauses",
          "trim_reduct_clause_conflicts", "check_filtered_positive_reduct_size",
          "check_filtered_positive_reduct_timeout", "check_filtered_positive_reduct_timeout_size",
          "check_filtered_positive_reduct_sat", "check_filtered_positive_reduct_sat_size",
          "check_filtered_positive_reduct_unsat", "check_filtered_positive_reduct_unsat_size", "redundant_clauses",
          "extended_good", "extended_bad", "trimmed_filtered_good", "trimmed_filtered_bad",
          "trimmed_filtered_f2_good", "trimmed_filtered_f2_bad", "filtered_good", "filtered_f2_good"}) {
        stats[key] += 0;
    }
    int a = 0;
    int b = 0;
    for (int i = 0; i < 2 * instance.vars; ++i) {
        if (!log.requestTime(Log::label_red)) {
            log.stopTechnique(Log::label_red);
            // Records the share of literals scanned before time ran out: literal 10 with 20
            // variables gives 0.25. A complete scan adds 1 instead.
            stats["LabelRed_timeouts_pos"] +=
                static_cast<double>(static_cast<float>(i) * 0.5F / static_cast<float>(instance.vars));
            return a + b;
        }
        if (!instance.isLitLabel(i)) continue;
        const int r = tryREDOnLit(i);
        if (r > 0) {
            stats["red_labels"] += 1;
            stats["red_labels_a"] += 1;
            ++a;
        } else if (r < 0) {
            stats["red_labels"] += 1;
            stats["red_labels_b"] += 1;
            ++b;
        }
    }
    stats["LabelRed_timeouts_pos"] += 1;
    log.stopTechnique(Log::label_red);
    return a + b;
}

// Splits the clauses that contain the negation of l into k groups and keeps, per group, the
// literals common to all its clauses. first holds (cost, literal) pairs within the limit, second
// the label literals at any cost. The result is 0 as soon as a group has fewer than two candidates
// or the groups' two cheapest add up to more than the limit. With limit 5 and costs {0, 2, 4} and
// {1, 3}, the sum is 2 + 4 = 6, so it fails.
int Preprocessor::findREDPartitionForLit(int l, std::size_t k, red_partition& partition, weight_t limit) {
    // A copy, because choosing seeds reorders the list.
    vec<int> L = instance.litClauses[l ^ 1];
    const std::size_t m = L.size();
    if (m < k || k == 0) return 0;
    partition.assign(k, red_group{});
    weight_t total = 0;
    std::size_t previous = 0;
    for (std::size_t d = 0; d < k; ++d) {
        // The first seed is simply the first clause. When k equals m each clause forms its own
        // group, so there is nothing to choose.
        if (d >= 1 && k < m) {
            // The clause that overlaps the chosen seeds least.
            std::size_t best = 1000000000;
            std::size_t at = d;
            for (std::size_t j = d; j < m; ++j) {
                std::size_t worst = 0;
                for (std::size_t s = 0; s < d; ++s) {
                    worst = std::max(worst, overlap(instance.clauses[L[s]].lits, instance.clauses[L[j]].lits));
                }
                if (worst < best) {
                    best = worst;
                    at = j;
                }
                // Each step compares with more seeds and has fewer clauses to pick from, so the
                // smallest overlap cannot fall below the previous step's. Once that value is
                // reached, the rest of the scan cannot improve on it.
                if (best == previous) break;
            }
            previous = best;
            std::swap(L[d], L[at]);
        }
        red_group& g = partition[d];
        for (int x : instance.clauses[L[d]].lits) {
            if (x == (l ^ 1)) continue;
            // Literals of plain variables are free. A label literal costs its weight; if that
            // alone exceeds the limit it is left out of first but stays in second.
            if (instance.labelMask[x >> 1] == 0) {
                g.first.emplace_back(0, x);
                continue;
            }
            const weight_t w = instance.labelWeight(x >> 1, 0);
            if (w <= limit) g.first.emplace_back(w, x);
            g.second.push_back(x);
        }
        if (g.first.size() < 2) return 0;
        total += twoSmallest(g.first);
        if (total > limit) return 0;
    }
    // Each remaining clause joins the group whose seed it shares the most literals with, the first
    // one on a tie, and the group's candidates shrink to those the clause also has. The group's
    // share of total has to be read before the erase: costs {0, 3, 5} that lose the 3 change the
    // share from 3 to 5.
    for (std::size_t pos = k; pos < m; ++pos) {
        const vec<int>& c = instance.clauses[L[pos]].lits;
        std::size_t g = 0;
        std::size_t most = 0;
        for (std::size_t s = 0; s < k; ++s) {
            const std::size_t o = overlap(instance.clauses[L[s]].lits, c);
            if (s == 0 || o > most) {
                most = o;
                g = s;
            }
        }
        red_group& group = partition[g];
        const weight_t old = twoSmallest(group.first);
        std::erase_if(group.first, [&](const std::pair<weight_t, int>& e) { return !has(c, e.second); });
        if (group.first.size() < 2) return 0;
        total = total - old + twoSmallest(group.first);
        if (total > limit) return 0;
        std::erase_if(group.second, [&](int x) { return !has(c, x); });
    }
    // The proof loop in tryREDOnLit stops at the first group that fails, so putting groups with
    // few candidates first lets a failure show early.
    std::stable_sort(partition.begin(), partition.end(),
                     [](const red_group& a, const red_group& b) { return a.first.size() < b.first.size(); });
    return total == 0 ? 2 : 1;
}

// Tries to show that l can be fixed to true. W is what may be spent: the weight if l is a label
// literal, 0 for a plain variable; a literal whose negation is a label is refused. Returns k when
// added clauses cover every clause with the negation, -k when the groups were proved within W, and
// 0 when l was not fixed. Clauses added on the way stay in the instance even if the result is 0.
int Preprocessor::tryREDOnLit(int l) {
    weight_t W = 0;
    if (instance.isLitLabel(l)) {
        W = instance.labelWeight(l >> 1, 0);
    } else if (instance.isLitLabel(l ^ 1)) {
        return 0;
    }
    const std::size_t n = instance.litClauses[l ^ 1].size();
    if (n == 0 || opt.LRED_maxUNSATReductChecksPerLabel == 0) return 0;
    // Only failed checks use this up, and it is shared by all values of k. Reaching 0 ends the
    // whole attempt.
    int budget = opt.LRED_maxUNSATReductChecksPerLabel;
    // Fewer than one group is no partition: such values count as one.
    std::size_t k = std::min(static_cast<std::size_t>(std::max(1, opt.LRED_minPartitions)), n);
    const Log::Technique tech = log.currentTechnique;
    // An even literal holds when its variable is true, so the lowest bit gives the value. The
    // solver gets the same fact as a unit clause so that later checks take it into account.
    auto fixLabel = [&] {
        satSolver->addClause1(l);
        log.removeClause(setVariable(l >> 1, (l & 1) == 0));
        log.removeLabel(1);
    };
    for (;;) {
        red_partition partition;
        const int r = findREDPartitionForLit(l, k, partition, W);
        if (r != 0) {
            vec<int> paid;
            weight_t cost = 0;
            if (r == 2) {
                // Every group has two free candidates: prove the clause of
                // its free candidates redundant and add it.
                vec<char> done(partition.size(), 0);
                // A group whose free literals fail the check reserves its first paid candidate and
                // charges it to cost at once. When cost passes W the loop ends, and groups not yet
                // tested stay in the partition.
                for (std::size_t p = 0; p < partition.size(); ++p) {
                    if (!log.requestTime(tech)) return 0;
                    vec<int> R;
                    const std::pair<weight_t, int>* first = nullptr;
                    for (const auto& e : partition[p].first) {
                        if (e.first == 0) {
                            R.push_back(e.second);
                        } else if (first == nullptr) {
                            first = &e;
                        }
                    }
                    if (checkExtendedPositiveReduct(R, partition[p].second, {})) {
                        const std::size_t before = R.size();
                        log.removeClause(trimReductClause(R));
                        stats["redundant_clauses"] += 1;
                        // An empty result adds no clause and leaves the group unmarked, so it is
                        // carried over to the remaining groups.
                        if (R.empty()) {
                            stats["trim_reduct_clause_conflicts"] += 1;
                            continue;
                        }
                        stats["added_reduct_clauses"] += 1;
                        if (R.size() < before) {
                            stats["trimmed_reduct_clauses"] += 1;
                            stats["reduct_clause_size_before_trimming"] += static_cast<double>(before);
                            stats["reduct_clause_size_after_trimming"] += static_cast<double>(R.size());
                        }
                        // has and overlap read clause literals as ascending lists.
                        std::sort(R.begin(), R.end());
                        instance.addClause(R, {});
                        satSolver->addClause(R);
                        done[p] = 1;
                        continue;
                    }
                    if (--budget == 0) return 0;
                    if (first != nullptr) {
                        paid.push_back(first->second);
                        cost += first->first;
                    }
                    if (cost > W) break;
                }
                red_partition rest;
                for (std::size_t p = 0; p < partition.size(); ++p) {
                    if (done[p] == 0) rest.push_back(std::move(partition[p]));
                }
                partition = std::move(rest);
            }
            if (partition.empty()) {
                // Every clause with ¬l is subsumed by an added clause.
                const vec<int> occurrences = instance.litClauses[l ^ 1];
                // Runs over a copy, so removals cannot disturb the loop.
                for (int c : occurrences) instance.removeClause(c);
                fixLabel();
                return static_cast<int>(k);
            }
            // Every remaining group must now be proved with all costs together within W. Sorting
            // paid lets has recognise the reserved candidates, which were charged before and are
            // not charged again.
            bool proved = cost <= W;
            std::sort(paid.begin(), paid.end());
            for (std::size_t p = 0; p < partition.size() && proved; ++p) {
                proved = false;
                vec<int> R;
                // Candidates join R in clause order, with a check after each paid one. With W = 6
                // and costs 0, 2, 3, the first check covers the free literal and the 2, and the
                // second adds the 3 at a total of 5. A further 4 in the next group would make 9,
                // which ends the attempt for this k.
                for (const auto& [w, x] : partition[p].first) {
                    if (!log.requestTime(tech)) return 0;
                    if (w == 0) {
                        R.push_back(x);
                        continue;
                    }
                    if (!has(paid, x)) {
                        cost += w;
                        if (cost > W) break;
                    }
                    R.push_back(x);
                    if (checkExtendedPositiveReduct(R, partition[p].second, {})) {
                        proved = true;
                        break;
                    }
                    if (--budget == 0) return 0;
                }
            }
            if (proved) {
                // The reducts proved in this branch are not added as clauses; only l is fixed.
                fixLabel();
                return -static_cast<int>(k);
            }
        }
        // k doubles until there is one group per clause: from 1 with n = 5 it runs through 1, 2, 4
        // and 5. Smaller groups tend to share more literals, but there are more of them to pay
        // for.
        if (k >= n) return 0;
        k = std::min(2 * k, n);
    }
}

int Preprocessor::doClauseRED() {
    log.startTechnique(Log::clause_red);
    prepareSatSolver();
    int result = 0;
    for (std::size_t i = 0; i < instance.clauses.size(); ++i) {
        if (!log.requestTime(Log::clause_red)) break;
        // Each try builds a new solver over the other hard clauses, so only clauses of at least 20
        // literals get one.
        if (instance.clauseRemoved[i] == 0 && instance.clauses[i].lits.size() >= 20) result += tryREDOnClause(i);
    }
    log.stopTechnique(Log::clause_red);
    return result;
}

// Returns 1 if the clause was removed. The member satSolver is replaced, and afterwards it lacks
// this clause whether or not the clause was removed, so code that needs all clauses must prepare
// the solver again.
int Preprocessor::tryREDOnClause(std::size_t c) {
    const int ci = static_cast<int>(c);
    vec<int> C;
    for (int x : instance.clauses[ci].lits) {
        if (instance.labelMask[x >> 1] == 0) C.push_back(x);
    }
    // The check runs against the other live hard clauses: with the clause
    // itself in the solver, its negation would fail at once and every
    // satisfied clause would be filtered out of the reduct.
    satSolver = std::make_shared<glcs::solver_wrapper>("Preprocessor");
    satSolver->init();
    satSolver->reserve_vars(static_cast<unsigned long>(instance.vars));
    satSolver->set_time_limit(opt.timeLimit);
    for (std::size_t d = 0; d < instance.clauses.size(); ++d) {
        if (d != c && instance.clauseRemoved[d] == 0 && instance.clauses[d].isHard()) {
            satSolver->addClause(instance.clauses[d].lits);
        }
    }
    if (!checkFilteredPositiveReduct(C, {}, {}, false)) return 0;
    // A model that falsifies the clause takes the reduct's values on its
    // variables; they are no label variables, so the cost stays.
    vec<int> witness;
    // Variables past the end of reductModel count as false. For x = 7 the variable is 3, so true
    // gives literal 6 and false gives 7.
    for (int x : C) {
        const auto v = static_cast<std::size_t>(x >> 1);
        const bool value = v < reductModel.size() && reductModel[v];
        witness.push_back(2 * (x >> 1) + (value ? 0 : 1));
    }
    // The step is recorded before the removal because it takes the literals from the clause
    // itself.
    trace.RED(instance.clauses[ci].lits, witness);
    instance.removeClause(ci);
    log.removeClause(1);
    return 1;
}

int Preprocessor::doModelCuttingRED() {
    log.startTechnique(Log::model_red);
    int r = 0;
    if (log.requestTime(Log::model_red)) {
        prepareSatSolver();
        r = tryModelCuttingRED();
    }
    log.stopTechnique(Log::model_red);
    return r;
}

// Builds clauses from literals that one good model makes false, so an added clause rules that
// model out. Literals are fed in one at a time and modelCuttingNewLit tests a block once it is
// full. The search returns at the first block size that yields a success, and gives 0 if no model
// is found.
int Preprocessor::tryModelCuttingRED() {
    vec<bool> model;
    findGoodModel(model, opt.MRED_asearchIterLimit, opt.MRED_improveTimeLimit, opt.MRED_wlsTries,
                  opt.MRED_wlsTimeLimit);
    if (model.empty()) return 0;
    stats["modelcutting_models"] += 0;
    stats["modelcutting_clauses"] += 0;
    stats["modelcutting_clause_sizes"] += 0;
    stats["tryModelCuttingRED_modelFound"] += 1;
    std::random_device device("/dev/urandom");
    std::mt19937 engine(device());
    // The literal of v that the model makes false.
    auto cutting = [&](int v) {
        const bool value = static_cast<std::size_t>(v) < model.size() && model[static_cast<std::size_t>(v)];
        return 2 * v + (value ? 1 : 0);
    };
    // Label variables are excluded, so these clauses do not mention them.
    auto candidate = [&](int v) { return !instance.isVarRemoved(v) && instance.labelMask[v] == 0; };
    vec<int> C;
    vec<int> P;
    vec<int> U;
    // Values below 1 would never complete a block: they count as 1.
    long long size = std::max(1, opt.MRED_minLitsInClause);
    for (;;) {
        // Starting at 3 with a limit of 20, the sizes are 3, 6 and 12, and 24 ends the search. The
        // wide type keeps the doubling from overflowing before this test.
        if (size >= opt.MRED_maxLitsInClause) return 0;
        const int l = static_cast<int>(size);
        C.clear();
        P.clear();
        U.clear();
        int r = 0;
        // The model is counted once per pass, at its first success, however many clauses follow.
        auto offer = [&](int lit) {
            const int next = r + modelCuttingNewLit(C, P, U, l, lit);
            if (r == 0 && next > 0) stats["modelcutting_models"] += 1;
            r = next;
        };
        if (opt.MRED_randomizedTries > 0) {
            vec<int> Q;
            for (int v = 0; v < instance.vars; ++v) {
                if (candidate(v)) Q.push_back(cutting(v));
            }
            for (int t = 0; t < opt.MRED_randomizedTries; ++t) {
                if (!log.requestTime(Log::model_red)) return 0;
                // Shuffles in place: position p is swapped with itself or a later one, so each
                // order is equally likely. Different orders put different literals together in a
                // block.
                for (std::size_t p = 0; Q.size() >= 2 && p + 1 < Q.size(); ++p) {
                    std::uniform_int_distribution<std::size_t> pick(0, Q.size() - p - 1);
                    std::swap(Q[p], Q[p + pick(engine)]);
                }
                C.clear();
                P.clear();
                U.clear();
                if (Q.empty()) continue;
                r = 0;
                for (int q : Q) {
                    if (!log.requestTime(Log::model_red)) return r;
                    offer(q);
                }
                // Passing -1 has the last, incomplete block tested, which would otherwise be lost.
                if (!C.empty()) offer(-1);
                if (r > 0) return r;
            }
            r = 0;
        } else {
            for (int v = 0; v < instance.vars; ++v) {
                if (!log.requestTime(Log::model_red)) return r;
                if (candidate(v)) offer(cutting(v));
            }
            if (!C.empty()) offer(-1);
        }
        if (r != 0) return r;
        size *= 2;
    }
}

// Adds a literal to the current block, or with -1 tests the block as it stands. Returns 1 only
// when a test succeeds. After a test, passed or failed, all three lists are empty again for the
// next block.
int Preprocessor::modelCuttingNewLit(vec<int>& clause, vec<int>& assumptions, vec<int>& implied, int targetSize,
                                     int lit) {
    if (lit != -1) {
        // If negating the block so far already forces the negation of lit, adding lit would not
        // change what the clause says, so it is skipped. The search needs implied in ascending
        // order, hence the sort after each propagation.
        if (opt.MRED_trimBefore && has(implied, lit ^ 1)) return 0;
        clause.push_back(lit);
        if (static_cast<int>(clause.size()) != targetSize) {
            if (opt.MRED_trimBefore) {
                assumptions.push_back(lit ^ 1);
                implied.clear();
                satSolver->propagate(assumptions, implied, 0);
                std::sort(implied.begin(), implied.end());
            }
            return 0;
        }
    }
    auto reset = [&] {
        clause.clear();
        assumptions.clear();
        implied.clear();
    };
    if (!checkExtendedPositiveReduct(clause, {}, {})) {
        reset();
        return 0;
    }
    stats["modelcutting_clauses"] += 1;
    stats["modelcutting_clause_sizes"] += static_cast<double>(clause.size());
    const std::size_t before = clause.size();
    const int t = trimReductClause(clause);
    if (t != 0 && !opt.MRED_trimBefore) log.removeClause(t);
    stats["redundant_clauses"] += 1;
    if (clause.empty()) {
        stats["trim_reduct_clause_conflicts"] += 1;
    } else {
        stats["added_reduct_clauses"] += 1;
        if (clause.size() < before) {
            stats["trimmed_reduct_clauses"] += 1;
            stats["before_trimming"] += static_cast<double>(before);
            stats["after_trimming"] += static_cast<double>(clause.size());
        }
        // The negative count offsets the clause added here. Solver and instance both receive it,
        // so later blocks are tested with it in place.
        log.removeClause(-1);
        instance.addClause(clause, {});
        satSolver->addClause(clause);
    }
    reset();
    return 1;
}

int Preprocessor::doUPLitRED() {
    log.startTechnique(Log::uplit_red);
    if (!log.requestTime(Log::uplit_red)) {
        log.stopTechnique(Log::uplit_red);
        return 0;
    }
    prepareSatSolver();
    vec<std::pair<int, int>> order;
    for (int v = 0; v < instance.vars; ++v) {
        // Negated counts make the ascending sort put the most frequent variables first: 9 and 2
        // occurrences become -9 and -2. Equal counts are ordered by index.
        if (!instance.isVarRemoved(v)) order.emplace_back(-static_cast<int>(occ(v)), v);
    }
    std::sort(order.begin(), order.end());
    int sum = 0;
    for (const auto& [count, v] : order) {
        if (log.requestTime(Log::uplit_red)) sum += tryUPLitRED(2 * v);
        // If the positive literal was just fixed, the check for removed variables in tryUPLitRED
        // makes this second try return 0.
        if (log.requestTime(Log::uplit_red)) sum += tryUPLitRED(2 * v + 1);
    }
    log.stopTechnique(Log::uplit_red);
    return sum;
}

// Fixes a to true when the unit clause {a} passes the check. It is called with both polarities of
// a variable, but a literal whose negation is a label is left alone.
int Preprocessor::tryUPLitRED(int a) {
    if (instance.isLitLabel(a ^ 1) || instance.isVarRemoved(a >> 1)) return 0;
    if (!checkExtendedPositiveReduct(vec<int>{a}, {}, {})) return 0;
    // The mask is read before setVariable runs, so the log entry reflects whether this was a label
    // or a plain variable up to now.
    if (instance.labelMask[a >> 1] != 0) {
        log.removeLabel(1);
    } else {
        log.removeVariable(1);
    }
    satSolver->addClause1(a);
    log.removeClause(setVariable(a >> 1, (a & 1) == 0));
    return 1;
}

}  // namespace mxpr
