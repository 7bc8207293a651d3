#pragma once
// Opening shared libraries and looking up their symbols (dlopen / dlsym).

#include <string>

namespace zb::platform {

// Opens the library at `path` with every symbol bound now; null on failure,
// with the loader's reason in `error`.
void* open_library(const std::string& path, std::string& error);
// The address of `name` in an open library, or null.
void* find_symbol(void* handle, const std::string& name);
// Closes an open library; true on success.
bool close_library(void* handle);

}  // namespace zb::platform
