/*
 * Turns OPB text held in memory into the objective and pseudo-Boolean rows of a MaxSATFormula.
 * parsePBFormula sets the target formula, parse loads the file, and parse_text resets the state
 * and calls parseLine until the text ends. The reading methods share the cursor m_pos and leave it
 * behind what they consumed, so their order of calls is the grammar. A false from one of them ends
 * the whole read. Rows reach the formula only once complete, but variables are registered as soon
 * as their term is read.
 */
#include "solvers/ziru/formula/opb_reader.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/base/text_marks.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/log.h"

namespace omsat {

namespace {

// Visible ASCII only: the blank (32), control characters such as a tab, and bytes outside ASCII
// all end a name.
bool printable(char c) { return c >= 33 && c <= 126; }
// NUL counts as a line end because current() returns it once the cursor is past the text, so the
// end of the text needs no test of its own.
bool line_end(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// Appends one term; a negative coefficient becomes the positive one on the
// complemented literal, moving the bound (or the objective's constant).
void add_product(PB& pb, glcs::Lit x, std::int64_t c) {
    // With "-2 x1 >= -1" the term is stored as 2 on ~x1 and the bound goes from 0 to 2;
    // parseConstraint then adds the -1, giving 2 ~x1 >= 1, which like the original holds only for
    // x1 = 0.
    if (c >= 0) {
        pb.coeffs.push_back(static_cast<weight_t>(c));
        pb.lits.push_back(x);
    } else {
        pb.coeffs.push_back(static_cast<weight_t>(-c));
        pb.lits.push_back(~x);
        pb.rhs -= c;
    }
}

// A term of coefficient 0 costs nothing: it is left out (its variable is
// still the file's), so no search meets a soft clause of weight 0.
void add_product(PBObjFunction& f, glcs::Lit x, std::int64_t c) {
    if (c == 0) return;
    if (c > 0) {
        f.coeffs.push_back(static_cast<weight_t>(c));
        f.lits.push_back(x);
    } else {
        f.coeffs.push_back(static_cast<weight_t>(-c));
        f.lits.push_back(~x);
        // For "-3 x1" the term becomes 3 on ~x1 with constant -3: x1 = 1 costs 0 - 3 = -3 and x1 =
        // 0 costs 3 - 3 = 0, as written in the file.
        f.constant += c;
    }
}

}  // namespace

bool ParserPB::parsePBFormula(const std::string& file_name, std::shared_ptr<MaxSATFormula>& formula) {
    ZB_LOG_AS(msat, notice, "parsePBFormula",
              "----- ------------------------------ [SECTION = PBFormula parsing] --------------------------------------------");
    // The reader shares ownership of the formula from here on; parse_text refuses to run until
    // this is set, so parse needs an earlier call of this method.
    m_formula = formula;
    const std::uint64_t t0 = zb::get_system_time();
    const bool ok = parse(file_name);
    ZB_LOG_AS(msat, info, "parsePBFormula", "File reading and PBFormula parsing time = %s",
              zb::duration_text(zb::get_system_time() - t0).c_str());
    return ok;
}

// Loads the whole file into one string and hands it to parse_text. A missing root, file system or
// readable file leaves `file` null, and all of these end in the same "Unable to open" error.
bool ParserPB::parse(const std::string& file_name) {
    if (file_name.empty()) {
        ZB_LOG_AS(msat, error, "parse", "File name is empty.");
        return false;
    }
    m_file_name = file_name;
    zb::global_root* root = zb::global_root::s_instance;
    zb::fs::i_file_system* fs = root != nullptr ? root->file_system() : nullptr;
    std::shared_ptr<zb::fs::i_file> file;
    if (fs != nullptr && fs->access_to_file_or_dir(file_name, zb::fs::access_mode::readable)) {
        file = fs->open_read_file(file_name);
    }
    if (!file || !file->is_open()) {
        ZB_LOG_AS(msat, error, "parse", "Unable to open and read file: <%s>", file_name);
        return false;
    }
    std::string text(file->get_file_size(), '\0');
    // A short read is refused, since a truncated text could still parse as a smaller problem. An
    // empty file skips the read and parses as a text without rows.
    if (!text.empty() && file->read_buf(text.data(), text.size()) != text.size()) {
        ZB_LOG_AS(msat, warning, "parse", "Unable to read all data from file: <%s>", file_name);
        return false;
    }
    file.reset();
    return parse_text(std::move(text));
}

bool ParserPB::parse_text(std::string text) {
    if (!m_formula) return false;
    m_content = std::move(text);
    // The counter is set on the member, because `text` has just been moved from; every line number
    // reported later relies on this reset.
    m_lines.reset(m_content);
    // A byte order mark before the first line is no part of it.
    m_pos = zb::text::byte_order_mark_length(m_content);
    // Everything gathered from a previous text is cleared, so one reader can take several texts in
    // turn without mixing their header counts or notes.
    m_declared_vars = -1;
    m_header_line = 0;
    m_rows_seen = false;
    m_names = 0;
    m_largest_x = 0;
    m_x_names_only = true;
    m_notes.clear();
    while (m_pos < m_content.size() && current() != '\0') {
        if (!parseLine()) {
            // The failing method has already logged the reason; this adds the line on which the
            // cursor stopped.
            ZB_LOG_AS(msat, error, "parse", "Error: Parse Error in line = %zu", m_lines.line_of(m_pos));
            return false;
        }
    }
    // Needs the whole text read: the number of names and the largest x<N> are final only now. A
    // mismatch adds a note but does not change the result.
    check_header_count();
    ZB_LOG_AS(msat, info, "parse", "Data from file was successfully read: <%s>", m_file_name);
    return true;
}

// Looks ahead with its own index and leaves m_pos alone, so parseLine can still skip the comment
// as a whole. Without "#variable=" or a digit after it, m_declared_vars stays -1 and a later
// comment may supply the count.
void ParserPB::read_header_comment() {
    std::size_t end = m_pos;
    while (end < m_content.size() && !line_end(m_content[end])) ++end;
    const std::string line = m_content.substr(m_pos, end - m_pos);
    const std::size_t at = line.find("#variable=");
    if (at == std::string::npos) return;
    std::size_t k = at + 10;
    while (k < line.size() && line[k] == ' ') ++k;
    std::int64_t count = 0;
    bool digits = false;
    // The limit is tested before each digit, so the count ends below 10 * 2^40 however many digits
    // follow, and the multiplication cannot overflow.
    while (k < line.size() && line[k] >= '0' && line[k] <= '9' && count < (std::int64_t{1} << 40)) {
        count = count * 10 + (line[k++] - '0');
        digits = true;
    }
    if (!digits) return;
    m_declared_vars = count;
    m_header_line = m_lines.line_of(m_pos);
}

void ParserPB::check_header_count() {
    if (m_declared_vars < 0) return;
    // The count of the names the file uses; with x<N> names only, the
    // largest N agrees as well (a file may leave numbers unused).
    const std::int64_t used = m_names;
    // With "#variable= 5" and the names x1, x3 and x5, three names are used but the largest number
    // is 5, so the header agrees. A single name of another form leaves only the plain count to
    // compare.
    if (used == m_declared_vars || (m_x_names_only && m_names > 0 && m_largest_x == m_declared_vars)) return;
    std::string note =
        zb::ssb(
            "OPB file <%s>, line %zu: the header says #variable= %lld, but the file uses %lld "
            "variables",
            m_file_name, m_header_line, static_cast<long long>(m_declared_vars), static_cast<long long>(used))
            .c_str();
    ZB_LOG_AS(msat, warning, "parse", "%s", note);
    m_notes.push_back(std::move(note));
}

// Handles one comment, blank line, objective or row. It may also start in the middle of a line,
// when parseConstraint stopped behind a ';' that another row follows.
bool ParserPB::parseLine() {
    skip_spaces();
    const char c = current();
    // Only comments ahead of the first objective or row can give the count, and the first count
    // found is kept.
    if (c == '*' && !m_rows_seen && m_declared_vars < 0) read_header_comment();
    if (c == '\0' || c == '\n' || c == '*' || c == '\r') {
        readUntilEndOfLine();
        return true;
    }
    m_rows_seen = true;
    // One letter is enough to choose: a constraint has to start with a number or sign, so a line
    // beginning with a letter could not be one.
    if (c == 'm') return parseCostFunction();
    return parseConstraint();
}

// Leaves the cursor behind the line break, or at the end of the text when the last line has none.
void ParserPB::readUntilEndOfLine() {
    // A LF, a CR-LF and a lone CR each end the line.
    while (m_pos < m_content.size()) {
        const std::size_t line_break = zb::text::line_break_length(m_content, m_pos);
        if (line_break != 0) {
            m_pos += line_break;
            return;
        }
        ++m_pos;
    }
}

// Reads the terms into a local objective and stores it in the formula only after the closing ';',
// so a refused objective leaves the formula's own untouched.
bool ParserPB::parseCostFunction() {
    const std::size_t start = m_pos;
    std::string word;
    while (printable(current())) word.push_back(m_content[m_pos++]);
    if (word.compare(0, 4, "min:") != 0) {
        ZB_LOG_AS(msat, error, "parseCostFunction", "Error: Invalid objective function = <%s>", word);
        ZB_LOG_AS(msat, warning, "parseCostFunction", "s UNKNOWN");
        return false;
    }
    // A term may follow "min:" without a blank ("min:+1 x1"): it is read, not dropped.
    m_pos = start + 4;
    // The first term may stand on a line below "min:", so blanks, line breaks and blanks again are
    // passed over here. Between later terms a line break is not accepted.
    skip_spaces();
    while (current() == '\r' || current() == '\n') ++m_pos;
    PBObjFunction objective;
    skip_spaces();
    if (current() == ';') {
        // "min: ;" is the empty objective.
        ++m_pos;
        skip_spaces();
        if (!line_end(current()) && current() != '*') {
            ZB_LOG_AS(msat, error, "parseCostFunction", "Error: unexpected text after the objective: <%s>",
                      rest_of_line());
            return false;
        }
        readUntilEndOfLine();
        m_formula->objective = std::make_shared<PBObjFunction>(objective.lits, objective.coeffs, objective.constant);
        return true;
    }
    if (current() == '\0') {
        ZB_LOG_AS(msat, error, "parseCostFunction",
                  "Error: the objective has no closing ';' (the file ends after <min:>)");
        return false;
    }
    // Each round reads one term and then an optional ';'. A ';' closes the objective only if a
    // line end or a comment comes next; in "min: 1 x1 ; 2 x2 ;" the first one is passed and both
    // terms are kept.
    for (;;) {
        std::int64_t c = 0;
        std::string name;
        if (!parseProduct(c, name)) return false;
        add_product(objective, literal_of(name), c);
        skip_spaces();
        bool closed = false;
        if (current() == ';') {
            ++m_pos;
            skip_spaces();
            closed = true;
        }
        if (closed && current() == '*') {
            // A comment after the closing ';' ends the line.
            readUntilEndOfLine();
            break;
        }
        if (line_end(current())) {
            // Without its ';' the objective may have been cut short.
            if (!closed) {
                ZB_LOG_AS(msat, error, "parseCostFunction",
                          "Error: the objective has no closing ';' (it may be cut short)");
                return false;
            }
            break;
        }
    }
    while (current() == '\r' || current() == '\n') ++m_pos;
    m_formula->objective = std::make_shared<PBObjFunction>(objective.lits, objective.coeffs, objective.constant);
    return true;
}

// Collects the terms, then the relation, bound and ';', and adds the row last. An error anywhere
// before that adds no constraint, though names already seen stay registered in the formula.
bool ParserPB::parseConstraint() {
    PB pb;
    for (;;) {
        std::int64_t c = 0;
        std::string name;
        if (!parseProduct(c, name)) return false;
        add_product(pb, literal_of(name), c);
        skip_spaces();
        const char next = current();
        if (line_end(next)) {
            ZB_LOG_AS(msat, error, "parseConstraint", "Error: end of constraint line without sign (%d)",
                      static_cast<int>(next));
            ZB_LOG_AS(msat, warning, "parseConstraint", "s UNKNOWN");
            return false;
        }
        if (next == '<' || next == '=' || next == '>') break;
    }
    const char relation = current();
    ++m_pos;
    // "=" stands alone, while '<' and '>' must be followed directly by '='; a strict "<" or ">" is
    // refused.
    if (relation != '=') {
        if (current() != '=') {
            ZB_LOG_AS(msat, error, "parseConstraint", "Error: invalid constraint sign (%d)", relation == '<' ? 2 : 1);
            ZB_LOG_AS(msat, warning, "parseConstraint", "s UNKNOWN");
            return false;
        }
        ++m_pos;
    }
    if (relation == '<') pb.sign = true;
    skip_spaces();
    std::int64_t rhs = 0;
    if (!parseNumber(rhs)) return false;
    if (!m_number_digits) {
        ZB_LOG_AS(msat, error, "parseConstraint", "Error: constraint without a right-hand side number");
        return false;
    }
    // Added, not assigned: pb.rhs already holds the shifts that add_product made for negative
    // coefficients.
    pb.rhs += rhs;
    // Must follow the final bound, which changeSign moves. "1 x1 +1 x2 <= 1" becomes ~x1 + ~x2 >=
    // 1, the bound being the coefficient sum 2 minus 1.
    if (relation == '<') pb.changeSign();
    // Only the closing ';' may follow: a second constraint or other text
    // on the line would otherwise be dropped unread.
    skip_spaces();
    if (current() != ';') {
        // Without its ';' the row may have been cut short.
        if (line_end(current())) {
            ZB_LOG_AS(msat, error, "parseConstraint", "Error: the constraint has no closing ';' (it may be cut short)");
            return false;
        }
        ZB_LOG_AS(msat, error, "parseConstraint", "Error: unexpected text after the constraint: <%s>", rest_of_line());
        return false;
    }
    ++m_pos;
    // After the closing ';' the line may go on with a comment (to its end)
    // or with the next row, which the next line handler reads from here.
    skip_spaces();
    if (line_end(current()) || current() == '*') readUntilEndOfLine();
    if (relation == '=') {
        // An equality is stored as two rows with the same terms, one ">=" and one "<=". The copy
        // is taken first because addPBConstraint receives pb by non-const reference and may change
        // it.
        PB at_most(pb.coeffs, pb.lits, pb.rhs, true);
        m_formula->addPBConstraint(pb);
        m_formula->addPBConstraint(at_most);
    } else {
        m_formula->addPBConstraint(pb);
    }
    return true;
}

// Reads "coefficient [*] name", so "2 x1", "2*x1" and "2 * x1" give the same result. The name
// keeps a leading '~' for literal_of to interpret.
bool ParserPB::parseProduct(std::int64_t& coefficient, std::string& name) {
    skip_spaces();
    if (!parseNumber(coefficient)) return false;
    // Separates a stray character, such as a tab, from a missing coefficient. The cast to unsigned
    // char makes the message show a byte like 0xC3 as 195, not as a negative number.
    if (!m_number_digits && !printable(current()) && !line_end(current())) {
        ZB_LOG_AS(msat, error, "parseProduct", "Error: unexpected character (%d) where a term is expected",
                  static_cast<int>(static_cast<unsigned char>(current())));
        return false;
    }
    if (!m_number_digits) {
        // A name without a coefficient: a product of variables (a non-linear
        // term) or a missing number; neither has a linear meaning.
        ZB_LOG_AS(msat, error, "parseProduct",
                  "Error: term without a coefficient at <%s> (products of variables are not supported)",
                  rest_of_line());
        return false;
    }
    skip_spaces();
    if (current() == '*') ++m_pos;
    skip_spaces();
    name.clear();
    // A ';' may follow the name without a blank: it closes the row.
    while (printable(current()) && current() != ';') name.push_back(m_content[m_pos++]);
    if (name.empty() && !line_end(current()) && current() != ';' && current() != ' ' && !printable(current())) {
        ZB_LOG_AS(msat, error, "parseProduct", "Error: unexpected character (%d) where a term is expected",
                  static_cast<int>(static_cast<unsigned char>(current())));
        return false;
    }
    if (name.empty()) {
        ZB_LOG_AS(msat, error, "parseProduct", "Error: term without a variable name at <%s>", rest_of_line());
        return false;
    }
    return true;
}

// Returns false only for a number that cannot be held. Finding no digits is a success with value 0
// and m_number_digits false, which callers must check before the next call overwrites it.
bool ParserPB::parseNumber(std::int64_t& value) {
    int sign = 1;
    // Signs may repeat and have blanks after them; each '-' flips the result, so "- -3" reads as
    // 3.
    while (current() == '+' || current() == '-') {
        if (current() == '-') sign = -sign;
        ++m_pos;
        skip_spaces();
    }
    std::uint64_t magnitude = 0;
    bool fits = true;
    bool digits = false;
    while (current() >= '0' && current() <= '9') {
        const auto d = static_cast<std::uint64_t>(current() - '0');
        // Tests before multiplying that magnitude * 10 + d stays within 2^63 - 1. The bound is the
        // same for both signs, so -2^63 is refused too, and add_product can negate any coefficient
        // without overflow. After a failure the remaining digits are still consumed.
        if (magnitude > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - d) / 10) fits = false;
        if (fits) magnitude = magnitude * 10 + d;
        digits = true;
        ++m_pos;
    }
    if (!fits) {
        ZB_LOG_AS(msat, error, "parseNumber", "Error: number beyond 64 bits");
        return false;
    }
    // A decimal point makes a fractional number, which the whole-number
    // constraints cannot hold; read as a whole number, its rest would become
    // a variable name and the fault another one.
    if (current() == '.') {
        std::size_t end = m_pos;
        while (end < m_content.size() && printable(m_content[end]) && m_content[end] != ';') ++end;
        // The token is put together again for the message: "-2.5" comes from "-", "2" and ".5".
        ZB_LOG_AS(msat, error, "parseNumber",
                  "Error: fractional number <%s%s%s> (coefficients and right-hand sides are whole numbers)",
                  sign < 0 ? "-" : "", digits ? std::to_string(magnitude) : std::string(),
                  m_content.substr(m_pos, end - m_pos));
        return false;
    }
    value = digits ? sign * static_cast<std::int64_t>(magnitude) : 0;
    m_number_digits = digits;
    return true;
}

std::string ParserPB::rest_of_line() const {
    std::size_t end = m_pos;
    while (end < m_content.size() && !line_end(m_content[end]) && end - m_pos < 64) ++end;
    // substr throws when its start lies past the end of the string, hence the clamp to the
    // content's size.
    return m_content.substr(std::min(m_pos, m_content.size()), end - std::min(m_pos, m_content.size()));
}

// Returns the index of a known name, or registers a new one. Only names new to the formula are
// counted, so repeated use of a variable does not disturb the header check.
int ParserPB::getVariableID(const std::string& name) {
    const int id = m_formula->varID(name);
    if (id != -1) return id;
    ++m_names;
    // x<number> names: the header counts them up to the largest number.
    std::int64_t number = 0;
    // At most ten digits may follow the 'x', so the number always fits in 64 bits. "x0" passes
    // this test but fails the one for a positive number, and counts as a name of another form.
    bool x_form = name.size() > 1 && name.size() < 12 && name[0] == 'x';
    for (std::size_t k = 1; x_form && k < name.size(); ++k) {
        if (name[k] < '0' || name[k] > '9') x_form = false;
        number = number * 10 + (name[k] - '0');
    }
    if (x_form && number > 0) {
        m_largest_x = std::max(m_largest_x, number);
    } else {
        m_x_names_only = false;
    }
    return m_formula->newVarName(name);
}

glcs::Lit ParserPB::literal_of(const std::string& name) {
    // Strips one '~', so "~x1" and "x1" share a variable and differ only in sign. A lone "~" is an
    // ordinary name.
    if (name.size() > 1 && name[0] == '~') return glcs::mkLit(getVariableID(name.substr(1)), true);
    return glcs::mkLit(getVariableID(name), false);
}

}  // namespace omsat
