/*
 * Holds the answer of a solver component and turns it into text, both for a line sink and for a
 * witness file. The component resets the object, fills its public fields and may call
 * cover_variables to pad free variables; print then does the reporting. It sends count and status,
 * builds the file path, writes a header and lets witness_to_string format the literals once for
 * both targets. The flags log_output, file_output and binary_format steer all of this. The two
 * x-name helpers stand apart and work out in which order an OPB answer lists its values.
 */
#include "model/witness_data.h"

#include <algorithm>
#include <cstdlib>

#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/services/log.h"

namespace zb::wit {

namespace {

constexpr std::uint64_t c_values_per_line = 100;

// A text from outside (an input path, a component name) as one part of a
// file name: only what follows the last separator, and no separator left.
std::string file_name_part(const std::string& text) {
    std::string name;
    zb::stru::get_file_name_from_path(text, name);
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\\', '_');
    return name;
}

// Unlike file_name_part this keeps the whole text and only replaces the separators: "a/b" becomes
// "a_b" here, but "b" there.
std::string component_name_part(const std::string& text) {
    std::string name = text;
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\\', '_');
    return name;
}

// Decimal digits of n, by repeated division: 250 goes to 25 and then 2, which gives 3. Zero counts
// as one digit.
std::size_t digit_count(std::uint64_t n) {
    std::size_t digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

// An empty std::function throws when called, so a caller without a sink is served by doing
// nothing.
void send(const witness_data::line_sink& sink, const char* line) {
    if (sink) sink(line);
}

}  // namespace

// The switch has no default; a value outside the listed statuses falls through to the return below
// it.
const char* get_sat_result_status_name(zb::result_status status) {
    switch (status) {
        case zb::result_status::unknown: return "UNKNOWN";
        case zb::result_status::sat: return "SATISFIABLE";
        case zb::result_status::unsat: return "UNSATISFIABLE";
        case zb::result_status::unsat_core: return "UNSATISFIABLE_CORE";
        case zb::result_status::unbounded: return "UNSAT_UNBOUNDED";
        case zb::result_status::optimum: return "OPTIMUM_FOUND";
        case zb::result_status::error: return "ERROR";
        case zb::result_status::timeout: return "TIMEOUT";
        case zb::result_status::abort: return "ABORT";
    }
    return "wrong_status";
}

std::int64_t x_name_number(const std::string& name) {
    // With at most 11 characters the number has at most ten digits, so the sum below cannot
    // overflow 64 bits. Refusing a leading zero keeps 0 free as the answer for "no such name" and
    // leaves one spelling for each number.
    if (name.size() < 2 || name.size() > 11 || name[0] != 'x' || name[1] == '0') return 0;
    std::int64_t number = 0;
    for (std::size_t k = 1; k < name.size(); ++k) {
        if (name[k] < '0' || name[k] > '9') return 0;
        number = number * 10 + (name[k] - '0');
    }
    return number;
}

// Sorts a copy by number and then places each index at slot number - 1. For example {(3, 0), (1,
// 1)} gives {1, -1, 0}: x1 has index 1, x2 is missing and x3 has index 0.
std::vector<std::int32_t> x_number_order(const std::vector<std::pair<std::int64_t, std::int32_t>>& numbers) {
    if (numbers.empty()) return {};
    std::vector<std::pair<std::int64_t, std::int32_t>> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    // The smallest number comes first after sorting, so this one test finds any variable whose
    // name is not of the x<N> form (number 0).
    if (sorted.front().first <= 0) return {};
    // Unused numbers become false values: keep that padding bounded.
    const std::int64_t largest = sorted.back().first;
    // Three variables allow numbers up to 4 * 3 + 4096 = 4108. Without the bound a single name
    // such as x9999999999 would ask for a table of ten billion entries.
    if (largest > 4 * static_cast<std::int64_t>(sorted.size()) + 4096) return {};
    std::vector<std::int32_t> order(static_cast<std::size_t>(largest), -1);
    for (const auto& [number, index] : sorted) {
        std::int32_t& slot = order[static_cast<std::size_t>(number - 1)];
        // A slot that is already filled means the same number came twice, so the numbers cannot
        // decide the order.
        if (slot != -1) return {};
        slot = index;
    }
    return order;
}

void witness_data::reset_data() {
    log_output = false;
    file_output = false;
    binary_format = false;
    res_status = zb::result_status::unknown;
    variable_count = 0;
    optimum_value = -1;
    optimum_set = false;
    witness.clear();
    input_file_name.clear();
    algorithm_name.clear();
}

// Entry i has to belong to variable i + 1, so padding starts right after the last entry: {1, -2}
// with count 4 becomes {1, -2, -3, -4}. When the witness is already long enough nothing changes,
// the variable count included. Entries are int, so count has to fit in one.
void witness_data::cover_variables(std::uint64_t count) {
    if (count <= witness.size()) return;
    witness.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t v = witness.size() + 1; v <= count; ++v) witness.push_back(-static_cast<int>(v));
    variable_count = std::max<std::uint64_t>(variable_count, count);
}

bool witness_data::check_witness() const {
    if (witness.empty()) return false;
    for (std::size_t i = 0; i < witness.size(); ++i) {
        // Compared as long long, so that neither i + 1 nor its negation is squeezed into an int.
        // An unknown entry (0) fails too, since expected is at least 1.
        const long long lit = witness[i];
        const long long expected = static_cast<long long>(i) + 1;
        if (lit != expected && lit != -expected) return false;
    }
    return true;
}

std::string witness_data::make_file_name() const {
    zb::global_root* root = zb::current_root();
    zb::logs::i_log_manager* logs = root != nullptr ? root->log_manager() : nullptr;
    std::string base = logs != nullptr ? logs->get_log_file_name() : std::string();
    zb::stru::crop_file_extension(base);
    // Without a log file name there is nothing to derive a path from; print takes the empty result
    // as "no file" and logs a warning.
    if (base.empty()) return {};

    std::string path = base;
    path += "_(";
    path += component_name_part(algorithm_name);
    path += ")_";
    path += file_name_part(input_file_name);
    // With log file "run.log", algorithm "core", input "dir/a.cnf" and optimum 7 the path is
    // "run_(core)_a.cnf@optim=7.wd"; with optimum -1 the "@optim=7" part is absent.
    if (optimum_value != -1) {
        path += "@optim=";
        path += std::to_string(optimum_value);
    }
    path += ".wd";
    return path;
}

// With a variable count of 0 this returns before anything is sent or opened. The result tells only
// that the file was opened: a failed write is logged and does not change it.
bool witness_data::print(const line_sink& sink) {
    const char* status_word = get_sat_result_status_name(res_status);
    if (log_output) {
        if (variable_count == 0) return false;
        send(sink, zb::ssb("variable count = %llu", static_cast<unsigned long long>(variable_count)).c_str());
        send(sink, zb::ssb("s %s", status_word).c_str());
    } else if (!file_output || variable_count == 0) {
        return false;
    }

    bool opened = false;
    std::shared_ptr<zb::fs::i_file> file;
    std::string path;
    if (file_output) {
        path = make_file_name();
        if (path.empty()) {
            ZB_LOG_CORE(warning, "Log file name is empty! Unable to create file name for witness.");
        } else {
            zb::global_root* root = zb::current_root();
            zb::fs::i_file_system* file_system = root != nullptr ? root->file_system() : nullptr;
            if (file_system != nullptr) file = file_system->open_write_file(path);
            if (!file) {
                ZB_LOG_CORE(warning, "{%s} Failed to open witness file <%s> for writing", algorithm_name, path);
            } else {
                opened = true;
                std::string header = "c name ";
                header += input_file_name;
                header.push_back(' ');
                if (optimum_value != -1) {
                    header += "\nc optimum ";
                    header += std::to_string(optimum_value);
                }
                header += "\nc vars ";
                header += std::to_string(variable_count);
                header += "\ns ";
                header += status_word;
                header.push_back('\n');
                // A short write is logged and the model is still attempted below.
                if (file->write_buf(header.data(), header.size()) != header.size()) {
                    ZB_LOG_CORE(warning, "{%s} Writing header of witness to file <%s> failed.", algorithm_name, path);
                }
            }
        }
    }

    std::string text;
    // Runs even when no file could be opened, because this call is also what sends the model lines
    // to the sink under log output. The collected text itself is needed only for the file.
    const bool has_lines = witness_to_string(text, sink, "v ", true);
    if (has_lines && file) {
        if (file->write_buf(text.data(), text.size()) != text.size()) {
            ZB_LOG_CORE(warning, "{%s} Writing witness to file <%s> failed.", algorithm_name, path);
        } else {
            send(sink, zb::ssb("Witness file successfully saved %s: <%s>",
                               binary_format ? "in binary format[0101]" : "as indexes(-1 2 -3 4)", path)
                           .c_str());
        }
    }
    return opened;
}

bool witness_data::witness_to_string(std::string& text, const line_sink& sink, const std::string& prefix,
                                     bool new_lines) {
    // The smaller of the two counts is used, so the loop stays inside the witness and a longer
    // witness is cut at the variable count.
    const std::uint64_t n = std::min<std::uint64_t>(variable_count, witness.size());
    if (n == 0) return false;

    // Room for one value: its digits, a possible minus sign and the blank after it, so 3 + 2 = 5
    // characters when n is 250. In binary format a value is a single character.
    const std::size_t width = binary_format ? 1 : digit_count(n) + 2;
    text.reserve(text.size() + (binary_format ? n + 1 : n * width));
    std::string line = prefix;
    line.reserve(prefix.size() + 103 * width);

    std::uint64_t on_line = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        const int lit = witness[i];
        // An unknown value is left out of the index form, where 0 is the end mark, while the
        // binary form keeps its position with '*'.
        if (lit == 0) {
            ZB_LOG_CORE(warning, "Variable value [index = %llu] is zero!", static_cast<unsigned long long>(i));
            if (binary_format) line.push_back('*');
            continue;
        }
        if (binary_format) {
            line.push_back(lit > 0 ? '1' : '0');
        } else {
            line += std::to_string(lit);
            line.push_back(' ');
        }
        if (++on_line == c_values_per_line) {
            if (log_output) send(sink, line.c_str());
            text += line;
            if (new_lines) {
                text.push_back('\n');
                // The next line starts again with the prefix. Without line feeds the text runs on,
                // so the prefix appears only once, at its start.
                line = prefix;
            } else {
                line.clear();
            }
            on_line = 0;
        }
    }
    // The closing 0 goes on the last line, which is written after the loop even if the loop has
    // just flushed a full one: 100 values with prefix "v " give a second line "v 0".
    if (!binary_format) line.push_back('0');
    if (log_output) send(sink, line.c_str());
    text += line;
    return true;
}

}  // namespace zb::wit
