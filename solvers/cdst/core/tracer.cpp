// Proof trace writer: DRAT, LRAT and FRAT in text or binary, VeriPB in text.
#include "solvers/cdst/core/tracer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/services/global_root.h"
#include "core/services/log.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

namespace {

// Binary hints are written as twice the identifier in 32-bit arithmetic. 0x7fffffff doubles to
// 0xfffffffe, which still fits; one more would wrap to 0.
constexpr unsigned c_largest_doubled_id = 0x7fffffffu;

// The longest long long takes 20 characters with its sign, so 24 bytes also hold the terminating
// null and snprintf cannot truncate.
void append_number(std::string& out, long long value) {
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", value);
    out.append(digits, static_cast<std::size_t>(n));
}

}  // namespace

// A trace the caller never closed still gets its end: the finalization kept
// back and the renumbering of an incremental LRAT trace.
Tracer::~Tracer() {
    // After an explicit close is_open is false, so the file is not closed and renumbered a second
    // time. The result of this close is dropped; a caller who needs it must call close itself.
    if (is_open()) close();
}

bool Tracer::init(const std::string& path) {
    if (path.empty()) {
        ZB_LOG_AS(cdst, warning, "init", "File name for Tracer is empty.");
        return false;
    }
    binary = cdst_param::get_bool(param_id::binary_mode);
    lrat = cdst_param::get_bool(param_id::lrat_use);
    frat = cdst_param::get_bool(param_id::lrat_frat);
    veripb = cdst_param::get_bool(param_id::lrat_veri_pb);
    file_name = path;
    zb::global_root* root = zb::global_root::s_instance;
    // Without a root or file system `file` stays as it was, null in a fresh Tracer, so the single
    // test below covers those cases and a failed open alike.
    if (root != nullptr && root->file_system() != nullptr) file = root->file_system()->open_write_file(path);
    if (file) return true;
    ZB_LOG_AS(cdst, warning, "init", "Unable to create file: <%s>", path);
    return false;
}

// Callers answer a refusal with `file != nullptr`: a missing file gives false, while a trace
// stopped by a failed write still gives true. That failure is reported by flush and close instead.
bool Tracer::writable(const char* function) {
    if (!file) {
        ZB_LOG_AS(cdst, warning, function, "Tracer file not found. File: <%s>", file_name);
        return false;
    }
    return !overflowed && !write_failed;
}

void Tracer::emit() {
    // A step after a finalization: the search went on (an incremental
    // caller), so that finalization was not the proof's end.
    if (frat || veripb) final_steps.clear();
    // A short write sets write_failed for good, as nothing in this class resets it: writable
    // refuses later steps, and flush and close return false.
    if (!step.empty() && file->write_buf(step.data(), step.size()) != step.size()) write_failed = true;
    step.clear();
}

// Variable-length form: seven bits per byte, lowest group first, with the high bit set on each
// byte but the last. 300 becomes 0xAC 0x02.
void Tracer::put_binary_number(unsigned x) {
    while (x >= 128u) {
        step.push_back(static_cast<char>((x & 127u) | 128u));
        x >>= 7;
    }
    step.push_back(static_cast<char>(x));
}

void Tracer::put_binary_lit(int lit) {
    if (!binary || !file) {
        ZB_LOG_AS(cdst, warning, "put_binary_lit", "Tracer is not in binary mode or file not found. File: <%s>",
                  file_name);
        return;
    }
    // The negation is done in unsigned arithmetic, because negating the smallest int would
    // overflow.
    const unsigned magnitude = lit < 0 ? 0u - static_cast<unsigned>(lit) : static_cast<unsigned>(lit);
    // The low bit carries the sign: 5 becomes 10 and -5 becomes 11. A nonzero literal therefore
    // never encodes as 0, which leaves the zero byte free to end a clause.
    put_binary_number(2u * magnitude + (lit < 0 ? 1u : 0u));
}

bool Tracer::put_binary_hint(unsigned id) {
    if (id > c_largest_doubled_id) {
        ZB_LOG_AS(cdst, warning, "put_binary_hint",
                  "Clause identifier %u does not fit the binary trace; tracing stops. File: <%s>", id, file_name);
        // Permanent: writable refuses later steps from here on. The caller still holds a partly
        // built step and has to drop it, as put_hint_ids does.
        overflowed = true;
        return false;
    }
    put_binary_number(2u * id);
    return true;
}

// The clause's own identifier is written plain, unlike the doubled identifiers of hints and
// deletions; renumber depends on this difference. Identifier 4 with literals 1 and -2 and letter
// 'a' gives 'a' 4 2 5 0.
void Tracer::put_binary_raw_clause(char letter, const raw_clause& c) {
    step.push_back(letter);
    put_binary_number(c.id);
    for (int lit : c.literals) put_binary_lit(lit);
    step.push_back('\0');
}

// A null letter marks an LRAT addition, whose line starts with the identifier: "4  1 -2 0". The
// newline ends the clause, so hints written afterwards stand on a line of their own, which
// renumber counts on.
void Tracer::put_chars_raw_clause(char letter, const raw_clause& c) {
    if (letter != '\0') {
        step.push_back(letter);
        step.push_back(' ');
    }
    append_number(step, c.id);
    step.append("  ");
    for (int lit : c.literals) {
        append_number(step, lit);
        step.push_back(' ');
    }
    step.append("0\n");
}

void Tracer::put_raw_clause(char letter, const raw_clause& c) {
    if (binary)
        put_binary_raw_clause(letter, c);
    else
        put_chars_raw_clause(letter, c);
}

bool Tracer::put_hint_ids(const zb::zb_vector<unsigned>& ids, const char* separator) {
    if (binary) {
        for (unsigned id : ids)
            if (!put_binary_hint(id)) {
                // The clause part assembled by the caller goes too, so nothing of this step
                // reaches the file. Callers must return at once on false.
                step.clear();
                return false;
            }
        step.push_back('\0');
    } else {
        for (unsigned id : ids) {
            append_number(step, id);
            step.append(separator);
        }
        step.append("0\n");
    }
    return true;
}

// DRAT steps carry no identifiers. In text an addition has no prefix, while the binary form needs
// a letter for additions as well as deletions.
void Tracer::put_drat_clause(char letter, const char* text_prefix, const raw_clause& c) {
    if (binary) {
        step.push_back(letter);
        for (int lit : c.literals) put_binary_lit(lit);
        step.push_back('\0');
    } else {
        step.append(text_prefix);
        for (int lit : c.literals) {
            append_number(step, lit);
            step.push_back(' ');
        }
        step.append("0\n");
    }
    emit();
}

void Tracer::drat_add_clause(const raw_clause& c) { put_drat_clause('a', "", c); }

void Tracer::drat_delete_clause(const raw_clause& c) { put_drat_clause('d', "d ", c); }

// Only queued here; the next lrat_add_clause writes the whole queue as one deletion step.
// Identifiers queued after the last addition stay unwritten.
void Tracer::lrat_delete_clause(unsigned id) { pending_deletions.push_back(id); }

void Tracer::lrat_delete_clause_really() {
    if (pending_deletions.empty()) return;
    if (binary) {
        step.push_back('d');
    } else {
        // A text deletion line opens with the identifier of the latest addition. With last_id 7
        // and clauses 2 and 3 queued it reads "7  d 2  3  0".
        append_number(step, last_id);
        step.append("  d ");
    }
    if (!put_hint_ids(pending_deletions, "  ")) return;
    pending_deletions.clear();
    emit();
}

void Tracer::lrat_add_clause(const raw_clause& c, const zb::zb_vector<unsigned>& chain) {
    // Queued deletions go out before the new clause and while last_id still names the previous
    // addition, so their line keeps its place in the order of identifiers.
    lrat_delete_clause_really();
    // Writing the deletions may have just met an identifier that is too large; the addition must
    // not follow a step that was dropped.
    if (overflowed) return;
    last_id = c.id;
    put_raw_clause(binary ? 'a' : '\0', c);
    if (!put_hint_ids(chain, " ")) return;
    emit();
}

void Tracer::frat_add_original_clause(const raw_clause& c) {
    put_raw_clause('o', c);
    emit();
}

void Tracer::frat_add_derived_clause(const raw_clause& c) {
    put_raw_clause('a', c);
    emit();
}

void Tracer::frat_add_derived_clause(const raw_clause& c, const zb::zb_vector<unsigned>& chain) {
    put_raw_clause('a', c);
    // The chain follows its clause behind an "l". In text put_chars_raw_clause has already ended
    // the line, so the chain becomes an indented second line.
    step.append(binary ? "l" : "  l ");
    if (!put_hint_ids(chain, "  ")) return;
    emit();
}

void Tracer::frat_delete_clause(const raw_clause& c) {
    put_raw_clause('d', c);
    emit();
}

void Tracer::frat_finalize_clause(const raw_clause& c) {
    // Kept back until the file closes: only the last finalization ends the
    // proof, and a caller may solve again after each one.
    put_raw_clause('f', c);
    // Appended, since finalizations arrive one clause per call. The next emit in FRAT mode
    // discards the whole collection.
    final_steps += step;
    step.clear();
}

void Tracer::veripb_begin_proof(unsigned n) {
    step.append("pseudo-Boolean proof version 2.0\nf ");
    append_number(step, n);
    step.push_back('\n');
    emit();
}

// Writes the chain as a postfix sum that starts at its last clause and works back to the first,
// saturating after each addition. Chain {3, 5, 8} gives "pol 8 5  + s 3  + s".
void Tracer::veripb_add_derived_clause(const raw_clause& c, const zb::zb_vector<unsigned>& chain) {
    step.append("pol ");
    if (!chain.empty()) {
        append_number(step, chain.back());
        // Testing before the decrement lets the unsigned index stop at 0 without wrapping; a chain
        // of one identifier skips the loop.
        for (std::size_t i = chain.size() - 1; i-- > 0;) {
            step.push_back(' ');
            append_number(step, chain[i]);
            step.append("  + s");
        }
    }
    // The second line spells the clause out as a constraint with coefficients 1: literals 1 and -2
    // give "e -1 1 x1 1 ~x2 >= 1 ;". It holds no solver identifier, so renumbering copies it
    // unchanged.
    step.append("\ne -1 ");
    for (int lit : c.literals) {
        step.append("1 ");
        if (lit < 0) step.push_back('~');
        step.push_back('x');
        append_number(step, lit < 0 ? -static_cast<long long>(lit) : lit);
        step.push_back(' ');
    }
    step.append(">= 1 ;\n");
    // The position in this list is the derivation's rank in the file, from which renumber works
    // out its VeriPB identifier. Each "pol" step must therefore add exactly one entry.
    veripb_derived.push_back(c.id);
    emit();
}

void Tracer::veripb_delete_clause(unsigned id) {
    step.append("del id ");
    append_number(step, id);
    step.push_back('\n');
    emit();
}

bool Tracer::add_original_clause(const raw_clause& c) {
    if (!writable("add_original_clause")) return file != nullptr;
    // Of the formats here only FRAT records input clauses as steps, and VeriPB takes precedence
    // when both options are set.
    if (!veripb && frat) frat_add_original_clause(c);
    return true;
}

void Tracer::add_input_place(unsigned id) {
    // FRAT names its input clauses in its own steps; VeriPB, when chosen
    // with it, is the format written.
    if (!lrat || (frat && !veripb)) return;
    ++originals;
    // The prefix 1..in_place needs no map entry. After the first mismatch later inputs go to the
    // map, even one whose identifier equals its place. Identifiers 1, 2, 7, 8 give in_place 2 and
    // the entries 7 to 3 and 8 to 4. A nonempty map is also what makes close renumber.
    if (moved_originals.empty() && id == originals)
        in_place = originals;
    else
        moved_originals.emplace(id, originals);
}

bool Tracer::add_derived_clause(const raw_clause& c) {
    if (!writable("add_derived_clause")) return file != nullptr;
    if (frat)
        frat_add_derived_clause(c);
    else
        drat_add_clause(c);
    // Clears the remembered flush result, so the next flush reaches the file again.
    flushed = false;
    return true;
}

bool Tracer::add_derived_clause(const raw_clause& c, const zb::zb_vector<unsigned>& chain) {
    if (!writable("add_derived_clause")) return file != nullptr;
    // With several options set VeriPB wins over FRAT and FRAT over LRAT. delete_clause tests in
    // the same order, which keeps additions and deletions in one format.
    if (veripb)
        veripb_add_derived_clause(c, chain);
    else if (frat)
        frat_add_derived_clause(c, chain);
    else if (lrat)
        lrat_add_clause(c, chain);
    else
        drat_add_clause(c);
    flushed = false;
    return true;
}

bool Tracer::delete_clause(const raw_clause& c) {
    if (!writable("delete_clause")) return file != nullptr;
    if (veripb)
        veripb_delete_clause(c.id);
    else if (frat)
        frat_delete_clause(c);
    else if (lrat)
        lrat_delete_clause(c.id);
    else
        drat_delete_clause(c);
    flushed = false;
    return true;
}

bool Tracer::finalize_clause(const raw_clause& c) {
    if (!file) {
        ZB_LOG_AS(cdst, warning, "finalize_clause", "Tracer file for finalizing not found. File: <%s>", file_name);
        return false;
    }
    if (!overflowed && !veripb && frat) frat_finalize_clause(c);
    return true;
}

void Tracer::set_first_id(unsigned n) {
    // Deletions written before the first addition use this as the identifier that opens their
    // line.
    last_id = n;
    if (!file) {
        ZB_LOG_AS(cdst, warning, "set_first_id", "Tracer file for set_first not found. File: <%s>", file_name);
        return;
    }
    if (!veripb) return;
    veripb_begin_proof(n);
    // With the header written, close renumbers a VeriPB trace only if some input clause is out of
    // place.
    veripb_header = true;
}

void Tracer::veripb_finalize_proof(unsigned id) {
    if (!file || !veripb) return;
    step.append("output NONE\nconclusion UNSAT : ");
    append_number(step, id);
    step.append(" \nend pseudo-Boolean proof\n");
    // Kept back until the file closes: a caller may solve again, and only
    // the last conclusion ends the proof.
    final_steps = step;
    step.clear();
}

bool Tracer::flush() {
    // With no step since the last flush the remembered result is returned. write_failed is checked
    // as well, because a flush can succeed after an earlier short write.
    if (flushed) return flush_ok && !write_failed;
    if (!file) {
        ZB_LOG_AS(cdst, warning, "flush", "Tracer file not found (flush). File: <%s>", file_name);
        return false;
    }
    flush_ok = file->flush();
    flushed = true;
    return flush_ok && !write_failed;
}

// The order matters: the held-back ending is written first, then the file is flushed and closed,
// and only then does renumber reopen it by name to read it.
bool Tracer::close() {
    if (file && !final_steps.empty()) {
        if (file->write_buf(final_steps.data(), final_steps.size()) != final_steps.size()) write_failed = true;
        final_steps.clear();
        // Otherwise flush could return its remembered result without handing these last bytes on.
        flushed = false;
    }
    const bool flushed_all = flush();
    if (!file) {
        ZB_LOG_AS(cdst, warning, "close", "Tracer file not found (close). File: <%s>", file_name);
        return false;
    }
    const bool closed = file->close();
    // The file has been closed even if the flush failed, but an incomplete trace is not
    // renumbered.
    if (!flushed_all || !closed) return false;
    return !needs_renumbering() || renumber();
}

// Maps an identifier for LRAT. With inputs 1, 2, 7, 8 the count is 4: 7 becomes 3, 8 becomes 4,
// and derived clauses 3 and 9 become 7 and 13. Adding the full count puts each derived clause
// above 4, so it cannot collide with an input's place.
unsigned long long Tracer::renumbered(unsigned long long id) const {
    if (id <= in_place) return id;
    const auto it = moved_originals.find(static_cast<unsigned>(id));
    if (it != moved_originals.end()) return it->second;
    // Derived clauses keep their order above every input clause's place.
    return id + originals;
}

namespace {

// The 64-bit counterpart of put_binary_number: a shifted and doubled identifier may no longer fit
// 32 bits.
void append_binary_number(std::string& out, unsigned long long x) {
    while (x >= 128u) {
        out.push_back(static_cast<char>((x & 127u) | 128u));
        x >>= 7;
    }
    out.push_back(static_cast<char>(x));
}

// Renumbers one text line: `first` maps the leading identifier, and every
// token after a "d" (a deletion) or on a hint line (`hints`) is one too.
void renumber_text_line(const std::string& line, bool hints, std::string& out,
                        const std::function<unsigned long long(unsigned long long)>& map) {
    std::size_t i = 0;
    int token = 0;
    bool ids = hints;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            out.push_back(line[i++]);
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        const std::string text = line.substr(i, end - i);
        // Only a "d" in second position marks a deletion, as in "7  d 2  3  0". On a clause line
        // `ids` stays false, so the literals after the first token are copied untouched.
        if (text == "d" && token == 1) {
            ids = true;
            out += text;
        } else if ((token == 0 || ids) && text != "0") {
            // The closing "0" is not an identifier and must survive as it is. A minus sign is kept
            // and only the magnitude mapped.
            const bool negative = text[0] == '-';
            const unsigned long long id = std::strtoull(text.c_str() + (negative ? 1 : 0), nullptr, 10);
            if (negative) out.push_back('-');
            append_number(out, static_cast<long long>(map(id)));
        } else {
            out += text;
        }
        ++token;
        i = end;
    }
}

}  // namespace

// Unlike renumbered, this closes gaps: with 4 inputs and derivations 3, 6, 9 the results are 5, 6,
// 7. veripb_ranks must already be filled and sorted, since it is searched by bisection.
unsigned long long Tracer::veripb_renumbered(unsigned long long id) const {
    if (id <= in_place) return id;
    if (const auto it = moved_originals.find(static_cast<unsigned>(id)); it != moved_originals.end()) return it->second;
    const auto key = std::make_pair(static_cast<unsigned>(id), 0ull);
    const auto at = std::lower_bound(veripb_ranks.begin(), veripb_ranks.end(), key,
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (at != veripb_ranks.end() && at->first == id) return originals + at->second;
    return 0;
}

// A derivation's references and a deletion's or the conclusion's identifier
// are renumbered; the header is written anew by renumber. A reference to a
// clause the trace never introduced is named past every constraint of the
// file, so that a checker refuses the step instead of reading another
// constraint; such a deletion is left out.
void Tracer::renumber_veripb_line(const std::string& line, std::string& out) const {
    const auto starts = [&line](const char* prefix) { return line.rfind(prefix, 0) == 0; };
    // The file holds this many constraints. With 4 inputs and 3 derivations an unknown identifier
    // 12 becomes 7 + 12 = 19, which names none of them.
    const unsigned long long beyond = originals + veripb_ranks.size();
    const auto map = [this, beyond](unsigned long long id) {
        const unsigned long long to = veripb_renumbered(id);
        return to != 0 ? to : beyond + id;
    };
    if (starts("pseudo-Boolean proof version ") || starts("f ")) return;
    if (starts("del id ")) {
        const unsigned long long to = veripb_renumbered(std::strtoull(line.c_str() + 7, nullptr, 10));
        if (to == 0) return;
        out += "del id ";
        append_number(out, static_cast<long long>(to));
        out.push_back('\n');
        return;
    }
    if (starts("conclusion UNSAT : ")) {
        const unsigned long long id = std::strtoull(line.c_str() + 19, nullptr, 10);
        out += "conclusion UNSAT : ";
        // Identifier 0 is passed through; map would find no clause for it and turn it into
        // `beyond`.
        append_number(out, static_cast<long long>(id == 0 ? 0 : map(id)));
        out += " \n";
        return;
    }
    // Other lines, such as the "e -1" check and the closing lines, hold no solver identifiers.
    if (!starts("pol ")) {
        out += line;
        out.push_back('\n');
        return;
    }
    // "pol" and its operands: identifiers, "+" and "s".
    out += "pol";
    std::size_t i = 3;
    while (i < line.size()) {
        if (line[i] == ' ') {
            out.push_back(line[i++]);
            continue;
        }
        std::size_t end = line.find(' ', i);
        if (end == std::string::npos) end = line.size();
        const std::string token = line.substr(i, end - i);
        if (token == "+" || token == "s")
            out += token;
        else
            append_number(out, static_cast<long long>(map(std::strtoull(token.c_str(), nullptr, 10))));
        i = end;
    }
    out.push_back('\n');
}

// Copies the closed trace through a temporary file in 64 KiB chunks, mapping identifiers on the
// way, and then renames the copy over the original. The partial line, the position in a binary
// step and the number being read live outside the chunk loop, because a step may straddle two
// chunks.
bool Tracer::renumber() {
    zb::global_root* root = zb::global_root::s_instance;
    zb::fs::i_file_system* fs = root != nullptr ? root->file_system() : nullptr;
    const std::string temporary = file_name + ".renumbering";
    std::shared_ptr<zb::fs::i_file> in = fs != nullptr ? fs->open_read_file(file_name) : nullptr;
    // Opened only once the input is open, so an unreadable trace leaves no temporary file behind.
    std::shared_ptr<zb::fs::i_file> out = in ? fs->open_write_file(temporary) : nullptr;
    const char* format = veripb ? "VeriPB" : "LRAT";
    if (!in || !out) {
        ZB_LOG_AS(cdst, error, "close", "%s trace <%s> could not be renumbered", format, file_name);
        return false;
    }
    const auto map = [this](unsigned long long id) { return renumbered(id); };
    std::string chunk(1u << 16, '\0');
    std::string result;
    std::string line;  // text: the line being assembled
    bool hint_line = false;
    // Binary: the step's letter, where the step is, the number being read.
    enum class part : std::uint8_t { letter, id, literals, ids } at = part::letter;
    unsigned long long number = 0;
    int shift = 0;
    bool ok = true;
    // VeriPB steps are written as text even when the binary option is set.
    const bool text = !binary || veripb;
    if (veripb) {
        veripb_ranks.clear();
        veripb_ranks.reserve(veripb_derived.size());
        // Ranks start at 1, so the first derivation directly follows the last input clause.
        // Sorting by identifier then allows the search in veripb_renumbered.
        for (std::size_t k = 0; k < veripb_derived.size(); ++k) veripb_ranks.emplace_back(veripb_derived[k], k + 1);
        std::sort(veripb_ranks.begin(), veripb_ranks.end());
        result = "pseudo-Boolean proof version 2.0\nf ";
        append_number(result, static_cast<long long>(originals));
        result.push_back('\n');
        if (out->write_buf(result.data(), result.size()) != result.size()) ok = false;
    }
    for (;;) {
        const std::uint64_t got = in->read_buf(chunk.data(), chunk.size());
        if (got == 0) break;
        result.clear();
        for (std::uint64_t k = 0; k < got; ++k) {
            const char ch = chunk[k];
            if (text) {
                if (ch != '\n') {
                    line.push_back(ch);
                    continue;
                }
                if (veripb) {
                    renumber_veripb_line(line, result);
                    line.clear();
                    continue;
                }
                // In text LRAT an addition takes two lines, clause and hints, and a deletion one.
                // So a hint line is expected just after a clause line that is not a deletion.
                const bool deletion = line.find(" d ") != std::string::npos && !hint_line;
                renumber_text_line(line, hint_line, result, map);
                result.push_back('\n');
                hint_line = !hint_line && !deletion;
                line.clear();
                continue;
            }
            if (at == part::letter) {
                result.push_back(ch);
                // An addition continues with its plain identifier and its literals; a deletion
                // goes straight to its doubled identifiers.
                at = ch == 'a' ? part::id : part::ids;
                continue;
            }
            const auto byte = static_cast<unsigned char>(ch);
            // Undoes the variable-length form: groups arrive lowest first, and a set high bit
            // means that more follow.
            number |= static_cast<unsigned long long>(byte & 0x7fu) << shift;
            shift += 7;
            if ((byte & 0x80u) != 0) continue;
            if (at == part::id) {
                append_binary_number(result, map(number));
                at = part::literals;
            } else if (at == part::literals) {
                append_binary_number(result, number);
                if (number == 0) at = part::ids;
            } else {
                // Doubled identifiers, the low bit kept; 0 closes the step.
                append_binary_number(result, number == 0 ? 0 : 2 * map(number / 2) + (number & 1u));
                if (number == 0) at = part::letter;
            }
            number = 0;
            shift = 0;
        }
        if (out->write_buf(result.data(), result.size()) != result.size()) ok = false;
    }
    // A last line without its newline would otherwise be lost.
    if (!line.empty()) {
        result.clear();
        if (veripb)
            renumber_veripb_line(line, result);
        else
            renumber_text_line(line, hint_line, result, map);
        if (out->write_buf(result.data(), result.size()) != result.size()) ok = false;
    }
    in->close();
    // close stands first so that it runs even when a write has already failed.
    ok = out->close() && ok;
    // The original is replaced only after the copy was written and closed in full; on failure the
    // temporary file is removed.
    if (ok && fs->rename_item(temporary, file_name)) return true;
    fs->remove_item(temporary);
    ZB_LOG_AS(cdst, error, "close", "%s trace <%s> could not be renumbered", format, file_name);
    return false;
}

}  // namespace cdst
