#pragma once
// LS-MIP's constraints: every one reads sum(coeffSet[t] * x[varIdxSet[t]])
// <= RHS; constraint 0 is the objective, minimised. model_con_util holds them
// with the map from LP rows to the constraints that carry each row's sides:
// a row with a finite upper side gives a constraint a.x <= up, a row with a
// finite lower side one -a.x <= -lo (isLarge), so ranged and equality rows
// give both.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace linh {

class model_con {
public:
    model_con(const std::string& name, std::size_t idx);

    void clear();
    void print() const;

    std::string name;  // empty for the objective
    std::size_t idx;
    bool isEqual = false;  // one half of an equality row
    bool isLarge = false;  // the lower side of a row, negated
    std::vector<double> coeffSet;
    std::vector<std::size_t> varIdxSet;
    std::vector<std::size_t> posInVar;  // per term: its position in the variable's term lists
    double RHS = 0.0;
    bool inferSAT = false;  // lost all its terms and holds for every point
    std::size_t termNum = SIZE_MAX;
};

class model_con_util {
public:
    model_con_util() = default;

    // Appends a constraint and returns its index.
    std::size_t MakeCon(const std::string& name);
    model_con& GetCon(std::size_t idx) { return conSet[idx]; }
    const model_con& GetCon(std::size_t idx) const { return conSet[idx]; }
    void clear();
    void print() const;

    std::vector<std::size_t> rowUpperCon;  // per LP row: the constraint of its upper side, SIZE_MAX for none
    std::vector<std::size_t> rowLowerCon;  // per LP row: the constraint of its lower side, SIZE_MAX for none
    std::vector<model_con> conSet;         // 0 is the objective
    std::string objName;
    std::size_t conNum = SIZE_MAX;
    int MIN = 1;  // 1 when the LP is minimised, -1 when maximised
};

}  // namespace linh
