#pragma once
// Placeholder of the formula encoder for builds without the formula compiler.
// The class has the encoder's interface, so the manager and the Python class
// formula_encoder are complete; init_encoder fails with a logged error and
// every other operation throws std::runtime_error, which reaches Python as
// RuntimeError. The parameter table registers nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/zb_vector.h"
#include "core/services/i_param_manager.h"

namespace zb {
class var_mapping;
namespace sat {
class wcnf_storage;
}
}  // namespace zb

namespace zb::enc {

class encoder_param {
public:
    static void init_map(store::i_param_manager& manager);
};

class formula_encoder {
public:
    formula_encoder() = default;

    // Logs that the encoder is missing and returns false.
    bool init_encoder(const std::string& name);

    void set_force_wcnf_mode(bool force);
    std::string get_model_name() const;
    std::shared_ptr<sat::wcnf_storage> get_cnf_storage() const;
    void set_witness(const zb_vector<int>& witness);
    void set_another_witness(const zb_vector<int>& witness);
    void create_variables(const std::string& name, const zb_vector<int>& shape);
    std::uint64_t get_business_var_count() const;
    void append_hard_constraint_str_to_file(const std::string& name, const std::string& text);
    void append_soft_constraint_str_to_file(const std::string& name, const std::string& text, std::uint64_t weight,
                                            bool flag);
    void add_to_file_constraint(const std::string& name, const std::string& text, const std::string& file);
    void add_constraint(const std::string& name, const std::string& text);
    void add_target(const std::string& text);
    void add_soft_constraint(const std::string& name, const std::string& text, std::uint64_t weight, bool flag);
    bool generate_cnf();
    bool check_another_witness();
    bool run_print(const std::string& text);
    void reset();
    void save_metrics_json(const std::string& file);
    void save_metrics_csv(const std::string& file);
    std::shared_ptr<var_mapping> get_var_mapping() const;
};

// The text of the error every encoder operation gives in this build.
inline constexpr const char* c_encoder_unavailable = "Formula encoder is not available in this build.";

}  // namespace zb::enc
