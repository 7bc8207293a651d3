#pragma once
// The solver facade's holder of presolve results: the reduced LP, the
// postsolve stack, the solution and basis that postsolve carries back, the
// rule log, counters and the presolve status. It presolves an LP on its own
// copy of the facade's model; a MIP's results are copied in by the facade.
//
// Use: clear, set solverName and options, init with the model and timer,
// run; later put the reduced solution and basis into data and undo the
// postsolve stack on them.
#include <string>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/presolve/HgPostsolveStack.h"
#include "solvers/linh/presolve/HgPresolveAnalysis.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {

// Base of solver components.
class HgComponent {
public:
    virtual void clear() = 0;
    virtual ~HgComponent() = default;
};

struct HgComponentInfo {
    bool is_valid = false;
};

struct HgComponentData {
    bool is_valid = false;
    virtual ~HgComponentData() = default;
};

struct PresolveComponentInfo : public HgComponentInfo {
    int rowsRemoved = 0;
    int colsRemoved = 0;
    int nonzerosRemoved = 0;
    double presolveTime = 0.0;
    double postsolveTime = 0.0;
};

struct PresolveComponentData : public HgComponentData {
    HgLp reducedLp;
    presolve::HgPostsolveStack postsolveStack;
    HgSolution postsolveSolution;
    HgBasis postsolveBasis;
    presolve::HgPresolveLog presolveLog;

    // Drops the reduced model, the stack, the solution and the basis; the
    // rule log of the last presolve stays.
    void clear();
    // Frees the copy of a model presolve did not reduce (its caller solves
    // the model it passed); the copy's dimensions stay, which a later
    // postsolve checks a solution against.
    void releaseUnreducedCopy();
};

class PresolveComponent : public HgComponent {
public:
    // Identity index maps for the LP, a copy of it to reduce, and the timer.
    // The copy holds no matrix entries: run reads them from lp, which must
    // stay unchanged until run returns, and writes the reduced matrix into
    // the copy.
    HgStatus init(const HgLp& lp, HgTimer& runTimer, bool mip = false);
    // Presolves the reduced LP in place; the status is also kept. When
    // nothing was reduced, only the dimensions of the copy are kept.
    HgPresolveStatus run();
    void clear() override;
    void negateReducedLpColDuals();

    PresolveComponentInfo info;
    PresolveComponentData data;
    const HgOptions* options = nullptr;
    HgTimer* timer = nullptr;
    // The LP init was given, whose matrix run loads.
    const HgLp* source = nullptr;
    std::string solverName;
    HgPresolveStatus presolveStatus = HgPresolveStatus::kNotPresolved;
    int postsolveStatus = -1;
};

}  // namespace linh
