// The extension stack: entry encoding and model extension.

#include "solvers/ksat/core/extend.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

using kis::extension_store;

TEST(ExtensionEntries, EncodeAndSignExtend) {
    struct row {
        int elit;
        bool witness;
        std::uint32_t word;
    };
    const row rows[] = {
        {-2, true, 0xFFFFFFFEu}, {1, false, 0x00000001u}, {-1, false, 0x7FFFFFFFu},
        {(1 << 30) - 1, true, 0xBFFFFFFFu}, {-(1 << 30), false, 0x40000000u},
    };
    for (const row& r : rows) {
        const std::uint32_t word = r.witness ? kis::witness_entry(r.elit) : kis::clause_entry(r.elit);
        EXPECT_EQ(word, r.word) << r.elit;
        EXPECT_EQ(kis::entry_literal(word), r.elit);
        EXPECT_EQ(kis::entry_is_witness(word), r.witness);
    }
}

// Variables 1..3 are kept with fixed values; variables 10.. are eliminated
// with eliminated index variable - 10.
struct fixture {
    extension_store ext;
    std::map<int, std::int8_t> kept = {{1, 1}, {2, -1}, {3, 0}};
    int lookups = 0;
    kis::extension_lookup operator()(int var) {
        ++lookups;
        if (var >= 10) return {true, static_cast<std::uint32_t>(var - 10), 0};
        return {false, 0, kept.at(var)};
    }
    void run() {
        ext.extend([this](int var) { return (*this)(var); });
    }
};

TEST(ModelExtension, AssignsWhatTheWeakenedClausesNeed) {
    fixture f;
    f.ext.eliminated_values.assign(4, 0);
    // (x10 | x2): x2 false, so x10 must become true.
    f.ext.push_witness(10);
    f.ext.push_clause(2);
    // (-x11 | x1): satisfied by x1, nothing assigned.
    f.ext.push_witness(-11);
    f.ext.push_clause(1);
    // (x12 | -x13 | x2): two unassigned eliminated literals: the larger index wins.
    f.ext.push_witness(12);
    f.ext.push_clause(-13);
    f.ext.push_clause(2);
    f.run();
    EXPECT_TRUE(f.ext.extended);
    // Top clause first: (x12 | -x13 | x2) picks -x13 (index 3 > 2), not
    // its witness x12.
    EXPECT_EQ(f.ext.eliminated_values, (std::vector<std::int8_t>{1, 0, 0, -1}));
    EXPECT_EQ(f.ext.assigned, (std::vector<std::uint32_t>{3, 0}));
    // A second extension starts from scratch and gives the same model.
    f.run();
    EXPECT_EQ(f.ext.eliminated_values, (std::vector<std::int8_t>{1, 0, 0, -1}));
    // A weakened unit on top is made true first.
    f.ext.push_witness(-11);
    f.run();
    EXPECT_EQ(f.ext.eliminated_values, (std::vector<std::int8_t>{1, -1, 0, -1}));
}

TEST(ModelExtension, SatisfiedClauseAssignsNothingAndUnknownVariablesThrow) {
    fixture f;
    f.ext.eliminated_values.assign(2, 0);
    f.ext.push_witness(10);
    f.ext.push_clause(1);
    f.run();
    EXPECT_EQ(f.ext.eliminated_values, (std::vector<std::int8_t>{0, 0}));
    EXPECT_TRUE(f.ext.assigned.empty());
    f.ext.push_witness(4);  // variable 4 is unknown to the lookup
    EXPECT_THROW(f.run(), std::out_of_range);
}

}  // namespace
