/*
 * Routes each constraint to the encoding that the current kind selects and turns away kinds it
 * cannot serve. Solvers, unit type and timer go to all seven encodings, not just the selected one,
 * so a change of kind needs no rewiring. The kind is read anew on each call and must therefore
 * stay the same between an encode and its updates. Incremental cardinality calls work with the
 * totalizer only and incEncodePB and its companions with the sequential weight counter only, while
 * updatePBA serves all three PB kinds.
 */
#include "solvers/ziru/encodings/encoder.h"

#include "core/services/log.h"

namespace omsat {

namespace {
// Each text holds one %d, which refuse fills with the kind in use.
constexpr const char* c_invalid_card = "Error: Invalid cardinality encoding (%d).";
constexpr const char* c_no_incremental_card = "Error: Cardinality encoding does not support incrementality (%d).";
constexpr const char* c_invalid_pb = "Error: Invalid PB encoding (%d)";
constexpr const char* c_no_incremental_pb = "Error: PB encoding (%d) does not support incrementality.";
}  // namespace

Encoder::Encoder(int incremental, int cardinality, int amo, int pb) { init(incremental, cardinality, amo, pb); }

// Stores the kinds unchecked; a bad one shows up only when an operation is called with it. All
// encodings are reset, so anything encoded earlier can no longer be updated through this object.
bool Encoder::init(int incremental, int cardinality, int amo, int pb) {
    m_incremental = incremental;
    m_cardinality = cardinality;
    m_amo = amo;
    m_pb = pb;
    m_totalizer.set_incremental(incremental);
    reset_data();
    return true;
}

void Encoder::init_solvers(std::shared_ptr<glcs::i_solver> glcs_unit, std::shared_ptr<cdst::cd_solver> cdst_unit) {
    for_each([&](Encodings& e) { e.set_solvers(glcs_unit, cdst_unit); });
}

void Encoder::set_unit_type(solver_unit_type t) {
    for_each([&](Encodings& e) { e.set_unit_type(t); });
}

void Encoder::set_timer(const std::shared_ptr<zb::events::timer>& timer) {
    for_each([&](Encodings& e) { e.set_timer(timer); });
}

void Encoder::reset_data() {
    for_each([](Encodings& e) { e.reset(); });
}

// Returns false so that a caller can report and leave in one return statement.
bool Encoder::refuse(const char* function, const char* text, int kind) {
    ZB_LOG_AS(msat, error, function, text, kind);
    ZB_LOG_AS(msat, error, function, "s UNKNOWN");
    return false;
}

bool Encoder::encodeAMO(zb::zb_vector<glcs::Lit>& lits) {
    if (m_amo != 0) return refuse("encodeAMO", "Error: Invalid at-most-one encoding (%d).", m_amo);
    m_ladder.encode(lits);
    return true;
}

bool Encoder::encodeCardinality(const zb::zb_vector<glcs::Lit>& lits, std::int64_t rhs) {
    switch (m_cardinality) {
        case 0:
            // A negative bound cannot be met.
            if (rhs < 0) {
                // The empty clause makes the formula unsatisfiable. Casting the bound instead
                // would turn -1 into the largest unsigned value and so lift the limit.
                m_cnetworks.addClause({});
                return true;
            }
            m_cnetworks.encode(lits, static_cast<std::uint64_t>(rhs));
            return true;
        case 1:
            // The bound is applied in a second step, and only if build left a totalizer to update.
            m_totalizer.build(lits, rhs);
            if (m_totalizer.is_built()) m_totalizer.update(rhs);
            return true;
        case 2: m_mtotalizer.encode(lits, rhs); return true;
        default: return refuse("encodeCardinality", c_invalid_card, m_cardinality);
    }
}

bool Encoder::updateCardinality(std::int64_t rhs) {
    switch (m_cardinality) {
        case 0:
            if (rhs < 0) return m_cnetworks.addClause({});
            return m_cnetworks.update(static_cast<std::uint64_t>(rhs));
        case 1: return m_totalizer.update(rhs);
        case 2: return m_mtotalizer.update(rhs);
        default: return refuse("updateCardinality", c_invalid_card, m_cardinality);
    }
}

// Builds the totalizer without the update that encodeCardinality adds after it; the bound can
// follow through updateCardinality or incUpdateCardinality.
bool Encoder::buildCardinality(zb::zb_vector<glcs::Lit>& lits, std::int64_t rhs) {
    if (m_cardinality != 1) return refuse("buildCardinality", c_no_incremental_card, m_cardinality);
    return m_totalizer.build(lits, rhs);
}

// New literals are joined before the update, so that the bound set through the assumptions is
// computed on the enlarged totalizer. An empty join list just moves the bound.
bool Encoder::incUpdateCardinality(zb::zb_vector<glcs::Lit>& join, zb::zb_vector<glcs::Lit>& lits, std::int64_t rhs,
                                   zb::zb_vector<glcs::Lit>& assumptions) {
    if (m_cardinality != 1) return refuse("incUpdateCardinality", c_no_incremental_card, m_cardinality);
    if (!join.empty()) m_totalizer.join(join, rhs);
    return m_totalizer.update(rhs, lits, assumptions);
}

bool Encoder::joinEncoding(zb::zb_vector<glcs::Lit>& lits, std::int64_t rhs) {
    if (m_cardinality != 1) return refuse("joinEncoding", c_no_incremental_card, m_cardinality);
    return m_totalizer.join(lits, rhs);
}

// Feeds the totalizer of other into this one, so both encoders must use kind 1. It logs by itself
// rather than through refuse because the message carries two kinds.
bool Encoder::addCardinality(Encoder& other, std::int64_t rhs) {
    if (m_cardinality != 1 || other.m_cardinality != 1) {
        ZB_LOG_AS(msat, error, "addCardinality", "Error: Cardinality encoding does not support incrementality (%d)(%d).",
                  m_cardinality, other.m_cardinality);
        ZB_LOG_AS(msat, error, "addCardinality", "s UNKNOWN");
        return false;
    }
    m_totalizer.add(other.m_totalizer, rhs);
    return true;
}

// Works on copies because the encodings take non-const references, while the caller's literals and
// weights must stay as they are.
bool Encoder::encodePB(const zb::zb_vector<glcs::Lit>& lits, const weights& coeffs, std::uint64_t rhs) {
    zb::zb_vector<glcs::Lit> l(lits);
    weights c(coeffs);
    switch (m_pb) {
        case 0: return m_swc.encode(l, c, rhs);
        case 1: return m_gte.encode(l, c, rhs);
        case 2: return m_adder.encode(l, c, rhs);
        default: return refuse("encodePB", c_invalid_pb, m_pb);
    }
}

// Only the generalized totalizer can predict. For the other two kinds -1 is a normal answer and
// logs nothing; for an unknown kind the same -1 comes with an error.
int Encoder::predictPB(const zb::zb_vector<glcs::Lit>& lits, const weights& coeffs, std::uint64_t rhs) {
    switch (m_pb) {
        case 0:
        case 2: return -1;
        case 1: {
            zb::zb_vector<glcs::Lit> l(lits);
            weights c(coeffs);
            return m_gte.predict(l, c, rhs);
        }
        default: refuse("predictPB", c_invalid_pb, m_pb); return -1;
    }
}

bool Encoder::updatePB(std::uint64_t rhs) {
    switch (m_pb) {
        case 0: return m_swc.update(rhs);
        case 1: return m_gte.update(rhs);
        case 2: return m_adder.update(rhs);
        default: return refuse("updatePB", c_invalid_pb, m_pb);
    }
}

// Unlike updatePB, passes the assumptions on to the encoding. With the adder, the new comparator
// clauses hold only under the literals appended here, so a caller can drop them and move to
// another bound.
bool Encoder::updatePBA(zb::zb_vector<glcs::Lit>& assumptions, std::uint64_t rhs) {
    switch (m_pb) {
        case 0: return m_swc.updateAssumps(assumptions, rhs);
        case 1: return m_gte.updateAssumps(assumptions, rhs);
        case 2: m_adder.updateInc(rhs, assumptions); return true;
        default: return refuse("updatePBA", c_invalid_pb, m_pb);
    }
}

bool Encoder::incEncodePB(zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::int64_t rhs,
                          zb::zb_vector<glcs::Lit>& assumptions, int size) {
    if (m_pb != 0) return refuse("incEncodePB", c_no_incremental_pb, m_pb);
    // Both values are cast to unsigned types below, where a negative one would become huge.
    if (rhs < 0 || size < 0) return refuse("incEncodePB", "Error: Invalid bound of a PB encoding (%d)", m_pb);
    return m_swc.encode(lits, coeffs, static_cast<std::uint64_t>(rhs), assumptions, static_cast<std::size_t>(size));
}

bool Encoder::incUpdatePB(const zb::zb_vector<glcs::Lit>& lits, const weights& coeffs, std::int64_t rhs,
                          zb::zb_vector<glcs::Lit>& assumptions) {
    if (m_pb != 0) return refuse("incUpdatePB", c_no_incremental_pb, m_pb);
    if (rhs < 0) return refuse("incUpdatePB", "Error: Invalid bound of a PB encoding (%d)", m_pb);
    // Both steps run before the results are combined, so a failed update does not keep the new
    // literals from being joined.
    const bool updated = m_swc.update(static_cast<std::uint64_t>(rhs), assumptions);
    const bool joined = m_swc.join(lits, coeffs, assumptions);
    return updated && joined;
}

bool Encoder::incUpdatePBAssumptions(zb::zb_vector<glcs::Lit>& assumptions) {
    if (m_pb != 0) return refuse("incUpdatePBAssumptions", c_no_incremental_pb, m_pb);
    return m_swc.updateAssumptions(assumptions);
}

// Asks only the encoding of the current kind. With cardinality networks, a bound of 0 or an empty
// literal list makes encode return early without setting the built flag, so a successful encode
// does not guarantee true here.
bool Encoder::hasCardEncoding() {
    switch (m_cardinality) {
        case 0: return m_cnetworks.is_built();
        case 1: return m_totalizer.is_built();
        case 2: return m_mtotalizer.is_built();
        default: return false;
    }
}

// An unknown kind is logged here, whereas hasCardEncoding just answers false.
bool Encoder::hasPBEncoding() {
    switch (m_pb) {
        case 0: return m_swc.is_built();
        case 1: return m_gte.is_built();
        case 2: return m_adder.is_built();
        default:
            ZB_LOG_AS(msat, error, "hasPBEncoding", "Error: should not be here. (%d)", m_pb);
            return false;
    }
}

}  // namespace omsat
