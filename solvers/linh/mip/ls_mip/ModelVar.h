#pragma once
// LS-MIP's variables: one model_var per column of the loaded LP that occurs in
// the objective or in a row, with its bounds, kind and the list of its terms
// (constraint and position there), and model_var_util, the collection with
// the map from LP columns to variables. Variables and constraints link by
// index, so growing either collection invalidates no link.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace linh {

enum var_type : std::int32_t {
    binary = 0,   // integer in {0, 1}
    integer = 1,  // general integer
    real = 2,     // continuous
    fixed = 3,    // lower and upper bound coincide; removed from the model
};

class model_var {
public:
    model_var(const std::string& name, std::size_t idx, bool isBinary, double tolerance);

    // Strictly inside the bounds widened by the tolerance.
    bool InBound(double x) const { return lowerBound - tolerance < x && x < upperBound + tolerance; }
    void SetType(var_type t) { type = t; }
    // Bounds of integral kinds are rounded inward, by the type at the call.
    double SetLowerBound(double x);
    double SetUpperBound(double x);
    bool IsFixed() const;
    // Binary, or an integer on [0, 1] within the tolerance.
    bool IsBinary() const;
    void clear();
    void print() const;

    std::string name;
    std::size_t idx;
    double upperBound;
    double lowerBound;
    std::vector<std::size_t> conIdxSet;  // per term: the constraint holding it (0 = objective)
    std::vector<std::size_t> posInCon;   // per term: its position in that constraint
    std::size_t termNum = 0;
    var_type type;
    double tolerance;
};

class model_var_util {
public:
    model_var_util() = default;

    // The variable of LP column `col`, made on first use.
    std::size_t MakeVar(std::size_t col, const std::string& name, bool isBinary, double tolerance);
    model_var& GetVar(std::size_t idx) { return varSet[idx]; }
    const model_var& GetVar(std::size_t idx) const { return varSet[idx]; }
    void clear();
    void print() const;

    std::vector<std::size_t> col2var;        // per LP column: its variable, SIZE_MAX for none
    std::vector<model_var> varSet;           // in order of first appearance
    std::vector<std::size_t> varIdx2ObjIdx;  // per variable: its objective term, SIZE_MAX for none
    std::vector<double> colCost;             // per LP column, as the LP stores it
    std::vector<double> unusedColValue;      // per LP column without a variable: its reported value
    bool isBin = true;                       // every variable binary or fixed
    std::size_t varNum = 0;
    std::size_t integerNum = 0;
    std::size_t binaryNum = 0;
    std::size_t fixedNum = 0;
    std::size_t realNum = 0;
    double objBias = 0.0;  // objective terms of removed fixed variables, in the minimised sense
};

}  // namespace linh
