#pragma once
// zb::parallel_mip_controller: the parallel MIP's controller as a solver
// component holds it. A component that keeps a controller for its runs is
// handed a factory by whoever creates the component (the module), so the
// component does not link the parallel MIP or the MIP solver under it.
//
//   zb::parallel_mip_factory make = [] { return std::make_shared<pmip::pm_controller>(); };
//   kova::kova_algorithm kova(make);  // each init_memory holds a new make()

#include <functional>
#include <memory>

namespace zb {

class parallel_mip_controller {
public:
    virtual ~parallel_mip_controller() = default;

protected:
    parallel_mip_controller() = default;
    parallel_mip_controller(const parallel_mip_controller&) = default;
    parallel_mip_controller(parallel_mip_controller&&) = default;
    parallel_mip_controller& operator=(const parallel_mip_controller&) = default;
    parallel_mip_controller& operator=(parallel_mip_controller&&) = default;
};

// Makes a new controller; an empty result means none could be made.
using parallel_mip_factory = std::function<std::shared_ptr<parallel_mip_controller>()>;

}  // namespace zb
