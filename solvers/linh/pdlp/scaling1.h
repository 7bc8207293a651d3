#pragma once

// DuZERO's scaling of its working LP, in place: Ruiz equilibration, then
// Pock-Chambolle, then L2 scaling, each when switched on. The products of the
// factors are kept so that a solution of the scaled LP maps back.

#include <cstdint>
#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/pdlp/restart.h"

namespace linh::duzero {

class Scaling {
public:
    void initialize(const HgLp& lp);
    void scaleProblem();
    void applyRuizScaling();
    void applyPockChambolleScaling();
    void applyL2Scaling();
    double computeNorm(const double* values, std::int32_t count, double p) const;
    // Costs / d, column bounds * d, row bounds / e, entries / (e d).
    void applyScaling(const std::vector<double>& col_scale, const std::vector<double>& row_scale);
    void unscaleSolution(std::vector<double>& x, std::vector<double>& y) const;

    HgLp* lp_ = nullptr;
    PrimalDualParams* params_ = nullptr;
    std::vector<double> col_scale_;
    std::vector<double> row_scale_;
    bool is_scaled_ = false;

private:
    void accumulate(const std::vector<double>& col_scale, const std::vector<double>& row_scale);
};

}  // namespace linh::duzero
