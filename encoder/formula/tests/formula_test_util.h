#pragma once
// Shared fixture of the formula encoder tests: a process root with a
// capturing log and the encoder's parameters, and an encoder with the
// blocks x[3] (variables 1..3) and y[2,2] (variables 4..7).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/testing/service_env.h"
#include "encoder/formula/formula_encoder.h"
#include "model/wcnf_storage.h"

namespace zb::enc::testing {

using clauses = std::vector<std::vector<int>>;

class formula_fixture : public ::testing::Test {
protected:
    formula_fixture() {
        encoder_param::init_map(env.params());
        EXPECT_TRUE(encoder.init_encoder("test"));
        encoder.create_variables("x", zb_vector<int>{3});
        encoder.create_variables("y", zb_vector<int>{2, 2});
    }

    // Settings reach the encoder at init_encoder: starts it again with the
    // same blocks.
    void reinit() {
        ASSERT_TRUE(encoder.init_encoder("test"));
        encoder.create_variables("x", zb_vector<int>{3});
        encoder.create_variables("y", zb_vector<int>{2, 2});
    }

    // The hard clauses of the storage, each as written.
    static clauses hard_clauses(const sat::wcnf_storage& storage) {
        clauses out(1);
        for (const int lit : storage.get_input_lits()) {
            if (lit == 0) out.emplace_back();
            else out.back().push_back(lit);
        }
        out.pop_back();
        return out;
    }

    zb::testing::service_env env;
    formula_encoder encoder;
};

}  // namespace zb::enc::testing
