#pragma once
// The interface of every encoder: encode a normalised constraint into a
// clause database with fresh variables from a manager, and estimate the
// clause count beforehand (-1: cannot encode). Encoders whose estimate is a
// whole trial encoding also offer it with the trial's clauses kept, so the
// driver can reuse a winning trial instead of encoding twice.

#include <cstdint>
#include <memory>

#include "encoder/pb/clause_database.h"
#include "encoder/pb/pb_config.h"
#include "encoder/pb/pb_constraint.h"

class Encoder {
public:
    explicit Encoder(std::shared_ptr<PBConfigClass> const& cfg) : config(cfg) {}
    virtual ~Encoder() = default;
    Encoder(Encoder const&) = delete;
    Encoder& operator=(Encoder const&) = delete;

    virtual void encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) = 0;
    virtual void encode(std::shared_ptr<IncSimplePBConstraint> const&, ClauseDatabase&, AuxVarManager&) {}
    virtual std::int64_t encodingValue(SimplePBConstraint const& c) = 0;
    virtual std::int64_t encodingValue(std::shared_ptr<IncSimplePBConstraint> const&) { return -1; }

    // The estimate, and when the estimate is a complete trial encoding,
    // that trial's clauses in `trial` (a recording database whose manager
    // started at `firstAux`; `auxCount` variables were handed out).
    // Returns the estimate; `kept` says whether the trial holds the clauses.
    struct Trial {
        std::unique_ptr<RecordingClauseDatabase> db;
        int firstAux = 0;
        int auxCount = 0;
    };
    virtual std::int64_t encodingValueKeep(SimplePBConstraint const& c, Trial& trial, bool& kept) {
        (void)trial;
        kept = false;
        return encodingValue(c);
    }

    std::int64_t valueFunction(std::int64_t clauses, std::int64_t auxVars) const {
        (void)auxVars;
        return clauses;
    }

protected:
    // First variable of a trial manager: 1000000, or above every literal of
    // the constraint so that trial variables never meet an input literal.
    static int trialFirstVariable(SimplePBConstraint const& c);

    std::shared_ptr<PBConfigClass> config;
};
