/*
 * Formats each reported syntax error with its position, logs it, keeps the first text for the
 * caller and counts them all.
 */
#include "encoder/formula/language/syntax_error_listener.h"

#include "encoder/formula/language/runtime_log.h"

namespace zb::enc {

void syntax_error_listener::syntaxError(antlr4::Recognizer*, antlr4::Token*, size_t line, size_t position,
                                        const std::string& message, std::exception_ptr) {
    std::string text = "[line " + std::to_string(line) + ", pos " + std::to_string(position) + "] msg: " + message;
    antlr4::log_e(text);
    if (errors == 0) first = text;
    ++errors;
}

}  // namespace zb::enc
