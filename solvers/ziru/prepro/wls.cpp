/*
 * Converts a weighted MaxSAT instance into flat arrays and searches it by flipping single
 * variables until time, flips or falsified clauses run out. do_search drives one run:
 * build_instance, settings, then search, which calls init once and loops over record, pick_var and
 * flip. These steps share incremental state: true_count, critical_var, score, the falsified lists
 * and the list of variables with positive score. flip and the weight changes made in pick_var
 * adjust that state in place, so nothing is recomputed between steps. Dynamic weights steer the
 * choice of flips, while record compares assignments by input weights alone.
 */
#include "solvers/ziru/prepro/wls.h"

#include <cstdlib>
#include <string>
#include <type_traits>

#include "core/base/time.h"
#include "core/services/log.h"

namespace sat_like {

namespace {

using weight_t = Wls::weight_t;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A draw in [0, 1) in single precision.
float draw() { return static_cast<float>(std::rand() % 10000000) * 1e-7F; }

// A random index below n (n > 0).
int below(int n) { return std::rand() % n; }

long long as_score(weight_t w) { return static_cast<long long>(w); }

// Takes a start in microseconds: 2500000 ticks ago gives 2.5. The subtraction is unsigned, so a
// start later than now wraps to a huge span instead of a negative one.
double seconds_since(std::uint64_t t) { return static_cast<double>(zb::get_system_time() - t) / 1e6; }

}  // namespace

// A score is the dynamic weight a flip of v would gain: the weights of the falsified clauses
// containing v minus the weights of the clauses that v alone satisfies. With one falsified clause
// of weight 3 and one of weight 5 resting on v, the score is -2.
void Wls::add_score(int v, long long delta) {
    // Wrapping addition: extreme weights must not make the arithmetic undefined.
    long long& s = score[at(v)];
    s = static_cast<long long>(static_cast<unsigned long long>(s) + static_cast<unsigned long long>(delta));
}

// Does not look at the score; callers test for a positive one first. The position check makes a
// repeated push harmless, which matters because one variable is often reached through several
// clauses.
void Wls::push_good(int v) {
    if (good_var_pos[at(v)] != -1) return;
    good_var_pos[at(v)] = good_var_fill;
    good_vars[at(good_var_fill++)] = v;
}

void Wls::remove_good(int v) {
    const int i = good_var_pos[at(v)];
    if (i == -1) return;
    const int last = good_vars[at(--good_var_fill)];
    good_vars[at(i)] = last;
    good_var_pos[at(last)] = i;
    // Must come after the line above: when v is itself the last entry, last equals v and that line
    // has just written i back into its position.
    good_var_pos[at(v)] = -1;
}

// There is no check for duplicates, so a clause may be pushed only at the moment its true_count
// becomes 0, as init and flip do.
void Wls::push_falsified(int c) {
    if (is_hard(c)) {
        falsified_hard_pos[at(c)] = falsified_hard_fill;
        falsified_hard[at(falsified_hard_fill++)] = c;
        ++falsified_hard_total;
    } else {
        falsified_soft_pos[at(c)] = falsified_soft_fill;
        falsified_soft[at(falsified_soft_fill++)] = c;
        // Sums input weights, not dynamic ones, because this total is the cost that record
        // compares. Raising or smoothing weights must not touch it.
        falsified_soft_weight += input_weight[at(c)];
    }
}

// The clause must be in its list, since its stored position is used unchecked. The last entry
// moves into the gap, so the order of the list changes on every removal.
void Wls::remove_falsified(int c) {
    if (is_hard(c)) {
        const int last = falsified_hard[at(--falsified_hard_fill)];
        const int i = falsified_hard_pos[at(c)];
        falsified_hard[at(i)] = last;
        falsified_hard_pos[at(last)] = i;
        --falsified_hard_total;
    } else {
        const int last = falsified_soft[at(--falsified_soft_fill)];
        const int i = falsified_soft_pos[at(c)];
        falsified_soft[at(i)] = last;
        falsified_soft_pos[at(last)] = i;
        falsified_soft_weight -= input_weight[at(c)];
    }
}

// Expects a fresh object: hard_count, soft_count, total_soft_weight, unit_clauses and the length
// bounds are added to or tightened here, not reset first.
void Wls::build_instance(int vars, int clauses, weight_t marker, const std::vector<litk>& lits,
                         const std::vector<int>& counts, const std::vector<weight_t>& weights) {
    const std::uint64_t t0 = zb::get_system_time();
    var_count = vars;
    clause_count = clauses;
    hard_weight_marker = marker;
    clause_literals = lits;
    // Sizes the arrays from var_count and clause_count, so it has to follow their assignment and
    // precede every indexed write below.
    allocate_memory();
    std::size_t pos = 0;
    for (int c = 0; c < clause_count; ++c) {
        clause_begin[at(c)] = pos;
        const int n = counts[at(c)];
        literal_count[at(c)] = n;
        input_weight[at(c)] = weights[at(c)];
        for (int i = 0; i < n; ++i) ++occurrence_count[at(clause_literals[pos + at(i)].var_index)];
        if (weights[at(c)] == marker) {
            has_hard = 1;
            ++hard_count;
        } else {
            ++soft_count;
            total_soft_weight += weights[at(c)];
            if (weights[at(c)] != 1) is_weighted = 1;
        }
        if (n == 1) {
            unit_clauses.push_back(clause_literals[pos]);
            ++unit_clause_count;
        }
        if (n > max_clause_length) max_clause_length = n;
        if (n < min_clause_length) min_clause_length = n;
        // Steps over the n literals and the sentinel: a clause of 3 literals at offset 0 puts the
        // next one at 4. A count that disagrees with the sentinel's place would shift every later
        // clause.
        pos += at(n) + 1;
    }
    // Occurrences in clause order, each variable's list followed by a sentinel.
    std::size_t total = 0;
    for (int v = 1; v <= var_count; ++v) {
        var_begin[at(v)] = total;
        // The extra slot is the variable's sentinel. Occurrence counts 2, 0 and 1 give the offsets
        // 0, 3 and 4 and a total of 6 slots.
        total += at(occurrence_count[at(v)]) + 1;
    }
    var_occurrences.assign(total, litk{});
    // A copy of the offsets serves as one write cursor per variable, leaving var_begin intact.
    // Each cursor stops on the last slot of its range, which keeps the default litk and so ends
    // the list.
    std::vector<std::size_t> fill(var_begin);
    for (int c = 0; c < clause_count; ++c) {
        for (std::size_t p = clause_begin[at(c)]; clause_literals[p].var_index != 0; ++p) {
            var_occurrences[fill[at(clause_literals[p].var_index)]++] = clause_literals[p];
        }
    }
    neighbors_built = false;
    // The neighbour lists are optional, as they can cost much time and memory on large instances.
    // Without them update_goodvarstack1 finds the same variables by walking the clauses of the
    // flipped one.
    if (seconds_since(t0) <= 1.0 && clause_count <= 10000000) build_neighbor_relation();
    best_feasible = 0;
    // One more than the largest possible cost, so that even an assignment falsifying every soft
    // clause counts as an improvement: with a total of 7 the search starts from 8.
    best_soft_weight = total_soft_weight + 1;
}

void Wls::allocate_memory() {
    // Variables are numbered from 1, so at least var_count + 1 slots are needed. The lists of
    // variables and clauses hold an entry at most once, so one slot per variable or clause means
    // their fills never outgrow them.
    const std::size_t nv = at(var_count) + 10;
    const std::size_t nc = at(clause_count) + 10;
    clause_begin.assign(nc, 0);
    var_begin.assign(nv, 0);
    neighbor_begin.assign(nv, 0);
    occurrence_count.assign(nv, 0);
    literal_count.assign(nc, 0);
    score.assign(nv, 0);
    last_flip.assign(nv, 0);
    neighbor_count.assign(nv, 0);
    neighbor_mark.assign(nv, 0);
    neighbor_scratch.assign(nv, 0);
    input_weight.assign(nc, 0);
    dynamic_weight.assign(nc, 0);
    true_count.assign(nc, 0);
    critical_var.assign(nc, 0);
    falsified_hard.assign(nc, 0);
    falsified_hard_pos.assign(nc, 0);
    falsified_soft.assign(nc, 0);
    falsified_soft_pos.assign(nc, 0);
    good_vars.assign(nv, 0);
    good_var_pos.assign(nv, -1);
    assignment.assign(nv, 0);
    best_assignment.assign(nv, 0);
    heavy_hard.assign(nc, 0);
    heavy_soft.assign(nc, 0);
    heavy_soft_flag.assign(nc, 0);
}

void Wls::free_memory() {
    // Swapping with an empty temporary gives the storage back, which clear() would not do.
    // Counters and fills keep their values, so the object must not be searched again after this.
    auto release = [](auto& v) { std::decay_t<decltype(v)>().swap(v); };
    release(clause_literals);
    release(clause_begin);
    release(var_occurrences);
    release(var_begin);
    release(neighbors);
    release(neighbor_begin);
    release(occurrence_count);
    release(literal_count);
    release(score);
    release(last_flip);
    release(neighbor_count);
    release(neighbor_mark);
    release(neighbor_scratch);
    release(input_weight);
    release(dynamic_weight);
    release(true_count);
    release(critical_var);
    release(unit_clauses);
    release(falsified_hard);
    release(falsified_hard_pos);
    release(falsified_soft);
    release(falsified_soft_pos);
    release(good_vars);
    release(good_var_pos);
    release(assignment);
    release(best_assignment);
    release(heavy_hard);
    release(heavy_soft);
    release(heavy_soft_flag);
}

// Collects for each variable the distinct other variables it shares a clause with. The marks
// suppress duplicates; they are all 0 before each variable, and only the ones set are cleared
// afterwards, which avoids a full sweep per variable.
void Wls::build_neighbor_relation() {
    neighbors.clear();
    for (int v = 1; v <= var_count; ++v) {
        // Marking v itself keeps it out of its own list; update_goodvarstack1 relies on that.
        neighbor_mark[at(v)] = 1;
        int n = 0;
        for (std::size_t o = var_begin[at(v)]; var_occurrences[o].var_index != 0; ++o) {
            const int c = var_occurrences[o].clause_index;
            for (std::size_t p = clause_begin[at(c)]; clause_literals[p].var_index != 0; ++p) {
                const int u = clause_literals[p].var_index;
                if (neighbor_mark[at(u)] != 0) continue;
                neighbor_mark[at(u)] = 1;
                neighbor_scratch[at(n++)] = u;
            }
        }
        neighbor_begin[at(v)] = neighbors.size();
        neighbor_count[at(v)] = n;
        neighbors.insert(neighbors.end(), neighbor_scratch.begin(), neighbor_scratch.begin() + n);
        neighbor_mark[at(v)] = 0;
        for (int i = 0; i < n; ++i) neighbor_mark[at(neighbor_scratch[at(i)])] = 0;
    }
    neighbors_built = true;
}

// Reads is_weighted, var_count, soft_count and hard_weight_marker, so it runs after
// build_instance. It must also precede the search: flip_limit is 0 until then and no step would be
// taken.
void Wls::settings() {
    try_limit = 100000000;
    stall_limit = 10000000;
    smooth_threshold = 0;
    good_var_walk_probability = 0.01F;
    if (is_weighted != 0) {
        flip_limit = 10000000;
        clause_walk_probability = 0.1F;
        smooth_probability = var_count > 2000 ? 0.0001F : 0.01F;
        sample_size = 15;
        // The soft_count test guards the integer division. A marker of 1000000 with 100 soft
        // clauses gives 10000 and is not big; with 99 it gives 10101 and is.
        const bool big = soft_count > 0 && hard_weight_marker / static_cast<weight_t>(soft_count) >= 10001;
        hard_increment = big ? 300 : 3;
        soft_weight_limit = big ? 500 : 0;
    } else {
        flip_limit = 200000000;
        const bool small = var_count <= 1099;
        // A probability of 0 switches the random walk off entirely, since pick_var tests for
        // strictly greater than a draw that is never below 0.
        clause_walk_probability = small ? 0.0F : 0.091F;
        smooth_probability = small ? 0.01F : 0.000003F;
        sample_size = small ? 15 : 42;
        hard_increment = 1;
        soft_weight_limit = small ? 0 : 400;
    }
}

// Rebuilds the whole search state from the loaded instance, but leaves the best solution and
// flip_limit alone, so results survive a restart.
void Wls::init(const std::vector<int>& start) {
    heavy_hard_fill = 0;
    heavy_soft_fill = 0;
    for (int c = 0; c < clause_count; ++c) {
        heavy_soft_flag[at(c)] = 0;
        if (is_hard(c)) {
            // Hard clauses all start at 1, which is why heavy_hard begins empty; increase_weights
            // takes this value as the sign that a clause is not yet listed there.
            dynamic_weight[at(c)] = 1;
        } else {
            dynamic_weight[at(c)] = input_weight[at(c)];
            if (input_weight[at(c)] > 1) {
                heavy_soft_flag[at(c)] = 1;
                heavy_soft[at(heavy_soft_fill++)] = c;
            }
        }
    }
    for (int v = 1; v <= var_count; ++v) {
        if (start.empty()) {
            assignment[at(v)] = below(2);
        } else {
            // Positions beyond the end of start become 0, and entries other than 0 and 1 are drawn
            // at random. A start of {0, 1, 7} sets variable 1 to 1, variable 2 randomly and
            // variable 3 to 0.
            const int s = at(v) < start.size() ? start[at(v)] : 0;
            assignment[at(v)] = s == 0 || s == 1 ? s : below(2);
        }
        last_flip[at(v)] = 0;
        score[at(v)] = 0;
        good_var_pos[at(v)] = -1;
    }
    good_var_fill = 0;
    falsified_hard_fill = 0;
    falsified_soft_fill = 0;
    falsified_hard_total = 0;
    falsified_soft_weight = 0;
    for (int c = 0; c < clause_count; ++c) {
        int count = 0;
        int critical = 0;
        for (std::size_t p = clause_begin[at(c)]; clause_literals[p].var_index != 0; ++p) {
            const litk& l = clause_literals[p];
            if (assignment[at(l.var_index)] == l.positive) {
                ++count;
                critical = l.var_index;
            }
        }
        true_count[at(c)] = count;
        // Only meaningful while exactly one literal is true; with several it holds the last one
        // found, and with none it is 0.
        critical_var[at(c)] = critical;
        const long long w = as_score(dynamic_weight[at(c)]);
        if (count == 0) {
            push_falsified(c);
            for (std::size_t p = clause_begin[at(c)]; clause_literals[p].var_index != 0; ++p) {
                add_score(clause_literals[p].var_index, w);
            }
        } else if (count == 1) {
            add_score(critical, -w);
        }
    }
    // Has to wait until all clauses are counted, because a score can still rise or fall with each
    // later clause.
    for (int v = 1; v <= var_count; ++v) {
        if (score[at(v)] > 0) push_good(v);
    }
}

// Used when no flip gains weight. Every variable of a falsified clause gains what the clause
// gains, so repeated calls lift some score above 0 and lead the search out of the local minimum.
// Scores only grow here, so nothing has to leave the good list.
void Wls::increase_weights() {
    for (int i = 0; i < falsified_hard_fill; ++i) {
        const int c = falsified_hard[at(i)];
        // Tested before the raise, so a clause enters heavy_hard only on its first step away from
        // 1 and is never listed twice.
        if (dynamic_weight[at(c)] == 1) heavy_hard[at(heavy_hard_fill++)] = c;
        dynamic_weight[at(c)] += static_cast<weight_t>(hard_increment);
        for (std::size_t p = clause_begin[at(c)]; clause_literals[p].var_index != 0; ++p) {
            const int v = clause_literals[p].var_index;
            add_score(v, hard_increment);
            if (score[at(v)] > 0) push_good(v);
        }
    }
    for (int i = 0; i < falsified_soft_fill; ++i) {
        const int c = falsified_soft[at(i)];
        // The weight is compared before the raise, so it can end one above the limit: with 500 the
        // last raise goes from 500 to 501. A limit of 0 freezes every soft clause whose weight is
        // already 1 or more.
        if (dynamic_weight[at(c)] > soft_weight_limit) continue;
        dynamic_weight[at(c)] += 1;
        if (dynamic_weight[at(c)] >= 2 && heavy_soft_flag[at(c)] == 0) {
            heavy_soft_flag[at(c)] = 1;
            heavy_soft[at(heavy_soft_fill++)] = c;
        }
        for (std::size_t p = clause_begin[at(c)]; clause_literals[p].var_index != 0; ++p) {
            const int v = clause_literals[p].var_index;
            add_score(v, 1);
            if (score[at(v)] > 0) push_good(v);
        }
    }
}

// Takes one step off the raised weights of satisfied clauses. Falsified ones are skipped: their
// weight is part of the score of all their variables, and this function corrects only the critical
// variable's.
void Wls::smooth_weights() {
    for (int i = 0; i < heavy_hard_fill;) {
        const int c = heavy_hard[at(i)];
        if (true_count[at(c)] == 0) {
            ++i;
            continue;
        }
        // Hard weights are 1 plus a multiple of hard_increment, so they land exactly on 1: with an
        // increment of 3, 7 goes to 4 and then 1. Changing the increment between init and here
        // would break that and could wrap the unsigned weight.
        dynamic_weight[at(c)] -= static_cast<weight_t>(hard_increment);
        bool removed = false;
        if (dynamic_weight[at(c)] == 1) {
            heavy_hard[at(i)] = heavy_hard[at(--heavy_hard_fill)];
            removed = true;
        }
        // A lone true literal is charged the clause weight, so its score rises by what the weight
        // lost. With two or more true literals the clause is in no score and nothing changes.
        if (true_count[at(c)] == 1) {
            const int v = critical_var[at(c)];
            add_score(v, hard_increment);
            if (score[at(v)] > 0) push_good(v);
        }
        // After a removal the former last clause sits at i and still needs its turn, so the index
        // stays.
        if (!removed) ++i;
    }
    for (int i = 0; i < heavy_soft_fill;) {
        const int c = heavy_soft[at(i)];
        if (true_count[at(c)] == 0) {
            ++i;
            continue;
        }
        // Starts from the input weight, so smoothing can take a soft clause of input weight 5 down
        // to 1. The recorded cost is unaffected, as it uses input_weight.
        dynamic_weight[at(c)] -= 1;
        bool removed = false;
        if (dynamic_weight[at(c)] == 1) {
            heavy_soft_flag[at(c)] = 0;
            heavy_soft[at(i)] = heavy_soft[at(--heavy_soft_fill)];
            removed = true;
        }
        if (true_count[at(c)] == 1) {
            const int v = critical_var[at(c)];
            add_score(v, 1);
            if (score[at(v)] > 0) push_good(v);
        }
        if (!removed) ++i;
    }
}

void Wls::update_clause_weights() {
    const float r = draw();
    if (smooth_probability > r && heavy_hard_fill > smooth_threshold) {
        smooth_weights();
    } else {
        increase_weights();
    }
}

int Wls::better(int best, int cand) const {
    const long long sb = score[at(best)];
    const long long sc = score[at(cand)];
    // A variable not yet flipped has last_flip 0 and therefore wins a tie against any flipped one.
    // On a full tie the earlier candidate stays.
    if (sc > sb || (sc == sb && last_flip[at(cand)] < last_flip[at(best)])) return cand;
    return best;
}

// Takes a variable with positive score if there is one; otherwise it adjusts the weights and picks
// from a falsified clause. At least one clause must be falsified in that second case, or below
// would divide by 0; the search loops check this before calling.
int Wls::pick_var() {
    const float r = draw();
    if (good_var_fill > 0) {
        if (good_var_walk_probability > r) return good_vars[at(below(good_var_fill))];
        int best = 0;
        if (good_var_fill < sample_size) {
            best = good_vars[0];
            for (int i = 1; i < good_var_fill; ++i) best = better(best, good_vars[at(i)]);
        } else {
            // Long lists are sampled with replacement, so the cost per step is bounded by
            // sample_size and the same variable may be drawn twice.
            best = good_vars[at(below(good_var_fill))];
            for (int i = 1; i < sample_size; ++i) best = better(best, good_vars[at(below(good_var_fill))]);
        }
        return best;
    }
    if (smooth_probability > r && heavy_hard_fill > smooth_threshold) {
        smooth_weights();
    } else {
        increase_weights();
    }
    // Falsified hard clauses come first, as no assignment counts while one remains. Any variable
    // of the chosen clause satisfies it when flipped, even if its score is not positive.
    const int c = falsified_hard_fill > 0 ? falsified_hard[at(below(falsified_hard_fill))]
                                          : falsified_soft[at(below(falsified_soft_fill))];
    const std::size_t first = clause_begin[at(c)];
    const float r2 = draw();
    if (clause_walk_probability > r2) return clause_literals[first + at(below(literal_count[at(c)]))].var_index;
    int best = clause_literals[first].var_index;
    for (std::size_t p = first + 1; clause_literals[p].var_index != 0; ++p) {
        best = better(best, clause_literals[p].var_index);
    }
    return best;
}

// Updates counts, scores and falsified lists clause by clause. Take a falsified clause of weight 3
// over a and b, which gives both a score of 3: flipping a brings b to 0 and a to -3, since the
// clause now rests on a.
void Wls::flip(int v) {
    // Saved before the loop, which also changes the score of v along the way; those partial values
    // are discarded at the end.
    const long long s = score[at(v)];
    assignment[at(v)] = 1 - assignment[at(v)];
    const int value = assignment[at(v)];
    for (std::size_t o = var_begin[at(v)]; var_occurrences[o].var_index != 0; ++o) {
        const litk& occ = var_occurrences[o];
        const int c = occ.clause_index;
        const long long w = as_score(dynamic_weight[at(c)]);
        const std::size_t first = clause_begin[at(c)];
        if (value == occ.positive) {
            const int tc = ++true_count[at(c)];
            if (tc == 1) {
                critical_var[at(c)] = v;
                // The clause was falsified until now, so its weight was in the score of each of
                // its variables and is withdrawn from them all.
                for (std::size_t p = first; clause_literals[p].var_index != 0; ++p) {
                    add_score(clause_literals[p].var_index, -w);
                }
                remove_falsified(c);
            } else if (tc == 2) {
                // critical_var still names the literal that was true alone. It no longer carries
                // the clause, so its penalty is lifted.
                add_score(critical_var[at(c)], w);
            }
        } else {
            const int tc = --true_count[at(c)];
            if (tc == 0) {
                for (std::size_t p = first; clause_literals[p].var_index != 0; ++p) {
                    add_score(clause_literals[p].var_index, w);
                }
                push_falsified(c);
            } else if (tc == 1) {
                // Looks for the one literal left true. The assignment of v has already changed, so
                // the search cannot stop at v.
                for (std::size_t p = first; clause_literals[p].var_index != 0; ++p) {
                    const litk& l = clause_literals[p];
                    if (assignment[at(l.var_index)] == l.positive) {
                        add_score(l.var_index, -w);
                        critical_var[at(c)] = l.var_index;
                        break;
                    }
                }
            }
        }
    }
    // Flipping back undoes exactly what this flip gained, so the new score is the negated old one.
    score[at(v)] = -s;
    update_goodvarstack1(v);
}

void Wls::update_goodvarstack1(int v) {
    // Runs backwards because remove_good moves the last entry into the gap: that entry has already
    // been checked, so none is missed.
    for (int i = good_var_fill - 1; i >= 0; --i) {
        const int u = good_vars[at(i)];
        if (score[at(u)] <= 0) remove_good(u);
    }
    if (neighbors_built) {
        const std::size_t b = neighbor_begin[at(v)];
        for (std::size_t i = 0; i < at(neighbor_count[at(v)]); ++i) {
            const int u = neighbors[b + i];
            if (score[at(u)] > 0) push_good(u);
        }
        return;
    }
    for (std::size_t o = var_begin[at(v)]; var_occurrences[o].var_index != 0; ++o) {
        const int c = var_occurrences[o].clause_index;
        for (std::size_t p = clause_begin[at(c)]; clause_literals[p].var_index != 0; ++p) {
            const int u = clause_literals[p].var_index;
            if (score[at(u)] > 0) push_good(u);
        }
    }
    // The walk above also meets v, which the neighbour lists leave out. Removing it makes both
    // paths agree, so a variable whose flip lost weight is not offered at once for flipping back.
    if (good_var_pos[at(v)] != -1 && score[at(v)] > 0) remove_good(v);
}

void Wls::update_goodvarstack2(int v) {
    auto upkeep = [&](int u) {
        if (score[at(u)] > 0) {
            push_good(u);
        } else {
            remove_good(u);
        }
    };
    upkeep(v);
    if (!neighbors_built) return;
    const std::size_t b = neighbor_begin[at(v)];
    for (std::size_t i = 0; i < at(neighbor_count[at(v)]); ++i) upkeep(neighbors[b + i]);
}

// Accepts an assignment only if it satisfies all hard clauses and is strictly cheaper than the
// best so far, then gives the search stall_limit more steps. An improvement at step 2000 with a
// limit of 10000000 moves the end to step 10002000.
bool Wls::record(mxpr::vec<bool>* result) {
    if (falsified_hard_total != 0) return false;
    if (falsified_soft_weight >= best_soft_weight && best_feasible != 0) return false;
    flip_limit = step + stall_limit;
    if (falsified_soft_weight < best_soft_weight) {
        best_feasible = 1;
        best_soft_weight = falsified_soft_weight;
        if (result != nullptr) {
            result->assign(at(var_count), false);
            // Variables count from 1 here and from 0 in the result, so variable 1 lands in bit 0.
            for (int v = 1; v <= var_count; ++v) (*result)[at(v - 1)] = assignment[at(v)] == 1;
        } else {
            best_assignment = assignment;
            best_time = zb::get_system_time_sec();
        }
    }
    return best_soft_weight == 0;
}

// Needs build_instance and settings first. Each assignment is recorded before the next flip, so
// the starting one is considered even with a time limit of 0. result is written only on an
// improvement, and a false return leaves it untouched.
bool Wls::search(const std::vector<int>& start, mxpr::vec<bool>& result, double timeLimit, std::uint64_t began) {
    init(start);
    for (step = 1; step < flip_limit; ++step) {
        if (record(&result)) break;
        // Nothing falsified is recorded above; no clause is left to pick from.
        if (falsified_hard_fill == 0 && falsified_soft_fill == 0) break;
        const int v = pick_var();
        flip(v);
        last_flip[at(v)] = step;
        if (seconds_since(began) > timeLimit) break;
    }
    return best_feasible != 0;
}

// Tries share the best solution, so a later try records only what beats the earlier ones. With a
// start made of zeros and ones they all begin alike and differ only through the random draws.
void Wls::local_search(const std::vector<int>& start) {
    settings();
    for (try_number = 1; try_number < try_limit; ++try_number) {
        init(start);
        for (step = 1; step < flip_limit; ++step) {
            if (record(nullptr)) return;
            if (falsified_hard_fill == 0 && falsified_soft_fill == 0) return;
            const int v = pick_var();
            flip(v);
            last_flip[at(v)] = step;
        }
    }
}

// Reads best_assignment, which record fills only when it is given no result vector, as in
// local_search.
void Wls::print_best_solution() const {
    if (best_feasible != 1) return;
    std::string text;
    for (int v = 1; v <= var_count; ++v) {
        text += ' ';
        if (best_assignment[at(v)] == 0) text += '-';
        text += std::to_string(v);
    }
    ZB_LOG_AS(mxpr, info, "print_best_solution", "v %s", text.c_str());
}

int Wls::verify_sol() const {
    for (int c = 0; c < clause_count; ++c) {
        bool sat = false;
        for (std::size_t p = clause_begin[at(c)]; clause_literals[p].var_index != 0; ++p) {
            const litk& l = clause_literals[p];
            if (assignment[at(l.var_index)] == l.positive) {
                sat = true;
                break;
            }
        }
        if (!sat && is_hard(c)) break;
    }
    return 0;
}

void Wls::simple_print() const {
    if (best_feasible == 1) verify_sol();
}

bool do_search(const mxpr::ProblemInstance& instance, const mxpr::vec<bool>& start, mxpr::vec<bool>& result,
               double timeLimit, int objective) {
    // Taken before the conversion, so the time spent loading counts against the limit.
    const std::uint64_t began = zb::get_system_time();
    std::vector<litk> lits;
    std::vector<int> counts;
    std::vector<weight_t> weights;
    int kept = 0;
    for (std::size_t c = 0; c < instance.clauses.size(); ++c) {
        // Clauses without literals are left out because pick_var needs a literal to choose. kept
        // numbers the remaining clauses without gaps, matching the positions in counts and
        // weights.
        if (instance.clauseRemoved[c] != 0 || instance.clauses[c].lits.empty()) continue;
        const mxpr::ClauseMP& cl = instance.clauses[c];
        // The lowest bit of a literal is its sign and the rest the variable from 0: literal 5
        // becomes variable 3, negated, and literal 4 the same variable, positive.
        for (int l : cl.lits) lits.push_back(litk{kept, (l >> 1) + 1, static_cast<std::int8_t>((l & 1) == 0 ? 1 : 0)});
        lits.push_back(litk{});
        counts.push_back(static_cast<int>(cl.lits.size()));
        weights.push_back(cl.weight(static_cast<unsigned>(objective)));
        ++kept;
    }
    Wls wls;
    wls.build_instance(instance.vars, kept, mxpr::c_hard_weight, lits, counts, weights);
    wls.settings();
    std::vector<int> values;
    if (!start.empty()) {
        // Shifts the start by one position. Variables beyond its end stay 0, while an empty start
        // leaves values empty and makes init draw at random.
        values.assign(at(wls.var_count) + 1, 0);
        for (std::size_t v = 0; v < start.size() && v < at(wls.var_count); ++v) values[v + 1] = start[v] ? 1 : 0;
    }
    mxpr::vec<bool> best;
    const bool found = wls.search(values, best, timeLimit, began);
    wls.free_memory();
    // The caller's result is replaced only on success; without a feasible assignment it keeps its
    // old content.
    if (found) std::swap(result, best);
    return found;
}

}  // namespace sat_like
