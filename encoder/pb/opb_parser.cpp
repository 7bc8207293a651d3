/*
 * Reads a problem text into a list of PBConstraint rows and an optional objective. The constructor
 * loads the whole file into a string, and parse walks it with one cursor: header, comments,
 * objective, then rows until the end or the first error. The objective and the rows gather their
 * terms in the same two callback lists, so both readers empty them before they start. Two kinds of
 * stop exist side by side: atEnd and failed halt the cursor, while cb.ok tells whether the file is
 * accepted. PBParser runs a new parser for each file and takes over its results.
 */
#include "encoder/pb/opb_parser.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/base/stru.h"
#include "core/base/text_marks.h"
#include "encoder/pb/pb_config.h"

// ---- callback

void DefaultCallback::objectiveTerm(std::int64_t coef, int lit) {
    // A zero coefficient adds nothing to the sum, so its literal stays out of the objective;
    // constraintTerm has no such filter and keeps zero terms.
    if (coef == 0) return;
    termLits.push_back(lit);
    termCoefs.push_back(coef);
}

void DefaultCallback::objectiveProduct(std::int64_t coef, std::vector<int> const& lits) {
    if (lits.size() >= 2) {
        PBL::log_e("c cannot handle objective products");
        return;
    }
    // A single negated literal arrives here too, because readObjective sends just the positive
    // ones straight to objectiveTerm.
    if (lits.size() == 1) objectiveTerm(coef, lits[0]);
}

// The PBConstraint serves as a carrier for the weighted sum. Its LEQ and 0 are fixed and say
// nothing about the file.
void DefaultCallback::endObjective() {
    std::vector<PBL::WeightedLit> terms;
    for (std::size_t i = 0; i < termLits.size(); ++i) terms.emplace_back(termLits[i], termCoefs[i]);
    objective = PBL::PBConstraint(terms, PBL::LEQ, 0);
}

void DefaultCallback::constraintTerm(std::int64_t coef, int lit) {
    termLits.push_back(lit);
    termCoefs.push_back(coef);
}

// Makes var equal to the conjunction of lits. For var 6 and the product x1 x2 the clauses are (6,
// -1, -2), (-6, 1) and (-6, 2), so 6 is true exactly when both x1 and x2 are.
void DefaultCallback::linearizeProduct(int var, std::vector<int> const& lits) {
    std::vector<int> clause{var};
    for (int l : lits) clause.push_back(-l);
    addClause(clause);
    for (int l : lits) addClause({-var, l});
}

// Writes a clause as a row: at least one of n literals is true when at most n - 1 of their
// negations are. The clause (6, -1, -2) becomes the literals -6, 1 and 2 with weight 1 each and
// the bound 2.
void DefaultCallback::addClause(std::vector<int> const& clause) {
    std::vector<PBL::WeightedLit> terms;
    for (int l : clause) terms.emplace_back(-l, 1);
    constraints.emplace_back(terms, PBL::LEQ, static_cast<std::int64_t>(clause.size()) - 1);
}

// Needs the comparator and the bounds set beforehand; secondBound matters just for BOTH.
void DefaultCallback::endConstraint() {
    std::vector<PBL::WeightedLit> terms;
    for (std::size_t i = 0; i < termLits.size(); ++i) terms.emplace_back(termLits[i], termCoefs[i]);
    if (comparator == PBL::BOTH)
        constraints.emplace_back(terms, PBL::BOTH, firstBound, secondBound);
    else if (comparator == PBL::GEQ)
        constraints.emplace_back(terms, PBL::GEQ, firstBound);
    else
        constraints.emplace_back(terms, PBL::LEQ, firstBound);
}

// ---- parser

template <typename Callback>
SimpleParser<Callback>::SimpleParser(char const* fileName, zb::opb_forms const& takenForms) : forms(takenForms) {
    // Binary mode keeps the line ends as the file has them, so skipLine and the line counter see
    // the true bytes.
    std::ifstream in(fileName, std::ios::in | std::ios::binary);
    if (!in) {
        PBL::log_e(std::string("error opening input file ") + fileName);
        // Cursor and callback are both marked here, because parse returns at once for a file that
        // was not opened and reports nothing itself.
        atEnd = true;
        failed = true;
        cb.ok = false;
        cb.unreadable = true;
        cb.error = std::string("error opening input file ") + fileName;
        return;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    // The text must be complete at this point. It does not change afterwards, which the positions
    // and the name views rely on.
    lines.reset(text);
    // A byte order mark before the first line is no part of it.
    pos = zb::text::byte_order_mark_length(text);
    opened = true;
}

// Hands out the next byte as 0 to 255, or -1 once the cursor has stopped. Going through unsigned
// char keeps the byte 0xFF apart from -1 and gives std::isspace a value it accepts.
template <typename Callback>
int SimpleParser<Callback>::get() {
    if (!good()) {
        failed = true;
        return -1;
    }
    if (pos >= text.size()) {
        atEnd = true;
        failed = true;
        return -1;
    }
    return static_cast<unsigned char>(text[pos++]);
}

// Undoes one successful get. After a stop it does nothing, since a get that returned -1 did not
// move pos.
template <typename Callback>
void SimpleParser<Callback>::putBack() {
    if (good() && pos > 0) --pos;
}

// Line breaks count as space, so a row or an objective may run over several lines. Afterwards
// either pos is on a byte that is not space, or the cursor has stopped; that is why callers test
// good() before they look at text[pos].
template <typename Callback>
void SimpleParser<Callback>::skipSpaces() {
    while (good()) {
        int c = get();
        if (c < 0) return;
        if (!std::isspace(c)) {
            putBack();
            return;
        }
    }
}

// Reads a signed 64-bit decimal number. On failure value keeps its old content and the cursor
// stops for good. A number that ends the text is still delivered, but atEnd is set and the next
// get fails.
template <typename Callback>
bool SimpleParser<Callback>::readInteger(std::int64_t& value) {
    skipSpaces();
    if (!good()) {
        failed = true;
        return false;
    }
    bool negative = false;
    if (forms.signs_apart_from_digits) {
        // Signs, each maybe followed by blanks: "- 3", "-+3".
        while (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            // Each '-' flips the sign and each '+' leaves it: "-+3" is -3 and "- -3" is 3.
            negative = negative != (text[pos] == '-');
            ++pos;
            while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        }
    } else if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    bool overflow = false;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        std::uint64_t const d = static_cast<std::uint64_t>(text[pos] - '0');
        // Tested before the multiplication: magnitude * 10 + d fits exactly when magnitude is at
        // most (max - d) / 10. The flag stays set, so the wrapped value built from later digits is
        // not used.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
        magnitude = magnitude * 10 + d;
        ++pos;
        ++digits;
    }
    if (pos >= text.size()) atEnd = true;
    // The negative side reaches one further: -9223372036854775808 is taken, while the same digits
    // without the sign are refused.
    std::uint64_t const limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (digits == 0 || overflow || magnitude > limit) {
        failed = true;
        return false;
    }
    // The negation is done on the unsigned value, where wrapping is defined; for 2^63 it gives
    // 2^63 again, which converts to the smallest int64_t.
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

template <typename Callback>
bool SimpleParser<Callback>::readWord(std::string& word) {
    word.clear();
    skipSpaces();
    if (!good()) {
        failed = true;
        return false;
    }
    while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) word += text[pos++];
    if (pos >= text.size()) atEnd = true;
    return true;
}

template <typename Callback>
void SimpleParser<Callback>::skipLine() {
    // A LF, a CR-LF and a lone CR each end the line.
    while (good() && pos < text.size()) {
        std::size_t const lineBreak = zb::text::line_break_length(text, pos);
        if (lineBreak != 0) {
            pos += lineBreak;
            return;
        }
        ++pos;
    }
    // A last line without a break ends here. This get finds no byte and is called for its effect
    // of setting the stop flags.
    if (pos >= text.size()) get();
}

// Refuses the file but does not stop the cursor, so callers must return and loops must test cb.ok.
// The first message is kept; later calls neither log nor replace it.
template <typename Callback>
void SimpleParser<Callback>::fail(std::string const& message) {
    if (cb.ok) {
        PBL::log_e(message);
        cb.error = message;
    }
    cb.ok = false;
}

// The header is checked by its shape: '*', a word, a count, a word, a count, as in "* #variable= 5
// #constraint= 3". The words are not compared, but a blank must part each from its count:
// "#variable=5" is read as one word and the count is then missing.
template <typename Callback>
void SimpleParser<Callback>::readMetaData() {
    std::string word;
    std::int64_t vars = 0, cons = 0;
    if (forms.header_optional) {
        // No header: the first line, a comment or not, is read as any other.
        if (text.empty()) atEnd = true;
        return;
    }
    if (text.empty()) {
        fail("c error: the file is empty");
        return;
    }
    int star = get();
    bool const header = star == '*' && readWord(word) && readInteger(vars) && readWord(word) && readInteger(cons) && vars >= 0 &&
                        vars <= std::numeric_limits<std::int32_t>::max() && cons >= 0 && cons <= std::numeric_limits<std::int32_t>::max();
    if (!header) {
        fail("c error: the file has no OPB header line with the variable and constraint counts");
        return;
    }
    nbVars = static_cast<std::int32_t>(vars);
    nbConstraints = static_cast<std::int32_t>(cons);
    // The optional product counts on the same line.
    while (good() && pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (good() && pos < text.size() && text[pos] == '#') {
        std::int64_t products = 0, size = 0;
        if (readWord(word) && readInteger(products) && readWord(word) && readInteger(size)) {
            nbProducts = static_cast<std::int32_t>(std::min<std::int64_t>(products, std::numeric_limits<std::int32_t>::max()));
            sizeProducts = static_cast<std::int32_t>(std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max()));
        }
    }
    skipLine();
    // Fresh variables for products are numbered from here on: with 5 declared variables the first
    // one is 6.
    cb.maxVarId = nbVars;
}

// Skips lines as long as the byte at the cursor is '*'. A blank before the '*' ends the run, so
// callers that take indented comments skip spaces first.
template <typename Callback>
void SimpleParser<Callback>::skipComments() {
    while (good()) {
        int c = get();
        if (c < 0) return;
        if (c != '*') {
            putBack();
            return;
        }
        skipLine();
    }
}

template <typename Callback>
void SimpleParser<Callback>::readObjective() {
    skipSpaces();
    int c = get();
    if (c < 0) return;
    if (c != 'm') {
        putBack();
        return;
    }
    // Kept for the messages below, because the cursor may be many lines further on when the
    // missing ';' is noticed.
    std::size_t const first_line = lines.line_of(pos);
    if (get() != 'i' || get() != 'n' || get() != ':') {
        if (forms.objective_on_any_line)
            fail("c error: line " + std::to_string(first_line) + ": a line that begins with 'm' but not with min:");
        return;
    }
    cb.hasObjective = true;
    cb.termLits.clear();
    cb.termCoefs.clear();
    if (forms.objective_without_terms) skipSpaces();
    if (forms.objective_without_terms && good() && text[pos] == ';') {
        // "min: ;": an objective without terms, worth 0.
        ++pos;
        cb.endObjective();
        return;
    }
    std::vector<int> lits;
    while (good() && cb.ok) {
        std::int64_t coef = 0;
        readTerm(coef, lits);
        if (!cb.ok) return;
        if (lits.size() == 1 && lits[0] > 0)
            cb.objectiveTerm(coef, lits[0]);
        else
            cb.objectiveProduct(coef, lits);
        skipSpaces();
        int next = get();
        // With semicolons between terms, "min: 2 x1; 3 x2;" goes on after the first ';' and ends
        // at the second. Without that form the first ';' ends it.
        if (next == ';' && !(forms.semicolons_between_objective_terms && objectiveGoesOn())) {
            cb.endObjective();
            return;
        }
        if (next == ';') continue;
        // This byte begins the next coefficient; without giving it back "-3 x2" would lose its
        // sign and "12 x2" its first digit.
        if (next == '+' || next == '-' || (next >= '0' && next <= '9')) putBack();
        // A relation after the terms: the objective ran into a constraint.
        if (next == '>' || next == '<' || next == '=' || next == 'B') break;
    }
    // Without its ';' the objective may have been cut short, or have taken
    // the next row's terms as its own.
    if (cb.ok)
        fail("c error: line " + std::to_string(first_line) +
             ": the objective has no closing ';' (it may be cut short)");
}

// With ';' between the objective's terms, after one: whether another term
// follows on the same line (then the ';' only parted two terms).
template <typename Callback>
bool SimpleParser<Callback>::objectiveGoesOn() {
    // Looks ahead on a copy of pos, so the cursor stays right behind the ';'.
    std::size_t k = pos;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
    return k < text.size() && !zb::text::is_line_break_byte(text[k]) && text[k] != '*';
}

// With any names: the variable of a term: blanks, an optional '*' (when
// taken), blanks, then a name up to a blank or a
// ';'; a leading '~' (before more) negates it.
template <typename Callback>
void SimpleParser<Callback>::readName(std::vector<int>& lits) {
    auto const skipBlanks = [this] {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    };
    skipBlanks();
    if (forms.star_before_a_variable && pos < text.size() && text[pos] == '*') ++pos;
    skipBlanks();
    // A name takes in '>' and '=' as well, so the blank before a relation matters: "a>=1" is one
    // name.
    std::size_t const start = pos;
    while (pos < text.size() && text[pos] >= 33 && text[pos] <= 126 && text[pos] != ';') ++pos;
    if (pos == start) {
        fail("c error: line " + std::to_string(lines.line_of(pos)) + ": a term without a variable");
        return;
    }
    // A '~' standing alone is itself a name.
    bool const negated = pos - start > 1 && text[start] == '~';
    // A view into the text, which stays as it is while the parser lives.
    std::string_view const name(text.data() + start + (negated ? 1 : 0), pos - start - (negated ? 1 : 0));
    // One emplace both looks up and enters: a new name gets the next number and a known one keeps
    // its own, so a, b, a give 1, 2, 1. Numbers start at 1 because 0 could not be negated.
    auto const [at, added] = named.emplace(name, static_cast<int>(firstNamed.size()) + 1);
    if (added) {
        if (firstNamed.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 1)) {
            fail("c error: too many variables");
            return;
        }
        firstNamed.push_back(at->first);
    }
    lits.push_back(negated ? -at->second : at->second);
}

template <typename Callback>
void SimpleParser<Callback>::readConstraint() {
    cb.termLits.clear();
    cb.termCoefs.clear();
    cb.firstBound = 0;
    std::vector<int> lits;
    while (good() && cb.ok) {
        std::int64_t coef = 0;
        readTerm(coef, lits);
        if (!cb.ok) return;
        int lit = 0;
        if (lits.size() == 1) {
            lit = lits[0];
        } else {
            // A product gets a new variable each time, even if the same product came before, and
            // its clauses enter constraints ahead of the row itself. With maxVarId 5, "2 x1 x2"
            // becomes 2 times variable 6. The limit keeps the number within int.
            if (cb.maxVarId >= std::numeric_limits<std::int32_t>::max()) {
                fail("c error: too many variables");
                return;
            }
            ++cb.maxVarId;
            lit = static_cast<int>(cb.maxVarId);
            cb.linearizeProduct(lit, lits);
        }
        cb.constraintTerm(coef, lit);
        skipSpaces();
        int c = get();
        if (c == '+' || c == '-' || (c >= '0' && c <= '9')) {
            putBack();
            continue;
        }
        // A row that ends without a relation: the next row's terms must not
        // be read as its own.
        if (c == ';') {
            fail("c error: line " + std::to_string(lines.line_of(pos)) + ": a constraint without a relation");
            return;
        }
        if (c == '<' && !forms.at_most_rows) {
            fail("c error: line " + std::to_string(lines.line_of(pos)) +
                 ": the relation <= is not read (a constraint takes >=, = or B)");
            return;
        }
        // A 'B' is refused here too, so rows with any names cannot use that relation.
        if (forms.any_names && c != '=' && c != '>' && c != '<' && c >= 0) {
            // Another name after a term's: a product, or a term without its coefficient.
            fail("c error: line " + std::to_string(lines.line_of(pos)) + ": a term without a coefficient");
            return;
        }
        // With any names the terms end at ';' too: a row without a relation.
        if (c == '=' || c == '>' || c == 'B' || (forms.at_most_rows && c == '<')) {
            putBack();
            break;
        }
    }
    std::size_t const relation_line = lines.line_of(pos);
    std::string op;
    if (readRelOp(op)) {
        if (op == "=" || op == "B")
            cb.comparator = PBL::BOTH;
        else if (op == ">=")
            cb.comparator = PBL::GEQ;
        else if (op == "<=")
            cb.comparator = PBL::LEQ;
    } else if (forms.any_names) {
        fail("c error: line " + std::to_string(relation_line) + ": a constraint without a relation");
        return;
    }
    std::int64_t bound = 0;
    if (!readInteger(bound)) {
        fail("c error: a constraint without a readable bound");
        return;
    }
    cb.firstBound = bound;
    // An "=" is kept as BOTH with equal bounds, so "= 3" stores 3 and 3; a "B" overwrites the
    // second with its own number.
    cb.secondBound = bound;
    if (op == "B") {
        if (!readInteger(bound)) {
            fail("c error: a constraint without a readable bound");
            return;
        }
        cb.secondBound = bound;
    }
    // Without its ';' the row may have been cut short, or run into the next.
    std::size_t const bound_line = lines.line_of(pos);
    // The line was noted before this skip, which may cross line breaks; otherwise the message
    // would name the next row's line.
    skipSpaces();
    if (get() != ';') {
        fail("c error: line " + std::to_string(bound_line) +
             ": the constraint has no closing ';' (it may be cut short)");
        return;
    }
    cb.endConstraint();
}

template <typename Callback>
bool SimpleParser<Callback>::readRelOp(std::string& op) {
    skipSpaces();
    int c = get();
    if (c < 0) return false;
    if (c == '=') {
        op = "=";
        return true;
    }
    if (c == 'B') {
        op = "B";
        return true;
    }
    if (c == '>' && get() == '=') {
        op = ">=";
        return true;
    }
    if (forms.at_most_rows && c == '<' && get() == '=') {
        op = "<=";
        return true;
    }
    return false;
}

template <typename Callback>
void SimpleParser<Callback>::readTerm(std::int64_t& coef, std::vector<int>& lits) {
    lits.clear();
    skipSpaces();
    // readInteger has moved the cursor by the time it fails, so the search for the reason starts
    // again from here.
    std::size_t const start = pos;
    if (!readInteger(coef)) {
        // The true reason: a number too large, or no number at all.
        std::size_t k = start;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
        std::string const line = "c error: line " + std::to_string(lines.line_of(start)) + ": ";
        if (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
            fail("error after reading 64bit value. Bigger coefficients cannot be handled yet.");
        else if (text.compare(start, 4, "min:") == 0)
            fail(line + "an objective after the constraints (min: comes before them)");
        else
            fail(line + "a term without a coefficient");
        return;
    }
    if (forms.any_names) {
        readName(lits);
        return;
    }
    skipSpaces();
    // Collects literals until something else comes: "2 x1 ~x2 >= 1" yields 1 and -2, which the
    // caller takes as a product.
    while (cb.ok && readIdentifier(lits)) {
    }
    // A coefficient without a variable ("+1.5 x1" stops at the point) would
    // become a product of nothing, a variable forced true.
    if (cb.ok && lits.empty())
        fail("c error: line " + std::to_string(lines.line_of(pos)) + ": a term without a variable");
}

template <typename Callback>
bool SimpleParser<Callback>::readIdentifier(std::vector<int>& lits) {
    skipSpaces();
    int c = get();
    if (c < 0) return false;
    bool negated = false;
    if (c == '~') {
        negated = true;
        c = get();
        if (c < 0) return false;
    }
    if (c != 'x') {
        putBack();
        return false;
    }
    std::int64_t d = 0;
    std::size_t digits = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        // Growth stops once the value is beyond the 32-bit range, so a long run of digits cannot
        // overflow. 2147483647 followed by a 0 gives 21474836470, further digits are dropped, and
        // the range test below refuses it.
        if (d <= std::numeric_limits<std::int32_t>::max()) d = d * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    if (digits == 0) {
        fail("c error: a variable without a number");
        return false;
    }
    if (d < 1 || d > nbVars) {
        PBL::log_e(std::to_string(d));
        fail("c error: a variable number outside the header's variable count");
        return false;
    }
    largestUsed = std::max<std::int64_t>(largestUsed, d);
    lits.push_back(negated ? -static_cast<int>(d) : static_cast<int>(d));
    return true;
}

template <typename Callback>
void SimpleParser<Callback>::parse() {
    if (!opened) return;
    readMetaData();
    if (!cb.ok) {
        PBL::log_e("c error during parsing .. stoped");
        return;
    }
    skipComments();
    readObjective();
    std::int64_t count = 0;
    while (good() && cb.ok) {
        skipSpaces();
        if (!good()) break;
        if (forms.header_optional && text[pos] == '*') {
            // A comment line, maybe indented; rows may follow after blanks.
            skipComments();
            continue;
        }
        if (text[pos] == '*') skipComments();
        if (!good()) break;
        if (forms.objective_on_any_line && text[pos] == 'm') {
            readObjective();
            continue;
        }
        readConstraint();
        // Counts rows as the file has them, without the clauses added for products.
        ++count;
    }
    if (cb.ok && forms.any_names) {
        // Each term holds one literal in this form, so there are no fresh variables and the names
        // alone give the count.
        cb.maxVarId = static_cast<std::int64_t>(firstNamed.size());
    } else if (cb.ok) {
        // This mismatch is just logged; the file stays accepted.
        if (count != nbConstraints) PBL::log_e("c warning: number of constraints header dismatch");
        // A variable above the header's count is refused; fewer is read as written.
        if (largestUsed != nbVars)
            PBL::log_e("c warning: line 1: the header says #variable= " + std::to_string(nbVars) +
                       ", but the file uses " + std::to_string(largestUsed) + " variables");
    } else {
        PBL::log_e("c error during parsing .. stoped");
    }
}

// The member templates are defined in this source file, so another callback type needs its own
// instantiation here to link.
template class SimpleParser<DefaultCallback>;

std::vector<PBL::PBConstraint> PBParser::parseFile(std::string const& fileName) {
    ok = true;
    SimpleParser<DefaultCallback> parser(fileName.c_str(), forms);
    parser.parse();
    DefaultCallback& cb = parser.callback();
    ok = cb.ok;
    error = cb.error;
    unreadable = cb.unreadable;
    // The remaining results are set just for an accepted file; after a refusal their getters still
    // return those of an earlier reading.
    if (!ok) return {};
    maxVarId = cb.maxVarId;
    hasObjective = cb.hasObjective;
    if (hasObjective) objective = cb.objective;
    // Copied into strings because the parser's names are views into its text, which ends with this
    // call.
    variablesInOrder = parser.variablesInOrder();
    // cb refers to a member of the parser, so without the move the whole list would be copied.
    return std::move(cb.constraints);
}
