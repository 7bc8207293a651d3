/*
 * Keeps log messages in memory so that a test can ask what the code under test logged. print_log
 * appends one entry per call to m_entries, and the queries scan that vector from the front and
 * return copies or plain values. Writer and queries hold m_mutex, so messages may arrive from
 * other threads while a test reads.
 */
#include "core/testing/test_root.h"

namespace zb::testing {

void capture_log_manager::print_log(logs::level_type level, logs::module_type module, int verbosity,
                                    const char* function, int, const std::function<const char*()>& builder) {
    // Runs before the mutex is taken: a builder that itself logs here would otherwise lock the
    // non-recursive m_mutex twice.
    const char* text = builder();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Null pointers become empty strings, since a std::string must not be built from null.
    m_entries.push_back({level, module, verbosity, function ? function : "", text ? text : ""});
}

bool capture_log_manager::contains(const std::string& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& e : m_entries)
        if (e.text == text) return true;
    return false;
}

bool capture_log_manager::contains_part(const std::string& part) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& e : m_entries)
        if (e.text.find(part) != std::string::npos) return true;
    return false;
}

std::vector<std::string> capture_log_manager::lines_with(const std::string& part) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> texts;
    for (const auto& e : m_entries)
        if (e.text.find(part) != std::string::npos) texts.push_back(e.text);
    return texts;
}

logs::level_type capture_log_manager::level_of(const std::string& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& e : m_entries)
        if (e.text == text) return e.level;
    return logs::level_type::unknown;
}

std::size_t capture_log_manager::count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t n = 0;
    for (const auto& e : m_entries)
        if (e.text == text) ++n;
    return n;
}

std::vector<std::string> capture_log_manager::problems() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> texts;
    // A lower level value means a more severe message.
    for (const auto& e : m_entries)
        if (e.level <= logs::level_type::warning) texts.push_back(e.text);
    return texts;
}

std::vector<std::string> capture_log_manager::get_recent_errors() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> texts;
    // With three entries recorded at the last clear_recent_errors, the scan starts at index 3, the
    // fourth message.
    for (std::size_t i = m_errors_from; i < m_entries.size(); ++i)
        if (m_entries[i].level >= logs::level_type::alert && m_entries[i].level <= logs::level_type::error)
            texts.push_back(m_entries[i].text);
    return texts;
}

}  // namespace zb::testing
