#pragma once
// Ranges of the foralls statement and of generators, and the integer
// arithmetic of bounds and indexes:
//   i: range(0, n)     i: range(n)     k: [1, 3, 7]     x[i + 1, 2 * j]

#include <memory>
#include <string>

#include "TParser2.h"
#include "encoder/formula/ast/base_analyzer.h"

namespace zb::enc {

class ranges_analyzer : public base_analyzer {
public:
    using P = antlr_pp::TParser2;
    using base_analyzer::base_analyzer;

    // The range of one entry `counter: value` of the foralls statement.
    std::shared_ptr<range> parse_range(const std::string& counter, P::TestContext* value);
    // The range a generator's counter loops over: range(...) or a list.
    std::shared_ptr<range> parse_range_of_for(const std::string& counter, P::Logical_testContext* test);
    // Reads the bounds of range(end) or range(begin, end) into the range.
    bool parse_range_bounds(P::TrailerContext* trailer, range& target);

    math_ptr parse_math_test(P::TestContext* test);
    math_ptr parse_math(P::ExprContext* expr);
};

}  // namespace zb::enc
