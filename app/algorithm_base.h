#pragma once
// zb::algorithm_base: the facade of a solver component, which the manager
// keeps by algorithm type. Every operation forwards to the implementation;
// once destroy() has released it, each answers with a neutral value (false,
// -1, empty, "no_name", unknown status, "") instead of failing.
//
// A concrete facade creates its implementation in its constructor and says
// whether it takes part in a run through is_enabled().

#include <memory>
#include <string>
#include <vector>

#include "app/algorithm_general.h"

namespace zb {

class algorithm_base {
public:
    virtual ~algorithm_base();
    algorithm_base(const algorithm_base&) = delete;
    algorithm_base& operator=(const algorithm_base&) = delete;

    virtual bool is_enabled() const = 0;

    bool init_memory();
    // Writes the start lines, then initialises the implementation.
    bool init();
    // Runs the implementation, then writes its status line.
    int app_main();
    // Stops the implementation and releases it.
    void destroy();

    std::string get_algorithm_name() const;
    void set_cnf_file_name(const std::string& name);
    void set_lp_file_name(const std::string& name);
    void set_cnf_storage(const std::shared_ptr<sat::cnf_storage>& storage);
    void set_lp_storage(const std::shared_ptr<lp::lp_storage>& storage);
    void set_read_name_map(bool keep);
    std::shared_ptr<wit::witness_data> get_witness_data() const;
    std::shared_ptr<lp::lp_storage> get_lp_storage() const;
    std::shared_ptr<lp::lp_model> get_lp_model() const;
    result_status get_result_status() const;
    std::vector<std::string> get_user_notes() const;
    std::vector<std::string> get_output_failures() const;
    std::vector<refused_setting> check_settings() const;
    std::string get_full_name() const;
    std::string get_lib_version() const;
    std::string get_copyright() const;

protected:
    algorithm_base() = default;
    explicit algorithm_base(std::shared_ptr<algorithm_general> impl) : m_impl(std::move(impl)) {}

    std::shared_ptr<algorithm_general> m_impl;
};

}  // namespace zb
