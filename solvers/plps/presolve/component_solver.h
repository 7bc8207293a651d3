#pragma once
// Disconnected components of a presolved problem and the solvers that may
// solve all but the largest one. plps::Components finds the components
// (sets of columns that share no row) and groups columns and rows by them;
// a ComponentSolverMaker, installed on the round driver, makes the solver
// of one component. The system installs none, so by default the driver only
// detects and reports components.

#include <cstdint>
#include <memory>
#include <vector>

#include "solvers/plps/problem/problem.h"
#include "solvers/plps/problem/solution.h"

namespace plps {

struct ComponentInfo {
    int component_id = 0;
    int integral_cols = 0;
    int continuous_cols = 0;
    int nonzeros = 0;
    // Ascending by (integral columns, nonzeros, continuous columns, id): the
    // last of a sorted list is the largest component.
    friend bool operator<(const ComponentInfo& a, const ComponentInfo& b) {
        if (a.integral_cols != b.integral_cols) return a.integral_cols < b.integral_cols;
        if (a.nonzeros != b.nonzeros) return a.nonzeros < b.nonzeros;
        if (a.continuous_cols != b.continuous_cols) return a.continuous_cols < b.continuous_cols;
        return a.component_id < b.component_id;
    }
};

class Components {
public:
    // The number of components; the tables are filled only for two or more.
    int detectComponents(const Problem& problem);

    // Columns (rows) of component c, as indices into the problem.
    const int* componentCols(int c) const { return component_cols.data() + component_col_start[at(c)]; }
    int componentColCount(int c) const { return component_col_start[at(c + 1)] - component_col_start[at(c)]; }
    const int* componentRows(int c) const { return component_rows.data() + component_row_start[at(c)]; }
    int componentRowCount(int c) const { return component_row_start[at(c + 1)] - component_row_start[at(c)]; }
    // A column's (row's) position within its component's list.
    int colPosition(int col) const { return col_position[at(col)]; }
    int rowPosition(int row) const { return row_position[at(row)]; }
    const std::vector<ComponentInfo>& info() const { return component_info; }

private:
    std::vector<int> col_position;
    std::vector<int> row_position;
    std::vector<int> component_cols;
    std::vector<int> component_rows;
    std::vector<int> component_col_start;
    std::vector<int> component_row_start;
    std::vector<ComponentInfo> component_info;
};

// The solver of one component. set_limits is called on a MIP solver before
// setup; status() 1 means solved.
class ComponentSolver {
public:
    virtual ~ComponentSolver() = default;
    virtual void set_limits(std::int64_t /*first*/, int /*second*/) {}
    virtual void setup(const Problem& problem, const std::vector<int>& origRows, const std::vector<int>& origCols,
                       const Components& components, const ComponentInfo& info) = 0;
    virtual void setTimeLimit(double seconds) = 0;
    virtual void solve() = 0;
    virtual int status() const = 0;
    // Writes the component's column values into `solution`; false when it
    // has none.
    virtual bool getPrimalSolution(const Components& components, int component, Solution& solution) const = 0;
    // Writes the component's row duals and reduced costs into `solution`
    // (indexed like the problem's rows and columns); false when the solve
    // gives none, as a MIP's does. A presolve with dual postsolve solves
    // apart only the components whose solver gives them.
    virtual bool getDualSolution(const Components& /*components*/, int /*component*/, Solution& /*solution*/) const {
        return false;
    }
};

class ComponentSolverMaker {
public:
    virtual ~ComponentSolverMaker() = default;
    virtual std::unique_ptr<ComponentSolver> make() const = 0;
};

}  // namespace plps
