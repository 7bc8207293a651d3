#pragma once
// zb::library_loader: one shared library bound at run time by path, with a
// map from function names to their addresses.
//
//     zb::library_loader lib;
//     if (!lib.load_dynamic_library(path)) ...          // report, then free
//     if (!lib.add_function_to_map("f")) ...            // looked up and recorded
//     auto f = reinterpret_cast<fn_t>(lib.get_function_from_map("f"));
//
// Failures are logged under module core and reported as false or null.
// A loader is used by one thread; it closes its library when destroyed.

#include <string>
#include <unordered_map>

namespace zb {

class library_loader {
public:
    library_loader();
    ~library_loader();
    library_loader(const library_loader&) = delete;
    library_loader& operator=(const library_loader&) = delete;

    // Stores the path and its file name.
    void set_lib_path(const std::string& path);
    // Closes any open library, stores the path and opens the library; true
    // when it is open. After a failure the path and name of the attempt stay.
    bool load_dynamic_library(const std::string& path);
    // Closes the open library and empties the map and the names; true when a
    // library was open and has been closed.
    bool free_library();
    // The address of a function of the open library, or null.
    void* get_function_link(const std::string& name) const;
    // Looks the function up and records it; true when found and recorded.
    bool add_function_to_map(const std::string& name);
    // The recorded address, or null.
    void* get_function_from_map(const std::string& name) const;
    // True when the name has been recorded (no message either way).
    bool has_function(const std::string& name) const { return m_functions.count(name) != 0; }

    bool is_loaded() const { return m_lib_handle != nullptr; }
    const std::string& get_lib_path() const { return m_lib_path; }
    const std::string& get_lib_name() const { return m_lib_name; }
    // Why the last load failed, in the platform loader's words (empty after a
    // load that succeeded).
    const std::string& get_load_error() const { return m_load_error; }

private:
    std::string m_lib_path;
    std::string m_lib_name;
    void* m_lib_handle = nullptr;
    std::string m_load_error;
    std::unordered_map<std::string, void*> m_functions;
};

}  // namespace zb
