/*
 * Turns pseudo-Boolean constraints into clauses with one of several encoders held as members. Each
 * constraint first passes through pre_encoder, which simplifies it and gives it a type; type and
 * configuration then name an encoder, or candidates are compared by their value and the lowest
 * wins. Clauses go to the caller's database, and new variables come from the caller's
 * AuxVarManager. Further entries fill plain clause vectors, start incremental constraints, or feed
 * a solver, which gets its own native constraints when clauses would exceed a threshold. The
 * config object and the statistics are shared by these paths.
 */
#include "encoder/pb/pb2cnf.h"

#include <cmath>

namespace {

// Restores a configuration flag on every way out of a scope.
class FlagRestore {
public:
    // The old value is saved in the initializer list, before the body overwrites the flag.
    FlagRestore(bool& target, bool value) : flag(target), saved(target) { flag = value; }
    ~FlagRestore() { flag = saved; }
    // A copy would write the saved value back a second time, possibly after someone else has
    // changed the flag.
    FlagRestore(FlagRestore const&) = delete;
    FlagRestore& operator=(FlagRestore const&) = delete;

private:
    bool& flag;
    bool saved;
};

// Bounds of 1 and below give 0, which keeps zero and negative values away from log2. 5 and 8 both
// give 3, 9 gives 4.
double ceilLog2(double v) { return v <= 1 ? 0.0 : std::ceil(std::log2(v)); }

}  // namespace

// The cast selects the constructor with the raw pointer, which then makes its own statistics.
PB2CNF::PB2CNF() : PB2CNF(std::make_shared<PBConfigClass>(), static_cast<statistic*>(nullptr)) {}

PB2CNF::PB2CNF(std::shared_ptr<PBConfigClass> const& cfg) : PB2CNF(cfg, static_cast<statistic*>(nullptr)) {}

// The raw pointer does the work, and shared_stats keeps the object behind it alive as long as this
// encoder. A null s ends in own statistics, as with a null raw pointer.
PB2CNF::PB2CNF(std::shared_ptr<PBConfigClass> const& cfg, std::shared_ptr<statistic> const& s) : PB2CNF(cfg, s.get()) {
    shared_stats = s;
}

// A null cfg falls back to default_config. Members are initialised in the order of their
// declaration, so default_config has to be declared before config, and config before the encoders
// that receive it.
PB2CNF::PB2CNF(std::shared_ptr<PBConfigClass> const& cfg, statistic* s)
    : default_config(std::make_shared<PBConfigClass>()),
      config(cfg ? cfg : default_config),
      scratch_database(config),
      pre_encoder(config, s),
      bdd_encoder(config),
      adder_encoder(config),
      amo_encoder(config),
      binary_amo_encoder(config),
      k_product_encoder(config),
      commander_encoder(config),
      naive_amo_encoder(config),
      bimander_amo_encoder(config),
      seq_amo_encoder(config),
      card_encoder(config),
      sorting_networks_encoder(config),
      binary_merge_encoder(config),
      swc_encoder(config),
      stats(s) {
    // owns_stats marks the one case where the destructor must delete; statistics passed in belong
    // to the caller.
    if (stats == nullptr) {
        stats = new statistic();
        owns_stats = true;
    }
}

PB2CNF::~PB2CNF() {
    if (owns_stats) delete stats;
}

void PB2CNF::logNotEncoded(SimplePBConstraint const& s) {
    PBL::log_e("c [PBL] error: could not encode a constraint");
    PBL::log_e("c [PBL] current constraint: ");
    s.printNoNL(true);
}

// Encodes one constraint into db and returns false, after logging, when an encoding_error is
// thrown. The number of conditionals is noted first, because the pre-encoding works on the same db
// and the handler has to bring that number back.
bool PB2CNF::encode2(PBL::PBConstraint const& constraint, ClauseDatabase& db, AuxVarManager& aux) {
    std::size_t const conditionalsBefore = db.getConditionals().size();
    try {
        SimplePBConstraint s = pre_encoder.preEncodePBConstraint(constraint, db);
        if (config->just_approximate) {
            PBL::log_i("c warning, approximation is experimental code");
            // The weights are divided by the largest one, so a constraint without a positive
            // weight is left as it is.
            if (s.getMaxWeight() > 0) {
                long double const a = static_cast<long double>(config->approximate_max_value);
                long double const m = static_cast<long double>(s.getMaxWeight());
                auto toInt = [](long double v) {
                    // Casting a value outside the 64-bit range is undefined, so the limits lie
                    // just inside 2^63. The negated form of the test also catches a NaN, for which
                    // both comparisons are false.
                    if (!(v > -9.2e18L && v < 9.2e18L))
                        throw PBL::encoding_error("c [PBL] error: the approximated weights or bounds overflow 64 bits, can not encode constraint");
                    return static_cast<std::int64_t>(v);
                };
                // Weights are rounded down and bounds up. With a largest weight of 1000 and a
                // target of 100, the weight 255 becomes 25 and the bound 1505 becomes 151. For an
                // upper bound this loosens the row: an assignment that met the old one meets the
                // new one.
                auto scaleDown = [&](std::int64_t w) { return toInt(std::floor(static_cast<long double>(w) / m * a)); };
                auto scaleUp = [&](std::int64_t b) { return toInt(std::ceil(static_cast<long double>(b) / m * a)); };
                std::vector<PBL::WeightedLit> terms;
                for (auto const& wl : s.getWeightedLiterals()) terms.emplace_back(wl.lit, scaleDown(wl.weight));
                PBL::PBConstraint approx = s.getComparator() == PBL::BOTH
                                               ? PBL::PBConstraint(terms, PBL::BOTH, scaleUp(s.getLeq()), scaleUp(s.getGeq()))
                                               : PBL::PBConstraint(terms, PBL::LEQ, scaleUp(s.getLeq()));
                // The rebuilt constraint starts from the bare terms, so the conditionals are taken
                // over from the original. It then needs its own pre-encoding, since the rounding
                // may have changed its type.
                approx.addConditionals(constraint.getConditionals());
                s = pre_encoder.preEncodePBConstraint(approx, db);
            }
        }
        return encodeSimple(s, db, aux);
    } catch (PBL::encoding_error const& e) {
        // Pops just what was added since the start. The min keeps the unsigned subtraction from
        // wrapping when fewer conditionals are left than before.
        db.popConditionals(db.getConditionals().size() - std::min(conditionalsBefore, db.getConditionals().size()));
        PBL::log_e(e.what());
        return false;
    }
}

// Expects a pre-encoded constraint. The default case covers DONTCARE, which needs no clauses and
// counts as success.
bool PB2CNF::encodeSimple(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux) {
    switch (s.getType()) {
        case AMO:
            return encode_amo(s, db, aux);
        case AMK:
            return encode_amk(s, db, aux);
        case PB:
            return encode_pb(s, db, aux);
        default:
            return true;
    }
}

// Asks each encoder for its value and uses the lowest. A negative value means the encoder is
// passed over, and on a tie the earlier one in the list stays, so the order of the list matters.
// With the values 40, -1, 25, 25 the third encoder is taken.
bool PB2CNF::encodeCheapest(std::vector<Encoder*> const& encoders, SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux,
                            bool logFailure) {
    Encoder* best = nullptr;
    std::int64_t bestValue = -1;
    Encoder::Trial bestTrial;
    bool bestKept = false;
    for (Encoder* e : encoders) {
        // Trial and flag are made anew in each round, so a leftover from one encoder cannot be
        // taken for the next one's.
        Encoder::Trial trial;
        bool kept = false;
        std::int64_t const v = e->encodingValueKeep(s, trial, kept);
        if (v < 0) continue;
        if (best == nullptr || v < bestValue) {
            best = e;
            bestValue = v;
            bestTrial = std::move(trial);
            bestKept = kept;
        }
    }
    if (best == nullptr) {
        if (logFailure) logNotEncoded(s);
        return false;
    }
    // When the value was found by a trial that was kept, its clauses are replayed into db, with
    // the trial's own range of variables passed along, and the constraint is not encoded a second
    // time. bestTrial.db is touched in this case alone.
    if (bestKept)
        bestTrial.db->replay(db, aux, bestTrial.firstAux, bestTrial.auxCount);
    else
        best->encode(s, db, aux);
    return true;
}

bool PB2CNF::encodeWithBestEncoder(std::vector<Encoder*> const& encoders, SimplePBConstraint const& s, ClauseDatabase& db,
                                   AuxVarManager& aux) {
    return encodeCheapest(encoders, s, db, aux, false);
}

// The incremental variant compares plain values and keeps no trials, so the winner encodes here
// for the first time. Finding no encoder gives false without a log line.
bool PB2CNF::encodeWithBestEncoder(std::vector<Encoder*> const& encoders, std::shared_ptr<IncSimplePBConstraint> const& p,
                                   ClauseDatabase& db, AuxVarManager& aux) {
    Encoder* best = nullptr;
    std::int64_t bestValue = -1;
    for (Encoder* e : encoders) {
        std::int64_t const v = e->encodingValue(p);
        if (v < 0) continue;
        if (best == nullptr || v < bestValue) {
            best = e;
            bestValue = v;
        }
    }
    if (best == nullptr) return false;
    best->encode(p, db, aux);
    return true;
}

// Each call counts as one AMO encoding, whichever encoder is used. A fixed choice reports true
// unless it throws; BEST can also return false, when no candidate gives a value.
bool PB2CNF::encode_amo(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux) {
    stats->amo_encodings++;
    switch (config->amo_encoder) {
        case PB2CNF_AMO_Encoder::NESTED:
            amo_encoder.encode(s, db, aux);
            return true;
        case PB2CNF_AMO_Encoder::BDD:
            seq_amo_encoder.encode(s, db, aux);
            return true;
        case PB2CNF_AMO_Encoder::BIMANDER:
            bimander_amo_encoder.encode(s, db, aux);
            return true;
        case PB2CNF_AMO_Encoder::COMMANDER:
            commander_encoder.encode(s, db, aux);
            return true;
        case PB2CNF_AMO_Encoder::KPRODUCT:
            k_product_encoder.encode(s, db, aux);
            return true;
        case PB2CNF_AMO_Encoder::BINARY:
            binary_amo_encoder.encode(s, db, aux);
            return true;
        case PB2CNF_AMO_Encoder::PAIRWISE:
            naive_amo_encoder.encode(s, db, aux);
            return true;
        case PB2CNF_AMO_Encoder::BEST:
            return encodeCheapest({&seq_amo_encoder, &amo_encoder, &bimander_amo_encoder, &commander_encoder, &k_product_encoder,
                                   &binary_amo_encoder, &naive_amo_encoder, &adder_encoder},
                                  s, db, aux, true);
        default:
            amo_encoder.encode(s, db, aux);
            return true;
    }
}

bool PB2CNF::encode_amk(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux) {
    switch (config->amk_encoder) {
        case PB2CNF_AMK_Encoder::BDD:
            encode_with_bdd(s, db, aux);
            return true;
        case PB2CNF_AMK_Encoder::CARD:
            encode_with_card(s, db, aux);
            return true;
        default:
            // Any setting other than BDD and CARD ends in the comparison.
            return encodeCheapest({&card_encoder, &bdd_encoder, &adder_encoder}, s, db, aux, true);
    }
}

bool PB2CNF::encode_pb(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux) {
    switch (config->pb_encoder) {
        case PB2CNF_PB_Encoder::BDD:
            encode_with_bdd(s, db, aux);
            return true;
        case PB2CNF_PB_Encoder::SWC:
            encode_with_swc(s, db, aux);
            return true;
        case PB2CNF_PB_Encoder::SORTINGNETWORKS:
            sorting_networks_encoder.encode(s, db, aux);
            return true;
        case PB2CNF_PB_Encoder::ADDER:
            encode_with_adder(s, db, aux);
            return true;
        case PB2CNF_PB_Encoder::BINARY_MERGE:
            return encode_with_binary_merge(s, db, aux);
        default:
            return encodeCheapest({&sorting_networks_encoder, &adder_encoder, &bdd_encoder, &binary_merge_encoder}, s, db, aux, true);
    }
}

void PB2CNF::encode_with_card(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux) {
    stats->card_encodings++;
    card_encoder.encode(s, db, aux);
}

void PB2CNF::encode_with_bdd(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux) {
    stats->bdd_gates_encodings++;
    bdd_encoder.encode(s, db, aux);
}

void PB2CNF::encode_with_adder(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux) {
    stats->adder_encodings++;
    adder_encoder.encode(s, db, aux);
}

void PB2CNF::encode_with_swc(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux) { swc_encoder.encode(s, db, aux); }

// A two-sided constraint is split into its two bounds. Each half goes through encode2, so it is
// pre-encoded again, may turn out as another type, and follows the configured choice for that
// type.
bool PB2CNF::encode_with_binary_merge(SimplePBConstraint const& s, ClauseDatabase& db, AuxVarManager& aux) {
    if (s.getComparator() != PBL::BOTH) {
        binary_merge_encoder.encode(s, db, aux);
        return true;
    }
    // Both results are stored before they are joined, so the second half is encoded even when the
    // first one fails.
    bool const lower = encode2(s.getGeqConstraint(), db, aux);
    bool const upper = encode2(s.getLeqConstraint(), db, aux);
    return lower && upper;
}

void PB2CNF::encode_inc_with_card(std::shared_ptr<IncSimplePBConstraint> const& p, ClauseDatabase& db, AuxVarManager& aux) {
    stats->card_encodings++;
    card_encoder.encode(p, db, aux);
}

void PB2CNF::encode_inc_with_adder(std::shared_ptr<IncSimplePBConstraint> const& p, ClauseDatabase& db, AuxVarManager& aux) {
    stats->adder_encodings++;
    adder_encoder.encode(p, db, aux);
}

void PB2CNF::encode_inc_with_swc(std::shared_ptr<IncSimplePBConstraint> const& p, ClauseDatabase& db, AuxVarManager& aux) {
    swc_encoder.encode(p, db, aux);
}

// The adder is the way out for constraints whose card value reaches the limit: with a limit of
// 100, the value 99 still takes the card encoder and 100 takes the adder.
void PB2CNF::encode_inc_amk(std::shared_ptr<IncSimplePBConstraint> const& p, ClauseDatabase& db, AuxVarManager& aux) {
    if (card_encoder.encodingValue(p) < config->max_clauses_per_constraint)
        encode_inc_with_card(p, db, aux);
    else
        encode_inc_with_adder(p, db, aux);
}

// SWC and ADDER in the configuration are followed without looking at the size; with any other
// setting the SWC value is held against the clause limit.
void PB2CNF::encode_inc_pb(std::shared_ptr<IncSimplePBConstraint> const& p, ClauseDatabase& db, AuxVarManager& aux) {
    if (config->pb_encoder == PB2CNF_PB_Encoder::SWC ||
        (config->pb_encoder != PB2CNF_PB_Encoder::ADDER && swc_encoder.encodingValue(p) < config->max_clauses_per_constraint))
        encode_inc_with_swc(p, db, aux);
    else
        encode_inc_with_adder(p, db, aux);
}

// First encoding of an incremental constraint. DONTCARE and AMO get their incremental data
// attached here, while the AMK and PB branches pass p itself on to the encoder.
bool PB2CNF::encodeIncInital(IncPBConstraint& constraint, ClauseDatabase& db, AuxVarManager& aux) {
    std::size_t const conditionalsBefore = db.getConditionals().size();
    try {
        std::shared_ptr<IncSimplePBConstraint> p = pre_encoder.preEncodeIncPBConstraint(constraint, db);
        switch (p->getType()) {
            case DONTCARE:
                p->setIncrementalData(std::make_shared<IncrementalDontCare>());
                return true;
            case AMO: {
                // The literals are handed over without their weights.
                std::vector<int> lits;
                for (auto const& wl : p->getWeightedLiterals()) lits.push_back(wl.lit);
                p->setIncrementalData(std::make_shared<AMOIncrementalData>(lits));
                return encode_amo(*p, db, aux);
            }
            case AMK:
                encode_inc_amk(p, db, aux);
                return true;
            default:
                encode_inc_pb(p, db, aux);
                return true;
        }
    } catch (PBL::encoding_error const& e) {
        db.popConditionals(db.getConditionals().size() - std::min(conditionalsBefore, db.getConditionals().size()));
        // An incremental constraint whose first encoding failed takes no later bounds.
        constraint.setIncSimplePBConstraint(nullptr);
        PBL::log_e(e.what());
        return false;
    }
}

// Shared body of the vector entries. Returns the biggest auxiliary variable handed out, -1 when
// the encoding failed, or 0 when the two lists differ in length, in which case formula is not
// touched. first_aux_var has to lie above the variables already in use, or new variables would
// clash with them.
int PB2CNF::encodeTerms(std::vector<std::int64_t> const& weights, std::vector<int> const& literals, PBL::Comparator cmp, std::int64_t leq,
                        std::int64_t geq, std::vector<std::vector<int>>& formula, int first_aux_var) {
    if (weights.size() != literals.size()) {
        PBL::log_e("c [PBL] error: size of weights differ from size of literals, can not encode constraint");
        return 0;
    }
    std::vector<PBL::WeightedLit> terms;
    terms.reserve(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) terms.emplace_back(literals[i], weights[i]);
    PBL::PBConstraint c(terms, cmp, leq, geq);
    VectorClauseDatabase db(config, formula);
    AuxVarManager aux(first_aux_var);
    if (!encode2(c, db, aux)) return -1;
    return aux.getBiggestReturnedAuxVar();
}

int PB2CNF::encodeLeq(std::vector<std::int64_t> const& weights, std::vector<int> const& literals, std::int64_t leq,
                      std::vector<std::vector<int>>& formula, int first_aux_var) {
    // The 0 stands in the place of the lower bound, which LEQ does not use; encodeGeq does the
    // same with the upper one.
    return encodeTerms(weights, literals, PBL::LEQ, leq, 0, formula, first_aux_var);
}

int PB2CNF::encodeGeq(std::vector<std::int64_t> const& weights, std::vector<int> const& literals, std::int64_t geq,
                      std::vector<std::vector<int>>& formula, int first_aux_var) {
    return encodeTerms(weights, literals, PBL::GEQ, 0, geq, formula, first_aux_var);
}

int PB2CNF::encodeBoth(std::vector<std::int64_t> const& weights, std::vector<int> const& literals, std::int64_t leq, std::int64_t geq,
                       std::vector<std::vector<int>>& formula, int first_aux_var) {
    return encodeTerms(weights, literals, PBL::BOTH, leq, geq, formula, first_aux_var);
}

int PB2CNF::encodeAtMostK(std::vector<int> const& literals, std::int64_t k, std::vector<std::vector<int>>& formula, int first_aux_var) {
    // Unit weights turn the sum into a count: three literals with k = 2 become a + b + c <= 2.
    return encodeLeq(std::vector<std::int64_t>(literals.size(), 1), literals, k, formula, first_aux_var);
}

int PB2CNF::encodeAtLeastK(std::vector<int> const& literals, std::int64_t k, std::vector<std::vector<int>>& formula, int first_aux_var) {
    return encodeGeq(std::vector<std::int64_t>(literals.size(), 1), literals, k, formula, first_aux_var);
}

// Encodes s only if the estimated or real number of clauses suits the threshold. On false the
// caller has to find another way. A threshold of 0 rules out everything but DONTCARE, which needs
// nothing.
bool PB2CNF::try_to_encode_in_threshold(SimplePBConstraint& s, ClauseDatabase& db, AuxVarManager& aux, int threshold) {
    if (s.getType() == DONTCARE) return true;
    if (threshold == 0) return false;
    double const n = s.getN();
    if (s.getType() == AMO) {
        // The estimate is three clauses per literal: 10 literals pass with a threshold of 31 but
        // not with 30.
        if (3 * n < threshold) return encode_amo(s, db, aux);
        return false;
    }
    double const lgLeq = ceilLog2(static_cast<double>(s.getLeq()));
    if (s.getType() == AMK) {
        // With 20 literals and the bound 5, the logarithm rounds up to 3 and the estimate is 20 *
        // 3 * 3 = 180, so the threshold must be at least 181.
        if (threshold > n * lgLeq * lgLeq) return encode_amk(s, db, aux);
        return false;
    }
    // Cleared at the start as well as at the end, because a call left by an exception skips the
    // clearing below.
    scratch_database.clearDatabase();
    remembered_aux_vars.clear();
    {
        // Remembers the variables used by the trial alone. The scope closes before binary merge
        // can run, so the variables of that encoding are not on the list.
        RememberScope remember(aux, &remembered_aux_vars);
        bdd_encoder.bddEncode(s, scratch_database, aux, false, threshold);
    }
    double const factor = s.getComparator() == PBL::BOTH ? 2 * n : n;
    // The yardstick for the trial. For 20 literals, the bound 100 and the largest weight 30 it is
    // 20 * (7 * 7 * 5) = 4900, and twice that for a two-sided constraint.
    double const e = factor * std::trunc(lgLeq * lgLeq * ceilLog2(static_cast<double>(s.getMaxWeight())));
    bool ok = true;
    if (bdd_encoder.wasToBig() || static_cast<double>(scratch_database.getClauses().size()) > e) {
        // The trial's clauses are dropped, so its variables go back to the manager.
        aux.freeVariables2(remembered_aux_vars);
        if (e >= threshold) {
            ok = false;
        } else {
            // Switched off just for this one encoding; the destructor puts the old setting back
            // even if an exception passes through.
            FlagRestore off(config->use_gac_binary_merge, false);
            ok = encode_with_binary_merge(s, db, aux);
        }
    } else {
        stats->bdd_gates_encodings++;
        db.addClauses(scratch_database.getClauses());
    }
    scratch_database.clearDatabase();
    remembered_aux_vars.clear();
    return ok;
}

// Gives the solver clauses if they fit the threshold and native constraints otherwise. The clauses
// from the pre-encoding are handed over first in both cases, because the simplified constraint s
// relies on them.
bool PB2CNF::encode(PBL::PBConstraint const& constraint, PBSATSolver& solver, AuxVarManager& aux, int threshold) {
    try {
        VectorClauseDatabase local(config);
        SimplePBConstraint s = pre_encoder.preEncodePBConstraint(constraint, local);
        for (auto const& c : local.getClauses()) solver.addClause(c);
        if (s.getType() == DONTCARE) return true;
        // The clauses up to here are already in the solver, so just those after this mark are
        // added below.
        std::size_t const before = local.getClauses().size();
        if (try_to_encode_in_threshold(s, local, aux, threshold)) {
            if (config->print_used_encodings) PBL::log_i("c debug: encoded in clauses");
            for (std::size_t i = before; i < local.getClauses().size(); ++i) solver.addClause(local.getClauses()[i]);
            return true;
        }
        if (config->print_used_encodings) PBL::log_i("c debug: encoded native");
        std::vector<int> lits;
        std::vector<std::int64_t> weights;
        for (auto const& wl : s.getWeightedLiterals()) {
            lits.push_back(wl.lit);
            weights.push_back(wl.weight);
        }
        if (s.getComparator() == PBL::BOTH) {
            // The solver calls below take a single upper bound, so a two-sided constraint is
            // split. Each half gets half the threshold, which keeps both together within the
            // original one: 101 gives 50 and 50.
            bool const a = encode(s.getLeqConstraint(), solver, aux, threshold / 2);
            bool const b = encode(s.getGeqConstraint(), solver, aux, threshold / 2);
            return a && b;
        }
        if (s.getType() == AMO || s.getType() == AMK) {
            // The bound is cut to the largest int before the cast, so 3000000000 becomes
            // 2147483647 and does not wrap.
            solver.addAtMostK(lits, static_cast<int>(std::min<std::int64_t>(s.getLeq(), 2147483647)));
        } else {
            solver.addPBConstraint(lits, weights, s.getLeq(), 0);
        }
        return true;
    } catch (PBL::encoding_error const& e) {
        PBL::log_e(e.what());
        return false;
    }
}
