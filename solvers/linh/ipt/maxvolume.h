#pragma once
// Basis improvement by column exchanges that enlarge the volume of the basis
// matrix whose columns are multiplied by per-variable weights.

#include <vector>

#include "solvers/linh/ipt/basis.h"
#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/indexed_vector.h"
#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {

class Maxvolume {
public:
    // Work space of the heuristic method for one run.
    struct Slice {
        Slice(int m, int n);
        Vector colweights;           // weight of each candidate column (status nonbasic), else 0
        Vector invscale_basic;       // 1/weight at positions of status basic, else 0
        std::vector<bool> in_slice;  // positions of the current slice
        Vector alpha;                // per column the summed scaled tableau entries over the slice
        IndexedVector lhs;           // solve results
        IndexedVector row;           // tableau rows
        Vector work;                 // transposed-solve work space
    };

    explicit Maxvolume(const Control& control) : control_(control) {}

    // Scans the nonbasic columns by decreasing weight, passes until no
    // exchange happens. Returns 0, a basis error or an interrupt code.
    int RunSequential(const double* colscale, Basis& basis);
    // Works on slices of the rows with one transposed solve per slice.
    int RunHeuristic(const double* colscale, Basis& basis);
    // One slice of the heuristic.
    int Driver(Basis& basis, Slice& slice);
    // Scales the nonzeros of ftran in place; position of the largest scaled
    // entry among those whose unscaled magnitude exceeds 1e-7 (0 if none).
    int ScaleFtran(double colscale_jn, const Vector& invscale_basic, IndexedVector& ftran);

    void Reset();
    int updates() const { return updates_; }
    int skipped() const { return skipped_; }
    int passes() const { return passes_; }
    int slices() const { return slices_; }
    double volinc() const { return volinc_; }
    double time() const { return time_; }
    int tblnnz() const { return tblnnz_; }
    double tblmax() const { return tblmax_; }
    double frobnorm_squared() const { return frobnorm_squared_; }

private:
    const Control& control_;
    int updates_ = 0;
    int skipped_ = 0;
    int passes_ = 0;
    int slices_ = 0;
    double volinc_ = 0.0;
    double time_ = 0.0;
    int tblnnz_ = 0;
    double tblmax_ = 0.0;
    double frobnorm_squared_ = 0.0;
};

}  // namespace linh::ipt
