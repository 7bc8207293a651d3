/*
 * Keeps the state that solver components share from one run to the next. init_memory empties what
 * the run before left behind, init raises the running flag, app_main resets the status and destroy
 * lowers the flag. Notes and output failures pile up as lines of text during a run and last until
 * the next init_memory.
 */
#include "app/algorithm_general.h"

#include <new>

#include "core/services/log.h"
#include "formats/cnf_parser.h"
#include "formats/lp_parser_system.h"
#include "model/cnf_storage.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "model/witness_data.h"

namespace zb {

algorithm_general::algorithm_general(const std::string& name) : m_name(name) {}

// Defined here, where the held types are complete.
algorithm_general::~algorithm_general() = default;

void algorithm_general::add_unwritten_file(const std::string& kind, const std::string& folder, const std::string& key) {
    m_output_failures.push_back(m_name + " could not write its " + kind + " file in <" + folder + "> (-" + key + ")");
}

void algorithm_general::add_unwritten_output(const std::string& kind, const std::string& path, const std::string& key,
                                             const std::string& why) {
    // An empty reason still gives a complete line: with the key "k" it ends in "(-k): see the
    // log".
    m_output_failures.push_back(m_name + " could not write its " + kind + " file <" + path + "> (-" + key +
                                "): " + (why.empty() ? std::string("see the log") : why));
}

// The result status is not touched here; it keeps the value of the earlier run until app_main
// resets it.
bool algorithm_general::init_memory() {
    m_user_notes.clear();
    m_output_failures.clear();
    m_cnf_reader.reset();
    // The answer of an earlier run must not stand for a run that reads no
    // model (a missing or broken file).
    m_lp_model.reset();
    // Turns an allocation failure into a logged false, so the caller can give up this run without
    // handling an exception.
    try {
        m_cnf_reader = std::make_shared<sat::cnf_parser>();
    } catch (const std::bad_alloc&) {
        m_cnf_reader.reset();
    }
    if (!m_cnf_reader) {
        ZB_LOG_CORE(error, "Memory allocation error for CNF parser in algorithm: <%s>", m_name);
        return false;
    }
    return true;
}

bool algorithm_general::init() {
    m_running.store(true);
    return true;
}

int algorithm_general::app_main() {
    m_result_status = result_status::unknown;
    return 0;
}

void algorithm_general::destroy() { m_running.store(false); }

// Appends copies of the notes, so a second call for the same file would list each of them twice.
void algorithm_general::add_reader_notes() {
    if (!m_lp_readers) return;
    for (const std::string& note : m_lp_readers->notes) add_user_note(note);
}

void algorithm_general::show_start_info() const {
    ZB_LOG_CORE(info, "%s", std::string(80, '~'));
    ZB_LOG_CORE(notice, "   %s version : %s", m_name, get_lib_version());
}

void algorithm_general::show_finish_info() const {
    ZB_LOG_CORE(notice, "%s result cod : %d (%s)", m_name, static_cast<int>(m_result_status),
                get_lp_result_status_name(m_result_status));
}

}  // namespace zb
