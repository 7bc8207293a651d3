#pragma once
// Error reporting of the math containers. A refused call writes one entry at
// level error, module core, verbosity 0, under the name of the member that
// refused; the text is built (with zb::ssb) only when the log lets the entry
// pass, and is dropped when no root exists. The result of an operation never
// depends on whether the entry was written.

#include <functional>

namespace zb::math::detail {

void log_error(const char* function, int line, const std::function<const char*()>& builder);

}  // namespace zb::math::detail

// Formats lazily: the arguments are captured by reference and only read
// when the log manager asks for the text.
#define ZB_MATH_LOG_ERROR(function, ...) \
    ::zb::math::detail::log_error((function), __LINE__, [&]() -> const char* { return ::zb::ssb(__VA_ARGS__).c_str(); })
