// DIMACS CNF and WCNF text of a clause storage:
//   c name <model name>
//   p cnf|wcnf <declared variables> <declared clauses>
//   c pf <preset literals, each followed by a blank>
//   [h ]<literals> 0[ \t# <names of the literals>]      one line per hard clause
//   <weight> <literals> 0                               one line per soft clause
// Lines end with a single line feed.

#include <charconv>
#include <string>
#include <vector>

#include "core/base/time.h"
#include "core/services/log.h"
#include "model/cnf_storage.h"
#include "model/var_mapping.h"
#include "model/wcnf_storage.h"

namespace zb::sat {

namespace {

// Decimal text without locale or allocation. The longest 64-bit value, -9223372036854775808, takes
// 20 characters, so 24 bytes are enough. to_chars writes no terminating zero, which is why the
// append stops at the returned end pointer.
template <typename T>
void append_int(std::string& line, T value) {
    char buffer[24];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, result.ptr);
}

// A literal followed by one blank.
void append_literal(std::string& line, int lit) {
    append_int(line, lit);
    line.push_back(' ');
}

// The caller puts the line feed into the text itself. A short write counts as a failure, not only
// a write of nothing.
bool write_line(const std::shared_ptr<zb::fs::i_file>& file, const std::string& line) {
    return file->write_buf(line.data(), line.size()) == line.size();
}

}  // namespace

// The header with the declared counts goes out first, then the preset literals, the hard clauses
// and, in weighted form, the soft ones. True means that as many clause lines were written as the
// header declares; after a false result a partly written file may remain.
bool cnf_storage::save_to_file(const std::string& file_name, input_sat_format requested,
                               std::shared_ptr<zb::var_mapping> mapping) const {
    if (file_name.empty()) {
        ZB_LOG_CORE(warning, "File name for CNF saving is empty.");
        return false;
    }
    if (is_empty()) {
        ZB_LOG_CORE(warning, "CNF storage is empty {vars(%llu) or clauses(%llu), or input_lits(%zu) is zero}.",
                    static_cast<unsigned long long>(variable_count), static_cast<unsigned long long>(clause_count),
                    input_lits.size());
        return false;
    }
    if (requested == input_sat_format::wcnf && format != input_sat_format::wcnf) {
        ZB_LOG_CORE(warning, "This CNF storage does not have weight format (WCNF). File: <%s>", file_name);
    }
    // The weighted form needs both a weighted storage and a request for it. Either mismatch ends
    // in a plain ".cnf" file.
    const bool weighted = format == input_sat_format::wcnf && requested == input_sat_format::wcnf;
    const std::string path = file_name + (weighted ? ".wcnf" : ".cnf");

    // A missing root, a missing file system and a refused open all end as a null file, so the
    // single test below covers the three cases.
    zb::global_root* root = zb::current_root();
    zb::fs::i_file_system* file_system = root != nullptr ? root->file_system() : nullptr;
    std::shared_ptr<zb::fs::i_file> file = file_system != nullptr ? file_system->open_write_file(path) : nullptr;
    if (!file) {
        ZB_LOG_CORE(warning, "Failed to open CNF file <%s> for writing", path);
        return false;
    }
    // Taken after the open, so the logged time covers the writing alone.
    const std::uint64_t start = zb::get_system_time();

    std::string header = "c name ";
    header += model_name;
    header += weighted ? "\np wcnf " : "\np cnf ";
    append_int(header, variable_count);
    header.push_back(' ');
    append_int(header, clause_count);
    header.push_back('\n');
    if (!write_line(file, header)) {
        ZB_LOG_CORE(error, "Cannot write header in CNF file: <%s>", path);
        return false;
    }

    save_prefatory_values(file);
    u64 written = save_hard_clauses(file, weighted, mapping);
    if (weighted) {
        written += save_soft_clauses(file);
    } else if (format == input_sat_format::wcnf) {
        // Under a "p cnf" header a weight would be read as a literal, so the
        // soft clauses of a weighted storage stay out of a plain file.
        const auto* weighted_storage = dynamic_cast<const wcnf_storage*>(this);
        // The cast can fail although the format field says wcnf; the count is then 0 and no
        // warning is logged.
        const u64 soft_count = weighted_storage != nullptr ? weighted_storage->get_soft_clause_count() : 0;
        if (soft_count != 0) {
            ZB_LOG_CORE(warning, "Soft clauses (%llu) of WCNF storage are not saved in CNF file: <%s>",
                        static_cast<unsigned long long>(soft_count), path);
        }
    }

    // The clause count is already in the header at this point, so a difference can only be logged
    // and returned as false.
    if (written != clause_count) {
        ZB_LOG_CORE(warning, "Number of saved in file clauses(%llu) != number of initial clauses(%llu)",
                    static_cast<unsigned long long>(written), static_cast<unsigned long long>(clause_count));
    }
    const std::string time_text = duration_text(zb::get_system_time() - start);
    ZB_LOG_CORE(info, " CNF file saved : <%s> (clauses = %llu; time = %s)", path,
                static_cast<unsigned long long>(written), time_text);
    return written == clause_count;
}

// An empty set is tested before the file, so having nothing to write is a success even with a null
// file. A single preset literal -3 gives "c pf -3 " and a line feed.
bool cnf_storage::save_prefatory_values(std::shared_ptr<zb::fs::i_file> file) const {
    if (prefatory_set.empty()) return true;
    if (!file) return false;
    std::string line = "c pf ";
    for (int lit : prefatory_set) append_literal(line, lit);
    line.push_back('\n');
    return write_line(file, line);
}

// The literals of all clauses lie in one flat sequence in which a 0 ends each clause. The sequence
// 1 -2 0 3 0 gives the lines "1 -2 0" and "3 0" and the result 2. A failed write returns 0, even
// when earlier lines have reached the file.
u64 cnf_storage::save_hard_clauses(std::shared_ptr<zb::fs::i_file> file, bool weighted,
                                   std::shared_ptr<zb::var_mapping> mapping) const {
    if (input_lits.empty() || !file) return 0;

    // Names need both a mapping and the show_var_mapping switch. The inverse map is fetched once,
    // before the loop, and indexed by variable.
    const bool with_names = mapping != nullptr && show_var_mapping;
    std::vector<std::string> names;
    if (with_names) names = mapping->get_inverse_map();

    const char* prefix = weighted ? "h " : "";
    std::string line = prefix;
    std::string comment;
    u64 count = 0;
    const u64 n = input_lits.size();
    for (u64 i = 0; i < n; ++i) {
        const int lit = input_lits[i];
        if (lit != 0) {
            append_literal(line, lit);
            if (with_names) {
                // A variable beyond the name table is left out of the trailing comment, but its
                // number is already in the line, so the clause itself stays complete.
                const u64 v = zb::abs_less<int>::magnitude(lit);
                if (v < names.size()) {
                    if (lit < 0) comment.push_back('~');
                    comment += names[v];
                    comment.push_back(' ');
                }
            }
            continue;
        }
        // The blank after the last literal is already there. Two zeros in a row give a line with
        // only the closing 0, which is counted as a clause as well.
        line.push_back('0');
        if (with_names) {
            line += " \t# ";
            line += comment;
        }
        line.push_back('\n');
        if (!write_line(file, line)) {
            ZB_LOG_CORE(error, "Cannot write line of clauses indexes [%llu] into CNF file: <%s>",
                        static_cast<unsigned long long>(i), file->get_file_name());
            return 0;
        }
        ++count;
        comment.clear();
        line = prefix;
    }
    // Literals after the last 0 are collected in the line but neither written nor counted: 1 2 0 3
    // saves one clause. The early return for an empty sequence is what makes back() valid here.
    if (input_lits.back() != 0) {
        ZB_LOG_CORE(warning, "Last input variable(%d) must be zero.", input_lits.back());
    }
    return count;
}

// Stops at the first failed write and returns the lines written so far, where the hard clauses
// would return 0. In both cases the caller notices the shortfall by comparing with the declared
// count.
u64 wcnf_storage::save_soft_clauses(std::shared_ptr<zb::fs::i_file> file) const {
    if (!file) return 0;
    u64 count = 0;
    std::string line;
    for (const soft_clause& clause : soft_clauses) {
        line = weight_to_dimacs(clause.weight);
        line.push_back(' ');
        for (int lit : clause.lits) append_literal(line, lit);
        line += "0\n";
        if (!write_line(file, line)) break;
        ++count;
    }
    return count;
}

}  // namespace zb::sat
