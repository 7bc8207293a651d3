/*
 * Takes in the clauses of the encoders and hands out their variables. The addClause forms and
 * addUnsat all lead to add_clause, which attaches the active conditionals and calls
 * addClauseIntern, where a subclass decides what happens to the clause. A recording can be
 * replayed into another database, with its auxiliary variables renamed to ones from the given
 * AuxVarManager. Conditionals work as a stack: whoever pushes some must pop the same number
 * afterwards.
 */
#include "encoder/pb/clause_database.h"

#include <limits>

#include "encoder/pb/formula.h"

ClauseDatabase::ClauseDatabase() { clausifyCache.max_load_factor(1.0f); }

ClauseDatabase::ClauseDatabase(std::shared_ptr<PBConfigClass> const& cfg) : config(cfg) {
    clausifyCache.max_load_factor(1.0f);
    if (cfg) FormulaClass::setConfig(cfg);
}

ClauseDatabase::~ClauseDatabase() = default;

void ClauseDatabase::add_clause(std::vector<int> const& clause) {
    bool const dedup = config && config->check_for_dup_literals;
    if (!dedup && conditionals.empty()) {
        addClauseIntern(clause);
        return;
    }
    scratch.assign(clause.begin(), clause.end());
    // The clause has to hold only while all conditionals do, so their negations join it: (1, 2)
    // under 5 and 6 becomes (1, 2, -5, -6).
    for (int c : conditionals) scratch.push_back(-c);
    if (dedup) {
        std::size_t w = 0;
        // Collapses equal neighbours only: 3 3 4 becomes 3 4, while 3 4 3 stays as it is.
        for (std::size_t r = 0; r < scratch.size(); ++r)
            if (w == 0 || scratch[w - 1] != scratch[r]) scratch[w++] = scratch[r];
        scratch.resize(w);
    }
    // The sink may re-enter add_clause (a subclass that forwards), so hand
    // it a copy it can keep while this buffer is reused.
    std::vector<int> finished;
    finished.swap(scratch);
    addClauseIntern(finished);
    finished.clear();
    scratch.swap(finished);
}

void ClauseDatabase::finishClause() {
    add_clause(tmpClause);
    tmpClause.clear();
}

// A 0 in the last place means "absent", here and in the longer forms, so callers such as makeNode
// can pass shorter clauses; addClause(0) adds the empty clause.
void ClauseDatabase::addClause(int l1) {
    if (l1 != 0) tmpClause.push_back(l1);
    finishClause();
}

void ClauseDatabase::addClause(int l1, int l2) {
    tmpClause.push_back(l1);
    if (l2 != 0) tmpClause.push_back(l2);
    finishClause();
}

void ClauseDatabase::addClause(int l1, int l2, int l3) {
    tmpClause.push_back(l1);
    tmpClause.push_back(l2);
    if (l3 != 0) tmpClause.push_back(l3);
    finishClause();
}

void ClauseDatabase::addClause(int l1, int l2, int l3, int l4) {
    tmpClause.push_back(l1);
    tmpClause.push_back(l2);
    tmpClause.push_back(l3);
    if (l4 != 0) tmpClause.push_back(l4);
    finishClause();
}

void ClauseDatabase::addClause(int l1, int l2, int l3, int l4, int l5) {
    tmpClause.push_back(l1);
    tmpClause.push_back(l2);
    tmpClause.push_back(l3);
    tmpClause.push_back(l4);
    if (l5 != 0) tmpClause.push_back(l5);
    finishClause();
}

void ClauseDatabase::addClauses(std::vector<std::vector<int>> const& clauses) {
    for (auto const& c : clauses) add_clause(c);
}

void ClauseDatabase::addUnsat() {
    setToUnsat = true;
    clauseBuffer.clear();
    // With conditionals active, the empty clause grows into their negations, which excludes just
    // their combination.
    add_clause(clauseBuffer);
}

void ClauseDatabase::popConditionals(std::size_t count) {
    // Without the clamp the unsigned difference below would wrap.
    if (count > conditionals.size()) count = conditionals.size();
    conditionals.resize(conditionals.size() - count);
}

void ClauseDatabase::to_string(std::string& out) const {
    for (int l : clauseBuffer) {
        out += std::to_string(l);
        out += ' ';
    }
    out += '0';
}

VectorClauseDatabase::VectorClauseDatabase()
    : owned(std::make_shared<std::vector<std::vector<int>>>()), clauses(owned.get()) {}

VectorClauseDatabase::VectorClauseDatabase(std::shared_ptr<PBConfigClass> const& cfg)
    : ClauseDatabase(cfg), owned(std::make_shared<std::vector<std::vector<int>>>()), clauses(owned.get()) {}

// Writes into the caller's vector, which must outlive this object; owned stays empty.
VectorClauseDatabase::VectorClauseDatabase(std::shared_ptr<PBConfigClass> const& cfg, std::vector<std::vector<int>>& target)
    : ClauseDatabase(cfg), clauses(&target) {}

void VectorClauseDatabase::addClauseIntern(std::vector<int> const& clause) { clauses->push_back(clause); }

void VectorClauseDatabase::clearDatabase() {
    clauses->clear();
    setToUnsat = false;
}

std::string VectorClauseDatabase::printFormula() const {
    std::string s;
    for (auto const& c : *clauses) {
        for (int l : c) {
            s += ' ';
            s += std::to_string(l);
        }
        s += " 0\n";
    }
    return s;
}

void VectorClauseDatabase::to_string(std::string& out) const {
    for (auto const& c : *clauses) {
        for (int l : c) {
            out += std::to_string(l);
            out += ' ';
        }
        out += "0\n";
    }
}

CountingClauseDatabase::CountingClauseDatabase(std::shared_ptr<PBConfigClass> cfg) : ClauseDatabase(cfg) {}

// No configuration: clauses are kept exactly as the encoder made them (no
// duplicate collapsing), which the replaying database then applies itself.
RecordingClauseDatabase::RecordingClauseDatabase(std::shared_ptr<PBConfigClass> const&) {}

// Clauses lie end to end in literals: starts[i] is where clause i begins, and the next start, or
// the end of literals, closes it.
void RecordingClauseDatabase::addClauseIntern(std::vector<int> const& clause) {
    starts.push_back(static_cast<std::int64_t>(literals.size()));
    literals.insert(literals.end(), clause.begin(), clause.end());
}

void RecordingClauseDatabase::addUnsat() {
    // Must come before the base call stores the clause, as starts.size() is the index that clause
    // is about to get. The conditionals are copied because they may be popped before the replay.
    unsatMarks.push_back(UnsatMark{starts.size(), conditionals});
    ClauseDatabase::addUnsat();
}

// Variables from firstAux up to, but not including, firstAux + auxCount are swapped for new ones
// with the sign kept; others pass through, so the trial's range must not overlap the constraint's
// own variables. With firstAux 101, literal -102 becomes -mapping[1]. The table is needed because
// aux may hand out recycled, scattered numbers.
void RecordingClauseDatabase::replay(ClauseDatabase& db, AuxVarManager& aux, int firstAux, int auxCount) const {
    std::vector<int> mapping(static_cast<std::size_t>(auxCount > 0 ? auxCount : 0));
    for (int& v : mapping) v = aux.getVariable();
    std::int64_t const lo = firstAux;
    std::int64_t const hi = static_cast<std::int64_t>(firstAux) + auxCount;
    std::vector<int> clause;
    std::size_t nextMark = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // Calls addUnsat so that the target sets its own flag, and skips the stored clause, which
        // would otherwise be added twice. Marks are in rising clause order, so one cursor is
        // enough.
        if (nextMark < unsatMarks.size() && unsatMarks[nextMark].clause == i) {
            std::size_t const pushed = unsatMarks[nextMark].conditionals.size();
            db.addConditionals(unsatMarks[nextMark].conditionals);
            db.addUnsat();
            db.popConditionals(pushed);
            ++nextMark;
            continue;
        }
        std::size_t const b = static_cast<std::size_t>(starts[i]);
        std::size_t const e = i + 1 < starts.size() ? static_cast<std::size_t>(starts[i + 1]) : literals.size();
        clause.clear();
        for (std::size_t k = b; k < e; ++k) {
            int l = literals[k];
            std::int64_t v = l < 0 ? -static_cast<std::int64_t>(l) : l;
            if (v >= lo && v < hi) {
                int m = mapping[static_cast<std::size_t>(v - lo)];
                l = l < 0 ? -m : m;
            }
            clause.push_back(l);
        }
        db.add_clause(clause);
    }
}

AuxVarManager::AuxVarManager(int firstFree) : nextVar(firstFree) {}

int AuxVarManager::getVariable() {
    int v = 0;
    if (!freeVars.empty()) {
        auto it = freeVars.begin();
        v = *it;
        freeVars.erase(it);
    } else {
        // Stops one short of the largest int, so that nextVar++ cannot overflow.
        if (nextVar == std::numeric_limits<int>::max())
            throw PBL::encoding_error("c [PBL] error: the 32-bit variable numbers are used up, can not encode constraint");
        v = nextVar++;
    }
    if (rememberedVars != nullptr) rememberedVars->push_back(v);
    return v;
}

void AuxVarManager::resetAuxVarsTo(int v) {
    nextVar = v;
    for (auto it = freeVars.begin(); it != freeVars.end();) {
        // Numbers from v upwards will come from nextVar again; if left in freeVars they could be
        // handed out twice. With v = 10, a free 8 stays and a free 15 goes.
        if (*it >= v)
            it = freeVars.erase(it);
        else
            ++it;
    }
}

void AuxVarManager::freeVariables(int a, int b) {
    // Both ends are included, and the 64-bit counter lets the loop end even if b is the largest
    // int. Freed variables must no longer be in use, since getVariable prefers them to new ones.
    for (std::int64_t v = a; v <= b; ++v) freeVars.insert(static_cast<int>(v));
}

void AuxVarManager::freeVariables2(std::vector<int>& vars) {
    for (int v : vars) freeVars.insert(v);
}
