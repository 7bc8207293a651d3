/*
 * Rewrites a weighted constraint as sum <= leq or geq <= sum <= leq with positive weights, settles
 * the easy cases with clauses and labels the rest for an encoder. All steps work on one set of
 * members, which init fills in a fixed order: merge repeated variables, flip negative weights,
 * shift the bounds by offset, drop terms that are too heavy. preEncodePBConstraint may feed a
 * rewritten constraint back into itself, which overwrites those members, while
 * preEncodeIncPBConstraint makes a single pass. One object therefore serves one call at a time.
 */
#include "encoder/pb/pre_encoder.h"

#include <algorithm>

namespace {

// Throws unless every weight and the bounds that apply fit 64 bits even
// when all are added up, which keeps each later step of the
// normalisation inside the range.
void checkMagnitudes(std::vector<PBL::WeightedLit> const& lits, PBL::Comparator cmp, std::int64_t leq, std::int64_t geq) {
    // Adding absolute values makes the total cover each partial sum whatever the signs. For 3a -
    // 4b <= 5 it is 3 + 4 + 5 = 12.
    std::int64_t total = 0;
    auto add = [&total](std::int64_t v) { total = PBL::checked_add(total, v < 0 ? PBL::checked_neg(v) : v); };
    for (auto const& wl : lits) add(wl.weight);
    // A bound the comparator does not enforce is left out, so a leftover value in it cannot get
    // the constraint refused.
    if (cmp != PBL::GEQ) add(leq);
    if (cmp != PBL::LEQ) add(geq);
}

// Pushes a constraint's conditionals and pops them again on every way out.
class ConditionalScope {
public:
    ConditionalScope(ClauseDatabase& database, std::vector<int> const& conds) : db(database), count(conds.size()) {
        db.addConditionals(conds);
    }
    ~ConditionalScope() { release(); }
    // May be called early and again by the destructor. Without the flag the second call would pop
    // conditionals that belong to somebody else.
    void release() {
        if (active) db.popConditionals(count);
        active = false;
    }
    ConditionalScope(ConditionalScope const&) = delete;
    ConditionalScope& operator=(ConditionalScope const&) = delete;

private:
    ClauseDatabase& db;
    std::size_t count;
    bool active = true;
};

}  // namespace

// Without a caller's statistic the object makes its own and deletes it at the end, so the counters
// can be raised without a null test. A statistic passed in stays the caller's and must outlive
// this object.
PreEncoder::PreEncoder(std::shared_ptr<PBConfigClass> cfg, statistic* s) : config(std::move(cfg)), stats(s) {
    if (stats == nullptr) {
        stats = new statistic();
        owns_stats = true;
    }
}

PreEncoder::~PreEncoder() {
    if (owns_stats) delete stats;
}

void PreEncoder::init(std::vector<PBL::WeightedLit> const& lits, PBL::Comparator cmp, std::int64_t l, std::int64_t g, ClauseDatabase& db) {
    // Repeated for callers that come in through init_and_normalize. It has to run before the steps
    // below, since the last of them adds clauses.
    checkMagnitudes(lits, cmp, l, g);
    literals = lits;
    comparator = cmp;
    leq = l;
    geq = g;
    max_weight = 0;
    max_sum = 0;
    offset = 0;
    type = PB;
    literal_count = static_cast<std::int32_t>(literals.size());
    all_ones = false;
    bool const geqMatters = cmp != PBL::LEQ;
    // A lower bound becomes an upper one by negating both sides. 2a + 3b >= 4 turns into -2a - 3b
    // <= -4, then with offset 5 into 2(not a) + 3(not b) <= 1. Both weights exceed 1, so a and b
    // end up as unit clauses.
    if (comparator == PBL::GEQ) {
        comparator = PBL::LEQ;
        leq = -geq;
        for (auto& wl : literals) wl.weight = -wl.weight;
    }
    // Merging goes first because it can produce zero or negative weights, which
    // normalize_variables then clears away.
    join_duplicat_literals();
    normalize_variables();
    // Moves the collected constants to the bound side. This must happen before weights are
    // compared with leq.
    leq = PBL::checked_add(leq, offset);
    // Under LEQ the lower bound is only carried along, so it may saturate instead of causing a
    // refusal.
    geq = geqMatters ? PBL::checked_add(geq, offset) : PBL::saturating_add(geq, offset);
    remove_lits_with_w_greater_leq_and_check_isamk(db);
}

void PreEncoder::init_and_normalize(PBL::PBConstraint const& c, ClauseDatabase& db) {
    init(c.getWeightedLiterals(), c.getComparator(), c.getLeq(), c.getGeq(), db);
}

void PreEncoder::init_and_normalize(IncPBConstraint const& c, ClauseDatabase& db) {
    init(c.getWeightedLiterals(), c.getComparator(), c.getLeq(), c.getGeq(), db);
}

// Constant time, but it breaks the order: the last term takes slot i, so a forward loop must look
// at slot i again.
void PreEncoder::removeAt(std::size_t i) {
    literals[i] = literals.back();
    literals.pop_back();
    literal_count = static_cast<std::int32_t>(literals.size());
}

void PreEncoder::join_duplicat_literals() {
    std::sort(literals.begin(), literals.end(), PBL::WeightedLit::compVariable_des_var);
    std::vector<std::size_t> marked;
    for (std::size_t i = 1; i < literals.size(); ++i) {
        PBL::WeightedLit const& prev = literals[i - 1];
        PBL::WeightedLit& cur = literals[i];
        if (prev.lit == cur.lit) {
            cur.weight = PBL::checked_add(cur.weight, prev.weight);
            // The weight has moved on to the later term, so a run of equal variables collapses
            // into its last one.
            marked.push_back(i - 1);
        } else if (static_cast<std::int64_t>(prev.lit) + cur.lit == 0) {
            // Uses x = 1 - (not x). With 3x before 5(not x) and bound 6, the weight becomes 5 - 3
            // = 2 and the offset -3, giving 2(not x) <= 3.
            cur.weight = PBL::checked_add(cur.weight, -prev.weight);
            offset = PBL::checked_add(offset, -prev.weight);
            marked.push_back(i - 1);
        }
    }
    // From the highest index down, because removeAt fills the hole from the end and so leaves the
    // smaller marked positions untouched.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) removeAt(*it);
    literal_count = static_cast<std::int32_t>(literals.size());
}

// Uses -w*x = w*(not x) - w: the literal flips, the weight turns positive and w is added to the
// offset, and so later to the bounds. Zero weights, such as those left by 3x + 3(not x),
// disappear.
void PreEncoder::normalize_variables() {
    for (std::size_t i = 0; i < literals.size();) {
        if (literals[i].weight == 0) {
            removeAt(i);
            continue;
        }
        if (literals[i].weight < 0) {
            literals[i].lit = -literals[i].lit;
            literals[i].weight = PBL::checked_neg(literals[i].weight);
            offset = PBL::checked_add(offset, literals[i].weight);
        }
        ++i;
    }
}

void PreEncoder::remove_lits_with_w_greater_leq_and_check_isamk(ClauseDatabase& db) {
    all_ones = true;
    if (literals.empty()) {
        all_ones = false;
        return;
    }
    for (std::size_t i = 0; i < literals.size();) {
        // Such a term breaks the bound on its own, so its literal is forced false. Being false it
        // adds nothing to the sum, and the bounds stay as they are. A negative leq removes all
        // terms this way.
        if (literals[i].weight > leq) {
            db.addClause(-literals[i].lit);
            removeAt(i);
            continue;
        }
        // Only terms that stay are counted, so max_sum is the largest total still reachable.
        max_sum = PBL::checked_add(max_sum, literals[i].weight);
        if (literals[i].weight != 1) all_ones = false;
        if (literals[i].weight > max_weight) max_weight = literals[i].weight;
        ++i;
    }
}

void PreEncoder::check_for_trivial_constraints(ClauseDatabase& db) {
    // Setting DONTCARE also keeps the callers from classifying the constraint afterwards.
    auto unsat = [&]() {
        type = DONTCARE;
        db.addUnsat();
        stats->trivial++;
    };
    if (leq < 0) {
        unsat();
        return;
    }
    if (comparator == PBL::BOTH) {
        // Either no number lies between the bounds, or even all terms together miss the lower one.
        if (leq < geq || max_sum < geq) {
            unsat();
            return;
        }
        if (literals.empty()) {
            if (geq > 0) db.addUnsat();
            type = DONTCARE;
            stats->trivial++;
            max_weight = 0;
            max_sum = 0;
            return;
        }
    }
    // A negative leq was handled above, so the empty sum meets the bound and no clause is needed.
    if (comparator == PBL::LEQ && literals.empty()) {
        type = DONTCARE;
        stats->trivial++;
        max_weight = 0;
        max_sum = 0;
        return;
    }
    if (leq != 0) return;
    type = DONTCARE;
    stats->trivial++;
    for (auto const& wl : literals) db.addClause(-wl.lit);
    literals.clear();
    literal_count = 0;
    max_weight = 0;
    max_sum = 0;
}

// Heaviest first; terms of equal weight keep their relative order.
void PreEncoder::sort_literals() { std::stable_sort(literals.begin(), literals.end(), PBL::WeightedLit::compVariable_des); }

// Looks at the bound alone, so it may be called only when all weights are 1.
void PreEncoder::classify() {
    if (leq == 1) {
        type = AMO;
        stats->amo++;
    } else {
        type = AMK;
        stats->amk++;
    }
}

SimplePBConstraint PreEncoder::preEncodePBConstraint(PBL::PBConstraint const& constraint, ClauseDatabase& db) {
    // Runs before the scope opens, so a refused constraint leaves the database's conditionals
    // untouched.
    checkMagnitudes(constraint.getWeightedLiterals(), constraint.getComparator(), constraint.getLeq(), constraint.getGeq());
    ConditionalScope scope(db, constraint.getConditionals());
    init_and_normalize(constraint, db);
    check_for_trivial_constraints(db);

    auto recurse = [&](std::vector<PBL::WeightedLit> const& lits, PBL::Comparator cmp, std::int64_t l, std::int64_t g) {
        // The nested call pushes the same conditionals itself, so they are popped here first. It
        // also overwrites the working members, which is why next takes a copy of the terms and
        // callers return the result at once.
        scope.release();
        PBL::PBConstraint next(lits, cmp, l, g);
        next.addConditionals(constraint.getConditionals());
        return preEncodePBConstraint(next, db);
    };
    auto oneClauseTest = [&]() {
        // At most n - 1 of n literals means that not all are true: a + b + c <= 2 is the single
        // clause (not a, not b, not c).
        if (leq + 1 == literal_count) {
            type = DONTCARE;
            scratch_clause.clear();
            for (auto const& wl : literals) scratch_clause.push_back(-wl.lit);
            db.add_clause(scratch_clause);
            stats->clause++;
        } else {
            classify();
        }
    };
    auto generalPb = [&]() {
        type = PB;
        stats->pb++;
    };

    if (type != DONTCARE) {
        if (comparator == PBL::BOTH) {
            // The lower bound can be met only with all literals true.
            if (max_sum == geq) {
                type = DONTCARE;
                stats->trivial++;
                for (auto const& wl : literals) db.addClause(wl.lit);
            } else if (max_sum <= leq) {
                // The upper bound can no longer be broken, so only the lower one is passed on.
                return recurse(literals, PBL::GEQ, 0, geq);
            } else if (max_sum - leq < geq && max_sum - geq < leq) {
                // Counts the false literals when that makes both bounds smaller. Of five literals,
                // 3 to 4 true means 1 to 2 false: max_sum 5 gives the new bounds 5 - 3 = 2 and 5 -
                // 4 = 1.
                std::vector<PBL::WeightedLit> negated = literals;
                for (auto& wl : negated) wl.lit = -wl.lit;
                return recurse(negated, PBL::BOTH, max_sum - geq, max_sum - leq);
            } else if (geq == 1) {
                // At least 1 over positive weights is one clause of all literals. With that
                // written, the upper bound alone remains.
                comparator = PBL::LEQ;
                scratch_clause.clear();
                for (auto const& wl : literals) scratch_clause.push_back(wl.lit);
                db.add_clause(scratch_clause);
                stats->clause++;
                return recurse(literals, PBL::LEQ, leq, 0);
            } else {
                // Here leq is at least geq, so classify can only arrive at AMK.
                if (geq > 1) {
                    if (all_ones)
                        classify();
                    else
                        generalPb();
                } else {
                    // A lower bound of 0 or less always holds and is dropped.
                    comparator = PBL::LEQ;
                    if (all_ones)
                        oneClauseTest();
                    else
                        generalPb();
                }
                sort_literals();
            }
        } else {
            if (max_sum <= leq) {
                type = DONTCARE;
                stats->trivial++;
            } else if (literals.size() == 2) {
                // Each weight fits under leq but both together do not, so the two literals exclude
                // each other, as in 3a + 4b <= 5.
                type = DONTCARE;
                db.addClause(-literals[0].lit, -literals[1].lit);
                stats->clause++;
            } else {
                if (all_ones)
                    oneClauseTest();
                else
                    generalPb();
                sort_literals();
            }
        }
    }
    scope.release();
    SimplePBConstraint result = comparator == PBL::BOTH
                                    ? SimplePBConstraint(max_sum, max_weight, type, literals, PBL::BOTH, leq, geq)
                                    : SimplePBConstraint(max_sum, max_weight, type, literals, PBL::LEQ, leq);
    result.addConditionals(constraint.getConditionals());
    return result;
}

// Unlike preEncodePBConstraint it neither flips the constraint nor drops a lower bound that holds
// anyway. The new part is shared between the constraint and the caller.
std::shared_ptr<IncSimplePBConstraint> PreEncoder::preEncodeIncPBConstraint(IncPBConstraint& constraint, ClauseDatabase& db) {
    checkMagnitudes(constraint.getWeightedLiterals(), constraint.getComparator(), constraint.getLeq(), constraint.getGeq());
    {
        ConditionalScope scope(db, constraint.getConditionals());
        init_and_normalize(constraint, db);
        check_for_trivial_constraints(db);
        if (type != DONTCARE) {
            if (all_ones && leq == 1) {
                type = AMO;
                stats->amo++;
            } else if (all_ones) {
                type = AMK;
                stats->amk++;
            } else {
                type = PB;
                stats->pb++;
            }
            sort_literals();
        }
    }
    // No total exceeds max_sum, so a larger bound says nothing more. With weights 2, 2, 1 a bound
    // of 9 becomes 5.
    if (max_sum < leq) leq = max_sum;
    std::shared_ptr<IncSimplePBConstraint> part;
    if (comparator != PBL::LEQ) {
        if (geq < 0) geq = 0;
        part = std::make_shared<IncSimplePBConstraint>(max_sum, max_weight, offset, type, literals, comparator, leq, geq);
    } else {
        part = std::make_shared<IncSimplePBConstraint>(max_sum, max_weight, offset, type, literals, PBL::LEQ, leq);
    }
    part->addConditionals(constraint.getConditionals());
    constraint.setIncSimplePBConstraint(part);
    return part;
}
