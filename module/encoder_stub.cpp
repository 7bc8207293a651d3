/*
 * Gives each member of the encoder's interface a body, so code that uses the encoder links with no
 * formula compiler behind it. Control ends in one of two ways: init_encoder logs and returns
 * false, while the other formula_encoder members go straight to one shared helper that throws. No
 * argument is read and no state is kept, so the order of calls makes no difference.
 */
#include "module/encoder_stub.h"

#include <stdexcept>

#include "core/services/log.h"

namespace zb::enc {

namespace {

// The noreturn mark lets members with a return type consist of this call alone, because control
// never reaches the end of their bodies.
[[noreturn]] void unavailable() { throw std::runtime_error(c_encoder_unavailable); }

}  // namespace

void encoder_param::init_map(store::i_param_manager&) {}

// Failure is a return value here, so a caller that tests it can stop before reaching a member that
// throws.
bool formula_encoder::init_encoder(const std::string&) {
    ZB_LOG(logs::level_type::error, logs::module_type::encd, 0, "%s", c_encoder_unavailable);
    return false;
}

void formula_encoder::set_force_wcnf_mode(bool) { unavailable(); }
std::string formula_encoder::get_model_name() const { unavailable(); }
std::shared_ptr<sat::wcnf_storage> formula_encoder::get_cnf_storage() const { unavailable(); }
void formula_encoder::set_witness(const zb_vector<int>&) { unavailable(); }
void formula_encoder::set_another_witness(const zb_vector<int>&) { unavailable(); }
void formula_encoder::create_variables(const std::string&, const zb_vector<int>&) { unavailable(); }
std::uint64_t formula_encoder::get_business_var_count() const { unavailable(); }
void formula_encoder::append_hard_constraint_str_to_file(const std::string&, const std::string&) { unavailable(); }
void formula_encoder::append_soft_constraint_str_to_file(const std::string&, const std::string&, std::uint64_t,
                                                         bool) {
    unavailable();
}
void formula_encoder::add_to_file_constraint(const std::string&, const std::string&, const std::string&) {
    unavailable();
}
void formula_encoder::add_constraint(const std::string&, const std::string&) { unavailable(); }
void formula_encoder::add_target(const std::string&) { unavailable(); }
void formula_encoder::add_soft_constraint(const std::string&, const std::string&, std::uint64_t, bool) {
    unavailable();
}
bool formula_encoder::generate_cnf() { unavailable(); }
bool formula_encoder::check_another_witness() { unavailable(); }
bool formula_encoder::run_print(const std::string&) { unavailable(); }
// Throws like the rest, so cleanup after a failed init_encoder must expect the exception.
void formula_encoder::reset() { unavailable(); }
void formula_encoder::save_metrics_json(const std::string&) { unavailable(); }
void formula_encoder::save_metrics_csv(const std::string&) { unavailable(); }
std::shared_ptr<var_mapping> formula_encoder::get_var_mapping() const { unavailable(); }

}  // namespace zb::enc
