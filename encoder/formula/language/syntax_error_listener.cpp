#include "encoder/formula/language/syntax_error_listener.h"

#include "core/services/log.h"

namespace zb::enc {

void syntax_error_listener::syntaxError(antlr4::Recognizer*, antlr4::Token*, size_t line, size_t position,
                                        const std::string& message, std::exception_ptr) {
    std::string text = "[line " + std::to_string(line) + ", pos " + std::to_string(position) + "] msg: " + message;
    ZB_LOG_AS(antl, error, "log_e", "%s", text.c_str());
    if (errors == 0) first = text;
    ++errors;
}

}  // namespace zb::enc
