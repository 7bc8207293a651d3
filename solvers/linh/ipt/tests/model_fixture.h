#pragma once
// Small programs for the interior point model tests, given as the caller
// hands them to Model::Load.

#include <vector>

#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/model.h"
#include "solvers/linh/ipt/tests/common.h"

namespace linh::ipt::testing {

struct Program {
    int m = 0;
    int n = 0;
    std::vector<int> Ap = {0};
    std::vector<int> Ai;
    std::vector<double> Ax;
    std::vector<double> rhs;
    std::vector<char> type;
    double offset = 0.0;
    std::vector<double> obj;
    std::vector<double> lb;
    std::vector<double> ub;

    // Dense rows, one column at a time.
    static Program FromRows(const std::vector<std::vector<double>>& rows, std::vector<double> rhs_,
                            std::vector<char> type_, std::vector<double> obj_, std::vector<double> lb_,
                            std::vector<double> ub_) {
        Program p;
        p.m = static_cast<int>(rows.size());
        p.n = static_cast<int>(obj_.size());
        for (int j = 0; j < p.n; j++) {
            for (int i = 0; i < p.m; i++) {
                const double v = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                if (v != 0.0) {
                    p.Ai.push_back(i);
                    p.Ax.push_back(v);
                }
            }
            p.Ap.push_back(static_cast<int>(p.Ai.size()));
        }
        p.rhs = std::move(rhs_);
        p.type = std::move(type_);
        p.obj = std::move(obj_);
        p.lb = std::move(lb_);
        p.ub = std::move(ub_);
        return p;
    }

    int Load(Model& model, const Control& control) const {
        return model.Load(control, m, n, Ap.data(), Ai.data(), Ax.data(), rhs.data(), type.data(), offset, obj.data(),
                          lb.data(), ub.data());
    }

    // The dense user matrix entry (i, j).
    double a(int i, int j) const {
        for (int p = Ap[static_cast<std::size_t>(j)]; p < Ap[static_cast<std::size_t>(j) + 1]; p++)
            if (Ai[static_cast<std::size_t>(p)] == i) return Ax[static_cast<std::size_t>(p)];
        return 0.0;
    }
};

inline Control ControlWith(int dualize, int scale = 1) {
    Control control;
    Parameters p;
    p.dualize = dualize;
    p.scale = scale;
    control.parameters(p);
    return control;
}

// A program that exercises flips, scaling, boxes, free columns and all row
// types: columns x0 in [0, 4], x1 in (-inf, 5] (flipped), x2 free,
// x3 in [-2, 2000] (boxed), entries spread over six decades.
inline Program MixedProgram() {
    return Program::FromRows({{1.0, 1.0, 0.0, 0.002}, {1000.0, -1.0, 2.0, 0.0}, {0.0, 0.5, 1.0, 3.0}},
                             {1.0, 3000.0, 2.0}, {'>', '<', '='}, {1.0, 2.0, 0.0, -0.001}, {0.0, -kInf, -kInf, -2.0},
                             {4.0, 5.0, kInf, 2000.0});
}

// maximise x + y s.t. 2x + y <= 4, y <= 1, x, y >= 0, as a minimisation:
// optimum x = 1.5, y = 1, objective -2.5.
inline Program SmallLp() {
    return Program::FromRows({{2.0, 1.0}, {0.0, 1.0}}, {4.0, 1.0}, {'<', '<'}, {-1.0, -1.0}, {0.0, 0.0}, {kInf, kInf});
}

// min x + y s.t. x >= 1, y >= 1, x + y >= 3, x - y <= 1, -x + y <= 1 with
// free x, y: optimum 3.
inline Program FiveRows() {
    return Program::FromRows({{1, 0}, {0, 1}, {1, 1}, {1, -1}, {-1, 1}}, {1, 1, 3, 1, 1}, {'>', '>', '>', '<', '<'},
                             {1, 1}, {-kInf, -kInf}, {kInf, kInf});
}

}  // namespace linh::ipt::testing
