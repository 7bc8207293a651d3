#pragma once
// Base of the generated constraint-language parser: the language version
// (3 at the start) that switches between the version-2 and version-3 forms
// of a few statements. The generated rule functions do not throw: where a
// rule finds no alternative or a failed predicate, it reports through the
// functions below (error, module "encd", under the rule's name) and returns
// a null context.

#include "antlr4-runtime.h"

namespace antlr_pp {

// Logs "NoViableAltException: <message>" for the rule.
void report_no_viable_alt(antlr4::Parser* parser, const char* rule);
// Logs "FailedPredicateException: <message>" for the rule and predicate.
void report_failed_predicate(antlr4::Parser* parser, const char* rule, const char* predicate);

class PythonParserBase : public antlr4::Parser {
public:
    explicit PythonParserBase(antlr4::TokenStream* input) : antlr4::Parser(input) {}

    bool CheckVersion(int version) const { return version == languageVersion; }
    void SetVersion(int version) { languageVersion = version; }

private:
    int languageVersion = 3;
};

}  // namespace antlr_pp
