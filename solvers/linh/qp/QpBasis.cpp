#include "solvers/linh/qp/QpBasis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <string>

#include "solvers/linh/qp/QpPricing.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::qp {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

void eraseAll(std::vector<int>& list, int c) { list.erase(std::remove(list.begin(), list.end(), c), list.end()); }

}  // namespace

Basis::Basis(Runtime& rt, std::vector<int> active, std::vector<BasisStatus> status, std::vector<int> inactive)
    : ztprod_buffer(rt.instance.var_count), zprod_buffer(rt.instance.var_count), runtime(rt) {
    const int n = runtime.instance.var_count;
    const int m = runtime.instance.con_count;
    work_vector.setup(n);
    status_map.assign(sz(m + n), BasisStatus::kInactive);
    for (size_t k = 0; k < active.size(); k++) {
        active_list.push_back(active[k]);
        status_map[sz(active[k])] = status[k];
    }
    for (const int c : inactive) {
        inactive_in_basis_list.push_back(c);
        status_map[sz(c)] = BasisStatus::kInactiveInBasis;
    }
    constraint_rows = runtime.instance.constraint_matrix.rows();
    if (constraint_rows.start.empty()) constraint_rows.start.assign(1, 0);
    row_buffer.setup(n);
    column_buffer.setup(n);
    build();
}

void Basis::setPositions() {
    const int n = runtime.instance.var_count;
    const int m = runtime.instance.con_count;
    position_in_factor.assign(sz(m + n), -1);
    for (size_t k = 0; k < basic_index.size(); k++) position_in_factor[sz(basic_index[k])] = static_cast<int>(k);
}

void Basis::build() {
    updates_since_factor = 0;
    factor = HgFactor();
    basic_index = inactive_in_basis_list;
    basic_index.insert(basic_index.end(), active_list.begin(), active_list.end());
    factor.setup(constraint_rows.num_col, runtime.instance.var_count, constraint_rows.start.data(),
                 constraint_rows.index.data(), constraint_rows.value.data(), basic_index.data(), 0.1, 1e-10, 0, nullptr,
                 true, kUpdateMethodFt);
    if (!basic_index.empty()) factor.build();
    setPositions();
    followFactorRepair();
}

int Basis::rebuild() {
    updates_since_factor = 0;
    if (!basic_index.empty()) factor.build();
    setPositions();
    refactor_hint = false;
    return followFactorRepair();
}

// A build that finds B singular puts unit columns, its logicals, in the
// places of the dependent ones. The logicals are numbered past the m rows,
// as the working set numbers the variables' bounds, so each is the bound of
// a variable. The lists then follow the factor: a constraint it dropped
// leaves the working set (an active one only relaxes it: the point still
// meets it) and each bound it took spans the null space. Without this a
// dropped active constraint would have no multiplier to read, pricing
// would pass over it, and a point could be taken for optimal that is not.
int Basis::followFactorRepair() {
    int dropped = 0;
    const auto drop = [&](std::vector<int>& list) {
        for (const int c : list) {
            if (position_in_factor[sz(c)] >= 0) continue;
            status_map[sz(c)] = BasisStatus::kInactive;
            dropped++;
        }
        list.erase(std::remove_if(list.begin(), list.end(), [&](int c) { return position_in_factor[sz(c)] < 0; }),
                   list.end());
    };
    drop(active_list);
    drop(inactive_in_basis_list);
    for (const int c : basic_index) {
        if (status_map[sz(c)] != BasisStatus::kInactive) continue;
        status_map[sz(c)] = BasisStatus::kInactiveInBasis;
        inactive_in_basis_list.push_back(c);
    }
    return dropped;
}

void Basis::deactivate(int c) {
    status_map[sz(c)] = BasisStatus::kInactiveInBasis;
    eraseAll(active_list, c);
    inactive_in_basis_list.push_back(c);
}

int Basis::activate(const Settings& settings, int c, BasisStatus newstatus, int leaving, Pricing& pricing) {
    const BasisStatus current = status_map[sz(c)];
    if (current == BasisStatus::kActiveAtLower || current == BasisStatus::kActiveAtUpper) {
        inner_log_w(hgFormatToString("Degeneracy? constraint %d already in basis", c).c_str());
        return 2;
    }
    status_map[sz(leaving)] = BasisStatus::kInactive;
    status_map[sz(c)] = newstatus;
    active_list.push_back(c);
    const int k = position_in_factor[sz(leaving)];
    basic_index[sz(k)] = c;
    eraseAll(inactive_in_basis_list, leaving);
    updatebasis(settings, c, leaving, pricing);
    position_in_factor[sz(leaving)] = -1;
    position_in_factor[sz(c)] = k;
    return 0;
}

// Column k of Z is row k of B^-1, and exchanging the constraint at position
// k for the bound of a variable j outside B multiplies det B by entry j of
// that row. While an entry exceeds `growth` the exchange is made, so at the
// end every entry of Z at a variable outside B is at most `growth` and its
// others are those of unit columns (0, or 1 at its own variable). An
// ill-conditioned B (rows kept in B as they left the working set, a start
// whose free columns leave a banded system with a small diagonal) has a Z
// of huge entries, in whose products Z'QZ the curvature of Q rounds away.
// Each exchange raises |det B|, so the passes end; their number is bounded
// too. An exchange by a large factor is followed by a fresh factorisation:
// the rows of B^-1 that chose it are then far from exact.
int Basis::boundNullSpaceBasis(const Settings& settings, Pricing& pricing, double growth) {
    constexpr int kPasses = 8;
    constexpr double kRefactorGrowth = 1e3;
    const int n = runtime.instance.var_count;
    const int m = runtime.instance.con_count;
    QpVector unit(n);
    QpVector row(n);
    QpVector column(n);
    int exchanges = 0;
    for (int pass = 0; pass < kPasses; pass++) {
        const int before = exchanges;
        for (size_t e = 0; e < inactive_in_basis_list.size(); e++) {
            const int leaving = inactive_in_basis_list[e];
            const int k = position_in_factor[sz(leaving)];
            unit.unit(k);
            btran(unit, row);
            int best = -1;
            double largest = growth;
            for (int t = 0; t < row.num_nz; t++) {
                const int j = row.listed(t);
                if (position_in_factor[sz(m + j)] == -1 && std::fabs(row[j]) > largest) {
                    largest = std::fabs(row[j]);
                    best = j;
                }
            }
            if (best < 0) continue;
            const int entering = m + best;
            status_map[sz(leaving)] = BasisStatus::kInactive;
            status_map[sz(entering)] = BasisStatus::kInactiveInBasis;
            inactive_in_basis_list[e] = entering;
            exchanges++;
            if (largest > kRefactorGrowth) {
                build();
                pricing.recompute();
                continue;
            }
            unit.unit(best);
            ftran(unit, column, true, entering);
            basic_index[sz(k)] = entering;
            updatebasis(settings, entering, leaving, pricing);
            position_in_factor[sz(leaving)] = -1;
            position_in_factor[sz(entering)] = k;
        }
        if (exchanges == before) break;
    }
    return exchanges;
}

double Basis::nullSpaceBasisGrowth() {
    const int n = runtime.instance.var_count;
    const int m = runtime.instance.con_count;
    QpVector mixed(n);
    // Weights in [0.5, 1.5) by the golden ratio's fractional parts, of
    // alternating sign.
    constexpr double kGolden = 0.6180339887498949;
    for (size_t e = 0; e < inactive_in_basis_list.size(); e++) {
        const int k = position_in_factor[sz(inactive_in_basis_list[e])];
        const double weight = 0.5 + std::fmod(static_cast<double>(e + 1) * kGolden, 1.0);
        mixed[k] = e % 2 == 0 ? weight : -weight;
        mixed.index[sz(mixed.num_nz++)] = k;
    }
    if (mixed.num_nz == 0) return 0.0;
    QpVector z(n);
    btran(mixed, z);
    double largest = 0.0;
    for (int t = 0; t < z.num_nz; t++) {
        const int j = z.listed(t);
        if (position_in_factor[sz(m + j)] != -1) continue;
        const double entry = std::fabs(z[j]);
        // A non-finite entry is the largest growth there is.
        if (!(entry <= largest)) largest = std::isnan(entry) ? std::numeric_limits<double>::infinity() : entry;
    }
    return largest;
}

void Basis::updatebasis(const Settings& settings, int c, int leaving, Pricing& pricing) {
    if (c == leaving) return;
    int hint = 99999;
    int k = position_in_factor[sz(leaving)];
    row_buffer.clear();
    row_buffer.count = 1;
    row_buffer.index[0] = k;
    row_buffer.array[sz(k)] = 1.0;
    row_buffer.packFlag = true;
    factor.btranCall(row_buffer, 1.0);
    pricing.update_weights(hvec2vec(column_buffer), hvec2vec(row_buffer), leaving, c);
    factor.update(&column_buffer, &row_buffer, &k, &hint);
    updates_since_factor++;
    if (updates_since_factor >= settings.reinvert_frequency || hint != 99999) refactor_hint = true;
    buffered_index = -1;
}

void Basis::solve(const QpVector& rhs, QpVector& target, bool forward, bool buffer, int q) {
    // A buffered solve leaves its result where the next factor update reads
    // it; any other one solves in the work vector.
    HgVectorBase<double>& result = buffer ? (forward ? column_buffer : row_buffer) : work_vector;
    result.clear();
    for (int k = 0; k < rhs.num_nz; k++) {
        const int i = rhs.listed(k);
        result.index[sz(k)] = i;
        result.array[sz(i)] = rhs[i];
    }
    result.count = rhs.num_nz;
    result.packFlag = true;
    if (forward)
        factor.ftranCall(result, 1.0);
    else
        factor.btranCall(result, 1.0);
    if (buffer) buffered_index = q;
    target.reset();
    target.reserve(result.size);
    int count = 0;
    if (result.count < 0) {
        for (int i = 0; i < result.size; i++)
            if (result.array[sz(i)] != 0.0) target.index[sz(count++)] = i;
    } else {
        for (int k = 0; k < result.count; k++) target.index[sz(count++)] = result.index[sz(k)];
    }
    for (int k = 0; k < count; k++) target[target.listed(k)] = result.array[sz(target.listed(k))];
    target.num_nz = count;
}

QpVector& Basis::ftran(const QpVector& rhs, QpVector& target, bool buffer, int q) {
    solve(rhs, target, true, buffer, q);
    return target;
}

QpVector& Basis::btran(const QpVector& rhs, QpVector& target, bool buffer, int p) {
    solve(rhs, target, false, buffer, p);
    return target;
}

QpVector Basis::ftran(const QpVector& rhs, bool buffer, int q) {
    QpVector target(runtime.instance.var_count);
    return ftran(rhs, target, buffer, q);
}

QpVector Basis::btran(const QpVector& rhs, bool buffer, int p) {
    QpVector target(runtime.instance.var_count);
    return btran(rhs, target, buffer, p);
}

QpVector& Basis::Ztprod(const QpVector& rhs, QpVector& target, bool buffer, int q) {
    ftran(rhs, ztprod_buffer, buffer, q);
    target.reset();
    const int k = numInactiveInBasis();
    target.reserve(k);
    target.dim = k;
    for (int i = 0; i < k; i++) target[i] = ztprod_buffer[position_in_factor[sz(inactive_in_basis_list[sz(i)])]];
    target.rebuild_index();
    return target;
}

QpVector& Basis::Zprod(const QpVector& rhs, QpVector& target) {
    zprod_buffer.reset();
    zprod_buffer.dim = target.dim;
    for (int k = 0; k < rhs.num_nz; k++) {
        const int e = rhs.listed(k);
        const int position = position_in_factor[sz(inactive_in_basis_list[sz(e)])];
        zprod_buffer.index[sz(k)] = position;
        zprod_buffer[position] = rhs[e];
    }
    zprod_buffer.num_nz = rhs.num_nz;
    return btran(zprod_buffer, target, false, -1);
}

QpVector Basis::recomputex(const Instance& instance) {
    const int n = instance.var_count;
    QpVector rhs(n);
    for (int i = 0; i < n && i < numActive(); i++) {
        const int c = active_list[sz(i)];
        const int position = position_in_factor[sz(c)];
        if (position < 0) {
            inner_log_w("error");
            continue;
        }
        const bool lower = status_map[sz(c)] == BasisStatus::kActiveAtLower;
        rhs[position] = lower ? instance.lowerBound(c) : instance.upperBound(c);
        rhs.index[sz(rhs.num_nz++)] = position;
    }
    return btran(rhs);
}

QpVector Basis::hvec2vec(const HgVectorBase<double>& vector) {
    QpVector result(vector.size);
    int count = 0;
    if (vector.count < 0) {
        for (int i = 0; i < vector.size; i++)
            if (vector.array[sz(i)] != 0.0) result.index[sz(count++)] = i;
    } else {
        for (int k = 0; k < vector.count; k++) result.index[sz(count++)] = vector.index[sz(k)];
    }
    result.num_nz = count;
    for (int k = 0; k < count; k++) result[result.listed(k)] = vector.array[sz(result.listed(k))];
    return result;
}

void Basis::report() const {
    const int n = runtime.instance.var_count;
    const int m = runtime.instance.con_count;
    int var_count[4] = {0, 0, 0, 0};
    int con_count[4] = {0, 0, 0, 0};
    for (int c = 0; c < m + n; c++) (c < m ? con_count : var_count)[static_cast<int>(status_map[sz(c)])]++;
    std::string text;
    if (active_list.size() + inactive_in_basis_list.size() < 100) {
        text = "basis: ";
        auto name = [&](int c) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, c < m ? "c%-3d " : "v%-3d ", c < m ? c : c - m);
            text += buffer;
        };
        for (const int c : active_list) name(c);
        text += " - ";
        for (const int c : inactive_in_basis_list) name(c);
        inner_log_i(text.c_str());
    }
    inner_log_i(
        hgFormatToString(
            "Basis::report: QP(%6d [inact %6d; act %6d], %6d) (inact / lo / up / basis) for var (%6d / %6d / %6d "
            "/ %6d) and con (%6d / %6d / %6d / %6d)\n",
            n, numInactiveInBasis(), numActive(), m, var_count[0], var_count[1], var_count[2], var_count[3],
            con_count[0], con_count[1], con_count[2], con_count[3])
            .c_str());
}

}  // namespace linh::qp
