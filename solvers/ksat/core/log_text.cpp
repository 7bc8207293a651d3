// Texts that describe literals, clauses and watches in log messages. Every
// text is cut to the length of one formatting slot.

#include <functional>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

namespace {

// Turns the solver's current state into log lines: arena clauses, bare literal arrays, watches,
// extension entries and the recorded conflict. Clause forms collect their literals with
// clause_lits, lits_text joins what lit_to_string gives for each one, and with_level puts the
// decision level and the message in front and cuts the result. Values and levels are read at the
// moment of the call, so a line shows the assignment as it stood then. Several methods return an
// empty string while m_log_level is zero or less, which spares building the text; the others build
// it at any log level.
constexpr std::size_t c_max_text = 2042;

std::string cut(std::string text) {
    if (text.size() > c_max_text) text.resize(c_max_text);
    return text;
}

}  // namespace

std::string ksat_solver::lit_to_string(lit_t ilit) const {
    // Below log level 2, or while m_compacting is set, the plain number is the whole text, and the
    // export, value and assignment tables are not read.
    if (m_compacting || m_log_level < 2) return zb::ssb("%d", static_cast<int>(ilit)).c_str();
    const std::uint32_t idx = lit_idx(ilit);
    // A literal beyond the export table gets external number 0, and one beyond m_values counts as
    // unassigned below, so neither lookup reads past the end.
    const int e = idx < m_exports.size() ? m_exports[idx] : 0;
    // The low bit of a literal is its sign, so an odd literal shows the negated external number.
    // Literal 7, whose variable exports 4 and which is false since level 2, ends up as
    // "7(-4)=-1@2".
    std::string text = zb::ssb("%d(%d)", static_cast<int>(ilit), (ilit & 1u) ? -e : e).c_str();
    const std::int8_t v = ilit < m_values.size() ? m_values[ilit] : 0;
    if (v != 0) {
        text += zb::ssb("=%d", static_cast<int>(v)).c_str();
        if (!m_assigned.empty()) text += zb::ssb("@%u", m_assigned[idx].level).c_str();
    }
    return text;
}

std::string ksat_solver::var_to_string(std::uint32_t var) const {
    // The string returned by lit_to_string lives until the end of the full expression, so its
    // c_str() is still valid while the text is formatted.
    return zb::ssb("{ var<%u> = lit<%s> }", var, lit_to_string(pos_lit(var)).c_str()).c_str();
}

std::string ksat_solver::lits_text(std::size_t size, const lit_t* lits, const std::vector<std::uint32_t>* counts) const {
    if (size == 0 || lits == nullptr) return "(lits=empty)";
    std::string text;
    // The length is tested before each literal, so the loop ends soon after the limit is passed
    // and long clauses cost no more than what can be shown. The result may overshoot by one entry;
    // the callers' cut removes that. Literals 2 and 5 at log level 1 give " 2, 5".
    for (std::size_t i = 0; i < size && text.size() <= c_max_text; ++i) {
        text += ' ';
        if (counts != nullptr && !counts->empty()) {
            // The counts are indexed by literal, not by position in the clause. A literal past the
            // end of the table prints as "0 * ", while a null or empty table drops the factor
            // altogether.
            const std::uint32_t c = lits[i] < counts->size() ? (*counts)[lits[i]] : 0;
            text += zb::ssb("%u * ", c).c_str();
        }
        text += lit_to_string(lits[i]);
        if (i + 1 < size) text += ',';
    }
    return text;
}

std::string ksat_solver::with_level(const char* msg, const std::string& body) const {
    // The body is appended after formatting, not passed as an argument, so its length does not
    // matter to the formatter and cut sees the complete line.
    return cut(zb::ssb("{%d} %s: ", static_cast<int>(level()), msg).c_str() + body);
}

std::string ksat_solver::lits_to_log_string(std::size_t size, const lit_t* lits, const char* msg) const {
    return with_level(msg, zb::ssb(" <size=%zu> clause:", size).c_str() + lits_text(size, lits, nullptr));
}

std::string ksat_solver::clause_to_log_tmp(const char* msg) const {
    return lits_to_log_string(m_clause.size(), m_clause.data(), msg);
}

// The closing brace is added before the cut, so a set whose text reaches the limit is shown
// without it.
std::string ksat_solver::litset_to_log_string(std::size_t size, const lit_t* lits, const char* msg) const {
    if (m_log_level <= 0) return "";
    return with_level(msg, zb::ssb(" <size=%zu> literal set {", size).c_str() + lits_text(size, lits, nullptr) + " }");
}

std::string ksat_solver::litpart_to_log_string(std::size_t size, const lit_t* lits, const char* msg) const {
    if (m_log_level <= 0) return "";
    // INVALID_LIT ends a class, and the class count is simply the number of these separators. The
    // last class therefore needs its own separator to be counted: 2, 4, INVALID_LIT, 6,
    // INVALID_LIT has size 5 and is reported as 3 literals in 2 classes.
    std::size_t separators = 0;
    std::string body;
    for (std::size_t i = 0; i < size; ++i) {
        if (lits[i] == INVALID_LIT) {
            ++separators;
            // A separator in the last position is counted but not drawn, so the example above
            // reads "2 4 | 6" with no bar at the end.
            if (i + 1 < size) body += " |";
        } else {
            body += ' ';
            body += lit_to_string(lits[i]);
        }
    }
    return cut(zb::ssb("{%d} %s: <%zu> literals <%zu> classes literal partition [ ", static_cast<int>(level()), msg,
                       size - separators, separators)
                   .c_str() +
               body + " ]");
}

std::string ksat_solver::counted_lits_to_log_string(std::size_t size, const lit_t* lits,
                                                    const std::vector<std::uint32_t>& counts, const char* msg) const {
    if (m_log_level <= 0) return "";
    return with_level(msg, zb::ssb(" <size=%zu> clause: ", size).c_str() + lits_text(size, lits, &counts));
}

std::string ksat_solver::resolvent_to_log_string(const char* msg) const {
    return with_level(msg, zb::ssb(" <size=%zu> resolvent", m_resolvents.size()).c_str() +
                               lits_text(m_resolvents.size(), m_resolvents.data(), nullptr));
}

std::string ksat_solver::extensions_to_log_string(std::size_t size, const extension_t* entries, const char* msg) const {
    if (size == 0 || entries == nullptr) {
        ZB_LOG_AS(ksat, warning, "extensions_to_log_string", "{%d} %s: <extensions> is empty.",
                  static_cast<int>(level()), msg);
        return "";
    }
    // Position of the first entry in the extension stack (the stack's size
    // for entries that lie elsewhere).
    const std::vector<extension_t>& stack = m_extension.stack;
    // The entries may point outside the stack, and the built-in < gives no specified order for
    // unrelated pointers. std::less does give a total order, and the subtraction is done only once
    // the pointer is known to lie inside the stack.
    const std::less<const extension_t*> before;
    std::size_t position = stack.size();
    if (!stack.empty() && !before(entries, stack.data()) && before(entries, stack.data() + stack.size())) {
        position = static_cast<std::size_t>(entries - stack.data());
    }
    // The first entry is set apart from the others by a colon. Three entries 5, -2, 7 that start
    // at stack position 3 read " extend[3] 5 : -2 7".
    std::string body = zb::ssb(" extend[%zu] %d", position, entry_literal(entries[0])).c_str();
    if (size > 1) body += " :";
    for (std::size_t i = 1; i < size && body.size() <= c_max_text; ++i) {
        body += zb::ssb(" %d", entry_literal(entries[i])).c_str();
    }
    return cut(zb::ssb("{%d} %s: {", static_cast<int>(level()), msg).c_str() + body + " }");
}

std::string ksat_solver::ints_to_log_string(std::size_t size, const int* elits, const char* msg) const {
    std::string list;
    for (std::size_t i = 0; i < size && list.size() <= c_max_text; ++i) list += zb::ssb(" %d", elits[i]).c_str();
    return cut(zb::ssb("{%d} %s: <size=%zu> external literals clause: {", static_cast<int>(level()), msg, size).c_str() +
               list + " }");
}

// Prints the raw numbers without lit_to_string, so values that are not literals of this solver can
// be shown too. A null pointer is fine with size 0, because the loop is then not entered.
std::string ksat_solver::unsigneds_to_log_string(std::size_t size, const unsigned* lits, const char* msg) const {
    std::string list;
    for (std::size_t i = 0; i < size && list.size() <= c_max_text; ++i) list += zb::ssb(" %u", lits[i]).c_str();
    return cut(zb::ssb("{%d} %s: <size=%zu> clause: {", static_cast<int>(level()), msg, size).c_str() + list + " }");
}

std::string ksat_solver::checker_unsigneds_to_log_string(const char* msg) const {
    // Without a checker the line still appears, as an empty clause "{ }" of size 0.
    if (!m_checker) return unsigneds_to_log_string(0, nullptr, msg);
    const std::vector<std::uint32_t>& line = m_checker->line();
    return unsigneds_to_log_string(line.size(), line.data(), msg);
}

// Reads the clause header directly, so the reference has to be valid; the log methods that take a
// reference test it first. A redundant reason clause of glue 3 and size 5 at index 120 gives
// "redundant glue <3> <size=5> reason clause[index=120]".
std::string ksat_solver::clause_to_string(ref_t ref) const {
    const std::uint8_t flags = hdr(ref);
    std::string text;
    if (flags & clause_header::redundant) {
        text = zb::ssb("redundant glue <%u>", glue_of(ref)).c_str();
    } else {
        text = "irr";
    }
    text += zb::ssb(" <size=%u>", csize(ref)).c_str();
    if (flags & clause_header::reason) text += " reason";
    if (flags & clause_header::garbage) text += " garbage";
    text += " clause";
    if (ksat_clause_in_arena(ref)) text += zb::ssb("[index=%d]", static_cast<int>(ref)).c_str();
    return text;
}

std::string ksat_solver::clause_to_log_string(ref_t ref, const char* msg) const {
    // Both tests come before the header or a literal is read. A bad reference is reported in the
    // log and yields an empty string, so the caller needs no check of its own.
    if (ref == INVALID_REF || ref >= m_arena.size()) {
        ZB_LOG_AS(ksat, error, "clause_to_log_string", "{%d} Invalid clause! Message: %s", static_cast<int>(level()),
                  msg);
        return "";
    }
    std::vector<lit_t> lits;
    clause_lits(ref, lits);
    return with_level(msg, clause_to_string(ref) + ":" + lits_text(lits.size(), lits.data(), nullptr));
}

std::string ksat_solver::counted_clause_to_log_string(ref_t ref, const std::vector<std::uint32_t>& counts,
                                                      const char* msg) const {
    if (m_log_level <= 0) return "";
    // A bad reference is handed on so that the error is reported in one place.
    if (ref == INVALID_REF || ref >= m_arena.size()) return clause_to_log_string(ref, msg);
    std::vector<lit_t> lits;
    clause_lits(ref, lits);
    return with_level(msg, clause_to_string(ref) + lits_text(lits.size(), lits.data(), &counts));
}

// A binary conflict lives outside the arena, in the solver's conflict record.
std::string ksat_solver::conflict_to_string() const {
    if (m_conflict.ref != INVALID_REF) return clause_to_string(m_conflict.ref);
    return zb::ssb("static %s binary conflict clause", m_conflict.redundant ? "redundant" : "irredundant").c_str();
}

std::string ksat_solver::conflict_to_log_string(const char* msg) const {
    if (m_log_level <= 0) return "";
    if (m_conflict.ref != INVALID_REF) return clause_to_log_string(m_conflict.ref, msg);
    // With no arena reference, the two literals in the conflict record are the whole clause.
    const lit_t lits[] = {m_conflict.a, m_conflict.b};
    return with_level(msg, conflict_to_string() + ":" + lits_text(2, lits, nullptr));
}

std::string ksat_solver::ref_to_log_string(ref_t ref, const char* msg) const { return clause_to_log_string(ref, msg); }

std::string ksat_solver::binary_to_log_string(lit_t a, lit_t b, const char* msg) const {
    return cut(zb::ssb("{%d} %s: binary clause { %s, %s }", static_cast<int>(level()), msg, lit_to_string(a).c_str(),
                       lit_to_string(b).c_str())
                   .c_str());
}

std::string ksat_solver::unary_to_log_string(lit_t a, const char* msg) const {
    return cut(zb::ssb("{%d} %s: unary clause {%s }", static_cast<int>(level()), msg, lit_to_string(a).c_str()).c_str());
}

std::string ksat_solver::watch_to_log_string(lit_t lit, const watch_unit& w, const char* msg) const {
    if (m_log_level <= 0) return "";
    if (w.binary()) {
        return with_level(msg, zb::ssb("binary clause { %s, %s }", lit_to_string(lit).c_str(),
                                       lit_to_string(w.value()).c_str())
                                   .c_str());
    }
    // A binary watch holds the other literal, but a large watch takes two units, the blocking
    // literal and then the reference. For a large clause the caller must pass the second unit,
    // since the value is used as an arena index here.
    const ref_t ref = w.value();
    if (ref >= m_arena.size()) return with_level(msg, "(clause=empty)");
    std::vector<lit_t> lits;
    clause_lits(ref, lits);
    return with_level(msg, clause_to_string(ref) + lits_text(lits.size(), lits.data(), nullptr));
}

std::string ksat_solver::xor_to_log_string(lit_t lit, std::size_t size, const lit_t* lits, const char* msg) const {
    if (m_log_level <= 0) return "";
    // Output lit 2 with inputs 4 and 6 at log level 1 gives "XOR gate: 2 =  4 ^ 6"; the operator
    // is written before every input but the first.
    std::string body = zb::ssb(" <size=%u> XOR gate: %s = ", static_cast<unsigned>(size), lit_to_string(lit).c_str()).c_str();
    for (std::size_t i = 0; i < size; ++i) {
        body += i == 0 ? " " : " ^ ";
        body += lit_to_string(lits[i]);
    }
    return with_level(msg, body);
}

}  // namespace kis
