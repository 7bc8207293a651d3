#pragma once
// What the front end makes of one constraint text: the expression
// statement (the formula of the expression line), the foralls statement
// (the ranges of the "Foralls: {...}" line) and the errors of the analysis.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "encoder/formula/ast/expression.h"

namespace zb::enc {

class metrics_store;
class var_dictionary;

struct mission {
    mission() = default;
    mission(antlr4::Parser* source, std::shared_ptr<metrics_store> store) : parser(source), metrics(std::move(store)) {}

    std::uint64_t constraint_id = 0;
    // The parser of the text; set only while its tree is walked.
    antlr4::Parser* parser = nullptr;
    // The run's metrics, when the compiler was given them.
    std::shared_ptr<metrics_store> metrics;
    std::shared_ptr<foralls_stmt> expression_statement;
    std::shared_ptr<foralls_stmt> foralls_statement;
    // Named constants that arithmetic resolves names against, by name.
    std::map<std::string, std::shared_ptr<var_stmt>> global_constants;
    // The encoder's blocks of variables.
    std::shared_ptr<var_dictionary> dictionary;
    // Shapes the analysis refused, in text order; each fails the constraint.
    std::vector<std::string> errors;
    // Nesting of the analysis in progress, and whether its bound was
    // reported already.
    std::size_t analysis_depth = 0;
    bool depth_reported = false;

    // JSON text of the mission: "global_const" (when there are constants),
    // then "formulas" with the full dumps of the
    // expression statement and of the foralls statement (null when unset).
    // The argument is not used.
    std::string to_string(int unused = 0) const;
};

}  // namespace zb::enc
