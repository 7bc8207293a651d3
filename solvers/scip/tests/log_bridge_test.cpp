// The bridge of library messages into the log: pieces of text are
// collected per wrapper and logged line by line, at the level of the piece
// that ends the line. No library is needed: the handler here is the wrapper
// itself, read back by a stand-in for the library's accessor.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/testing/test_root.h"
#include "solvers/scip/scip_wrapper.h"

namespace {

using level = zb::logs::level_type;
using scipa::SCIP_Messagehdlr;
using scipa::SCIP_MessagehdlrData;

// Undoes the cast the tests make when they pass a wrapper's address as the handler, so the bridge
// gets that same wrapper back as its user data. It is valid only for handlers made that way.
SCIP_MessagehdlrData* handler_is_wrapper(SCIP_Messagehdlr* handler) {
    return reinterpret_cast<SCIP_MessagehdlrData*>(handler);
}
SCIP_MessagehdlrData* no_user_data(SCIP_Messagehdlr*) { return nullptr; }

struct piece {
    std::string text;
    level at;
};

// One run of the bridge: the pieces go in one after another, and logged lists the exact lines
// expected, in order, each with its level.
struct bridge_case {
    const char* name;
    std::vector<piece> pieces;
    std::vector<std::pair<std::string, level>> logged;
};

// Keeps only what the bridge itself logged, in order, so records from other functions or modules
// cannot upset the exact comparison.
std::vector<std::pair<std::string, level>> bridge_lines(const std::vector<zb::testing::log_entry>& entries) {
    std::vector<std::pair<std::string, level>> lines;
    for (const auto& e : entries)
        if (e.module == zb::logs::module_type::scip && e.function == "print_scip_log")
            lines.emplace_back(e.text, e.level);
    return lines;
}

TEST(scip_log_bridge, collects_pieces_into_lines) {
    const std::string long_text(3000, 'a');
    // Only a line end in last place is dropped: "ab\nc" is logged as "ab\n", line feed included,
    // and the c appears in no line. The 3000 letters of the overlong case come out as 2041.
    const bridge_case cases[] = {
        {"a lone line feed logs nothing", {{"\n", level::info}}, {}},
        {"a line feed ends collected text", {{"abc", level::info}, {"\n", level::info}}, {{"abc", level::info}}},
        {"two pieces make one line",
         {{"first ", level::info}, {"second\n", level::info}},
         {{"first second", level::info}}},
        {"a line feed before the last character ends the line", {{"ab\nc", level::info}}, {{"ab\n", level::info}}},
        {"a carriage return ends a line", {{"done\r", level::notice}}, {{"done", level::notice}}},
        {"the piece that ends the line gives the level",
         {{"careful", level::warning}, {"\n", level::info}},
         {{"careful", level::info}}},
        {"each line on its own",
         {{"one\n", level::info}, {"two\n", level::error}},
         {{"one", level::info}, {"two", level::error}}},
        {"an overlong line is cut",
         {{long_text, level::info}, {"\n", level::info}},
         {{std::string(2041, 'a'), level::info}}},
        {"empty pieces are ignored", {{"", level::info}, {"x\n", level::info}}, {{"x", level::info}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::log_capture log;
        // A new wrapper for each case, because unfinished text stays with its wrapper and would
        // otherwise run into the next case's first line.
        scipa::scip_wrapper wrapper;
        scipa::set_handler_data_reader(handler_is_wrapper);
        auto* handler = reinterpret_cast<SCIP_Messagehdlr*>(&wrapper);
        for (const piece& p : c.pieces) scipa::print_scip_log(handler, nullptr, p.text.c_str(), p.at);
        EXPECT_EQ(bridge_lines(log.entries()), c.logged);
    }
    // The reader is set through a free function and outlives the test, so it is taken out here.
    // The checks above are EXPECT, which carry on after a failure, so this line is still reached.
    scipa::set_handler_data_reader(nullptr);
}

TEST(scip_log_bridge, callbacks_log_at_their_levels_and_unowned_text_passes_unchanged) {
    zb::testing::log_capture log;
    scipa::scip_wrapper wrapper;
    scipa::set_handler_data_reader(handler_is_wrapper);
    auto* handler = reinterpret_cast<SCIP_Messagehdlr*>(&wrapper);
    // Each text ends its own line. Without the line feed, "w" would wait and be logged at the
    // level of the next callback.
    scipa::scp_message_warning(handler, nullptr, "w\n");
    scipa::scp_message_dialog(handler, nullptr, "d\n");
    scipa::scp_message_info(handler, nullptr, "i\n");
    scipa::scp_message_error(handler, nullptr, "e\n");
    // Without a handler, or a null text, nothing happens.
    scipa::scp_message_info(nullptr, nullptr, "lost\n");
    scipa::scp_message_info(handler, nullptr, nullptr);
    // A handler without user data logs the text as it came.
    scipa::set_handler_data_reader(no_user_data);
    scipa::scp_message_info(handler, nullptr, "raw\n");
    scipa::set_handler_data_reader(nullptr);
    // The whole list is compared, so a stray entry from "lost" or from the null text would fail
    // the test too.
    const std::vector<std::pair<std::string, level>> expected = {
        {"w", level::warning}, {"d", level::notice}, {"i", level::info}, {"e", level::error}, {"raw\n", level::info}};
    EXPECT_EQ(bridge_lines(log.entries()), expected);
}

}  // namespace
