#include "core/platform/dynamic_library.h"

#include <dlfcn.h>

namespace zb::platform {

void* open_library(const std::string& path, std::string& error) {
    error.clear();
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "unknown error";
    }
    return handle;
}

void* find_symbol(void* handle, const std::string& name) {
    if (handle == nullptr || name.empty()) return nullptr;
    return dlsym(handle, name.c_str());
}

bool close_library(void* handle) { return handle != nullptr && dlclose(handle) == 0; }

}  // namespace zb::platform
