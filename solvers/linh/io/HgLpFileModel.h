#pragma once
// The LP file reader's own model: variables, linear and quadratic terms,
// constraints and special ordered sets as the file states them, before they
// become LINH's model (FilereaderLp). A variable is one shared record however
// often the file names it; its `index` is its position in Model::variables.
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/util/HgOptions.h"

namespace linh::lp_file {

enum class LpVarKind : int {
    kContinuous = 0,
    kBinary = 1,
    kGeneral = 2,
    kSemiContinuous = 3,
    kSemiInteger = 4,
};

enum class LpObjSense : int {
    kMinimize = 0,
    kMaximize = 1,
};

struct Variable {
    LpVarKind kind = LpVarKind::kContinuous;
    double lower = 0.0;
    double upper = kHgInf;
    std::string name;
    int index = 0;
};

struct LinTerm {
    std::shared_ptr<Variable> variable;
    double coefficient = 1.0;
};

struct QuadTerm {
    std::shared_ptr<Variable> first;
    std::shared_ptr<Variable> second;
    double coefficient = 1.0;
};

struct Expression {
    std::vector<LinTerm> linear_terms;
    std::vector<QuadTerm> quadratic_terms;
    // The sum of the stand-alone numbers.
    double constant = 0.0;
    // The label, empty when none.
    std::string name;
};

struct Constraint {
    double lower = -kHgInf;
    double upper = kHgInf;
    std::shared_ptr<Expression> expression = std::make_shared<Expression>();
};

struct SOS {
    std::string name;
    short type = 1;
    std::vector<std::pair<std::shared_ptr<Variable>, double>> members;
};

struct Model {
    std::shared_ptr<Expression> objective = std::make_shared<Expression>();
    LpObjSense sense = LpObjSense::kMinimize;
    std::vector<std::shared_ptr<Constraint>> constraints;
    std::vector<std::shared_ptr<Variable>> variables;
    std::vector<std::shared_ptr<SOS>> sos_sets;
    // The file has no End: it may be cut short.
    bool ends_without_end = false;
    // Notes to the user on what the read changed (a Binary column's bounds).
    std::vector<std::string> notes;
};

// The failure of a file that cannot be opened.
inline constexpr const char* kLpReadFailure = "File not existent or illegal file format.";

// Reads an LP file; throws std::invalid_argument: kLpReadFailure when the file
// cannot be opened, otherwise a text that names the line at fault and, where
// known, what the reader does not take there ("LP file line 3: ...").
Model readinstance(const std::string& filename);

}  // namespace linh::lp_file
