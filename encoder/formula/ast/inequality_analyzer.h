#pragma once
// Comparisons of a formula:
//   sum == k, sum < k, sum > k                     inequality_formula_analyzer
//   FormulaPB(sum, pb.Comparator_type.LEQ, k)      inequality_analyzer
//   FormulaPB(sum, None, None)                     a weighted sum

#include "TParser2.h"
#include "encoder/formula/ast/base_analyzer.h"

namespace zb::enc {

class inequality_formula_analyzer : public base_analyzer {
public:
    using base_analyzer::base_analyzer;
    expr_ptr parse(antlr_pp::TParser2::ComparisonContext* comparison);
};

class inequality_analyzer : public base_analyzer {
public:
    using base_analyzer::base_analyzer;
    // The arguments of a FormulaPB call: a sum, a comparator and a bound.
    expr_ptr parse_PB(antlr_pp::TParser2::ArglistContext* arglist);
};

}  // namespace zb::enc
