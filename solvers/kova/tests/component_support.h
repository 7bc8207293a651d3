#pragma once
// The parallel-MIP controller the KOVA component's tests hand it. KOVA only
// holds its controller, so an inert one stands in for the real one and the
// tests do not link the parallel MIP.
//
//   kova_algorithm_impl impl(zb::kova::testing::inert_pmip_controllers());

#include <memory>

#include "app/parallel_mip/parallel_mip_controller.h"

namespace zb::kova::testing {

class inert_pmip_controller final : public zb::parallel_mip_controller {};

inline zb::parallel_mip_factory inert_pmip_controllers() {
    return [] { return std::make_shared<inert_pmip_controller>(); };
}

}  // namespace zb::kova::testing
