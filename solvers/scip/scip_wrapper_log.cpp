// The bridge of the library's messages into the log: the library hands over
// pieces of text; each wrapper collects them in its line buffer and a line
// is logged once it ends, at the level of the message that ended it.

#include <atomic>
#include <cstring>

#include "core/services/log.h"
#include "solvers/scip/scip_wrapper.h"

namespace scipa {

namespace {

std::atomic<handler_data_reader> g_handler_data_reader{nullptr};

void log_text(const char* text, zb::logs::level_type level) {
    ZB_LOG_AT(level, zb::logs::module_type::scip, 0, "print_scip_log", "%s", text);
}

}  // namespace

void set_handler_data_reader(handler_data_reader reader) { g_handler_data_reader.store(reader); }

void scp_message_warning(SCIP_Messagehdlr* handler, std::FILE* stream, const char* text) {
    print_scip_log(handler, stream, text, zb::logs::level_type::warning);
}

void scp_message_dialog(SCIP_Messagehdlr* handler, std::FILE* stream, const char* text) {
    print_scip_log(handler, stream, text, zb::logs::level_type::notice);
}

void scp_message_info(SCIP_Messagehdlr* handler, std::FILE* stream, const char* text) {
    print_scip_log(handler, stream, text, zb::logs::level_type::info);
}

void scp_message_error(void* data, std::FILE* stream, const char* text) {
    print_scip_log(static_cast<SCIP_Messagehdlr*>(data), stream, text, zb::logs::level_type::error);
}

void print_scip_log(SCIP_Messagehdlr* handler, std::FILE* /*stream*/, const char* text, zb::logs::level_type level) {
    if (text == nullptr || handler == nullptr || text[0] == '\0') return;
    const handler_data_reader reader = g_handler_data_reader.load();
    auto* wrapper = reader != nullptr ? reinterpret_cast<scip_wrapper*>(reader(handler)) : nullptr;
    if (wrapper == nullptr) {
        log_text(text, level);
        return;
    }
    zb::static_string_t<2042>& line = wrapper->line_buffer();
    line.append(text);  // cut at the buffer's capacity

    const std::size_t length = std::strlen(text);
    const char last = text[length - 1];
    const bool ends_line = last == '\n' || last == '\r' || (length > 1 && text[length - 2] == '\n');
    if (line.size() == 1 && line.front() == '\n') {
        line.clear();
        return;
    }
    if (!ends_line) return;
    zb::static_string_t<2042> shown;
    shown.setn(line.c_str(), line.size() - 1);
    log_text(shown.c_str(), level);
    line.clear();
}

}  // namespace scipa
