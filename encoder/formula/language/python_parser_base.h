#pragma once
// Base of the generated constraint-language parser: the language version
// (3 at the start) that switches between the version-2 and version-3 forms
// of a few statements.

#include "antlr4-runtime.h"

namespace antlr_pp {

class PythonParserBase : public antlr4::Parser {
public:
    explicit PythonParserBase(antlr4::TokenStream* input) : antlr4::Parser(input) {}

    bool CheckVersion(int version) const { return version == languageVersion; }
    void SetVersion(int version) { languageVersion = version; }

private:
    int languageVersion = 3;
};

}  // namespace antlr_pp
