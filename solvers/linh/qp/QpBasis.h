#pragma once
// Basis: the working set of the active-set QP solver with an LU factor of
// its basis matrix B, whose n columns are the normals of the active
// constraints and of the inactive-in-basis ones (which span the null space
// of the active set). Solves with B and B' give multipliers and directions;
// Ztprod/Zprod apply the null-space basis Z (the columns of B^-T of the
// inactive-in-basis constraints, in list order). Each working-set change is
// one Forrest-Tomlin update; after `reinvert_frequency` of them the basis
// asks for a rebuild through `refactor_hint`.
#include <vector>

#include "solvers/linh/la/HgFactor.h"
#include "solvers/linh/qp/QpRecords.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh::qp {

class Pricing;

class Basis {
public:
    Basis(Runtime& runtime, std::vector<int> active, std::vector<BasisStatus> status, std::vector<int> inactive);

    void build();
    // A fresh factor of B; returns how many constraints the factor dropped
    // as dependent (see followFactorRepair), each replaced by a bound.
    int rebuild();
    // 0 done, 2 refused (c already active).
    int activate(const Settings& settings, int c, BasisStatus newstatus, int leaving, Pricing& pricing);
    void deactivate(int c);
    // Exchanges inactive-in-basis constraints for bounds of variables outside
    // B while one raises |det B| by more than `growth`; returns how many
    // were exchanged. The null space stays the same, its basis Z changes.
    int boundNullSpaceBasis(const Settings& settings, Pricing& pricing, double growth);
    // An estimate of the largest entry of Z at a variable outside B from
    // one solve: Z applied to a vector of mixed signs and sizes, whose
    // entries cancel only by chance. An ill-conditioned B shows here.
    double nullSpaceBasisGrowth();

    // target = B^-1 rhs (rhs by variable, target by position in B).
    QpVector& ftran(const QpVector& rhs, QpVector& target, bool buffer = false, int q = -1);
    // target = B^-T rhs (rhs by position in B, target by variable).
    QpVector& btran(const QpVector& rhs, QpVector& target, bool buffer = false, int p = -1);
    QpVector ftran(const QpVector& rhs, bool buffer = false, int q = -1);
    QpVector btran(const QpVector& rhs, bool buffer = false, int p = -1);
    QpVector& Ztprod(const QpVector& rhs, QpVector& target, bool buffer = false, int q = -1);
    QpVector& Zprod(const QpVector& rhs, QpVector& target);
    // The vertex where every active constraint holds at its active bound.
    QpVector recomputex(const Instance& instance);
    void report() const;

    BasisStatus status(int c) const { return status_map[static_cast<size_t>(c)]; }
    int position(int c) const { return position_in_factor[static_cast<size_t>(c)]; }
    int numActive() const { return static_cast<int>(active_list.size()); }
    int numInactiveInBasis() const { return static_cast<int>(inactive_in_basis_list.size()); }
    bool inInactiveList(int c) const { return status(c) == BasisStatus::kInactiveInBasis; }
    // Basis changes applied to the factor as updates since it was last built.
    int updatesSinceBuild() const { return updates_since_factor; }

    std::vector<int> active_list;
    std::vector<int> inactive_in_basis_list;
    // Status of every constraint, dense over the m + n numbers.
    std::vector<BasisStatus> status_map;
    std::vector<int> position_in_factor;
    bool refactor_hint = false;

private:
    void updatebasis(const Settings& settings, int c, int leaving, Pricing& pricing);
    void solve(const QpVector& rhs, QpVector& target, bool forward, bool buffer, int q);
    static QpVector hvec2vec(const HgVectorBase<double>& vector);
    void setPositions();
    int followFactorRepair();

    HgVectorBase<double> work_vector;
    QpVector ztprod_buffer;
    QpVector zprod_buffer;
    Runtime& runtime;
    HgFactor factor;
    int updates_since_factor = 0;
    MatrixBase constraint_rows;
    std::vector<int> basic_index;
    int buffered_index = -1;
    HgVectorBase<double> row_buffer;
    HgVectorBase<double> column_buffer;
};

}  // namespace linh::qp
