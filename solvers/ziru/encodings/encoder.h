#pragma once
// omsat::Encoder: the facade through which the MaxSAT algorithms encode
// at-most-one, cardinality and pseudo-Boolean constraints. It holds one of
// each encoding and picks one by three kinds: AMO 0 ladder; cardinality
// 0 cardinality networks, 1 totalizer, 2 modulo totalizer; PB 0 sequential
// weight counter, 1 generalized totalizer, 2 adder network. A kind an
// operation cannot serve is reported ("Error: ...", then "s UNKNOWN") and
// the operation returns false (-1 for predictPB).

#include <cstdint>
#include <memory>

#include "solvers/ziru/encodings/adder.h"
#include "solvers/ziru/encodings/cnetworks.h"
#include "solvers/ziru/encodings/encodings.h"
#include "solvers/ziru/encodings/gte.h"
#include "solvers/ziru/encodings/mtotalizer.h"
#include "solvers/ziru/encodings/swc.h"
#include "solvers/ziru/encodings/totalizer.h"

namespace omsat {

class Encoder {
public:
    using weights = zb::zb_vector<std::uint64_t>;

    Encoder(int incremental = 0, int cardinality = 1, int amo = 0, int pb = 1);
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool init(int incremental, int cardinality, int amo, int pb);
    void init_solvers(std::shared_ptr<glcs::i_solver> glcs_unit, std::shared_ptr<cdst::cd_solver> cdst_unit);
    void set_unit_type(solver_unit_type t);
    // Every encoding stops delivering clauses once `timer` has run out
    // (none: they never stop for time).
    void set_timer(const std::shared_ptr<zb::events::timer>& timer);
    void reset_data();

    bool encodeAMO(zb::zb_vector<glcs::Lit>& lits);
    bool encodeCardinality(const zb::zb_vector<glcs::Lit>& lits, std::int64_t rhs);
    bool updateCardinality(std::int64_t rhs);
    bool buildCardinality(zb::zb_vector<glcs::Lit>& lits, std::int64_t rhs);
    bool incUpdateCardinality(zb::zb_vector<glcs::Lit>& join, zb::zb_vector<glcs::Lit>& lits, std::int64_t rhs,
                              zb::zb_vector<glcs::Lit>& assumptions);
    bool joinEncoding(zb::zb_vector<glcs::Lit>& lits, std::int64_t rhs);
    bool addCardinality(Encoder& other, std::int64_t rhs);

    bool encodePB(const zb::zb_vector<glcs::Lit>& lits, const weights& coeffs, std::uint64_t rhs);
    int predictPB(const zb::zb_vector<glcs::Lit>& lits, const weights& coeffs, std::uint64_t rhs);
    bool updatePB(std::uint64_t rhs);
    bool updatePBA(zb::zb_vector<glcs::Lit>& assumptions, std::uint64_t rhs);
    bool incEncodePB(zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::int64_t rhs,
                     zb::zb_vector<glcs::Lit>& assumptions, int size);
    bool incUpdatePB(const zb::zb_vector<glcs::Lit>& lits, const weights& coeffs, std::int64_t rhs,
                     zb::zb_vector<glcs::Lit>& assumptions);
    bool incUpdatePBAssumptions(zb::zb_vector<glcs::Lit>& assumptions);

    zb::zb_vector<glcs::Lit>& lits() { return m_totalizer.lits(); }
    const zb::zb_vector<glcs::Lit>& outputs() const { return m_totalizer.outputs(); }
    bool hasCardEncoding();
    bool hasPBEncoding();

    int cardinality_kind() const { return m_cardinality; }
    int pb_kind() const { return m_pb; }
    int amo_kind() const { return m_amo; }
    void set_pb_kind(int kind) { m_pb = kind; }
    void set_cardinality_kind(int kind) { m_cardinality = kind; }
    void set_amo_kind(int kind) { m_amo = kind; }

private:
    bool refuse(const char* function, const char* text, int kind);
    template <typename F>
    void for_each(F f) {
        f(m_ladder);
        f(m_cnetworks);
        f(m_mtotalizer);
        f(m_totalizer);
        f(m_adder);
        f(m_swc);
        f(m_gte);
    }

    int m_incremental = 0;
    int m_cardinality = 1;
    int m_pb = 1;
    int m_amo = 0;
    Ladder m_ladder;
    CNetworks m_cnetworks;
    MTotalizer m_mtotalizer;
    Totalizer m_totalizer;
    Adder m_adder;
    SWC m_swc;
    GTE m_gte;
};

}  // namespace omsat
