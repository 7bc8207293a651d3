/*
 * Opens one shared library by path and resolves its functions by name, keeping recorded addresses
 * in a map so that later fetches need no platform call. A load has to come first, because a
 * look-up without an open handle logs an error and gives null. Loading again and destruction both
 * go through free_library, which drops handle, map and names together.
 */
#include "core/base/library_loader.h"

#include "core/base/stru.h"
#include "core/platform/dynamic_library.h"
#include "core/services/log.h"

namespace zb {

library_loader::library_loader() { m_functions.max_load_factor(1.0f); }

library_loader::~library_loader() { free_library(); }

void library_loader::set_lib_path(const std::string& path) {
    m_lib_path = path;
    stru::get_file_name_from_path(path, m_lib_name);
}

bool library_loader::load_dynamic_library(const std::string& path) {
    if (path.empty()) {
        m_load_error = "the library path is empty";
        ZB_LOG_CORE(warning, "Dynamic library path for loading is empty.");
        return false;
    }
    // Must run before set_lib_path: freeing an open library clears the stored path and name, so
    // the other order would lose the new ones.
    free_library();
    set_lib_path(path);
    m_lib_handle = platform::open_library(path, m_load_error);
    if (m_lib_handle == nullptr) {
        ZB_LOG_CORE(warning, "Dynamic library <%s> cannot be opened: %s", m_lib_name, m_load_error);
        return false;
    }
    return true;
}

bool library_loader::free_library() {
    if (m_lib_handle == nullptr) return false;
    const bool closed = platform::close_library(m_lib_handle);
    // Forgotten even when closing fails, so a later call or the destructor cannot close the same
    // handle twice.
    m_lib_handle = nullptr;
    m_functions.clear();
    m_lib_path.clear();
    m_lib_name.clear();
    return closed;
}

void* library_loader::get_function_link(const std::string& name) const {
    if (name.empty()) {
        ZB_LOG_CORE(error, "Function name is empty.");
        return nullptr;
    }
    if (m_lib_handle == nullptr) {
        ZB_LOG_CORE(error, "Unable to get function <%s> because Dynamic library <%s> is not loaded.", name,
                    m_lib_name);
        return nullptr;
    }
    return platform::find_symbol(m_lib_handle, name);
}

bool library_loader::add_function_to_map(const std::string& name) {
    if (m_functions.find(name) != m_functions.end()) {
        ZB_LOG_CORE(warning, "Function <%s> already exists in dynamic library <%s>.", name, m_lib_name);
        return false;
    }
    void* address = get_function_link(name);
    // Null is kept out of the map, so a null from get_function_from_map means the name was not
    // recorded.
    if (address == nullptr) {
        ZB_LOG_CORE(warning, "Function <%s> in dynamic library <%s> not found.", name, m_lib_name);
        return false;
    }
    m_functions.emplace(name, address);
    return true;
}

void* library_loader::get_function_from_map(const std::string& name) const {
    const auto found = m_functions.find(name);
    if (found != m_functions.end()) return found->second;
    ZB_LOG_CORE(warning, "Function <%s> in map not found.", name);
    return nullptr;
}

}  // namespace zb
