#include "solvers/linh/mip/HgConflictPool.h"
#include "solvers/linh/mip/HgDomain.h"

namespace linh {

void HgDomain::conflictAnalysis(HgConflictPool& /*conflictPool*/) {}
void HgDomain::conflictAnalysis(const int* /*proofinds*/, const double* /*proofvals*/, int /*len*/, double /*proofrhs*/,
                                HgConflictPool& /*conflictPool*/) {}
void HgDomain::conflictAnalyzeReconvergence(const HgDomainChange& /*change*/, const int* /*proofinds*/,
                                            const double* /*proofvals*/, int /*len*/, double /*proofrhs*/,
                                            HgConflictPool& /*conflictPool*/) {}
void HgDomain::tightenCoefficients(int* /*inds*/, double* /*vals*/, int /*len*/, double& /*rhs*/) const {}

}  // namespace linh
