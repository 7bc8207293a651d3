#pragma once
// Checking of printf formats that come from Python (set_values of the
// static strings). A format reaches the C formatter only after it has been
// found to hold exactly one conversion of the kind the value needs, with no
// '*' width or precision, no %n and no positional argument; its length
// modifier is rewritten to the C type the binding passes, so the value is
// always read as the type it is.

#include <string>

namespace zb::py_api {

enum class print_value { integer, floating, text };

// The format to give the C formatter for one value of the given kind.
// Throws pybind11::value_error, naming the fault, for any other format.
// Width and precision may not exceed `capacity` (the string's capacity:
// anything wider could not be kept, and huge precisions make the C library
// allocate and print that many digits).
std::string checked_print_format(const char* format, print_value kind, unsigned capacity);

}  // namespace zb::py_api
