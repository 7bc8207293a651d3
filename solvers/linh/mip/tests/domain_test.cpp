#include <gtest/gtest.h>

#include "solvers/linh/mip/HgDomain.h"
#include "solvers/linh/mip/HgObjectiveFunction.h"

namespace linh {
namespace {

TEST(hg_domain_reason, fixed_kinds_are_not_pools_and_every_other_type_is) {
    struct Case {
        int type;
        bool pool;
    };
    const Case cases[] = {{-1, false}, {-2, false}, {-7, false}, {-8, true}, {0, true}, {1, true}, {-100, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(HgDomain::Reason({c.type, 0}).isPool(), c.pool) << c.type;
    }
}

}  // namespace
}  // namespace linh
