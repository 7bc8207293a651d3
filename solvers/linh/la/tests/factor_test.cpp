// The LU factor of a basis: builds on random sparse bases against dense
// references, every solve form, the update methods over long chains, replay
// of a recorded pivot sequence, saved inverses, rank repair and extension by
// rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/la/HgFactor.h"
#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/la/tests/dense_reference.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace {

using linh::HgFactor;
using linh::HgVectorBase;
using linh_test::DenseMatrix;

// A column-wise matrix with num_row rows and a basis of num_row variables.
struct Basis {
    // Rows also fix the number of basis positions: `dense()` reads `num_row` entries of `basic`
    // and `randomBasis` fills that many. A basis for `setupGeneral` with fewer variables cannot go
    // through `dense()`.
    int num_row = 0;
    int num_col = 0;
    // The single 0 makes `start` one longer than the number of columns, so column j lies between
    // `start[j]` and `start[j + 1]` with no special case for the last. Columns of 2 and then 1
    // entries give {0, 2, 3}.
    std::vector<int> start{0};
    std::vector<int> index;
    std::vector<double> value;
    // `basic[p]` is the variable at position p: below `num_col` a structural column, otherwise the
    // logical of row `basic[p] - num_col`. A build writes into this list, both to reorder it and
    // to repair a singular basis.
    std::vector<int> basic;

    // Columns have to be added before logicals are written to `basic` and before `setup`. A new
    // column raises `num_col`, which renumbers every logical, and growing the vectors may move the
    // storage whose addresses the factor was given.
    void addColumn(const std::vector<std::pair<int, double>>& entries) {
        for (auto [r, x] : entries) {
            index.push_back(r);
            value.push_back(x);
        }
        start.push_back(static_cast<int>(index.size()));
        num_col++;
    }

    // Entries of variable v: a structural column or the unit column of a row.
    std::vector<std::pair<int, double>> column(int v) const {
        std::vector<std::pair<int, double>> c;
        // With `num_col` 3, variable 4 is the logical of row 1 and yields the single entry (1,
        // 1.0). Logicals have no stored entries, so they must not reach the `start` lookup below.
        if (v >= num_col) {
            c.emplace_back(v - num_col, 1.0);
            return c;
        }
        for (int k = start.data()[v]; k < start.data()[v + 1]; k++) c.emplace_back(index.data()[k], value.data()[k]);
        return c;
    }

    // Column p of the result is the variable at position p, so the order of `basic` counts: FTRAN
    // results are indexed by position and BTRAN results by row. The list is read at the time of
    // the call, which after a build means the repaired and reordered basis.
    DenseMatrix dense() const {
        DenseMatrix b(num_row, num_row);
        for (int p = 0; p < num_row; p++)
            for (auto [r, x] : column(basic.data()[p])) b.at(r, p) += x;
        return b;
    }

    // Hands over raw pointers into this object's vectors, so the Basis must outlive the factor's
    // use of them and its vectors must not be reallocated meanwhile. The values 0.1 and 1e-10 are
    // the pivot threshold and the pivot tolerance.
    void setup(HgFactor& f, int update_method = linh::kUpdateMethodFt) {
        f.setup(num_col, num_row, start.data(), index.data(), value.data(), basic.data(), 0.1, 1e-10, 0, nullptr, true,
                update_method);
    }
};

// A random sparse matrix: `logical_share` of the basis are logicals, the
// rest structural columns with 1 to `max_len` entries in random rows.
Basis randomBasis(int n, unsigned seed, double logical_share, int max_len, int extra_cols = 0) {
    // One generator supplies lengths, rows, values and the choice of logicals in turn, so a seed
    // fixes the whole basis on a given standard library. An extra draw anywhere here changes
    // everything drawn after it, and so the bases of the tests below.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    Basis b;
    b.num_row = n;
    const int num_struct = n + extra_cols;
    for (int j = 0; j < num_struct; j++) {
        // The remainder lies between 0 and min(max_len, n) - 1, so the length is at least 1 and at
        // most n: `max_len` 4 with 40 rows gives 1 to 4 entries. No column is empty, and the
        // shuffled row list below cannot be overrun.
        const int len = 1 + static_cast<int>(rng() % static_cast<unsigned>(std::min(max_len, n)));
        std::vector<int> rows(static_cast<size_t>(n));
        for (int i = 0; i < n; i++) rows.data()[i] = i;
        // Taking the first `len` rows of a shuffled permutation gives distinct rows, so a column
        // has no duplicate entries.
        std::shuffle(rows.begin(), rows.end(), rng);
        std::vector<std::pair<int, double>> entries;
        for (int k = 0; k < len; k++) {
            double x = val(rng);
            // Small values are replaced, not dropped, which keeps the chosen length: -0.03 becomes
            // -0.5. Entry magnitudes thus stay between 0.1 and 1, far above the pivot tolerance,
            // and a rank loss comes from the pattern or from cancellation, not from tiny entries.
            if (std::fabs(x) < 0.1) x = x < 0 ? -0.5 : 0.5;
            entries.emplace_back(rows.data()[k], x);
        }
        std::sort(entries.begin(), entries.end());
        b.addColumn(entries);
    }
    for (int p = 0; p < n; p++) {
        const bool logical = std::uniform_real_distribution<double>(0, 1)(rng) < logical_share;
        // Position p holds either structural column p or the logical of row p, so no variable
        // appears twice. With 40 columns, a logical at position 3 is variable 43. The `extra_cols`
        // columns from n upwards start nonbasic and are there to enter later.
        b.basic.push_back(logical ? num_struct + p : p);
    }
    return b;
}

// A random basis made nonsingular by one build's repair (logicals in place
// of the variables that got no pivot).
Basis nonsingularBasis(int n, unsigned seed, double logical_share, int max_len, int extra_cols = 0) {
    // The build stores its repair in `b.basic` through the pointer given at setup, so the returned
    // copy of the basis is already the repaired one. Its deficiency is ignored on purpose, and the
    // local factor is dropped: callers set up their own.
    Basis b = randomBasis(n, seed, logical_share, max_len, extra_cols);
    HgFactor f;
    b.setup(f);
    f.build();
    return b;
}

// Dense values of a work vector, checking that its list covers every
// nonzero when it claims to.
std::vector<double> values(const HgVectorBase<double>& v) {
    // A count of -1 marks a vector without a valid list, so there is nothing to check. The check
    // runs one way: an unlisted nonzero fails, while a listed position whose value cancelled to
    // zero is accepted.
    if (v.count >= 0) {
        std::vector<char> listed(static_cast<size_t>(v.size), 0);
        for (int k = 0; k < v.count; k++) listed.data()[v.index.data()[k]] = 1;
        for (int i = 0; i < v.size; i++) {
            if (v.array.data()[i] != 0) {
                EXPECT_TRUE(listed.data()[i]) << "unlisted nonzero at " << i;
            }
        }
    }
    return v.array;
}

// Builds a work vector whose list is valid and in ascending order, with one entry for each
// nonzero. The running `count` doubles as the next free list slot, so the loop relies on `setup`
// leaving it at 0.
HgVectorBase<double> sparseVector(const std::vector<double>& dense) {
    HgVectorBase<double> v;
    v.setup(static_cast<int>(dense.size()));
    for (int i = 0; i < v.size; i++) {
        if (dense.data()[i] == 0) continue;
        v.array.data()[i] = dense.data()[i];
        v.index.data()[v.count++] = i;
    }
    return v;
}

// A timer whose clocks are the factor clocks, to see which solve forms ran.
struct FactorClocks {
    // `clock` keeps the address of this `timer`, so the struct is used in place: a copy's clock
    // would still point at the timer of the original.
    linh::HgTimer timer;
    linh::HgTimerClock clock;
    FactorClocks() {
        clock.timer_pointer_ = &timer;
        // Clocks are defined in ascending id order from 0, which makes `clock_[id]` the timer's
        // own number for factor clock `id`. `calls` depends on that order for its two-step lookup.
        for (int id = 0; id < linh::FactorNumClock; id++)
            clock.clock_.push_back(timer.clock_def(linh::factorClockName(id)));
    }
    // Counts add up over the solves made with the same object, so a test that expects exactly 1
    // needs a fresh object or a clock id not used before.
    int calls(int id) const { return timer.call_count.data()[clock.clock_.data()[id]]; }
};

// The solve forms: dense list (count -1), ordinary with a valid list, and
// hyper-sparse (small expected density and a short list).
enum class Form { kDense, kOrdinary, kHyper };

// Solves on a copy, leaving `rhs` untouched. The form is steered by two inputs: a count of -1
// withdraws the list, and an expected density of 0.01 instead of 1.0 asks for the hyper-sparse
// path. The solve has to hand back a valid list even when it got none, so `values` checks the list
// in all three forms.
std::vector<double> ftran(const HgFactor& f, const std::vector<double>& rhs, Form form,
                          linh::HgTimerClock* clock = nullptr) {
    HgVectorBase<double> v = sparseVector(rhs);
    if (form == Form::kDense) v.count = -1;
    f.ftranCall(v, form == Form::kHyper ? 0.01 : 1.0, clock);
    EXPECT_GE(v.count, 0);
    return values(v);
}

// The counterpart of `ftran` for x B = b. Here the right-hand side is indexed by basis position
// and the result by row, the reverse of FTRAN.
std::vector<double> btran(const HgFactor& f, const std::vector<double>& rhs, Form form,
                          linh::HgTimerClock* clock = nullptr) {
    HgVectorBase<double> v = sparseVector(rhs);
    if (form == Form::kDense) v.count = -1;
    f.btranCall(v, form == Form::kHyper ? 0.01 : 1.0, clock);
    EXPECT_GE(v.count, 0);
    return values(v);
}

// Checks B x = b and x B = b by residuals, for a unit and a random right-hand
// side in every solve form.
void expectSolvesMatch(const HgFactor& f, const Basis& b, unsigned seed, double tolerance = 1e-9) {
    // `b` must describe the basis the factor holds at this moment, position by position.
    // Multiplying the solution back needs no reference solution. As no right-hand side entry
    // exceeds 1 in magnitude, the scale in `relativeError` is 1 and `tolerance` bounds the largest
    // residual directly.
    const DenseMatrix dense = b.dense();
    std::mt19937 rng(seed);
    std::vector<std::vector<double>> rhss;
    std::vector<double> unit(static_cast<size_t>(b.num_row), 0.0);
    // The unit vector has a one-entry list, which suits the hyper-sparse form. The random vector
    // below goes through the same forms with a practically full list, so a low expected density is
    // also tried with an input that contradicts it.
    unit.data()[rng() % static_cast<unsigned>(b.num_row)] = 1.0;
    rhss.push_back(unit);
    std::vector<double> random(static_cast<size_t>(b.num_row));
    for (auto& x : random) x = std::uniform_real_distribution<double>(-1, 1)(rng);
    rhss.push_back(random);
    for (const auto& rhs : rhss) {
        for (Form form : {Form::kDense, Form::kOrdinary, Form::kHyper}) {
            SCOPED_TRACE(static_cast<int>(form));
            EXPECT_LT(linh_test::relativeError(dense.times(ftran(f, rhs, form)), rhs), tolerance);
            EXPECT_LT(linh_test::relativeError(dense.transposeTimes(btran(f, rhs, form)), rhs), tolerance);
        }
    }
}

// One random basis. `name` becomes part of the test's name, so it must be unique in the suite and
// made of letters, digits and underscores. `seed` drives both the basis and the random right-hand
// sides of its solves.
struct BuildCase {
    const char* name;
    int n;
    double logical_share;
    int max_len;
    unsigned seed;
};

class FactorBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(FactorBuild, solves_match_the_dense_basis) {
    const BuildCase c = GetParam();
    Basis b = randomBasis(c.n, c.seed, c.logical_share, c.max_len);  // may be singular
    // The reference rank has to be taken before the build: a repair rewrites `b.basic`, after
    // which the dense matrix has full rank and the expected deficiency would come out as 0.
    const int expected_rank = b.dense().rank();
    HgFactor f;
    b.setup(f);
    const int deficiency = f.build();
    // The deficiency is the number of positions that got no pivot: a basis of 60 rows with rank 57
    // must return 3. The same number is kept in `rank_deficiency`.
    EXPECT_EQ(deficiency, c.n - expected_rank);
    EXPECT_EQ(f.rank_deficiency, deficiency);
    // After a repair, the basis holds logicals in place of the variables
    // that got no pivot, and the factor is that of the repaired basis.
    ASSERT_EQ(static_cast<int>(f.var_with_no_pivot.size()), deficiency);
    for (int k = 0; k < deficiency; k++) {
        // A repair logical sits at the position with the number of its own row. With 60 structural
        // columns and row 7 left without a pivot, `basic[7]` must be 67.
        const int r = f.row_with_no_pivot.data()[k];
        EXPECT_EQ(b.basic.data()[r], b.num_col + r);
    }
    // Swapping in logicals must restore full rank, without which the solves checked next would
    // have no unique answer.
    EXPECT_EQ(b.dense().rank(), c.n);
    expectSolvesMatch(f, b, c.seed);
}

// The cases vary what is left after the easy pivots. A `max_len` of 1 gives only one-entry
// columns, two of which may share a row and make the basis singular; `dense_30` has columns of up
// to 30 entries and no logicals; the two cases of 500 rows differ mainly in their share of
// logicals.
INSTANTIATE_TEST_SUITE_P(
    RandomBases, FactorBuild,
    ::testing::Values(BuildCase{"one_row", 1, 0.0, 1, 1}, BuildCase{"two_rows", 2, 0.0, 2, 2},
                      BuildCase{"small_dense", 6, 0.0, 6, 3}, BuildCase{"triangular", 40, 0.5, 1, 4},
                      BuildCase{"mixed_40", 40, 0.3, 4, 5}, BuildCase{"kernel_100", 100, 0.1, 5, 6},
                      BuildCase{"dense_30", 30, 0.0, 30, 7}, BuildCase{"singular_sparse", 60, 0.0, 2, 8},
                      BuildCase{"large_500", 500, 0.4, 4, 9}, BuildCase{"large_kernel_500", 500, 0.05, 3, 10}),
    [](const ::testing::TestParamInfo<BuildCase>& p) { return std::string(p.param.name); });

// A build with a time limit reads the clock in its kernel: with the time
// spent it is abandoned (-1), and the same basis builds again in full once
// the limit leaves room, its solves those of the basis.
TEST(hg_factor, a_build_past_its_time_limit_is_abandoned_and_builds_again_with_time_left) {
    Basis b = nonsingularBasis(30, 7, 0.0, 30);
    HgFactor f;
    b.setup(f);
    f.setTimeLimit(0.0, false);
    // -1 cannot be mistaken for a deficiency, which is 0 or more. Callers must test for it before
    // they use the factor.
    EXPECT_EQ(f.build(), -1);
    f.setTimeLimit(3600.0, false);
    ASSERT_EQ(f.build(), 0);
    // A nonzero kernel shows that the basis reaches the part of the build that reads the clock. If
    // singletons took every pivot, the abandoned build above would not be testing the limit.
    EXPECT_GT(f.kernel_dim, 0);
    expectSolvesMatch(f, b, 7);
}

TEST(hg_factor, all_logical_basis_takes_direct_pivots) {
    Basis b;
    b.num_row = 5;
    b.addColumn({{0, 2.0}, {3, 1.0}});
    // The logicals are entered in reverse: with one structural column, positions 0 to 4 hold
    // variables 5, 4, 3, 2, 1. The build must move each to the position of its row, which the last
    // loop checks as 1, 2, 3, 4, 5. The structural column stays nonbasic and must not add to the
    // element counts.
    for (int r = 0; r < 5; r++) b.basic.push_back(1 + (4 - r));
    HgFactor f;
    b.setup(f);
    EXPECT_EQ(f.build(), 0);
    EXPECT_EQ(f.build_synthetic_tick, 1000);
    EXPECT_EQ(f.invert_num_el, 5);
    EXPECT_EQ(f.basis_matrix_num_el, 5);
    EXPECT_EQ(f.kernel_dim, 0);
    for (int r = 0; r < 5; r++) EXPECT_EQ(b.basic.data()[r], 1 + r);
}

// How the build takes the pivots of small bases, as its recorded sequence
// shows: unit columns directly, near-unit ones in the triangular passes.
TEST(hg_factor, singleton_pivots_need_no_search) {
    using T = linh::FactorPivotType;
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<int, double>>> columns;
        std::vector<int> basic;  // column indices, or 10 + row for logicals
        std::vector<T> types;    // in pivot order
    };
    // In the second case 1.0000001 is not exactly 1, so the column misses the direct pass and
    // follows the logical; it is then the only entry of row 0. In the third, row 0 is shared with
    // column 1, so column 0 counts as a column singleton instead, while row 1 holds nothing but
    // the 3.0 of column 1.
    const std::vector<Case> cases = {
        {"unit column taken directly", {{{0, 1.0}}}, {0, 11}, {T::kColumnSingleton, T::kLogical}},
        {"near-unit column as row singleton", {{{0, 1.0000001}}}, {0, 11}, {T::kLogical, T::kRowSingleton}},
        {"near-unit column as column singleton",
         {{{0, 1.0000001}}, {{0, 2.0}, {1, 3.0}}},
         {0, 1},
         {T::kColumnSingleton, T::kRowSingleton}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Basis b;
        b.num_row = 2;
        for (const auto& col : c.columns) b.addColumn(col);
        // The offset of 10 keeps the table independent of the number of columns, which differs
        // between cases. With one column, 11 becomes 1 + 11 - 10 = 2, the logical of row 1.
        for (int v : c.basic) b.basic.push_back(v >= 10 ? b.num_col + v - 10 : v);
        HgFactor f;
        b.setup(f);
        ASSERT_EQ(f.build(), 0);
        std::vector<T> types;
        // The record stores pivot types as `int8_t`; casting them back lets the comparison use the
        // enum values of the table.
        for (int8_t t : f.refactor_info.pivot_type) types.push_back(static_cast<T>(t));
        EXPECT_EQ(types, c.types);
        expectSolvesMatch(f, b, 1);
    }
}

TEST(hg_factor, fewer_basic_variables_than_rows_report_the_missing_rank) {
    Basis b;
    b.num_row = 3;
    b.addColumn({{0, 2.0}, {1, 1.0}});
    b.addColumn({{1, 3.0}, {2, 1.0}});
    b.basic = {0, 1};
    HgFactor f;
    // `setupGeneral` takes the number of basic variables separately, here 2 for 3 rows.
    f.setupGeneral(b.num_col, b.num_row, 2, b.start.data(), b.index.data(), b.value.data(), b.basic.data(), 0.1, 1e-10,
                   0, nullptr, true, linh::kUpdateMethodFt);
    // With fewer variables than rows, the return value stays 0 although `rank_deficiency` is 1,
    // unlike the square case where the two agree. Callers must read the field here. No pivot
    // sequence is recorded, so such a build cannot be replayed.
    EXPECT_EQ(f.build(), 0);
    EXPECT_EQ(f.rank_deficiency, 1);
    EXPECT_TRUE(f.refactor_info.pivot_row.empty());
}

TEST(hg_factor, pivot_threshold_and_tolerance_stay_in_range) {
    Basis b = nonsingularBasis(3, 1, 0.0, 2);
    HgFactor f;
    // `setup` pulls values outside the range to the nearest bound: threshold 0.9 becomes 0.5 and
    // 1e-5 becomes 8e-4, while tolerance -1 becomes 0 and 2 becomes 1.
    f.setup(b.num_col, b.num_row, b.start.data(), b.index.data(), b.value.data(), b.basic.data(), 0.9, -1);
    EXPECT_EQ(f.pivotThreshold(), 0.5);
    EXPECT_EQ(f.pivotTolerance(), 0.0);
    f.setup(b.num_col, b.num_row, b.start.data(), b.index.data(), b.value.data(), b.basic.data(), 1e-5, 2);
    EXPECT_EQ(f.pivotThreshold(), 8e-4);
    EXPECT_EQ(f.pivotTolerance(), 1.0);
    struct Case {
        double value;
        bool accepted;
    };
    // Unlike `setup`, `setPivotThreshold` refuses a value out of range and keeps the old one. Both
    // bounds are accepted. The sequence runs 0.5, then 8e-4, stays there for 0.6 and 7e-4, and
    // ends at 0.2, so a refusal does not block later calls.
    for (Case c : {Case{0.5, true}, Case{8e-4, true}, Case{0.6, false}, Case{7e-4, false}, Case{0.2, true}}) {
        const double before = f.pivotThreshold();
        EXPECT_EQ(f.setPivotThreshold(c.value), c.accepted) << c.value;
        EXPECT_EQ(f.pivotThreshold(), c.accepted ? c.value : before);
    }
    // A negative limit does not count as time already spent: it leaves the limit infinite, whereas
    // 0 stops a build in its kernel.
    f.setTimeLimit(-1);
    EXPECT_TRUE(std::isinf(f.timeLimit()));
}

TEST(hg_factor, basis_matrix_limit_counts_longest_column_classes) {
    Basis b;
    b.num_row = 3;
    b.addColumn({{0, 1.0}, {1, 1.0}, {2, 1.0}});
    b.addColumn({{0, 2.0}, {1, 1.0}, {2, 3.0}});
    b.addColumn({{1, 4.0}});
    b.addColumn({});
    b.basic = {0, 1, 2};
    HgFactor f;
    b.setup(f);
    // The three longest columns have 3 + 3 + 1 = 7 entries, and the limit adds 3 more. The empty
    // column contributes nothing.
    EXPECT_EQ(f.basisMatrixLimitSize(), 10);
}

// Of a length class larger than a basis can take, only as many columns as
// complete the basis count: 3 rows, six columns of two entries (and one of
// three) give 3 + 2 * 2 + 3 entries, and the basis of the three longest
// columns still factors.
TEST(hg_factor, basis_matrix_limit_takes_of_the_last_class_only_the_columns_a_basis_holds) {
    Basis b;
    b.num_row = 3;
    b.addColumn({{0, 1.0}, {1, 1.0}, {2, 1.0}});
    // The six columns cycle through the row pairs (0,1), (1,2) and (2,0). The basis takes columns
    // 0, 1 and 2, that is (1,1,1), (1,2,0) and (0,1,3), whose determinant is 4, so a deficiency of
    // 0 is the right answer.
    for (int k = 0; k < 6; k++) b.addColumn({{k % 3, 1.0}, {(k + 1) % 3, 2.0 + k}});
    b.basic = {0, 1, 2};
    HgFactor f;
    b.setup(f);
    EXPECT_EQ(f.basisMatrixLimitSize(), 10);
    EXPECT_EQ(f.build(), 0);
}

TEST(hg_factor, unit_column_and_logical_of_one_row_leave_a_deficiency) {
    Basis b;
    b.num_row = 3;
    b.addColumn({{1, 1.0}});
    b.addColumn({{0, 1.0}, {2, 2.0}});
    b.basic = {0, b.num_col + 1, 1};  // e_1 and the logical of row 1
    HgFactor f;
    b.setup(f);
    EXPECT_EQ(f.build(), 1);
    ASSERT_EQ(f.var_with_no_pivot.size(), 1u);
    // Both variables are the same vector e_1, so just one can pivot in row 1. The structural unit
    // column wins and the logical, variable 3, is reported. The repair then brings in the logical
    // of the row left open, and the solves are checked against that basis.
    EXPECT_EQ(f.var_with_no_pivot.data()[0], b.num_col + 1);
    expectSolvesMatch(f, b, 3);
}

TEST(hg_factor, tiny_kernel_pivots_are_deferred) {
    Basis b;
    b.num_row = 2;
    // The two columns are independent, yet every entry lies below the tolerance of 1e-10. Both
    // variables are therefore left without a pivot and replaced, so the build returns 2 and the
    // repaired basis consists of the two logicals.
    b.addColumn({{0, 1e-12}, {1, 1e-12}});
    b.addColumn({{0, 1e-12}, {1, -1e-12}});
    b.basic = {0, 1};
    HgFactor f;
    b.setup(f);
    EXPECT_EQ(f.build(), 2);
    expectSolvesMatch(f, b, 1);
}

TEST(hg_factor, zero_time_limit_stops_the_kernel) {
    Basis b = nonsingularBasis(30, 11, 0.0, 30);
    HgFactor f;
    b.setup(f);
    f.setTimeLimit(0);
    EXPECT_EQ(f.build(), -1);
}

TEST(hg_factor, solve_forms_follow_the_expected_density) {
    Basis b = nonsingularBasis(1000, 12, 0.9, 2);
    HgFactor f;
    b.setup(f);
    ASSERT_EQ(f.build(), 0);
    // One nonzero in 1000 rows, in a basis that is about nine tenths logicals, keeps the vectors
    // sparse through the stages. The hyper-sparse form could otherwise be given up along the way.
    std::vector<double> unit(1000, 0.0);
    unit.data()[17] = 1.0;
    FactorClocks hyper;
    const auto x_hyper = ftran(f, unit, Form::kHyper, &hyper.clock);
    EXPECT_EQ(hyper.calls(linh::FactorFtranLowerHyper), 1);
    EXPECT_EQ(hyper.calls(linh::FactorFtranLowerSps), 0);
    FactorClocks dense;
    const auto x_dense = ftran(f, unit, Form::kOrdinary, &dense.clock);
    EXPECT_EQ(dense.calls(linh::FactorFtranLowerSps), 1);
    EXPECT_EQ(dense.calls(linh::FactorFtranLowerHyper), 0);
    EXPECT_LT(linh_test::relativeError(x_hyper, x_dense), 1e-14);
    // The result is dropped, as only the clocks matter here. Reusing `hyper` is fine because the
    // BTRAN clocks have other ids than the FTRAN clocks counted before.
    btran(f, unit, Form::kHyper, &hyper.clock);
    EXPECT_EQ(hyper.calls(linh::FactorBtranUpperHyper), 1);
    EXPECT_EQ(hyper.calls(linh::FactorBtranLowerHyper), 1);
}

// A noted solve gives the plain solve's result; its notes give the form
// each stage took (as the clocks saw it) and densities that run from the
// input's to the result's through the stages. The update records' stage is
// noted only for Forrest-Tomlin updates.
TEST(hg_factor, noted_solves_note_each_stage_and_solve_alike) {
    const int n = 1000;
    Basis b = nonsingularBasis(n, 12, 0.9, 2);
    std::vector<double> unit(n, 0.0);
    unit.data()[17] = 1.0;
    for (const int method : {linh::kUpdateMethodFt, linh::kUpdateMethodPf}) {
        HgFactor f;
        b.setup(f, method);
        ASSERT_EQ(f.build(), 0);
        for (const Form form : {Form::kDense, Form::kOrdinary, Form::kHyper}) {
            for (const bool transposed : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "method " << method << " form " << static_cast<int>(form)
                                                  << (transposed ? " BTRAN" : " FTRAN"));
                HgVectorBase<double> plain = sparseVector(unit);
                HgVectorBase<double> noted = sparseVector(unit);
                // Both vectors must enter the solve in the same state, or the comparison of arrays
                // and counts below would mean nothing.
                if (form == Form::kDense) plain.count = noted.count = -1;
                const double density = form == Form::kHyper ? 0.01 : 1.0;
                FactorClocks clocks;
                linh::HgTranStageNotes notes;
                notes[1].noted = true;  // stale notes are cleared
                if (transposed) {
                    f.btranCall(plain, density);
                    f.btranCall(noted, density, &clocks.clock, notes);
                } else {
                    f.ftranCall(plain, density);
                    f.ftranCall(noted, density, &clocks.clock, notes);
                }
                // The arrays are compared exactly, without a tolerance: taking notes must not
                // change the arithmetic or the order of the operations.
                EXPECT_EQ(noted.array, plain.array);
                EXPECT_EQ(noted.count, plain.count);

                // Stage 0 is the first stage in solve order, not a fixed factor: FTRAN starts with
                // L and BTRAN with U. The clock to compare with therefore depends on the
                // direction.
                int first_hyper = clocks.calls(transposed ? linh::FactorBtranUpperHyper : linh::FactorFtranLowerHyper);
                int last_hyper = clocks.calls(linh::FactorBtranLowerHyper);
                if (!transposed) {
                    // The hyper-sparse U stage of FTRAN is spread over several clocks, so their
                    // counts are summed; a call on any one of them means the stage was not
                    // ordinary.
                    last_hyper = 0;
                    for (int id = linh::FactorFtranUpperHyper0; id <= linh::FactorFtranUpperHyper5; id++)
                        last_hyper += clocks.calls(id);
                }
                EXPECT_EQ(notes[0].ordinary, first_hyper == 0);
                EXPECT_EQ(notes[2].ordinary, last_hyper == 0);
                // The requested form fixes the first stage. The last stage is compared with the
                // clocks alone, because its form may depend on how the vector has filled in by
                // then.
                EXPECT_EQ(notes[0].ordinary, form != Form::kHyper);

                EXPECT_TRUE(notes[0].noted);
                EXPECT_TRUE(notes[2].noted);
                // With one nonzero in 1000 the start density is 0.001. Without a list the density
                // is unknown and noted as -1, which is a marker and not the count divided by n.
                EXPECT_EQ(notes[0].start_density, form == Form::kDense ? -1 : 1.0 / n);
                const bool ft = method == linh::kUpdateMethodFt;
                EXPECT_EQ(notes[1].noted, ft);
                if (ft) {
                    EXPECT_TRUE(notes[1].ordinary);
                    // Each stage must start at the density where the previous one ended. Without a
                    // noted middle stage, the chain runs straight from stage 0 to stage 2.
                    EXPECT_EQ(notes[1].start_density, notes[0].end_density);
                    EXPECT_EQ(notes[2].start_density, notes[1].end_density);
                } else {
                    EXPECT_EQ(notes[2].start_density, notes[0].end_density);
                }
                EXPECT_EQ(notes[2].end_density, static_cast<double>(noted.count) / n);
            }
        }
    }
}

TEST(hg_factor, dense_vector_overloads_solve_in_place) {
    Basis b = nonsingularBasis(50, 13, 0.2, 4);
    HgFactor f;
    b.setup(f);
    ASSERT_EQ(f.build(), 0);
    std::vector<double> rhs(50, 0.0);
    for (int i = 0; i < 50; i++) rhs.data()[i] = 1.0 + i;
    std::vector<double> x = rhs;
    f.ftranCall(x);
    // The largest right-hand side entry is 50, so the relative bound of 1e-9 allows a residual of
    // up to 5e-8.
    EXPECT_LT(linh_test::relativeError(b.dense().times(x), rhs), 1e-9);
    // The first solve overwrote `x` with its result, so the right-hand side has to be copied in
    // again.
    x = rhs;
    f.btranCall(x);
    EXPECT_LT(linh_test::relativeError(b.dense().transposeTimes(x), rhs), 1e-9);
}

// One basis change in the way the simplex makes it: FTRAN of the entering
// column and BTRAN of the pivot row's unit vector, both packed for the update.
struct Change {
    // `column` and `row_ep` are results of solves with the factor as it was before the change.
    // They go stale once another update is applied, except within one collective update, whose
    // members are linked through `next`.
    HgVectorBase<double> column;
    HgVectorBase<double> row_ep;
    // `row_out` is the basis position that is given up, and `entering` the variable that takes it.
    // Both are set just before `prepareChange` succeeds; a failed call may leave `column`
    // overwritten.
    int row_out = -1;
    int entering = -1;
};

// Draws variables until a nonbasic one gives a usable pivot, for at most 50 attempts, and returns
// false if none does. Neither the factor nor the basis is changed: the caller applies the update
// and then writes the entering variable to `b.basic`. An empty `excluded_rows` excludes nothing.
bool prepareChange(const HgFactor& f, const Basis& b, std::mt19937& rng, Change& c,
                   const std::vector<char>& excluded_rows = {}) {
    const int n = b.num_row;
    std::vector<char> basic(static_cast<size_t>(b.num_col + n), 0);
    for (int v : b.basic) basic.data()[v] = 1;
    for (int attempt = 0; attempt < 50; attempt++) {
        const int q = static_cast<int>(rng() % static_cast<unsigned>(b.num_col + n));
        if (basic.data()[q]) continue;
        std::vector<double> aq(static_cast<size_t>(n), 0.0);
        for (auto [r, x] : b.column(q)) aq.data()[r] += x;
        c.column = sparseVector(aq);
        // The flag has to be set before the solve, since it is the solve that packs the vector for
        // the update.
        c.column.packFlag = true;
        // Odd attempts ask for a hyper-sparse solve and even ones for an ordinary solve, so
        // updates receive vectors from both paths.
        f.ftranCall(c.column, (attempt % 2) ? 0.01 : 1.0);
        double max_alpha = 0;
        for (int r = 0; r < n; r++) max_alpha = std::max(max_alpha, std::fabs(c.column.array.data()[r]));
        if (max_alpha < 1e-3) continue;
        std::vector<int> candidates;
        // Keeping to at least half of the largest magnitude avoids a small pivot, which would make
        // the new basis badly conditioned and spoil the residual checks. For alphas 0.9, -0.5 and
        // 0.3 the bound is 0.45, and the first two positions qualify.
        for (int r = 0; r < n; r++)
            if (std::fabs(c.column.array.data()[r]) >= 0.5 * max_alpha &&
                (excluded_rows.empty() || !excluded_rows.data()[r]))
                candidates.push_back(r);
        if (candidates.empty()) continue;
        c.row_out = candidates.data()[rng() % candidates.size()];
        c.entering = q;
        std::vector<double> unit(static_cast<size_t>(n), 0.0);
        unit.data()[c.row_out] = 1.0;
        c.row_ep = sparseVector(unit);
        c.row_ep.packFlag = true;
        f.btranCall(c.row_ep, (attempt % 2) ? 0.01 : 1.0);
        return true;
    }
    return false;
}

// `chain` is the number of updates applied to a single build, with no rebuild in between.
struct UpdateCase {
    const char* name;
    int method;
    int n;
    int chain;
};

class FactorUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(FactorUpdate, long_chains_keep_solves_exact) {
    const UpdateCase uc = GetParam();
    // The last argument adds as many spare columns as rows, so that structural variables and not
    // just logicals are available to enter.
    Basis b = nonsingularBasis(uc.n, 21, 0.3, 4, uc.n);
    HgFactor f;
    b.setup(f, uc.method);
    ASSERT_EQ(f.build(), 0);
    std::mt19937 rng(5);
    for (int step = 0; step < uc.chain; step++) {
        Change c;
        ASSERT_TRUE(prepareChange(f, b, rng, c));
        int hint = 0;
        f.update(&c.column, &c.row_ep, &c.row_out, &hint);
        // The test's list has to follow the factor at once. Otherwise the next `prepareChange`
        // could offer a variable that is already basic, and `dense()` would describe the basis
        // before the update.
        b.basic.data()[c.row_out] = c.entering;
        // Checks after steps 9, 19 and so on: a chain of 120 is checked 12 times. The looser 1e-8
        // leaves room for rounding that builds up over the updates.
        if (step % 10 == 9) {
            SCOPED_TRACE(step);
            expectSolvesMatch(f, b, static_cast<unsigned>(step), 1e-8);
        }
    }
    // An update makes the recorded pivot sequence wrong for the current basis, so it has to be
    // gone.
    EXPECT_TRUE(f.refactor_info.pivot_row.empty());
    if (uc.method == linh::kUpdateMethodFt) {
        // A Forrest-Tomlin update adds one pivot to U and one record. With 80 rows and 120 updates
        // that is 200 pivots and 121 starts, the extra start closing the last record.
        EXPECT_EQ(f.numUPivots(), uc.n + uc.chain);
        EXPECT_EQ(static_cast<int>(f.pfStart().size()), uc.chain + 1);
    }
}

// The small case makes 40 updates on 5 rows, so some positions are replaced at least 8 times and
// updates pile up on pivots that earlier updates added.
INSTANTIATE_TEST_SUITE_P(Methods, FactorUpdate,
                         ::testing::Values(UpdateCase{"forrest_tomlin", linh::kUpdateMethodFt, 80, 120},
                                           UpdateCase{"product_form", linh::kUpdateMethodPf, 60, 60},
                                           UpdateCase{"middle_product_form", linh::kUpdateMethodMpf, 60, 60},
                                           UpdateCase{"alternative_product_form", linh::kUpdateMethodApf, 60, 60},
                                           UpdateCase{"forrest_tomlin_small", linh::kUpdateMethodFt, 5, 40}),
                         [](const ::testing::TestParamInfo<UpdateCase>& p) { return std::string(p.param.name); });

TEST(hg_factor, collective_update_applies_a_chain_of_changes) {
    const int n = 50;
    Basis b = nonsingularBasis(n, 31, 0.3, 4, n);
    HgFactor f;
    b.setup(f);
    ASSERT_EQ(f.build(), 0);
    std::mt19937 rng(9);
    // The chain lengths run 2, 3, 4, 2, 3, 4, 2, 3. The factor is not rebuilt between rounds, so
    // later rounds start from one that already carries updates.
    for (int round = 0; round < 8; round++) {
        // Changes of one multiple-pivot round, all against the same factor,
        // with distinct rows and entering variables whose pivot block is
        // well conditioned (each entering column is large in its own row and
        // the others are chosen independently of it).
        const int chain = 2 + round % 3;
        std::vector<Change> changes(static_cast<size_t>(chain));
        std::vector<char> used_rows(static_cast<size_t>(n), 0);
        bool ok = true;
        for (int i = 0; i < chain && ok; i++) {
            ok = prepareChange(f, b, rng, changes.data()[i], used_rows);
            if (!ok) break;
            used_rows.data()[changes.data()[i].row_out] = 1;
            // `b.basic` stays unchanged while the round is collected, so `prepareChange` may offer
            // the same variable twice. Excluded rows rule out a repeated row, but a repeated
            // entering variable has to be caught here.
            for (int j = 0; j < i; j++)
                if (changes.data()[j].entering == changes.data()[i].entering) ok = false;
        }
        // Dropping a round at this point is harmless: neither the factor nor `b` has been touched
        // yet.
        if (!ok) continue;
        // The block of alphas must be nonsingular for the new basis to be.
        DenseMatrix block(chain, chain);
        // Entry (i, j) is the alpha of entering column j in the row given up by change i. Pivots
        // that are good one by one are not enough: a block of four ones has two good pivots but
        // rank 1, and making both changes would give a singular basis.
        for (int i = 0; i < chain; i++)
            for (int j = 0; j < chain; j++)
                block.at(i, j) = changes.data()[j].column.array.data()[changes.data()[i].row_out];
        if (block.rank(1e-6) < chain) continue;
        std::vector<int> rows_out;
        for (int i = 0; i < chain; i++) {
            rows_out.push_back(changes.data()[i].row_out);
            // The update walks both linked lists in step with `rows_out`, and the last change
            // keeps its null link. The links point into `changes`, which was sized up front, so
            // the addresses hold.
            if (i + 1 < chain) {
                changes.data()[i].column.next = &changes.data()[i + 1].column;
                changes.data()[i].row_ep.next = &changes.data()[i + 1].row_ep;
            }
        }
        int hint = 0;
        f.update(&changes.data()[0].column, &changes.data()[0].row_ep, rows_out.data(), &hint);
        for (const auto& c : changes) b.basic.data()[c.row_out] = c.entering;
        SCOPED_TRACE(round);
        expectSolvesMatch(f, b, static_cast<unsigned>(round), 1e-8);
    }
}

TEST(hg_factor, replay_of_the_pivot_sequence_equals_a_fresh_build) {
    for (const BuildCase& c : {BuildCase{"mixed", 80, 0.3, 4, 41}, BuildCase{"all_kernel", 25, 0.0, 25, 42}}) {
        SCOPED_TRACE(c.name);
        Basis b = nonsingularBasis(c.n, c.seed, c.logical_share, c.max_len, c.n);
        HgFactor f;
        b.setup(f);
        ASSERT_EQ(f.build(), 0);
        // The record has to be copied now, as the updates below clear it in the factor.
        const linh::RefactorInfo record = f.refactor_info;
        const std::vector<int> built_basic = b.basic;
        ASSERT_EQ(static_cast<int>(record.pivot_row.size()), c.n);
        std::mt19937 rng(3);
        // The updates move the factor away from the built basis, so that the replay has to restore
        // it and cannot pass by leaving things as they were.
        for (int step = 0; step < 5; step++) {
            Change ch;
            ASSERT_TRUE(prepareChange(f, b, rng, ch));
            int hint = 0;
            f.update(&ch.column, &ch.row_ep, &ch.row_out, &hint);
            b.basic.data()[ch.row_out] = ch.entering;
        }
        EXPECT_TRUE(f.refactor_info.pivot_row.empty());
        // The factor still holds the address of this list. The test relies on the assignment of an
        // equally long vector writing into the same storage.
        b.basic = built_basic;
        f.refactor_info = record;
        // The record alone does not trigger a replay; this flag asks the next build to follow it.
        f.refactor_info.use = true;
        EXPECT_EQ(f.build(), 0);
        EXPECT_EQ(f.build_synthetic_tick, record.build_synthetic_tick);
        EXPECT_EQ(b.basic, built_basic);
        HgFactor fresh;
        // The second factor gets its own copy, because its build may reorder the list it was given
        // and would otherwise disturb the basis of `f`.
        Basis b2 = b;
        b2.setup(fresh);
        ASSERT_EQ(fresh.build(), 0);
        // The fresh build may order the positions differently: compare the
        // solutions variable by variable (FTRAN) and row by row (BTRAN).
        std::vector<int> fresh_position(static_cast<size_t>(b.num_col + c.n), -1);
        // Maps a variable to its position in the fresh build; nonbasic variables keep -1. Both
        // lists hold the same variables, so the lookups below find a position.
        for (int r = 0; r < c.n; r++) fresh_position.data()[b2.basic.data()[r]] = r;
        std::vector<double> rhs(static_cast<size_t>(c.n)), by_position(static_cast<size_t>(c.n));
        for (int i = 0; i < c.n; i++) rhs.data()[i] = std::sin(1.0 + i);
        const auto x = ftran(f, rhs, Form::kDense);
        const auto x_fresh = ftran(fresh, rhs, Form::kDense);
        // If variable 12 sits at position 3 in `b` and at 7 in the fresh basis, `by_position[3]`
        // takes `x_fresh[7]`.
        for (int r = 0; r < c.n; r++) by_position.data()[r] = x_fresh.data()[fresh_position.data()[b.basic.data()[r]]];
        EXPECT_LT(linh_test::relativeError(x, by_position), 1e-12);
        // For BTRAN it is the right-hand side that is indexed by position, so it is reordered the
        // other way: in the same example `by_position[7]` takes `rhs[3]`. The results are indexed
        // by row and compare directly.
        for (int r = 0; r < c.n; r++) by_position.data()[fresh_position.data()[b.basic.data()[r]]] = rhs.data()[r];
        EXPECT_LT(linh_test::relativeError(btran(f, rhs, Form::kDense), btran(fresh, by_position, Form::kDense)),
                  1e-12);
        expectSolvesMatch(f, b, 1);
    }
}

TEST(hg_factor, replay_with_a_missing_pivot_row_falls_back_to_a_full_build) {
    Basis b = nonsingularBasis(40, 51, 0.2, 3, 40);
    HgFactor f;
    b.setup(f);
    ASSERT_EQ(f.build(), 0);
    const std::vector<int> built_basic = b.basic;
    linh::RefactorInfo record = f.refactor_info;
    // Point a singleton pivot at a row its one-entry column has no entry in,
    // swapping rows with an earlier logical pivot so the rows stay distinct:
    // the replay places that logical in the singleton's row, then fails.
    int victim = -1;
    int other = -1;
    // Finds the first logical in the sequence and, after it, the first singleton whose column has
    // one entry. The logical has to come earlier so that the replay has already changed something
    // when it fails, and the single entry guarantees that no other row can serve as pivot.
    for (size_t k = 0; k < record.pivot_type.size() && victim < 0; k++) {
        const int8_t t = record.pivot_type.data()[k];
        if (t == static_cast<int8_t>(linh::FactorPivotType::kLogical) && other < 0) other = static_cast<int>(k);
        const bool singleton = t == static_cast<int8_t>(linh::FactorPivotType::kColumnSingleton) ||
                               t == static_cast<int8_t>(linh::FactorPivotType::kRowSingleton);
        if (other >= 0 && singleton && b.column(record.pivot_var.data()[k]).size() == 1) victim = static_cast<int>(k);
    }
    ASSERT_GE(victim, 0);
    std::swap(record.pivot_row.data()[victim], record.pivot_row.data()[other]);
    f.refactor_info = record;
    f.refactor_info.use = true;
    EXPECT_EQ(f.build(), 0);
    // The flag must be cleared after the failed replay, or the next build would try the same
    // broken sequence again.
    EXPECT_FALSE(f.refactor_info.use);
    // The full build may place the variables at other positions than the first one did. Sorting
    // compares the sets: the failed replay must neither lose nor duplicate a variable.
    std::vector<int> basic_sorted = b.basic, built_sorted = built_basic;
    std::sort(basic_sorted.begin(), basic_sorted.end());
    std::sort(built_sorted.begin(), built_sorted.end());
    EXPECT_EQ(basic_sorted, built_sorted);
    expectSolvesMatch(f, b, 2);
}

TEST(hg_factor, long_update_chains_keep_u_storage_compact) {
    Basis b = nonsingularBasis(8, 111, 0.0, 3, 8);
    HgFactor f;
    b.setup(f);
    ASSERT_EQ(f.build(), 0);
    std::mt19937 rng(11);
    for (int step = 0; step < 1500; step++) {
        Change ch;
        ASSERT_TRUE(prepareChange(f, b, rng, ch));
        int hint = 0;
        f.update(&ch.column, &ch.row_ep, &ch.row_out, &hint);
        b.basic.data()[ch.row_out] = ch.entering;
        // At most 64 live U entries, 8 rows of the copy with spare slots:
        // dead storage never exceeds the live one for long.
        ASSERT_LE(f.uStorage(), 2 * 64 + 8);
        ASSERT_LE(f.urStorage(), 2 * (64 + 8 * 16) + 64);
    }
    expectSolvesMatch(f, b, 12, 1e-7);
}

TEST(hg_factor, saved_inverse_restores_the_factor_of_its_basis) {
    Basis b = nonsingularBasis(60, 61, 0.3, 4, 60);
    HgFactor f;
    b.setup(f);
    ASSERT_EQ(f.build(), 0);
    // The saved state is held by value, so the updates below cannot reach it.
    const linh::InvertibleRepresentation saved = f.getInvert();
    const std::vector<int> saved_basic = b.basic;
    std::mt19937 rng(4);
    for (int step = 0; step < 10; step++) {
        Change ch;
        ASSERT_TRUE(prepareChange(f, b, rng, ch));
        int hint = 0;
        f.update(&ch.column, &ch.row_ep, &ch.row_out, &hint);
        b.basic.data()[ch.row_out] = ch.entering;
    }
    f.setInvert(saved);
    // `setInvert` receives the factor alone, so the matching basic list is put back by the test.
    // The two have to be restored together, since the solves are tied to the order of the
    // positions.
    b.basic = saved_basic;
    expectSolvesMatch(f, b, 5);
}

TEST(hg_factor, updates_ask_for_a_rebuild_before_the_marks_run_out) {
    Basis b = nonsingularBasis(3, 71, 0.0, 1, 3);
    HgFactor f;
    b.setup(f);
    ASSERT_EQ(f.build(), 0);
    std::mt19937 rng(6);
    int hint = 0;
    int steps = 0;
    // The build gives 3 pivots for 3 rows, and each accepted update adds one. The loop's margin of
    // 10 ends the test with a failure if the hint never comes.
    const int limit = 3 + linh::kFactorMaxUpdatePivots;
    while (hint == 0 && steps < limit + 10) {
        Change ch;
        ASSERT_TRUE(prepareChange(f, b, rng, ch));
        f.update(&ch.column, &ch.row_ep, &ch.row_out, &hint);
        b.basic.data()[ch.row_out] = ch.entering;
        steps++;
    }
    // The update that fills the last place is still applied, and it is the one that raises the
    // hint. That is why the loop records its entering variable in `b.basic` like the others.
    EXPECT_EQ(hint, 1);
    EXPECT_EQ(f.numUPivots(), limit);
    // A caller that goes on anyway changes nothing more.
    Change ch;
    ASSERT_TRUE(prepareChange(f, b, rng, ch));
    hint = 0;
    // This update is refused: it raises the hint again and adds no pivot. `b.basic` is
    // deliberately left as it was, so the closing solves confirm that the factor still belongs to
    // the basis before this call.
    f.update(&ch.column, &ch.row_ep, &ch.row_out, &hint);
    EXPECT_EQ(hint, 1);
    EXPECT_EQ(f.numUPivots(), limit);
    expectSolvesMatch(f, b, 7, 1e-6);
}

TEST(hg_factor, added_rows_extend_the_factor_and_its_work_arrays) {
    Basis b = nonsingularBasis(6, 81, 0.3, 3, 6);
    // The factor reads the caller's basic list, which must cover the new rows.
    b.basic.resize(8);
    HgFactor f;
    b.setup(f);
    ASSERT_EQ(f.build(), 0);
    // Logicals are numbered from `num_col` upwards by row, so added rows do not renumber existing
    // variables. With 12 structural columns the new logicals are 18 and 19, each at the position
    // of its own row.
    b.basic.data()[6] = b.num_col + 6;
    b.basic.data()[7] = b.num_col + 7;
    // Two new rows over the structural columns, with their logicals basic.
    const std::vector<int> ar_start{0, 3, 5};
    const std::vector<int> ar_index{0, 2, 7, 1, 11};
    const std::vector<double> ar_value{1.5, -2.0, 3.0, 0.5, 4.0};
    Basis ext;
    ext.num_row = 8;
    for (int j = 0; j < b.num_col; j++) {
        // `ext` is the reference with the new rows written into the columns: column 7 gains the
        // entry (6, 3.0). New rows go after the old ones, so entries sorted by row stay sorted.
        // Entries in nonbasic columns are copied too but do not affect the basis.
        auto col = b.column(j);
        for (int i = 0; i < 2; i++)
            for (int e = ar_start.data()[i]; e < ar_start.data()[i + 1]; e++)
                if (ar_index.data()[e] == j) col.emplace_back(6 + i, ar_value.data()[e]);
        ext.addColumn(col);
    }
    ext.basic = b.basic;
    linh::HgSparseMatrix new_rows;
    new_rows.format_ = linh::MatrixFormat::kRowwise;
    new_rows.num_row_ = 2;
    new_rows.num_col_ = b.num_col;
    new_rows.start_ = ar_start;
    new_rows.index_ = ar_index;
    new_rows.value_ = ar_value;
    f.addRows(&new_rows);
    // The column-wise matrix given at setup lacks the new rows, so the factor may solve but must
    // not build from it until a matrix is set up again.
    EXPECT_FALSE(f.aMatrixValid());
    EXPECT_EQ(f.num_row, 8);
    std::vector<double> rhs{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<double> x = rhs;
    f.ftranCall(x);
    EXPECT_LT(linh_test::relativeError(ext.dense().times(x), rhs), 1e-9);
    x = rhs;
    f.btranCall(x);
    EXPECT_LT(linh_test::relativeError(ext.dense().transposeTimes(x), rhs), 1e-9);
    // The calls above used the plain vector overloads. This one goes through work vectors of the
    // new length in every solve form, which needs the factor's own arrays to have grown as well.
    expectSolvesMatch(f, ext, 8);
}

TEST(hg_factor, setup_from_a_matrix_ignores_an_empty_basis) {
    Basis b = nonsingularBasis(4, 101, 0.2, 3);
    linh::HgSparseMatrix a;
    a.num_col_ = b.num_col;
    a.num_row_ = b.num_row;
    a.start_ = b.start;
    a.index_ = b.index;
    a.value_ = b.value;
    HgFactor f;
    std::vector<int> none;
    // With an empty basic list, `setup` leaves the factor as it was constructed, with no rows and
    // no matrix. The second call shows that this does not stand in the way of a proper setup.
    f.setup(a, none);
    EXPECT_EQ(f.num_row, 0);
    EXPECT_FALSE(f.aMatrixValid());
    f.setup(a, b.basic);
    EXPECT_EQ(f.num_row, 4);
    ASSERT_EQ(f.build(), 0);
    expectSolvesMatch(f, b, 3);
}

TEST(hg_factor, column_changes_clear_the_recorded_sequence) {
    Basis b = nonsingularBasis(10, 91, 0.3, 3);
    HgFactor f;
    b.setup(f);
    ASSERT_EQ(f.build(), 0);
    EXPECT_FALSE(f.refactor_info.pivot_row.empty());
    // Even an addition of zero columns drops the record and the matrix, so the effect does not
    // depend on the count.
    f.addCols(0);
    EXPECT_TRUE(f.refactor_info.pivot_row.empty());
    EXPECT_FALSE(f.aMatrixValid());
    // The matrix pointers have to be given again before the factor can build. This build also
    // records a new sequence, which the deletion below must clear in turn.
    f.setupMatrix(b.start.data(), b.index.data(), b.value.data());
    ASSERT_EQ(f.build(), 0);
    f.deleteNonbasicCols(0);
    EXPECT_TRUE(f.refactor_info.pivot_row.empty());
}

// Messages of the factor reach the developer log (module "linh") only when
// the log switches copied at setup allow it; nothing goes to standard output.
TEST(hg_factor_log, rank_deficiency_warnings_follow_the_copied_switches) {
    for (int dev_level : {0, 1}) {
        SCOPED_TRACE(dev_level);
        linh::testing::linh_log_root root;
        root.log_dev_level = dev_level;
        Basis b;
        b.num_row = 2;
        b.addColumn({{0, 1.0}, {1, 1.0}});
        // The same variable in both positions gives a matrix of two equal columns, so the rank is
        // 1 and the build has a deficiency to report.
        b.basic = {0, 0};
        HgFactor f;
        f.setup(b.num_col, b.num_row, b.start.data(), b.index.data(), b.value.data(), b.basic.data(), 0.1, 1e-10, 0,
                &root.options);
        // Flipping the level after setup separates the copied switch from the live one: a factor
        // that read the live value would log in exactly the opposite cases.
        root.log_dev_level = 1 - dev_level;  // later changes do not reach the factor
        EXPECT_EQ(f.build(), 1);
        EXPECT_EQ(root.log().contains("Factorization identifies rank deficiency of 1"), dev_level == 1);
        EXPECT_EQ(root.log().contains("Rank deficiency of 1 identified in basis matrix"), dev_level == 1);
    }
}

TEST(hg_factor_log, pivot_value_analysis_speaks_of_small_pivots_at_level_one) {
    struct Case {
        int level;
        double smallest;
        const char* expected;
    };
    // The mean is geometric: the cube root of 1e-9 * 1e-3 * 1000 is 1e-3, and with 1e-7 it is
    // 0.00464159. Level 1 stays silent for a smallest pivot of 1e-7 but reports 1e-9, level 2
    // reports 1e-7 as well, and level 0 reports nothing.
    for (Case c :
         {Case{1, 1e-9, "InvertPivotAnalysis: 3 pivots: Min 1e-09; Mean 0.001; Max 1000"}, Case{1, 1e-7, nullptr},
          Case{2, 1e-7, "InvertPivotAnalysis: 3 pivots: Min 1e-07; Mean 0.00464159; Max 1000"},
          Case{0, 1e-9, nullptr}}) {
        SCOPED_TRACE(c.level);
        linh::testing::linh_log_root root;
        root.log_dev_level = 1;
        linh::debugPivotValueAnalysis(c.level, root.options, 3, {c.smallest, 1e-3, 1000});
        if (c.expected) {
            EXPECT_TRUE(root.log().contains(c.expected));
        } else {
            EXPECT_TRUE(root.log().entries().empty());
        }
    }
}

TEST(hg_factor_log, reports_break_lines_after_every_tenth_value) {
    linh::testing::linh_log_root root;
    root.log_dev_level = 1;
    Basis b = nonsingularBasis(3, 1, 0.0, 2);
    HgFactor f;
    b.setup(f);
    // The second setup replaces the first, which passed no log options; without it the reports
    // below would have no log to go to.
    f.setup(b.num_col, b.num_row, b.start.data(), b.index.data(), b.value.data(), b.basic.data(), 0.1, 1e-10, 0,
            &root.options);
    struct Case {
        int values;
        size_t breaks;
    };
    // The break is written when another value follows a full ten, so 10 values give none and 11
    // give one. 25 values break after the 10th and the 20th.
    for (Case c : {Case{25, 2}, Case{10, 0}, Case{11, 1}}) {
        root.log().reset();
        f.reportIntVector("v", std::vector<int>(static_cast<size_t>(c.values), 7));
        const auto entries = root.log().entries();
        // The whole vector must arrive as a single log entry with the breaks inside its text, not
        // as one entry per line.
        ASSERT_EQ(entries.size(), 1u);
        const std::string text = entries.front().text;
        EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), c.breaks) << c.values;
    }
    root.log().reset();
    // Selectors 0 and 4 choose nothing to report, so even with the log switched on and the full
    // report requested no entry may appear.
    f.reportLu(0, true);
    f.reportLu(4, true);
    EXPECT_TRUE(root.log().entries().empty());
}

}  // namespace
