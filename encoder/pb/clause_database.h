#pragma once
// Clause sinks and the auxiliary-variable manager of the encoders.
//
// Every clause an encoder makes goes through ClauseDatabase::add_clause,
// which appends the negations of the pushed conditional literals and hands
// the finished clause to addClauseIntern of the concrete sink:
// VectorClauseDatabase keeps the clauses, CountingClauseDatabase counts them.
// Literals are non-zero ints in DIMACS convention. AuxVarManager hands out
// fresh variable numbers, reuses given-back ones and can record what it hands
// out so that a rejected trial encoding can be undone.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "encoder/pb/pb_config.h"

class FormulaClass;
class AuxVarManager;

class ClauseDatabase {
public:
    ClauseDatabase();
    explicit ClauseDatabase(std::shared_ptr<PBConfigClass> const& config);
    ClauseDatabase(ClauseDatabase const&) = delete;
    ClauseDatabase& operator=(ClauseDatabase const&) = delete;

    // Literal that implies the formula, with the clauses that make it so.
    virtual int polarityClausify(std::shared_ptr<FormulaClass> const& f, AuxVarManager& aux);
    virtual void addClauseIntern(std::vector<int> const& clause) = 0;
    virtual ~ClauseDatabase();
    virtual void add_clause(std::vector<int> const& clause);
    // Asserts the formula: its literal as a unit clause.
    virtual void addFormula(std::shared_ptr<FormulaClass> const& f, AuxVarManager& aux);
    // Records an unsatisfiable encoding: the flag and the (conditional) empty clause.
    virtual void addUnsat();

    // A trailing 0 stands for no literal.
    void addClause(int l1);
    void addClause(int l1, int l2);
    void addClause(int l1, int l2, int l3);
    void addClause(int l1, int l2, int l3, int l4);
    void addClause(int l1, int l2, int l3, int l4, int l5);
    void addClauses(std::vector<std::vector<int>> const& clauses);

    bool isSetToUnsat() const { return setToUnsat; }
    void deleteIsSetToUnsatFlag() { setToUnsat = false; }

    void addConditional(int lit) { conditionals.push_back(lit); }
    void addConditionals(std::vector<int> const& lits) { conditionals.insert(conditionals.end(), lits.begin(), lits.end()); }
    std::vector<int>& getConditionals() { return conditionals; }
    // Drops `count` conditionals from the end (what an encoder pushed).
    void popConditionals(std::size_t count);

    std::shared_ptr<PBConfigClass> const& getConfig() const { return config; }

    void to_string(std::string& out) const;

protected:
    void finishClause();

    bool setToUnsat = false;
    std::vector<int> tmpClause;
    std::unordered_map<int, int> clausifyCache;
    std::vector<int> conditionals;
    std::shared_ptr<PBConfigClass> config;
    std::vector<int> clauseBuffer;
    std::vector<int> scratch;  // copy of a clause with its conditionals

    friend class FormulaClausifier;
};

class VectorClauseDatabase : public ClauseDatabase {
public:
    VectorClauseDatabase();
    explicit VectorClauseDatabase(std::shared_ptr<PBConfigClass> const& config);
    // Works on the caller's vector, which must outlive the database.
    VectorClauseDatabase(std::shared_ptr<PBConfigClass> const& config, std::vector<std::vector<int>>& clauses);

    void addClauseIntern(std::vector<int> const& clause) override;
    std::vector<std::vector<int>>& getClauses() { return *clauses; }
    std::vector<std::vector<int>> const& getClauses() const { return *clauses; }
    void clearDatabase();
    void resetInternalUnsatState() { setToUnsat = false; }
    std::string printFormula() const;
    void to_string(std::string& out) const;

private:
    std::shared_ptr<std::vector<std::vector<int>>> owned;
    std::vector<std::vector<int>>* clauses;
};

class CountingClauseDatabase : public ClauseDatabase {
public:
    explicit CountingClauseDatabase(std::shared_ptr<PBConfigClass> config);
    void addClauseIntern(std::vector<int> const&) override { ++numberOfClauses; }
    std::int64_t getNumberOfClauses() const { return numberOfClauses; }
    void clearDataBase() { numberOfClauses = 0; }

private:
    std::int64_t numberOfClauses = 0;
};

// Keeps the clauses of a trial encoding in one flat array (literals of all
// clauses back to back, with start offsets) so that a trial that wins the
// driver's comparison can be replayed into the real database instead of
// being encoded a second time. An unsatisfiable mark is kept in order.
class RecordingClauseDatabase : public ClauseDatabase {
public:
    explicit RecordingClauseDatabase(std::shared_ptr<PBConfigClass> const& config);
    void addClauseIntern(std::vector<int> const& clause) override;
    void addUnsat() override;
    std::int64_t getNumberOfClauses() const { return static_cast<std::int64_t>(starts.size()); }
    // Replays every clause into `db`, renumbering variables from `firstAux`
    // on to fresh variables of `aux` in the order they were handed out.
    // An unsatisfiable mark is replayed as addUnsat under the conditionals
    // that were pushed when the trial made it.
    void replay(ClauseDatabase& db, AuxVarManager& aux, int firstAux, int auxCount) const;

private:
    std::vector<int> literals;
    std::vector<std::int64_t> starts;
    struct UnsatMark {
        std::size_t clause;             // index of the empty clause it produced
        std::vector<int> conditionals;  // pushed when it was made
    };
    std::vector<UnsatMark> unsatMarks;
};

class AuxVarManager {
public:
    explicit AuxVarManager(int firstFree);
    virtual ~AuxVarManager() = default;

    // Refuses (encoding_error) once the 32-bit variable range is used up.
    int getVariable();
    int getBiggestReturnedAuxVar() const { return nextVar - 1; }
    void resetAuxVarsTo(int v);
    void freeVariable(int v) { freeVars.insert(v); }
    void freeVariables(int a, int b);
    void freeVariables2(std::vector<int>& vars);
    void startRememberReturnedVariables(std::vector<int>* out) { rememberedVars = out; }
    void stopRememerReturnedVariables() { rememberedVars = nullptr; }

private:
    int nextVar;
    std::unordered_set<int> freeVars;
    std::vector<int>* rememberedVars = nullptr;
};

// Stops an AuxVarManager's recording when the scope ends, also on an error,
// so the manager never keeps a pointer to a vector that is gone.
class RememberScope {
public:
    RememberScope(AuxVarManager& aux, std::vector<int>* out) : manager(aux) { manager.startRememberReturnedVariables(out); }
    ~RememberScope() { manager.stopRememerReturnedVariables(); }
    RememberScope(RememberScope const&) = delete;
    RememberScope& operator=(RememberScope const&) = delete;

private:
    AuxVarManager& manager;
};
