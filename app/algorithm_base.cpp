/*
 * Guards each call to a solver component with a test of one shared pointer, so a caller needs no
 * check of its own even after destroy(). A run goes through init_memory, init, the input setters
 * and app_main, and the getters then read the answer from the same implementation. Without an
 * implementation the setters drop their argument silently.
 */
#include "app/algorithm_base.h"

#include "formats/cnf_parser.h"
#include "formats/lp_parser_system.h"
#include "model/cnf_storage.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "model/witness_data.h"

namespace zb {

// Covers an owner that never called destroy(). After an explicit destroy() the pointer is empty
// and this second call returns at once.
algorithm_base::~algorithm_base() { destroy(); }

bool algorithm_base::init_memory() { return m_impl ? m_impl->init_memory() : false; }

bool algorithm_base::init() {
    if (!m_impl) return false;
    m_impl->show_start_info();
    return m_impl->init();
}

// The status line is written whatever the result is, so a failed run is reported too. A result of
// -1 can also mean that there was no implementation to run.
int algorithm_base::app_main() {
    if (!m_impl) return -1;
    const int result = m_impl->app_main();
    m_impl->show_finish_info();
    return result;
}

// The stop must come before the reset: reset() gives up only this facade's share, and an
// implementation that is also held elsewhere lives on, by then marked as stopped.
void algorithm_base::destroy() {
    if (!m_impl) return;
    m_impl->destroy();
    m_impl.reset();
}

std::string algorithm_base::get_algorithm_name() const { return m_impl ? m_impl->get_name() : "no_name"; }

void algorithm_base::set_cnf_file_name(const std::string& name) {
    if (m_impl) m_impl->set_cnf_file_name(name);
}

void algorithm_base::set_lp_file_name(const std::string& name) {
    if (m_impl) m_impl->set_lp_file_name(name);
}

void algorithm_base::set_cnf_storage(const std::shared_ptr<sat::cnf_storage>& storage) {
    if (m_impl) m_impl->set_cnf_storage(storage);
}

void algorithm_base::set_lp_storage(const std::shared_ptr<lp::lp_storage>& storage) {
    if (m_impl) m_impl->set_lp_storage(storage);
}

void algorithm_base::set_read_name_map(bool keep) {
    if (m_impl) m_impl->set_read_name_map(keep);
}

std::shared_ptr<wit::witness_data> algorithm_base::get_witness_data() const {
    return m_impl ? m_impl->get_witness_data() : nullptr;
}

std::shared_ptr<lp::lp_storage> algorithm_base::get_lp_storage() const {
    return m_impl ? m_impl->get_lp_storage() : nullptr;
}

std::shared_ptr<lp::lp_model> algorithm_base::get_lp_model() const {
    return m_impl ? m_impl->get_lp_model() : nullptr;
}

result_status algorithm_base::get_result_status() const {
    return m_impl ? m_impl->get_result_status() : result_status::unknown;
}

std::vector<std::string> algorithm_base::get_user_notes() const {
    return m_impl ? m_impl->get_user_notes() : std::vector<std::string>{};
}

std::vector<std::string> algorithm_base::get_output_failures() const {
    return m_impl ? m_impl->get_output_failures() : std::vector<std::string>{};
}

std::vector<refused_setting> algorithm_base::check_settings() const {
    return m_impl ? m_impl->check_settings() : std::vector<refused_setting>{};
}

std::string algorithm_base::get_full_name() const { return m_impl ? m_impl->get_full_name() : ""; }

std::string algorithm_base::get_lib_version() const { return m_impl ? m_impl->get_lib_version() : ""; }

std::string algorithm_base::get_copyright() const { return m_impl ? m_impl->get_copyright() : ""; }

}  // namespace zb
