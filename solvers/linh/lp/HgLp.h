#pragma once
// HgLp: the one record in which LINH holds a linear model (dimensions, costs, bounds, matrix, sense and offset,
// names, column types, name lookups, scale factors, state flags) and the record of the modifications made
// before a solve and undone after it. A plain value type: copies and moves act member by member.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "solvers/linh/la/HgScale.h"
#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgIndexCollection.h"
#include "solvers/linh/util/HgVarType.h"

namespace linh {

enum class ObjSense : int32_t {
    kMinimize = 1,
    kMaximize = -1,
};

// Modifications applied before a solve: the semi-variable records and the infinite-cost saves.
struct HgLpMods {
    std::vector<int> zero_lower_semi_index;
    std::vector<int> inconsistent_semi_index;
    std::vector<double> inconsistent_semi_lower;
    std::vector<double> inconsistent_semi_upper;
    std::vector<HgVarType> inconsistent_semi_type;
    std::vector<int> relaxed_semi_lower_index;
    std::vector<double> relaxed_semi_lower_value;
    std::vector<int> tightened_semi_upper_index;
    std::vector<double> tightened_semi_upper_value;
    std::vector<int> inf_cost_index;
    std::vector<double> inf_cost_value;
    std::vector<double> inf_cost_lower;
    std::vector<double> inf_cost_upper;

    void clear();
    // True when the semi-variable records are empty; the infinite-cost saves are not looked at.
    bool isClear() const;
};

// Name to index; a name met at more than one index maps to -1.
struct HgNameHash {
    std::unordered_map<std::string, int> name2index;

    void form(const std::vector<std::string>& names);
    // Whether two names are equal; the map is empty afterwards.
    bool hasDuplicate(const std::vector<std::string>& names);
    void update(int index, const std::string& old_name, const std::string& new_name);
    void clear() { name2index.clear(); }
};

class HgLp {
public:
    HgLp() { clear(); }

    int num_col_ = 0;
    int num_row_ = 0;
    std::vector<double> col_cost_;
    std::vector<double> col_lower_;
    std::vector<double> col_upper_;
    std::vector<double> row_lower_;
    std::vector<double> row_upper_;
    HgSparseMatrix a_matrix_;
    ObjSense sense_ = ObjSense::kMinimize;
    double offset_ = 0.0;
    std::string model_name_;
    std::string origin_name_;
    std::string objective_name_;
    std::string col_name_prefix_;
    std::string row_name_prefix_;
    int col_name_suffix_ = 0;
    int row_name_suffix_ = 0;
    std::vector<std::string> col_names_;
    std::vector<std::string> row_names_;
    std::vector<HgVarType> integrality_;
    HgNameHash col_hash_;
    HgNameHash row_hash_;
    HgScale scale_;
    bool is_scaled_ = false;
    bool is_moved_ = false;
    int cost_row_location_ = -1;
    bool has_infinite_cost_ = false;
    HgLpMods mods_;

    bool isMip() const;
    bool hasSemiVariables() const;
    bool hasInfiniteCost(double infinite_cost) const;
    bool needsMods() const;
    bool hasMods() const;
    int non_zero_cost_count(bool integer_only) const;
    double objectiveValue(const std::vector<double>& col_value) const;
    HgCDouble objectiveCDoubleValue(const std::vector<double>& col_value) const;
    bool okNames() const;

    bool equalVectors(const HgLp& other) const;
    bool equalButForScalingAndNames(const HgLp& other) const;
    bool equalScaling(const HgLp& other) const;
    bool equalButForNames(const HgLp& other) const;
    bool equalNames(const HgLp& other) const;
    bool operator==(const HgLp& other) const;

    void clear();
    // Takes every member of other except the matrix's entries: the matrix
    // keeps other's format and dimensions and holds no entries.
    void assignAllButMatrixEntries(const HgLp& other);
    void setMatrixDimensions();
    void setFormat(MatrixFormat format);
    void exactResize();
    void deleteCols(const HgIndexCollection& index_collection);
    void deleteRows(const HgIndexCollection& index_collection);
    void deleteColsFromVectors(int& new_num_col, const HgIndexCollection& index_collection);
    void deleteRowsFromVectors(int& new_num_row, const HgIndexCollection& index_collection);
    void unapplyMods();

    void clearScale();
    void resetScale() { clearScale(); }
    void applyScale();
    void unapplyScale();
    void clearScaling();
    void moveBackLpAndUnapplyScaling(HgLp& lp);
};

}  // namespace linh
