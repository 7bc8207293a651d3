// FOLP-C: its matrix forms and kernels, scaling, the solver form of LINH's
// LP, whole solves with their model status, solution and limits, and the
// result files it can leave.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/events/dispatcher.h"
#include "core/testing/test_root.h"
#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/pdlp/FolpRecords.h"
#include "solvers/linh/pdlp/FolpWrapper.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/linh/util/tests/stop_signal_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh::folp {
namespace {

using linh::testing::denseLp;
using linh::testing::kInf;
using linh::testing::twoRowLp;

// Both limits bound a solve that fails to converge: it then ends with a limit status and fails the
// check on the status instead of running on.
HgOptions quietOptions() {
    HgOptions options;
    options.output_flag = false;
    options.time_limit = 60;
    options.pdlp_iteration_limit = 100000;
    return options;
}

// The status fields start at kError and kNotset, so an outcome the solve never writes cannot be
// mistaken for success.
struct FolpRun {
    HgStatus status = HgStatus::kError;
    HgModelStatus model_status = HgModelStatus::kNotset;
    HgSolution solution;
    HgBasis basis;
    HgInfo info;
};

// The starting point is moved into run.solution, which the solve reads as its start and overwrites
// with its result. An empty start means a cold solve, and null file names ask for no files.
FolpRun solve(const HgLp& lp, const HgOptions& options, HgSolution start = {}, const char* stats = nullptr,
              const char* sol = nullptr) {
    FolpRun run;
    run.solution = std::move(start);
    // Set beforehand so that a test can see the solve itself mark the basis as invalid.
    run.basis.valid = true;
    run.status = solveLpFolpWithFiles(options, lp, run.basis, run.solution, run.model_status, run.info, stats, sol);
    return run;
}

// Recomputes the objective from the caller's costs and offset, in the caller's own sense, so it
// checks the returned point without relying on any value the solver reports.
double objective(const HgLp& lp, const HgSolution& solution) {
    double sum = lp.offset_;
    for (std::size_t j = 0; j < lp.col_cost_.size(); ++j) sum += lp.col_cost_[j] * solution.col_value[j];
    return sum;
}

// Reads the whole file as it stands, newlines included. A file that cannot be opened gives an
// empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(folp_matrix, a_compressed_column_matrix_survives_the_round_trip_through_rows) {
    // [[1 0 2], [0 3 0], [4 5 6]] by columns, rows listed out of order.
    FOLP_CSC_MATRIX csc;
    csc.nRows = 3;
    csc.nCols = 3;
    csc.nMatElem = 6;
    // Column 0 lists row 2 before row 0 and column 1 lists row 2 before row 1, so the conversion
    // cannot lean on sorted input.
    csc.colStart = {0, 2, 4, 6};
    csc.rowIndex = {2, 0, 2, 1, 0, 2};
    csc.value = {4, 1, 5, 3, 2, 6};
    FOLP_CSR_MATRIX csr;
    ASSERT_EQ(csc2csr(&csr, &csc), 0);
    // Rows 0, 1 and 2 hold 2, 1 and 3 entries, which gives the starts 0, 2, 3, 6. Taking the
    // columns in ascending order leaves the column indices ascending within each row, whatever the
    // row order was.
    EXPECT_EQ(csr.rowStart, (std::vector<std::int32_t>{0, 2, 3, 6}));
    EXPECT_EQ(csr.colIndex, (std::vector<std::int32_t>{0, 2, 1, 0, 1, 2}));
    EXPECT_EQ(csr.value, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    FOLP_CSC_MATRIX back;
    ASSERT_EQ(csr2csc(&back, &csr), 0);
    EXPECT_EQ(back.nRows, 3);
    EXPECT_EQ(back.nCols, 3);
    EXPECT_EQ(back.nMatElem, 6);
    // The starts depend only on the entry count of each column, so they match the input exactly,
    // while the indices and values come back reordered.
    EXPECT_EQ(back.colStart, csc.colStart);
    // Within a column the rows now ascend.
    EXPECT_EQ(back.rowIndex, (std::vector<std::int32_t>{0, 2, 1, 2, 0, 2}));
    EXPECT_EQ(back.value, (std::vector<double>{1, 4, 3, 5, 2, 6}));
}

TEST(folp_matrix, dense_and_compressed_forms_convert_into_each_other) {
    // [[1 0 NaN], [0 0 2]]: a NaN entry is stored, a zero is not.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    FOLP_DENSE_MATRIX* dense = nullptr;
    ASSERT_EQ(dense_create(&dense), 0);
    // The values are listed row by row: the first three are row 0 of the 2 by 3 matrix.
    const double values[] = {1, 0, nan, 0, 0, 2};
    ASSERT_EQ(dense_alloc(dense, 2, 3, values), 0);
    FOLP_CSR_MATRIX csr;
    ASSERT_EQ(dense2csr(&csr, dense), 0);
    EXPECT_EQ(csr.nMatElem, 3);
    // Row 0 keeps two entries, the 1 and the NaN, and row 1 keeps one, so the starts are 0, 2, 3.
    EXPECT_EQ(csr.rowStart, (std::vector<std::int32_t>{0, 2, 3}));
    EXPECT_EQ(csr.colIndex, (std::vector<std::int32_t>{0, 2, 2}));
    FOLP_CSC_MATRIX csc;
    ASSERT_EQ(dense2csc(&csc, dense), 0);
    // Column 1 is empty and so repeats its start: 0, 1, 1, 3. Column 2 holds the NaN of row 0 and
    // the 2 of row 1.
    EXPECT_EQ(csc.colStart, (std::vector<std::int32_t>{0, 1, 1, 3}));
    EXPECT_EQ(csc.rowIndex, (std::vector<std::int32_t>{0, 0, 1}));
    // Both compressed forms have to lead back to the same six values, with the zeros that were not
    // stored filled in again.
    for (int from_rows = 0; from_rows < 2; ++from_rows) {
        SCOPED_TRACE(from_rows ? "from rows" : "from columns");
        FOLP_DENSE_MATRIX back;
        ASSERT_EQ(from_rows ? csr2dense(&back, &csr) : csc2dense(&back, &csc), 0);
        ASSERT_EQ(back.data.size(), 6u);
        for (std::size_t k = 0; k < 6; ++k) {
            // NaN never compares equal to itself, so that entry needs its own test.
            if (std::isnan(values[k]))
                EXPECT_TRUE(std::isnan(back.data[k]));
            else
                EXPECT_EQ(back.data[k], values[k]) << k;
        }
    }
    // A record filled from arrays and copied keeps every array.
    FOLP_CSC_MATRIX* filled = nullptr;
    ASSERT_EQ(csc_create(&filled), 0);
    // The three numbers are rows, columns and stored entries, in that order.
    ASSERT_EQ(csc_alloc(filled, 2, 3, 3, csc.colStart.data(), csc.rowIndex.data(), csc.value.data()), 0);
    FOLP_CSC_MATRIX copy;
    ASSERT_EQ(csc_copy(&copy, filled), 0);
    EXPECT_EQ(copy.colStart, csc.colStart);
    EXPECT_EQ(copy.rowIndex, csc.rowIndex);
    EXPECT_EQ(copy.nMatElem, 3);
    csc_clear(filled);
    dense_clear(dense);
    // Clearing a null record has to be accepted.
    csr_clear(nullptr);
}

TEST(folp_toolkit, triplets_grow_and_compress_with_duplicates_kept) {
    // Starts with no rows, no columns and room for one entry, so the entries below must enlarge
    // both the dimensions and the storage.
    std::unique_ptr<FOLP_CS> t = folp_dcs_spalloc(0, 0, 1, true, true);
    EXPECT_EQ(folp_dcs_entry(t.get(), 2, 1, 5.0), 1);
    EXPECT_EQ(folp_dcs_entry(t.get(), 0, 0, 1.0), 1);
    // Repeats position (2, 1): the triplet form appends it as a further entry instead of replacing
    // or adding to the 5.
    EXPECT_EQ(folp_dcs_entry(t.get(), 2, 1, -1.0), 1);
    // A negative index is refused with 0 and leaves the record as it was, which the count of 3
    // below confirms.
    EXPECT_EQ(folp_dcs_entry(t.get(), -1, 0, 1.0), 0);
    EXPECT_EQ(t->nz, 3);
    EXPECT_EQ(t->nzmax, 4);  // doubled twice from 1
    // The dimensions follow the largest indices seen: row 2 gives 3 rows and column 1 gives 2
    // columns.
    EXPECT_EQ(t->m, 3);
    EXPECT_EQ(t->n, 2);
    EXPECT_EQ(folp_dcs_norm(t.get()), -1.0);  // not compressed
    std::unique_ptr<FOLP_CS> c = folp_dcs_compress(t.get());
    ASSERT_TRUE(c);
    // Column 0 has one entry and column 1 has two, hence 0, 1, 3. The duplicates at row 2 stay
    // apart and in the order they were entered, 5 before -1.
    EXPECT_EQ(c->p, (std::vector<std::int32_t>{0, 1, 3}));
    EXPECT_EQ(c->i, (std::vector<std::int32_t>{0, 2, 2}));
    EXPECT_EQ(c->x, (std::vector<double>{1, 5, -1}));
    // The 1-norm is the largest column sum of absolute values. Column 1 gives 5 + 1 = 6 because
    // the duplicates are not added up first, which would give 4.
    EXPECT_EQ(folp_dcs_norm(c.get()), 6.0);
    EXPECT_EQ(folp_dcs_entry(c.get(), 0, 0, 1.0), 0);  // not a triplet matrix
    // Compression takes triplet form only, so a matrix that is already compressed gives null.
    EXPECT_FALSE(folp_dcs_compress(c.get()));
    // A requested size of 0 trims the storage to the entries in use, from 4 down to 3.
    ASSERT_EQ(folp_dcs_sprealloc(t.get(), 0), 1);
    EXPECT_EQ(t->nzmax, 3);

    std::int32_t counts[] = {2, 0, 3};
    std::int32_t starts[4] = {};
    // The running sum of 2, 0, 3 gives the starts 0, 2, 2, 5 and returns the total 5. The counts
    // are overwritten with the first three starts, so a caller can use them as the next free slot
    // of each column.
    EXPECT_EQ(folp_dcs_cumsum(starts, counts, 3), 5.0);
    EXPECT_EQ(std::vector<std::int32_t>(starts, starts + 4), (std::vector<std::int32_t>{0, 2, 2, 5}));
    EXPECT_EQ(std::vector<std::int32_t>(counts, counts + 3), (std::vector<std::int32_t>{0, 2, 2}));
    EXPECT_EQ(folp_dcs_cumsum(nullptr, counts, 3), -1.0);

    int ok = 0;
    // A request for zero items still has to give a usable block, since the reallocation below
    // starts from it.
    void* block = folp_dcs_malloc(0, sizeof(double));
    ASSERT_NE(block, nullptr);
    block = folp_dcs_realloc(block, 8, sizeof(double), &ok);
    EXPECT_EQ(ok, 1);
    // Freeing returns null, so a caller can release a pointer and reset it in one assignment.
    EXPECT_EQ(folp_dcs_free(block), nullptr);
    // With the last argument false the result is dropped and null comes back, even though a
    // finished matrix was handed in.
    EXPECT_FALSE(folp_dcs_done(std::move(c), nullptr, nullptr, false));
}

TEST(folp_toolkit, printing_writes_the_header_and_stops_early_in_brief_mode) {
    linh::testing::linh_log_root root;
    std::unique_ptr<FOLP_CS> t = folp_dcs_spalloc(0, 0, 1, true, true);
    // Entry k lies in row k of column 0, so the number at the start of a printed line is both the
    // row and the position. Thirty ones also make the 1-norm 30.
    for (int k = 0; k < 30; ++k) folp_dcs_entry(t.get(), k, 0, 1.0);
    std::unique_ptr<FOLP_CS> c = folp_dcs_compress(t.get());
    EXPECT_EQ(folp_dcs_print(c.get(), true), 1);
    EXPECT_TRUE(root.log().contains_part("30-by-1, nzmax: 30 nnz: 30, 1-norm: 30"));
    EXPECT_TRUE(root.log().contains_part("    col 0 : locations 0 to 29"));
    EXPECT_TRUE(root.log().contains_part("  ..."));
    // Brief mode still prints the entry at position 21, then writes the dots and stops before
    // position 22.
    EXPECT_TRUE(root.log().contains_part("      21 : "));
    EXPECT_FALSE(root.log().contains_part("      22 : "));
    // A null matrix is reported in the log and answered with 0 instead of 1.
    EXPECT_EQ(folp_dcs_print(nullptr, false), 0);
    EXPECT_TRUE(root.log().contains_part("(null)"));
}

TEST(folp_kernels, bound_flags_projections_and_differences) {
    const double values[] = {-kInf, 0.0, 2.0};
    double out[3];
    // A flag is 1 where the lower bound lies above the value given as minus infinity, so only the
    // first entry gets 0.
    folp_haslb(out, values, -kInf, 3);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{0, 1, 1}));
    // Here 1.0 plays the part of infinity. The entry 2.0 differs from it and still gets 0, so the
    // comparison is by order and not by equality.
    folp_hasUpper(out, values, 1.0, 3);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{1, 1, 0}));
    double x[] = {-2.0, 0.5, 3.0};
    // The two projections together clamp to [0, 1]: -2 rises to 0, 0.5 stays and 3 drops to 1.
    folp_projSameLowerBound(x, 3, 0.0);
    folp_projSameub(x, 3, 1.0);
    EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{0.0, 0.5, 1.0}));

    FOLP_SOLVER solver;
    // This record never goes through PDHG_Alloc, so its two work buffers are given room for the
    // three entries by hand.
    solver.buffer.assign(3, 0.0);
    solver.buffer2.assign(3, 0.0);
    const double a[] = {1, 2, 3}, b[] = {0, 1, 1}, c[] = {2, 2, 2}, d[] = {1, 0, 2};
    double result = 0.0;
    folp_diffDotDiff(&solver, a, b, c, d, 3, &result);  // (1, 1, 2) . (1, 2, 0)
    EXPECT_EQ(result, 3.0);
    // a - b is (1, 1, 2), so the squared norm is 1 + 1 + 4 = 6.
    folp_diffTwoNormSquared(&solver, a, b, 3, &result);
    EXPECT_EQ(result, 6.0);
    // Only the first two entries of c are counted: 4 + 4 = 8 under the root.
    EXPECT_EQ(nrm2(2, c, 1), std::sqrt(8.0));
    EXPECT_EQ(nrminf(3, d, 1), 2.0);
    // 1 * 1 + 2 * 0 + 3 * 2 = 7. The compensated sum in the next check has to agree exactly on
    // numbers this small.
    EXPECT_EQ(dot(3, a, 1, d, 1), 7.0);
    EXPECT_EQ(Dotprod_Neumaier(a, d, 3), 7.0);
    double y[] = {1, 1, 1};
    // Adds -1 times a to y in place: (1 - 1, 1 - 2, 1 - 3).
    AddToVector(y, a, 3, -1.0);
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{0, -1, -2}));
}

TEST(folp_kernels, norms_filters_and_the_largest_entry) {
    // The negative entry matters: for a fractional p the norm has to take absolute values first,
    // as a fractional power of -4 is NaN.
    const double v[] = {3, -4};
    const struct {
        const char* name;
        int n;
        double p;
        double expected;
    } norms[] = {
        {"p = 1.5", 2, 1.5, std::pow(std::pow(3.0, 1.5) + std::pow(4.0, 1.5), 1.0 / 1.5)},
        {"p = 2", 2, 2.0, 5.0},
        {"p = infinity", 2, kInf, 4.0},
        {"empty", 0, 1.5, 0.0},
    };
    for (const auto& c : norms) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(GenNorm(v, c.n, c.p), c.expected);
    }
    const double lower[] = {-kInf, -2, 0};
    double filtered[3];
    // Entries equal to the given minus infinity become 0 and finite ones pass unchanged, so an
    // infinite bound adds nothing to a sum built from the result.
    folp_filterlb(filtered, lower, 3, -kInf);
    EXPECT_EQ(std::vector<double>(filtered, filtered + 3), (std::vector<double>{0, -2, 0}));
    const double w[] = {1, -3, 3};
    int index = -1;
    // The entries -3 and 3 tie in absolute value and the first of them, index 1, is reported. The
    // solver argument may be null here.
    folp_infNormIndex(nullptr, 3, w, &index);
    EXPECT_EQ(index, 1);
}

// A solver record on min c'x s.t. x0 + x1 = 1 (equation) and x0 - x1 >= 0,
// l = (0, -inf), u = (1, inf), built as the driver builds it.
struct TinySolver {
    // The solver record is created from the addresses of problem and scaling, so these two have to
    // live as long as it does. The destructor body destroys the solver before the members go.
    FOLP_PROBLEM problem;
    FOLP_SCALING scaling;
    FOLP_SOLVER* solver = nullptr;

    TinySolver() {
        FOLP_CSC_MATRIX m;
        m.nRows = 2;
        m.nCols = 2;
        m.nMatElem = 4;
        // Column 0 holds 1 in both rows; column 1 holds 1 in the equation and -1 in the
        // inequality.
        m.colStart = {0, 2, 4};
        m.rowIndex = {0, 1, 0, 1};
        m.value = {1, 1, 1, -1};
        const double cost[] = {1, 2}, rhs[] = {1, 0}, lower[] = {0, -kInf}, upper[] = {1, kInf};
        // The first three numbers are rows, columns and equations, so row 0 is the equation.
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_EQ(
            problem_alloc(&problem, 2, 2, 1, cost, 0.0, 1.0, &m, CSC, CSR_CSC, rhs, lower, upper, nullptr, nullptr), 0);
        // Creation ties the records together and has to come before PDHG_Alloc, which takes the
        // solver it made.
        EXPECT_EQ(PDHG_Create(&solver, &problem, &scaling), 0);
        EXPECT_EQ(PDHG_Alloc(solver), 0);
    }
    ~TinySolver() { PDHG_Destroy(&solver); }
    // A copy would hold the same solver pointer, and both destructors would then destroy it.
    TinySolver(const TinySolver&) = delete;
    TinySolver& operator=(const TinySolver&) = delete;
};

TEST(folp_pdhg, half_steps_project_onto_the_bounds_and_keep_inequality_duals_non_negative) {
    TinySolver t;
    // xN = clamp(x - tau c + tau A'y) with x = (0.5, 0.5), A'y = (3, -1), tau = 0.5:
    // (0.5 - 0.5 + 1.5, 0.5 - 1 - 0.5) = (1.5, -1) -> (1, -1).
    const double x[] = {0.5, 0.5}, aty[] = {3, -1};
    double xN[2];
    // x0 is cut from 1.5 to its upper bound 1, while x1 is free and keeps its -1.
    PDHG_primalGradientStep(t.solver, xN, x, aty, 0.5);
    EXPECT_EQ(std::vector<double>(xN, xN + 2), (std::vector<double>{1.0, -1.0}));
    // yN = y + sigma b - 2 sigma A xN + sigma A x with y = (1, 1), sigma = 1,
    // A x = (1, 0), A xN = (0, 2): (1 + 1 - 0 + 1, 1 + 0 - 4 + 0) = (3, -3);
    // the >= row's dual is kept at 0.
    const double y[] = {1, 1}, ax[] = {1, 0}, axN[] = {0, 2};
    double yN[2];
    PDHG_dualGradientStep(t.solver, yN, y, ax, axN, 1.0);
    EXPECT_EQ(std::vector<double>(yN, yN + 2), (std::vector<double>{3.0, 0.0}));
    // x0 has both bounds and x1 has neither. These flags let the code tell a real bound from an
    // infinite one without looking at the bound itself.
    EXPECT_EQ(t.problem.hasLower, (std::vector<double>{1, 0}));
    EXPECT_EQ(t.problem.hasUpper, (std::vector<double>{1, 0}));
}

TEST(folp_pdhg, certificates_hold_only_on_their_own_side) {
    TinySolver t;
    // The limit on the residual is this tolerance times the size of the objective: 1e-3 * 2 = 2e-3
    // in the first three cases.
    t.solver->resobj->dFeasTol = 1e-3;
    const struct {
        double objective;
        double residual;
        int primal;
        int dual;
    } cases[] = {
        {2.0, 1e-3, INFEASIBLE, FEASIBLE},   // residual below 2e-3
        {2.0, 3e-3, FEASIBLE, FEASIBLE},     // residual too large
        {-2.0, 1e-3, FEASIBLE, INFEASIBLE},  // dual side: below 2e-3
        {0.0, 0.0, FEASIBLE, FEASIBLE},      // no certificate without an objective
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objective);
        // Both checks see the same pair. A positive objective can certify only primal
        // infeasibility and a negative one only dual infeasibility, so no case may set both.
        EXPECT_EQ(PDHG_Check_Primal_Infeasibility(t.solver, c.objective, c.residual), c.primal);
        EXPECT_EQ(PDHG_Check_Dual_Infeasibility(t.solver, c.objective, c.residual), c.dual);
    }
    // The merit check compares the current iterate's measures with those of the average, using a
    // factor of two: the primal residual 5 exceeds 2 * 2 = 4. The negative gap does not prevent
    // the answer 1.
    FOLP_RESOBJ& r = *t.solver->resobj;
    r.dDualityGap = -5.0;
    r.dDualityGapAverage = 2.0;
    r.dPrimalFeas = 5.0;
    r.dPrimalFeasAverage = 2.0;
    EXPECT_EQ(PDHG_Check_Restart_Merit_Function(t.solver), 1);
    // Exactly twice the average's value is not enough. Only this field changes, so it alone turns
    // the answer from 1 to 0.
    r.dPrimalFeas = 4.0;  // not more than twice the average's
    EXPECT_EQ(PDHG_Check_Restart_Merit_Function(t.solver), 0);
}

TEST(folp_records, parameters_reach_only_their_own_record) {
    TinySolver t;
    // Each parameter has a flag and a value at the same index. A setter takes the value only where
    // the flag is set, so every other slot leaves the record's own default in place.
    bool int_flags[12] = {};
    int ints[12] = {};
    bool double_flags[6] = {};
    double doubles[6] = {};
    int_flags[N_ITER_LIM] = true;
    ints[N_ITER_LIM] = 77;
    int_flags[IF_RUIZ_SCALING] = true;
    // The value 0 is also what an untouched slot holds, so only the flag tells that switching the
    // scaling off was asked for.
    ints[IF_RUIZ_SCALING] = 0;
    int_flags[E_LINE_SEARCH_METHOD] = true;
    ints[E_LINE_SEARCH_METHOD] = LINE_SEARCH_FIXED;
    double_flags[D_FEAS_TOL] = true;
    doubles[D_FEAS_TOL] = 1e-5;
    // The settings record takes its iteration limit and nothing else. The checks below find the
    // scaling, step size and tolerance at their defaults although the same arrays carry new values
    // for them.
    EXPECT_EQ(settings_SetUserParam(t.solver->settings.get(), int_flags, ints, double_flags, doubles), 0);
    EXPECT_EQ(t.solver->settings->nIterLim, 77);
    EXPECT_EQ(t.scaling.ifRuizScaling, 1);
    EXPECT_EQ(t.solver->stepsize->eLineSearchMethod, LINE_SEARCH_ADAPTIVE);
    EXPECT_EQ(t.solver->resobj->dFeasTol, 1e-8);
    // Only once each of the other records has been handed the arrays do the remaining three values
    // arrive.
    EXPECT_EQ(scaling_SetUserParam(&t.scaling, int_flags, ints, double_flags, doubles), 0);
    EXPECT_EQ(stepsize_SetUserParam(t.solver->stepsize.get(), int_flags, ints, double_flags, doubles), 0);
    EXPECT_EQ(resobj_SetUserParam(t.solver->resobj.get(), int_flags, ints, double_flags, doubles), 0);
    EXPECT_EQ(t.scaling.ifRuizScaling, 0);
    EXPECT_EQ(t.solver->stepsize->eLineSearchMethod, LINE_SEARCH_FIXED);
    EXPECT_EQ(t.solver->resobj->dFeasTol, 1e-5);
    // Clearing empties the owning pointer. The destructor of t still destroys this solver
    // afterwards, so PDHG_Destroy has to cope with settings that are gone.
    settings_clear(t.solver->settings);
    EXPECT_FALSE(t.solver->settings);
    FOLP_SOLVER* none = nullptr;
    // Destroying through a pointer to a null solver has to be accepted.
    PDHG_Destroy(&none);
}

TEST(folp_printers, census_vectors_and_dense_tables) {
    // Declared before the solver so that it already collects the log while the printers run and
    // outlives everything that may write to it.
    linh::testing::linh_log_root root;
    TinySolver t;
    // The census sorts by which bounds are finite: x0 in [0, 1] is ranged and x1 is free. The
    // equation counts as a fixed row and the >= row as one with a lower side only.
    PDHG_Check_Data(t.solver);
    EXPECT_TRUE(root.log().contains_part("nRangedCol: 1"));
    EXPECT_TRUE(root.log().contains_part("nFreeCol  : 1"));
    EXPECT_TRUE(root.log().contains_part("Warning: variable 1 is free."));
    EXPECT_TRUE(root.log().contains_part("nFixedRow : 1"));
    EXPECT_TRUE(root.log().contains_part("nLowerRow : 1"));
    const double v[] = {1.0, 2.5};
    vecPrint("v", v, 2);
    EXPECT_TRUE(root.log().contains_part("v: 1.000 2.500 "));
    // At six characters a value, a thousand values take about 6000 characters, so the printer has
    // to break them up to keep within the length checked below.
    const std::vector<double> many(1000, 1.0);
    vecPrint("long", many.data(), 1000);
    for (const std::string& line : root.log().lines_with("long: ")) EXPECT_LE(line.size(), 1250u);
    FOLP_CSR_MATRIX csr;
    csr.nRows = 1;
    csr.nCols = 3;
    csr.nMatElem = 2;
    csr.rowStart = {0, 2};
    // The entries are stored with column 2 first. The dense print has to put them back in column
    // order and leave a blank field for column 1, which has no entry.
    csr.colIndex = {2, 0};
    csr.value = {2.0, 1.0};
    csrPrintDense("M", &csr);
    EXPECT_TRUE(root.log().contains_part(" 1.000         2.000 "));
    EXPECT_TRUE(root.log().contains_part("M:"));
}

TEST(folp_printers, the_solution_report_counts_infeasibilities_and_complementarity) {
    linh::testing::linh_log_root root;
    HgOptions options = quietOptions();
    // Undoes the silence of quietOptions, since this test reads what the report writes to the log.
    options.output_flag = true;
    options.log_options = root.options;
    // x in [0, 5] at 6 (1 over), y in [0, 5] at 2 with dual 1 (inside: dual
    // infeasible); the row x + y >= 2 at 8 with dual 0.
    const HgLp lp = denseLp({1, 1}, {0, 0}, {5, 5}, {2}, {kInf}, {{1, 1}});
    // The point is made up by hand, no solve runs, so each violation is known exactly. The row is
    // satisfied with dual 0, which leaves the columns as the only source of the counts.
    HgSolution solution;
    solution.col_value = {6, 2};
    solution.col_dual = {0, 1};
    solution.row_value = {8};
    solution.row_dual = {0};
    analysePdlpSolution(options, lp, solution);
    EXPECT_TRUE(root.log().contains_part("x[ 0] =           6"));
    // One violation of size 1 shows up as 1 in all three places, for the primal side through x and
    // for the dual side through y.
    EXPECT_TRUE(root.log().contains_part("     primal infeasibilities (1,           1,           1)"));
    EXPECT_TRUE(root.log().contains_part("     dual   infeasibilities (1,           1,           1)"));
    // y lies 2 above its nearer bound and has dual 1, so the product is 2. x has dual 0 and adds
    // nothing.
    EXPECT_TRUE(root.log().contains_part("PDLP max complementary violation = 2"));
}

TEST(folp_printers, debug_writers_leave_their_lines_in_the_file) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "folp_debug_writers.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    DebugPdlpData norms;
    // Given a non-zero value first, so that the zeros expected in the iteration line have to come
    // from the initialiser.
    norms.ax_norm = 1;
    debugPdlpDataInitialise(&norms);
    debugPdlpIterLog(f, 3, &norms, 0.5, 1, 2);
    // The weight arrives already squared: 4 goes in and 4 is printed.
    debugPdlpRestarScoretLog(f, 4, 1, 2, 3);
    const double x[] = {1.5}, y[] = {-2};
    debugPdlpFinalSolutionLog(f, x, 1, y, 1);
    // Closing flushes the buffered lines, so this has to come before the file is read back.
    std::fclose(f);
    // The header writer has to accept a null file.
    debugPdlpIterHeaderLog(nullptr);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    EXPECT_EQ(
        text.str(),
        "     3                0                0                0                0                0              "
        "0.5                1                2\n"
        "Restart Score: Weight^2 = 4, Primal Feas = 1, Dual Feas = 2, Obj Gap = 3\n"
        "Primal solution (x):\nx[0]=1.5\nDual solution (y):\ny[0]=-2\n");
}

TEST(folp_scaling, factors_multiply_into_the_scale_vectors_and_leave_empty_columns_alone) {
    // One entry 4 in column 0; column 1 is empty with bounds [-inf, 3].
    FOLP_CSC_MATRIX m;
    m.nRows = 1;
    m.nCols = 2;
    m.nMatElem = 1;
    m.colStart = {0, 1, 1};
    m.rowIndex = {0};
    m.value = {4};
    // The infinite bounds are there to show that scaling leaves them infinite.
    std::vector<double> cost = {2, 5}, lower = {1, -kInf}, upper = {kInf, 3}, rhs = {0};
    FOLP_SCALING scaling;
    // The norm of the costs is taken here, before any scaling: sqrt(2 * 2 + 5 * 5) = sqrt(29).
    ASSERT_EQ(Init_Scaling(0, &scaling, 2, 1, cost.data(), rhs.data()), 0);
    EXPECT_DOUBLE_EQ(scaling.dNormCost, std::sqrt(29.0));
    // The matrix, costs, bounds and right-hand side are all rewritten in place. They have to
    // change together, or they would no longer describe the same problem.
    ASSERT_EQ(PDHG_Scale_Data(0, &m, 1, &scaling, cost.data(), lower.data(), upper.data(), rhs.data()), 0);
    EXPECT_EQ(scaling.ifScaled, 1);
    // The entry is divided by its row and column factors: 4 / (2 * 2) = 1.
    EXPECT_DOUBLE_EQ(m.value[0], 1.0);
    // Column 1 has no entries to derive a factor from and keeps 1, so its cost 5 and its bound 3
    // stay as they are below.
    EXPECT_EQ(scaling.colScale, (std::vector<double>{2, 1}));
    EXPECT_EQ(scaling.rowScale, (std::vector<double>{2}));
    // Costs are divided by the column factor, 2 / 2 = 1, while bounds are multiplied by it, 1 * 2
    // = 2. The product of cost and variable therefore stays the same.
    EXPECT_EQ(cost, (std::vector<double>{1, 5}));
    EXPECT_EQ(lower, (std::vector<double>{2, -kInf}));
    EXPECT_EQ(upper, (std::vector<double>{kInf, 3}));
    EXPECT_EQ(rhs, (std::vector<double>{0}));
    // The norms describe the problem before scaling.
    EXPECT_DOUBLE_EQ(scaling.dNormCost, std::sqrt(29.0));
}

TEST(folp_formulation, rows_become_equalities_first_then_greater_equal_rows) {
    // Rows: <= 4, free, [1, 3], = 2, >= 1; one column in every row.
    const HgLp lp = denseLp({1, -2}, {0, -1e30}, {10, 1e30}, {-kInf, -kInf, 1, 2, 1}, {4, kInf, 3, 2, kInf},
                            {{1, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 3}});
    FolpFormulation f;
    formulateLP_hg(lp, f);
    // The free row and the two-sided row both become BOUND: each turns into an equation with an
    // extra column that carries the row's activity.
    EXPECT_EQ(f.constraint_type, (std::vector<int>{LEQ, BOUND, BOUND, EQ, GEQ}));
    // The equations come first in their original order: rows 1, 2 and 3 become 0, 1 and 2. The
    // inequalities follow, so row 0 becomes 3 and row 4 stays 4.
    EXPECT_EQ(f.constraint_new_idx, (std::vector<int>{3, 0, 1, 2, 4}));
    EXPECT_EQ(f.nEqs, 3);
    // Two original columns plus one for each BOUND row. The seven non-zero coefficients plus one
    // for each new column give nine.
    EXPECT_EQ(f.nCols, 4);
    EXPECT_EQ(f.nnz, 9);
    // The BOUND rows read activity minus new column = 0, the equation keeps 2, and the <= 4 row is
    // negated to >= -4.
    EXPECT_EQ(f.rhs, (std::vector<double>{0, 0, 2, -4, 1}));
    // The last two columns carry the bounds of their rows: none for the free row and [1, 3] for
    // the two-sided one. The 1e30 bounds of column 1 have become infinite.
    EXPECT_EQ(f.lower, (std::vector<double>{0, -kInf, -kInf, 1}));
    EXPECT_EQ(f.upper, (std::vector<double>{10, kInf, kInf, 3}));
    // Column 0: equality rows in stored order, then the >= rows (<= negated).
    EXPECT_EQ(f.csc_beg, (std::vector<int>{0, 5, 7, 8, 9}));
    EXPECT_EQ(std::vector<int>(f.csc_idx.begin(), f.csc_idx.begin() + 7), (std::vector<int>{0, 1, 2, 3, 4, 3, 4}));
    EXPECT_EQ(std::vector<double>(f.csc_val.begin(), f.csc_val.begin() + 7),
              (std::vector<double>{1, 1, 1, -1, 1, -2, 3}));
    // Each new column has a single -1 in its own equation, rows 0 and 1.
    EXPECT_EQ(std::vector<int>(f.csc_idx.begin() + 7, f.csc_idx.end()), (std::vector<int>{0, 1}));
    EXPECT_EQ(std::vector<double>(f.csc_val.begin() + 7, f.csc_val.end()), (std::vector<double>{-1, -1}));
}

// The expected points are exact corners, but the solver stops within tolerances, so values are
// compared to 1e-4.
TEST(folp_solve, finds_the_optimum_of_small_lps_in_every_row_form) {
    const struct {
        const char* name;
        HgLp lp;
        std::vector<double> x;
        std::vector<double> row_value;
        double objective;
    } cases[] = {
        {"two >= rows", twoRowLp(), {0.8, 0.6}, {2, 3}, 1.4},
        // The same rows written as -x - 2y <= -2, -3x - y <= -3.
        {"two <= rows",
         denseLp({1, 1}, {0, 0}, {kInf, kInf}, {-kInf, -kInf}, {-2, -3}, {{-1, -2}, {-3, -1}}),
         {0.8, 0.6},
         {-2, -3},
         1.4},
        // max -x - y: the costs are negated for the solve and back.
        {"maximisation",
         [] {
             HgLp lp = twoRowLp();
             lp.sense_ = ObjSense::kMaximize;
             lp.col_cost_ = {-1, -1};
             return lp;
         }(),
         {0.8, 0.6},
         {2, 3},
         -1.4},
        // min x s.t. 1 <= x + y <= 3, y <= 0.5: the two-sided row's value
        // comes back as its activity.
        {"two-sided row", denseLp({1, 0}, {0, 0}, {kInf, 0.5}, {1}, {3}, {{1, 1}}), {0.5, 0.5}, {1}, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FolpRun run = solve(c.lp, quietOptions());
        ASSERT_EQ(run.status, HgStatus::kOk);
        EXPECT_EQ(run.model_status, HgModelStatus::kOptimal);
        // The solve was entered with the basis marked valid. The method produces a point and duals
        // but no basis, so the mark has to be gone.
        EXPECT_FALSE(run.basis.valid);
        EXPECT_TRUE(run.solution.value_valid);
        EXPECT_TRUE(run.solution.dual_valid);
        EXPECT_GT(run.info.pdlp_iteration_count, 0);
        for (std::size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(run.solution.col_value[j], c.x[j], 1e-4) << j;
        for (std::size_t i = 0; i < c.row_value.size(); ++i)
            EXPECT_NEAR(run.solution.row_value[i], c.row_value[i], 1e-4) << i;
        // Uses the caller's costs, so the maximisation case has to give -1.4 and not the negated
        // value the solver worked with.
        EXPECT_NEAR(objective(c.lp, run.solution), c.objective, 1e-4);
    }
}

TEST(folp_solve, row_duals_carry_the_sign_of_the_callers_rows_and_sense) {
    // At (0.8, 0.6) both rows are active: 1 = y1 + 3 y2, 1 = 2 y1 + y2 gives
    // y = (0.4, 0.2) for >= rows; <= rows and maximisation flip the sign.
    HgLp geq = twoRowLp();
    HgLp leq = denseLp({1, 1}, {0, 0}, {kInf, kInf}, {-kInf, -kInf}, {-2, -3}, {{-1, -2}, {-3, -1}});
    HgLp max = twoRowLp();
    max.sense_ = ObjSense::kMaximize;
    max.col_cost_ = {-1, -1};
    const struct {
        const char* name;
        // The table holds references, so the three problems are named locals that outlive it.
        const HgLp& lp;
        double sign;
    } cases[] = {{">= rows", geq, 1}, {"<= rows", leq, -1}, {"maximisation", max, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FolpRun run = solve(c.lp, quietOptions());
        ASSERT_EQ(run.model_status, HgModelStatus::kOptimal);
        // The 0.4 belongs to the first row and the 0.2 to the second, with a wider tolerance than
        // for the primal values.
        EXPECT_NEAR(run.solution.row_dual[0], c.sign * 0.4, 1e-3);
        EXPECT_NEAR(run.solution.row_dual[1], c.sign * 0.2, 1e-3);
    }
}

TEST(folp_solve, infeasible_rows_are_proved_infeasible_before_the_iteration_limit) {
    // x + y <= 1 and x + y >= 2: a primal certificate alone proves it.
    const HgLp lp = denseLp({1, 1}, {0, 0}, {kInf, kInf}, {-kInf, 2}, {1, kInf}, {{1, 1}, {1, 1}});
    HgOptions options = quietOptions();
    // With this limit the last check point is iteration 3999. A count below it shows that the
    // certificate ended the solve and not the limit.
    options.pdlp_iteration_limit = 4000;
    const FolpRun run = solve(lp, options);
    ASSERT_EQ(run.status, HgStatus::kOk);
    EXPECT_EQ(run.model_status, HgModelStatus::kInfeasible);
    EXPECT_LT(run.info.pdlp_iteration_count, 3999);
}

// Moving along (1, 1) keeps x - y unchanged and lowers the cost by 2 a step, so the LP is
// unbounded. A dual certificate does not show that a feasible point exists, hence the combined
// status.
TEST(folp_solve, an_unbounded_lp_stays_unbounded_or_infeasible) {
    // min -x - y s.t. x - y <= 1, x, y >= 0: a dual certificate only.
    const HgLp lp = denseLp({-1, -1}, {0, 0}, {kInf, kInf}, {-kInf}, {1}, {{1, -1}});
    HgOptions options = quietOptions();
    options.pdlp_iteration_limit = 4000;
    const FolpRun run = solve(lp, options);
    ASSERT_EQ(run.status, HgStatus::kOk);
    EXPECT_EQ(run.model_status, HgModelStatus::kUnboundedOrInfeasible);
}

TEST(folp_solve, limits_end_the_solve_with_their_own_status) {
    const struct {
        const char* name;
        int iteration_limit;
        double time_limit;
        HgModelStatus expected;
        int iterations;
    } cases[] = {
        // The last check point is iteration limit - 1.
        {"iteration limit 3", 3, 60, HgModelStatus::kIterationLimit, 2},
        {"iteration limit 0", 0, 60, HgModelStatus::kIterationLimit, 0},
        // A steady clock sees the limit 0 pass at the first check point; a
        // clock of whole seconds would not.
        {"time limit 0", 100000, 0, HgModelStatus::kTimeLimit, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HgOptions options = quietOptions();
        // Each case sets both limits, with the other one generous, so that only the limit under
        // test can end the solve.
        options.pdlp_iteration_limit = c.iteration_limit;
        options.time_limit = c.time_limit;
        const FolpRun run = solve(twoRowLp(), options);
        ASSERT_EQ(run.status, HgStatus::kOk);
        EXPECT_EQ(run.model_status, c.expected);
        EXPECT_EQ(run.info.pdlp_iteration_count, c.iterations);
    }
}

TEST(folp_solve, the_process_stop_signal_ends_the_solve_as_its_time_limit) {
    linh::testing::linh_log_root root;
    // Has to stay alive during the solve. The options still allow a time of 60, so the time limit
    // status can only come from the signal.
    const linh::testing::expired_global_timer stop(root);
    const FolpRun run = solve(twoRowLp(), quietOptions());
    ASSERT_EQ(run.status, HgStatus::kOk);
    EXPECT_EQ(run.model_status, HgModelStatus::kTimeLimit);
    EXPECT_EQ(run.info.pdlp_iteration_count, 0);
}

TEST(folp_solve, an_optimal_starting_point_stops_at_the_first_check) {
    const HgLp lp = twoRowLp();
    const FolpRun cold = solve(lp, quietOptions());
    ASSERT_EQ(cold.model_status, HgModelStatus::kOptimal);
    // Without this the count of 0 for the warm start would prove nothing, as the cold solve might
    // have stopped at once too.
    ASSERT_GT(cold.info.pdlp_iteration_count, 0);
    // The whole solution is passed back, duals included, because the first check needs both sides
    // to accept the point as optimal.
    const FolpRun warm = solve(lp, quietOptions(), cold.solution);
    EXPECT_EQ(warm.model_status, HgModelStatus::kOptimal);
    EXPECT_EQ(warm.info.pdlp_iteration_count, 0);
}

TEST(folp_clock, runs_on_a_clock_finer_than_whole_seconds) {
    // A clock of whole calendar seconds only ever returns integers.
    bool fractional = false;
    // Up to three tries, as a single reading may happen to fall on a whole number.
    for (int k = 0; k < 3 && !fractional; ++k) fractional = getTimeStamp() != std::floor(getTimeStamp());
    EXPECT_TRUE(fractional);
}

// Gives each test a directory named after it, so tests running side by side do not meet in the
// same files. TearDown also runs after a failed ASSERT, so nothing is left behind.
class folp_files : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("folp_files_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(folp_files, a_solve_leaves_its_statistics_and_solution) {
    const std::string stats = (dir_ / "stats.json").string();
    const std::string sol = (dir_ / "sol.json").string();
    // The two strings are named locals because the solve gets bare pointers into them.
    const FolpRun run = solve(twoRowLp(), quietOptions(), {}, stats.c_str(), sol.c_str());
    ASSERT_EQ(run.model_status, HgModelStatus::kOptimal);
    const std::string json = readFile(stats);
    // The statistics are one line of compact JSON, with no blanks and no newline even at the end.
    EXPECT_EQ(json.front(), '{');
    EXPECT_EQ(json.back(), '}');
    EXPECT_EQ(json.find('\n'), std::string::npos);
    EXPECT_EQ(json.find(' '), std::string::npos);
    // Ties the file to the returned record: both have to report the same iteration count.
    EXPECT_NE(json.find("{\"solver\":\"FOLP-C\",\"nIter\":" + std::to_string(run.info.pdlp_iteration_count) + ","),
              std::string::npos);
    EXPECT_NE(json.find("\"terminationCode\":\"OPTIMAL\","), std::string::npos);
    EXPECT_NE(json.find(",\"terminationInfeasIterate\":\"LAST_ITERATE\"}"), std::string::npos);
    const std::string text = readFile(sol);
    const std::string head = "{\n\"nCols\": 2,\n\"nRows\": 2,\n\"col_value\": [";
    // A reverse search limited to position 0 tests whether the text starts with head. The number
    // that follows is then the first column value, read up to the comma.
    ASSERT_EQ(text.rfind(head, 0), 0u);
    EXPECT_NEAR(std::stod(text.substr(head.size())), 0.8, 1e-4);
    EXPECT_NE(text.find("]\n}"), std::string::npos);
    EXPECT_EQ(text.back(), '}');
}

TEST_F(folp_files, the_same_path_for_both_files_saves_only_the_statistics) {
    const std::string path = (dir_ / "both.json").string();
    solve(twoRowLp(), quietOptions(), {}, path.c_str(), path.c_str());
    // A solution file would begin with a newline after the brace and then nCols, so this start
    // shows that the statistics were not overwritten.
    EXPECT_EQ(readFile(path).rfind("{\"solver\":\"FOLP-C\"", 0), 0u);
}

TEST_F(folp_files, solution_lists_are_comma_separated_and_may_be_empty) {
    const std::string path = (dir_ / "sol.json").string();
    const double col_value[] = {-0.5, 2};
    // With two columns but null duals, col_dual has to come out as an empty list: a null array
    // prints nothing, whatever the count.
    writeSol(path.c_str(), 2, 0, col_value, nullptr, nullptr, nullptr);
    EXPECT_EQ(readFile(path),
              "{\n\"nCols\": 2,\n\"nRows\": 0,\n\"col_value\": [-0.50000000000000,2.00000000000000],\n"
              "\"col_dual\": [],\n\"row_value\": [],\n\"row_dual\": []\n}");
}

}  // namespace
}  // namespace linh::folp
