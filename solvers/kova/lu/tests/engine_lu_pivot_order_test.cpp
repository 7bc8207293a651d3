// The flat-layout elimination of zb::kova::lu_decomposition against a plain
// elimination on the sorted sparse matrix: the same pivots in the same
// order, the same factor values bit for bit, the same unpivoted lists on a
// singular matrix, and the same queue state left behind, also over a run of
// factorisations where a singular one leaves stale counts for the next.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "solvers/kova/lu/lu_decomposition.h"
#include "solvers/kova/lu/tests/engine_lu_reference.h"
#include "solvers/kova/model/tests/engine_test_support.h"

namespace {

using namespace kova_test;

// A square matrix shaped like a simplex basis: unit (logical) columns,
// short structural columns with mixed magnitudes, optionally a few dense
// rows and one dense column; `singular_kind` 1 adds an empty column, 2 a
// duplicated column, 3 a row that is the sum of two others.
dense basis_like_matrix(u64 n, std::uint32_t seed, double unit_share, bool dense_lines, int singular_kind) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    std::uniform_int_distribution<u64> pick(0, n - 1);
    std::uniform_int_distribution<int> small(-4, 4);
    dense a(n, std::vector<double>(n, 0.0));
    const auto value = [&]() {
        const double roll = coin(engine);
        if (roll < 0.4) {
            const int whole = small(engine);
            return whole == 0 ? 1.0 : static_cast<double>(whole);
        }
        if (roll < 0.7) return coin(engine) * 2.0 - 1.0;
        return (coin(engine) - 0.5) * 1e3;
    };
    for (u64 j = 0; j < n; ++j) {
        if (coin(engine) < unit_share) {
            a[pick(engine)][j] = 1.0;
            continue;
        }
        const u64 count = 1 + pick(engine) % 5;
        for (u64 t = 0; t < count; ++t) a[pick(engine)][j] = value();
    }
    if (dense_lines) {
        for (u64 j = 0; j < n; ++j)
            if (coin(engine) < 0.6) a[0][j] = value();
        for (u64 j = 0; j < n; ++j)
            if (coin(engine) < 0.3) a[n / 2][j] = value();
        for (u64 i = 0; i < n; ++i)
            if (coin(engine) < 0.5) a[i][n - 1] = value();
    }
    // Keep most rows covered so that many cases factorise in full.
    for (u64 i = 0; i < n; ++i) {
        bool empty = true;
        for (u64 j = 0; j < n && empty; ++j) empty = a[i][j] == 0.0;
        if (empty) a[i][pick(engine)] = 1.0;
    }
    if (n >= 4) {
        if (singular_kind == 1) {
            for (u64 i = 0; i < n; ++i) a[i][1] = 0.0;
        } else if (singular_kind == 2) {
            for (u64 i = 0; i < n; ++i) a[i][2] = a[i][3];
        } else if (singular_kind == 3) {
            for (u64 j = 0; j < n; ++j) a[n - 1][j] = a[0][j] + a[1][j];
        }
    }
    return a;
}

struct run_pair {
    zb::kova::lu_decomposition<double> fast;
    reference_lu slow;
    zb::kova::lu_fact_data fast_data;
    zb::kova::lu_fact_data slow_data;

    void set_thresholds(double singular, double pivot, u64 zlatev) {
        fast.singular_threshold = slow.singular_threshold = singular;
        fast.pivot_threshold = slow.pivot_threshold = pivot;
        fast.markowitz_zlatev_param = slow.zlatev = zlatev;
    }
};

void expect_same_queue(const zb::indexed_priority_queue<u64, u64>& a, const zb::indexed_priority_queue<u64, u64>& b,
                       u64 keys, const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (u64 i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a.nodes()[i].key, b.nodes()[i].key) << what << " node " << i;
        EXPECT_EQ(a.nodes()[i].priority, b.nodes()[i].priority) << what << " node " << i;
    }
    for (u64 key = 0; key < keys; ++key) EXPECT_EQ(a.place_of(key), b.place_of(key)) << what << " key " << key;
}

// Factorises `b` with both and compares everything the factorisation leaves.
void factorise_and_compare(run_pair& pair, const dense& b, const std::string& label) {
    zb::testing::log_capture log;
    pair.fast_data.assign_matrix(to_sparse(b));
    pair.slow_data.assign_matrix(to_sparse(b));
    const bool fast_ok = pair.fast.compute_lu(pair.fast_data);
    const bool slow_ok = pair.slow.compute(pair.slow_data);
    ASSERT_EQ(fast_ok, slow_ok) << label;
    EXPECT_EQ(pair.fast_data.row_order, pair.slow_data.row_order) << label;
    EXPECT_EQ(pair.fast_data.col_order, pair.slow_data.col_order) << label;
    EXPECT_EQ(pair.fast_data.unpivoted_cols, pair.slow_data.unpivoted_cols) << label;
    EXPECT_EQ(pair.fast_data.unpivoted_rows, pair.slow_data.unpivoted_rows) << label;
    const u64 n = b.size();
    expect_same_queue(pair.fast.row_queue, pair.slow.row_queue, n, label + " rows");
    expect_same_queue(pair.fast.col_queue, pair.slow.col_queue, n, label + " columns");
    if (fast_ok) {
        EXPECT_FALSE(pair.fast_data.is_reordered) << label;
        for (u64 j = 0; j < n; ++j) {
            const auto& x = pair.fast_data.column_cells(j);
            const auto& y = pair.slow_data.column_cells(j);
            ASSERT_EQ(x.size(), y.size()) << label << " column " << j;
            for (u64 t = 0; t < x.size(); ++t) {
                EXPECT_EQ(x[t].row, y[t].row) << label << " column " << j;
                EXPECT_EQ(x[t].value, y[t].value) << label << " column " << j << " row " << x[t].row;
            }
        }
        EXPECT_EQ(pair.fast_data.get_cell_count(), pair.fast_data.calc_cell_count_by_rows()) << label;
    } else {
        const std::string counts = "rank deficit >= " + std::to_string(pair.slow.dependent.size()) +
                                   "; skip events = " + std::to_string(pair.slow.skip_events) + ";";
        EXPECT_TRUE(log.contains_part(counts)) << label << ": " << counts;
    }
}

struct order_case {
    const char* name;
    double singular;
    double pivot;
    u64 zlatev;
};

class lu_pivot_order : public ::testing::TestWithParam<order_case> {};

TEST_P(lu_pivot_order, random_matrices_factorise_exactly_like_the_plain_elimination) {
    const order_case c = GetParam();
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        run_pair pair;
        pair.set_thresholds(c.singular, c.pivot, c.zlatev);
        const u64 n = 3 + seed % 37;
        const double density = 0.02 + 0.3 * ((seed * 7) % 11) / 10.0;
        factorise_and_compare(pair, random_matrix(n, density, seed), "random seed " + std::to_string(seed));
    }
}

TEST_P(lu_pivot_order, basis_shaped_matrices_factorise_exactly_like_the_plain_elimination) {
    const order_case c = GetParam();
    for (std::uint32_t seed = 1; seed <= 80; ++seed) {
        run_pair pair;
        pair.set_thresholds(c.singular, c.pivot, c.zlatev);
        const u64 n = 4 + seed % 61;
        const double units = 0.1 * (seed % 8);
        const int singular = static_cast<int>(seed % 5 == 0 ? 1 + seed % 3 : 0);
        factorise_and_compare(pair, basis_like_matrix(n, seed, units, seed % 3 == 0, singular),
                              "basis seed " + std::to_string(seed));
    }
}

TEST_P(lu_pivot_order, a_run_of_factorisations_keeps_step_through_stale_counts) {
    // The same two objects factorise one matrix after another; a singular
    // one leaves its unpivoted keys and their counts in the queues, which
    // the next factorisation starts from.
    const order_case c = GetParam();
    for (std::uint32_t run = 0; run < 6; ++run) {
        run_pair pair;
        pair.set_thresholds(c.singular, c.pivot, c.zlatev);
        const u64 n = 20 + 7 * run;
        for (std::uint32_t step = 0; step < 12; ++step) {
            const std::uint32_t seed = 1000 * run + step;
            const int singular = step % 3 == 1 ? 1 + static_cast<int>(step % 4) % 3 : 0;
            factorise_and_compare(pair, basis_like_matrix(n, seed, 0.3, step % 2 == 0, singular),
                                  "run " + std::to_string(run) + " step " + std::to_string(step));
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(engine, lu_pivot_order,
                         ::testing::Values(order_case{"built_in", 1e-9, 0.001, 3},
                                           order_case{"solver_defaults", 1e-10, 0.01, 3},
                                           order_case{"strict_threshold", 1e-10, 0.5, 1},
                                           order_case{"wide_search", 1e-10, 0.1, 10}),
                         [](const ::testing::TestParamInfo<order_case>& case_info) { return case_info.param.name; });

TEST(lu_decomposition, a_single_step_on_its_own_matches_the_step_inside_a_factorisation) {
    // update_matrix called directly works on the matrix as given and leaves
    // it reordered, not materialised; the counts it moves must be queued.
    const dense b = {{2, 0, 1}, {4, 3, 0}, {0, 1, 5}};
    zb::kova::lu_decomposition<double> lu;
    zb::kova::lu_fact_data data;
    data.assign_matrix(to_sparse(b));
    data.row_order.fill_range(3, 0);
    data.col_order.fill_range(3, 0);
    EXPECT_FALSE(lu.update_matrix(data, 0, zb::math::matrix_cell_t<double>(1, 0, 4.0))) << "row counts not queued";
    data.assign_matrix(to_sparse(b));
    data.row_order.fill_range(3, 0);
    for (u64 i = 0; i < 3; ++i) {
        lu.row_queue.push(i, 2, false);
        lu.col_queue.push(i, 2, false);
    }
    // Pivot on the 4 at row 1, column 0: row 1 moves to position 0.
    ASSERT_TRUE(lu.update_matrix(data, 0, zb::math::matrix_cell_t<double>(1, 0, 4.0)));
    EXPECT_TRUE(data.is_reordered);
    EXPECT_EQ(data.row_order, (zb::zb_vector<u64>{1, 0, 2}));
    // Position (1, 1) is stored row 0: 0 - (2/4) * 3 = -1.5; the multiplier
    // 0.5 sits below the pivot, the pivot row keeps 4 and 3.
    EXPECT_EQ(data.get(data.stored_row(1), data.stored_col(1)), -1.5);
    EXPECT_EQ(data.get(data.stored_row(1), data.stored_col(0)), 0.5);
    EXPECT_EQ(data.get(data.stored_row(0), data.stored_col(1)), 3.0);
    EXPECT_EQ(data.get(data.stored_row(2), data.stored_col(2)), 5.0);
    EXPECT_EQ(data.get_cell_count(), data.calc_cell_count_by_rows());
    EXPECT_EQ(lu.row_queue.place_of(0), zb::kova::lu_decomposition<double>::queue_type::absent);
    EXPECT_EQ(lu.col_queue.priority_of(1), 1u) << "column 1 had a cell in the pivot row";
    EXPECT_EQ(lu.col_queue.priority_of(2), 2u);
    zb::testing::log_capture log;
    EXPECT_FALSE(lu.update_matrix(data, 3, zb::math::matrix_cell_t<double>(0, 0, 1.0)));
    EXPECT_TRUE(log.contains("Update matrix: current observed column and row = cur_obs_col(3) >= rows(3) or >= cols(3)"));
}

}  // namespace
