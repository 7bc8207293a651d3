#pragma once
// Reader of pseudo-Boolean problems in the OPB text form: a header comment
// line with the variable and constraint counts, comment lines, an optional
// "min:" objective and constraints over x1, x2, .... Products of literals
// are replaced by fresh variables defined by clauses. A character-level
// parser reports terms, constraints and the objective to a callback that
// builds the constraint objects.
//
// The success flag (isOk) is cleared, with an error line, for a file that
// cannot be opened, a missing header, an unreadable coefficient, a bare
// "x" without a number, a variable number outside the header's count, a
// missing or unreadable bound and a constraint or objective without its
// closing ";" (named with its line). Fewer variables used than the header
// declares is only logged.
//
// A reading may take, besides, the forms a solver's own OPB reader declares
// it takes (zb::opb_forms), so that an answer to such a file can be checked
// against the rows that reader made of it. Products of variables, which
// such a reader refuses, are refused when any name is a variable.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/stru.h"
#include "formats/opb_forms.h"
#include "encoder/pb/pb_constraint.h"

class DefaultCallback {
public:
    bool ok = true;
    // Why the file was refused: its first error.
    std::string error;
    bool unreadable = false;
    std::vector<PBL::PBConstraint> constraints;
    std::int64_t maxVarId = 0;
    PBL::PBConstraint objective;
    bool hasObjective = false;
    PBL::Comparator comparator = PBL::LEQ;
    std::int64_t firstBound = 0;
    std::int64_t secondBound = 0;
    std::vector<int> termLits;
    std::vector<std::int64_t> termCoefs;

    void objectiveTerm(std::int64_t coef, int lit);
    void objectiveProduct(std::int64_t coef, std::vector<int> const& lits);
    void endObjective();
    void constraintTerm(std::int64_t coef, int lit);
    void linearizeProduct(int var, std::vector<int> const& lits);
    void addClause(std::vector<int> const& clause);
    void endConstraint();
};

template <typename Callback>
class SimpleParser {
public:
    explicit SimpleParser(char const* fileName, zb::opb_forms const& takenForms = {});
    void parse();
    Callback& callback() { return cb; }
    // With any names: the variable names in the order the file first names them.
    std::vector<std::string> variablesInOrder() const { return {firstNamed.begin(), firstNamed.end()}; }

    void readMetaData();
    void skipComments();
    void readObjective();
    void readConstraint();
    void readTerm(std::int64_t& coef, std::vector<int>& lits);
    bool readIdentifier(std::vector<int>& lits);
    bool readRelOp(std::string& op);

private:
    // Stream-like cursor over the whole file: once the end or a failed read
    // is met, every further read fails.
    int get();
    void putBack();
    bool good() const { return !atEnd && !failed; }
    void skipSpaces();
    bool readInteger(std::int64_t& value);
    bool readWord(std::string& word);
    void skipLine();
    void fail(std::string const& message);

    bool objectiveGoesOn();
    void readName(std::vector<int>& lits);

    Callback cb;
    zb::opb_forms forms;
    // With any names: the variable names in the order the file first
    // names them, and each one's number.
    std::vector<std::string_view> firstNamed;
    std::unordered_map<std::string_view, int> named;
    std::string text;
    std::size_t pos = 0;
    bool atEnd = false;
    bool failed = false;
    bool opened = false;
    std::int32_t nbVars = 0;
    std::int32_t nbConstraints = 0;
    std::int32_t nbProducts = 0;
    std::int32_t sizeProducts = 0;
    // The largest variable number the file names.
    std::int64_t largestUsed = 0;
    // Line numbers for the messages, counted as the reading moves on.
    zb::stru::line_counter lines;
};

class PBParser {
public:
    std::vector<PBL::PBConstraint> parseFile(std::string const& fileName);
    // The forms beyond the strict ones the readings that follow take.
    void setForms(zb::opb_forms const& taken) { forms = taken; }
    // After a successful reading with any names: the variable names in the order
    // the file first names them (objective and rows together); variable k of
    // the constraints is the k-th.
    std::vector<std::string> const& getVariablesInOrder() const { return variablesInOrder; }
    long long getMaxVarID() const { return maxVarId; }
    PBL::PBConstraint getObjConstraint() const { return objective; }
    bool hasObjectiveFunction() const { return hasObjective; }
    bool isOk() const { return ok; }
    // After a refused file: the first error, and whether the file could not
    // be read at all (missing, a folder, no permission).
    std::string const& getError() const { return error; }
    bool wasUnreadable() const { return unreadable; }

private:
    std::string error;
    zb::opb_forms forms;
    std::vector<std::string> variablesInOrder;
    bool unreadable = false;
    bool hasObjective = false;
    std::int64_t maxVarId = 0;
    PBL::PBConstraint objective;
    bool ok = true;
};
