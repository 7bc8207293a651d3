// The statistics table and store: the table's shape, counter guards,
// the printed lines, show flags and the report's filters.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/testing/test_root.h"
#include "solvers/ksat/param/statistic_store.h"

namespace {

using kis::stat_id;
using kis::stat_type;
using kis::statistic_store;

// Checks the statistics table and the store that counts, guards and prints its rows. The store
// asks its owner for the variable count and the quiet, metrics, verbosity and checking switches,
// so tests steer it by setting plain fields on a fake owner. Printed output is observed through a
// capturing log, which tests reset between prints because its entries accumulate. The fixture
// initialises the store before each of its tests, while the shape test reads only the static
// table.
struct fake_owner : kis::stat_owner {
    std::uint64_t variables = 0;
    bool quiet = false;
    bool metrics = false;
    std::uint32_t verbosity = 0;
    bool checking = false;
    // Mutable because the walk callback is const yet has to record that it ran.
    mutable int walks = 0;
    std::uint64_t stat_variables() const override { return variables; }
    bool stat_quiet() const override { return quiet; }
    bool stat_metrics() const override { return metrics; }
    std::uint32_t stat_verbosity() override { return verbosity; }
    bool stat_checking() const override { return checking; }
    void stat_walk_watches() const override { ++walks; }
};

// Member order matters: services() runs while root is being initialised and hands out the address
// of log, so log must come first. The store gets a pointer to owner, so owner is built before it
// and destroyed after it.
struct stats_fixture : ::testing::Test {
    zb::testing::capture_log_manager log;
    zb::testing::test_root root{services()};
    fake_owner owner;
    statistic_store store{&owner, true};
    zb::service_table services() {
        zb::service_table table;
        table.log_manager = &log;
        return table;
    }
    void SetUp() override { store.init_statistics(); }
    std::size_t lines() const {
        std::size_t n = 0;
        // Adds 1 per entry logged from print_stat_param, matched by function name; renaming that
        // function would turn these counts into 0.
        for (const auto& e : log.entries()) n += e.function == "print_stat_param";
        return n;
    }
};

TEST(ksat_stat_table, shape) {
    // Both arrays are indexed straight from the table, so a fourth type or a level above 2 needs
    // larger arrays here.
    int types[3] = {0, 0, 0};
    int levels[3] = {0, 0, 0};
    for (const auto& row : kis::stat_table) {
        ++types[static_cast<int>(row.type)];
        ++levels[row.level];
    }
    // Types and levels split the same rows, so both sets must add up to 152: 46 + 32 + 74 and 6 +
    // 87 + 59. A new row changes one number in each set.
    EXPECT_EQ(types[0], 46);
    EXPECT_EQ(types[1], 32);
    EXPECT_EQ(types[2], 74);
    EXPECT_EQ(levels[0], 6);
    EXPECT_EQ(levels[1], 87);
    EXPECT_EQ(levels[2], 59);
    for (const auto& row : kis::stat_table) {
        if (row.relative == kis::relative_kind::reference_per_value && row.id != stat_id::sweep_completed) {
            EXPECT_EQ(row.reference, stat_id::conflicts) << row.name;
            EXPECT_STREQ(row.label, "interval") << row.name;
        }
    }
    EXPECT_EQ(kis::stat_row_of(stat_id::sweep_completed).reference, stat_id::sweep);
    EXPECT_STREQ(kis::stat_row_of(stat_id::weakened).name, "weakened");
}

TEST_F(stats_fixture, unknown_ids_raise_out_of_range) {
    // 66 is a hole inside the id range, as 152 rows with distinct ids cannot all lie below it; a
    // bare upper-bound check would let it through.
    for (std::uint32_t raw : {66u, 153u, 1000u}) {
        const auto id = static_cast<stat_id>(raw);
        EXPECT_THROW(store.inc(id), std::out_of_range);
        EXPECT_THROW(store.add(id, 1), std::out_of_range);
        EXPECT_THROW(store.sub(id, 1), std::out_of_range);
        EXPECT_THROW((void)store.value(id), std::out_of_range);
    }
}

TEST_F(stats_fixture, guards_refuse_overflow_only_when_checking) {
    const std::uint64_t top = 18446744073709551605ULL;  // 2^64 - 11
    store.set_value(stat_id::conflicts, top);
    store.inc(stat_id::conflicts);
    EXPECT_EQ(store.value(stat_id::conflicts), top + 1);
    // The first increment reached 2^64 - 10, the highest value allowed, so this one is refused and
    // the value stays. The message prints that limit as a signed number, hence -10.
    store.inc(stat_id::conflicts);
    EXPECT_EQ(store.value(stat_id::conflicts), top + 1);
    EXPECT_TRUE(log.contains("Overflow max statistic value = <-10>: name = <conflicts>(30)"));
    store.add(stat_id::decisions, 5);
    // Taking 6 from 5 is refused outright, not clamped to 0; taking exactly 5 is still accepted.
    store.sub(stat_id::decisions, 6);
    EXPECT_EQ(store.value(stat_id::decisions), 5u);
    store.sub(stat_id::decisions, 5);
    EXPECT_EQ(store.value(stat_id::decisions), 0u);
    store.dec(stat_id::decisions);
    EXPECT_EQ(store.value(stat_id::decisions), 0u);
    // One problem per refused call: the second increment, the subtraction of 6 and the decrement
    // at 0.
    EXPECT_EQ(log.problems().size(), 3u);

    store.set_check_overflow(false);
    // With the guard off the same decrement wraps from 0 to 2^64 - 1.
    store.dec(stat_id::decisions);
    EXPECT_EQ(store.value(stat_id::decisions), 18446744073709551615ULL);
    store.init_statistics();
    EXPECT_EQ(store.value(stat_id::decisions), 0u);
}

TEST_F(stats_fixture, printed_lines) {
    // Each percentage is taken against clauses_added: 50 of 200 gives 25 %, and 200 of itself
    // gives 100 %. The units row refers to the owner's variable count, which is 0 here, and must
    // print 0 rather than divide by it.
    store.add(stat_id::clauses_deleted, 50);
    store.add(stat_id::clauses_added, 200);
    const struct {
        stat_id id;
        std::string line;
    } cases[] = {
        {stat_id::clauses_deleted,
         "clauses_deleted         :         50          25 %           metric [added]"},
        {stat_id::clauses_added,
         "clauses_added           :        200         100 %           metric [added]"},
        {stat_id::clauses_irredundant,
         "clauses_irredundant     :          0           0.00         counter []"},
        {stat_id::units, "units                   :          0           0 %          counter [variables]"},
    };
    for (const auto& c : cases) EXPECT_EQ(store.stat_line(store.descriptor(c.id)), c.line);
    log.reset();
    store.print_stat_param("proof_lines", 7, 0, "%", "lines");
    ASSERT_EQ(lines(), 1u);
    EXPECT_TRUE(log.contains("proof_lines             :          7           0 %          counter [lines]"));
}

TEST_F(stats_fixture, show_flags_and_report_filters) {
    // 3 is one past the last type, so the call must return false and log the complaint.
    EXPECT_FALSE(store.set_show_type_flag(static_cast<stat_type>(3), true));
    EXPECT_TRUE(log.contains("Such type <>(3) does not exist for displaying statistics."));
    store.print_statistics(true);
    EXPECT_EQ(lines(), 0u);  // nothing is shown by default

    store.set_show_type_flag(stat_type::counter, true);
    // Passing true bypasses the verbosity filter: the owner's verbosity is still 0, yet all 46
    // counters appear.
    store.print_statistics(true);
    EXPECT_EQ(lines(), 46u);
    log.reset();
    store.print_statistics(false);  // verbosity 0: counters of level 0 only
    EXPECT_EQ(lines(), 4u);         // common, conflicts, decisions, propagations
    log.reset();
    store.set_show_type_flag(stat_type::metric, true);
    store.print_statistics(true);
    EXPECT_EQ(lines(), 46u);  // metrics need the metrics switch
    owner.metrics = true;
    log.reset();
    store.print_statistics(true);
    // 46 counters plus 74 metrics; the 32 rows of the remaining type stay hidden because their
    // flag was not set.
    EXPECT_EQ(lines(), 120u);
    owner.quiet = true;
    log.reset();
    // Quiet wins over the argument and over the show flags set above.
    store.print_statistics(true);
    EXPECT_EQ(lines(), 0u);
}

TEST_F(stats_fixture, consistency_walk_only_when_checking) {
    EXPECT_FALSE(store.check_statistics());
    owner.checking = true;
    EXPECT_TRUE(store.check_statistics());
    // A total of 1 after two calls also shows that the first call, with checking off, did not
    // walk.
    EXPECT_EQ(owner.walks, 1);
}

}  // namespace
