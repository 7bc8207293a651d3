#pragma once
// Error listener of the constraint-language lexer and parser: takes the
// place of the runtime's console listener, writes every syntax error to the
// log through antlr4::log_e (module "antl") as "[line L, pos P] msg: M" and
// counts them, so the compiler can fail a text that did not parse cleanly.

#include <cstddef>
#include <string>

#include "antlr4-runtime.h"

namespace zb::enc {

class syntax_error_listener : public antlr4::BaseErrorListener {
public:
    void syntaxError(antlr4::Recognizer* recognizer, antlr4::Token* offending, size_t line, size_t position,
                     const std::string& message, std::exception_ptr error) override;

    std::size_t error_count() const { return errors; }
    // The text of the first error, empty when there was none.
    const std::string& first_error() const { return first; }

private:
    std::size_t errors = 0;
    std::string first;
};

}  // namespace zb::enc
