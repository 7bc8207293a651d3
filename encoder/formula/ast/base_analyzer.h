#pragma once
// What every analysis of the parse tree shares: the mission it fills, the
// refusals it records there and the bound on the nesting depth. Analyzers
// carry nothing but the mission pointer; the depth of the walk in progress
// lives in the mission, so an analyzer can be created wherever one is needed.

#include <cstddef>
#include <string>

#include "encoder/formula/ast/mission.h"

namespace zb::enc {

// Deepest nesting of the expression tree that the analysis accepts.
inline constexpr std::size_t c_max_nesting_depth = 200;

class base_analyzer {
public:
    explicit base_analyzer(mission* target) : m(target) {}

protected:
    // Counts one level of nesting for as long as it lives.
    struct depth_guard {
        mission* owner;
        explicit depth_guard(mission* target) : owner(target) { ++owner->analysis_depth; }
        ~depth_guard() { --owner->analysis_depth; }
        depth_guard(const depth_guard&) = delete;
        depth_guard& operator=(const depth_guard&) = delete;
    };
    // True when the walk is nested too deeply; the error is recorded once.
    bool too_deep() const;
    // Records a refused shape and gives no node.
    expr_ptr fail(const std::string& text) const;

    mission* m;
};

}  // namespace zb::enc
