// The LP file reader: the text is cut into raw tokens (words, numbers and
// operator characters) with a look-ahead of three, the raw tokens become
// processed tokens (section keywords, names, labels, signed constants,
// comparisons, brackets), the processed tokens are split into sections, and
// the sections are parsed in a fixed order into the reader's Model.
//
// Numbers are read with from_chars, never through the locale. The words
// "inf" and "infinity" (any case) are numbers only as whole words, so a name
// such as inflow stays one name; a number that is not a number (nan) is
// refused.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "formats/words/format_words.h"
#include "solvers/linh/io/HgFileText.h"
#include "solvers/linh/io/HgLpFileModel.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::lp_file {
namespace {

// Serves the one case in which no line can be named: the Reader constructor calls it when the file
// does not open. Faults in the text go through failAt instead.
[[noreturn]] void fail() { throw std::invalid_argument(kLpReadFailure); }

// A fault of the text at `line` (counted from 1): the message names the line
// and, when given, what the reader does not take there.
[[noreturn]] void failAt(int line, const char* what = nullptr, int pos = 0) {
    std::string message = "LP file line " + std::to_string(line);
    if (pos > 0) message += ", position " + std::to_string(pos);
    message += ": ";
    message += what != nullptr ? what : "the text does not follow the LP format";
    throw std::invalid_argument(message);
}

// One kind for a single operator character. Two-character signs arrive as two raw tokens, so "<="
// is kLess then kEqual, and processtokens joins them. As blanks are dropped before that, "< ="
// reads the same way.
enum class RawTokenKind : int {
    kNone = 0,
    kWord = 1,
    kNumber = 2,
    kLess = 3,
    kGreater = 4,
    kEqual = 5,
    kColon = 6,
    kEndOfFile = 8,
    kBracketOpen = 9,
    kBracketClose = 10,
    kPlus = 11,
    kMinus = 12,
    kHat = 13,
    kSlash = 14,
    kAsterisk = 15,
};

// The three slots of the look-ahead window hold these records and are refilled in place. `value`
// is set for kNumber alone and may hold a leftover for other kinds, so test `kind` before reading
// it.
struct RawToken {
    RawTokenKind kind = RawTokenKind::kNone;
    std::string text;
    double value = 0.0;
    // The line the token stands on, and where on it it begins (from 1).
    int line = 0;
    int pos = 0;

    bool is(RawTokenKind k) const { return kind == k; }
};

enum class LpSectionKeyword : int {
    kNone = 0,
    kMinimize = 1,
    kMaximize = 2,
    kConstraints = 3,
    kBounds = 4,
    kGeneral = 5,
    kBinary = 6,
    kSemi = 7,
    kSos = 8,
    kEnd = 9,
};

// Plus, minus and colon have no kind here. A sign is folded into the constant or bracket that
// follows it, and a colon into the label or SOS type before it, so the section parsers do not meet
// them.
enum class ProcessedTokenType : int {
    kNone = 0,
    kSectionKeyword = 1,
    kVariable = 2,
    kLabel = 3,
    kConstant = 4,
    kFree = 5,
    kBracketOpen = 6,
    kBracketClose = 7,
    kComparison = 8,
    kSlash = 10,
    kAsterisk = 11,
    kHat = 12,
    kSosType = 13,
};

enum class LpComparisonType : int {
    kLessEqual = 0,
    kLess = 1,
    kEqual = 2,
    kGreater = 3,
    kGreaterEqual = 4,
};

enum class SosType : int { kSos1 = 0, kSos2 = 1 };

// `type` decides which other field counts: `keyword` for a section title, `comparison` for a
// relation sign, `sos` for an SOS type, `name` for a column, label or kFree, and `value` for a
// constant. For kBracketOpen, `value` is the sign (1 or -1) before the bracket.
struct ProcessedToken {
    ProcessedTokenType type = ProcessedTokenType::kNone;
    LpSectionKeyword keyword = LpSectionKeyword::kNone;
    LpComparisonType comparison = LpComparisonType::kLessEqual;
    SosType sos = SosType::kSos1;
    double value = 0.0;
    std::string name;
    int line = 0;
    int pos = 0;
    // A constant written with two signs ("- -3"): a term's sign and its
    // coefficient's, which a bound's single number cannot have.
    bool two_signs = false;

    bool is(ProcessedTokenType t) const { return type == t; }
};

// The titles of the format's table, a title of two words by both ("subject
// to"). Semi-integer columns are written as semi-continuous and general.
const std::unordered_map<std::string, LpSectionKeyword>& sectionKeywords() {
    // Built once, on the first call, and shared by later calls; the language makes the
    // initialisation of a local static safe between threads.
    static const std::unordered_map<std::string, LpSectionKeyword> map = [] {
        using zb::format_words::lp_section;
        std::unordered_map<std::string, LpSectionKeyword> words;
        for (const zb::format_words::lp_title& title : zb::format_words::c_lp_titles) {
            LpSectionKeyword keyword = LpSectionKeyword::kNone;
            switch (title.section) {
                case lp_section::maximize: keyword = LpSectionKeyword::kMaximize; break;
                case lp_section::minimize: keyword = LpSectionKeyword::kMinimize; break;
                case lp_section::constraints: keyword = LpSectionKeyword::kConstraints; break;
                case lp_section::bounds: keyword = LpSectionKeyword::kBounds; break;
                // Integers and generals share one keyword, so splittokens sees them as the same
                // section. Standing next to each other they merge into one range; with another
                // filled section between them the second is refused as given before.
                case lp_section::integers:
                case lp_section::generals: keyword = LpSectionKeyword::kGeneral; break;
                case lp_section::binaries: keyword = LpSectionKeyword::kBinary; break;
                case lp_section::semi_continuous: keyword = LpSectionKeyword::kSemi; break;
                // This `continue` belongs to the loop over the titles, not to the switch: the
                // title is passed over and gets no entry in the map.
                case lp_section::semi_integer: continue;
                case lp_section::sos: keyword = LpSectionKeyword::kSos; break;
                case lp_section::end: keyword = LpSectionKeyword::kEnd; break;
            }
            std::string text(title.word);
            // Two words are joined by a single blank, the same form that processWord builds from
            // two neighbouring raw words before it looks them up. Both sides must keep this form
            // or two-word titles are no longer found.
            if (!title.second.empty()) text += " " + std::string(title.second);
            words.emplace(text, keyword);
        }
        return words;
    }();
    return map;
}

// The lookup is exact in case and spelling. processWord passes lowered text when it looks for a
// title, and the text as written when it tests for a label.
LpSectionKeyword findKeyword(const std::string& text) {
    const auto& map = sectionKeywords();
    const auto it = map.find(text);
    return it == map.end() ? LpSectionKeyword::kNone : it->second;
}

std::string lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 have where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The characters that end a name. A ';' is not among them: it starts a comment only where a token
// would begin, so "x;y" is one name, while "x\y" is the name x and a comment.
bool isWordEnd(char c) {
    switch (c) {
        case '\t':
        case '\n':
        case '\\':
        case ':':
        case '+':
        case '<':
        case '>':
        case '^':
        case '=':
        case ' ':
        case '/':
        case '-':
        case '*':
        case '[':
        case ']': return true;
        default: return false;
    }
}

// The number at the start of [first, last): the characters it takes (0 when
// none). Decimal numbers with optional fraction and exponent, and hexadecimal
// integers written with a 0x prefix.
size_t readNumber(const char* first, const char* last, double& value) {
    // from_chars takes no 0x prefix, so it is stepped over by hand. When no hexadecimal digit
    // follows, the decimal branch below takes the "0" alone: "0xg" becomes the number 0 and then
    // the word xg.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        const auto [ptr, ec] = std::from_chars(first + 2, last, value, std::chars_format::hex);
        if (ec == std::errc() && ptr > first + 2) return static_cast<size_t>(ptr - first);
    }
    const char c = *first;
    // from_chars on its own would also accept a minus sign and the words inf and nan. This test
    // keeps signs for processSign and leaves words, such as the name inflow, to the word branch of
    // readnexttoken.
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return 0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large: an infinity of the number's sign; too small: zero.
        value = 0.0;
        for (const char* p = first; p < ptr; p++)
            if (*p == 'e' || *p == 'E') {
                int exponent = 0;
                // from_chars for integers refuses a leading plus, so it is skipped. "1e+400" gives
                // exponent 400 and an infinity; "1e-400" gives -400 and zero.
                std::from_chars(p + (p[1] == '+' ? 2 : 1), ptr, exponent);
                value = exponent > 0 ? kHgInf : 0.0;
                break;
            }
        return static_cast<size_t>(ptr - first);
    }
    // Reached with a lone "." or a dot before a letter: no number is taken, and the caller reads
    // the characters as a word.
    if (ec != std::errc()) return 0;
    return static_cast<size_t>(ptr - first);
}

using TokenIt = std::vector<ProcessedToken>::iterator;

// Works on one file, once: the constructor opens it and read() uses up the stream. The stages hand
// on their results through members: window_ feeds processed_, ranges_ points into processed_, and
// the section parsers fill model_.
class Reader {
public:
    explicit Reader(const std::string& filename)
        : file_name_(filename), file_(filename, std::ios::in | std::ios::binary) {
        if (!file_.is_open()) fail();
        skipByteOrderMark(file_);
    }

    Model read() {
        line_pos_ = 0;
        // The window must be full before processtokens looks at it. readnexttoken returns false
        // for each blank, comment or line change it steps over, so it is called until a slot holds
        // a token. Slots past the end of the text become kEndOfFile.
        for (RawToken& token : window_)
            while (!readnexttoken(token)) {}
        processtokens();
        // Swapping with an empty string gives the buffer back, which clear() need not do. The
        // checks that follow use last_text_, which holds its own copy.
        std::string().swap(line_);
        checkStartAndEnd();
        splittokens();
        processsections();
        // The tokens can outweigh the finished model for a large file, so their memory is released
        // before the model is copied out. ranges_ still holds indexes into them and must not be
        // used after this.
        std::vector<ProcessedToken>().swap(processed_);
        // Returning a member copies it, but the copy holds the same shared records for columns and
        // rows, so it stays valid when the Reader is destroyed.
        return model_;
    }

private:
    // Fills `token` (true) or skips blanks, a comment or a line end (false).
    bool readnexttoken(RawToken& token) {
        // Also true on the very first call, as line_ starts empty. At the end of the text line_ is
        // left empty again, so a further call comes back here and yields another kEndOfFile.
        if (line_pos_ >= line_.size()) {
            if (!getTextLine(file_, line_)) {
                token.kind = RawTokenKind::kEndOfFile;
                token.text.clear();
                token.line = line_number_;
                line_.clear();
                line_pos_ = 0;
                return true;
            }
            line_number_++;
            // The stream is opened in binary mode, so a file with CRLF line ends still has its
            // '\r' here. Left in place it would become part of the last name on the line, because
            // isWordEnd does not list it.
            if (!line_.empty() && line_.back() == '\r') line_.pop_back();
            line_pos_ = 0;
            noteTextLine();
            if (line_.empty()) return false;
        }
        const char c = line_[line_pos_];
        token.line = line_number_;
        // Taken before any character is consumed, so it is the column where the token begins.
        // processWord relies on position 1 meaning that the word starts its line.
        token.pos = static_cast<int>(line_pos_) + 1;
        switch (c) {
            case '\0': failAt(line_number_, "a NUL character");
            case '\t':
            case ' ': line_pos_++; return false;
            case '\\':
            // Moving to the end of the line drops the rest as a comment; the next call then
            // fetches a new line.
            case ';': line_pos_ = line_.size(); return false;
            case '<': return single(token, RawTokenKind::kLess);
            case '>': return single(token, RawTokenKind::kGreater);
            case '=': return single(token, RawTokenKind::kEqual);
            case ':': return single(token, RawTokenKind::kColon);
            case '[': return single(token, RawTokenKind::kBracketOpen);
            case ']': return single(token, RawTokenKind::kBracketClose);
            case '+': return single(token, RawTokenKind::kPlus);
            case '-': return single(token, RawTokenKind::kMinus);
            case '^': return single(token, RawTokenKind::kHat);
            case '/': return single(token, RawTokenKind::kSlash);
            case '*': return single(token, RawTokenKind::kAsterisk);
            default: break;
        }
        const char* first = line_.data() + line_pos_;
        const char* last = line_.data() + line_.size();
        double value = 0.0;
        // Numbers are tried before words, so "2x" is cut into the number 2 and the word x, a
        // coefficient and its column. A name can therefore not begin with a digit.
        const size_t taken = readNumber(first, last, value);
        if (taken > 0) {
            token.kind = RawTokenKind::kNumber;
            token.text.assign(first, taken);
            token.value = value;
            line_pos_ += taken;
            return true;
        }
        size_t end = line_pos_;
        while (end < line_.size() && !isWordEnd(line_[end])) end++;
        token.text.assign(line_, line_pos_, end - line_pos_);
        line_pos_ = end;
        // The switch above sees a NUL only where a token begins. Inside a word it does not end the
        // word, so it is looked for here.
        if (token.text.find('\0') != std::string::npos) failAt(line_number_, "a NUL character");
        const std::string lowered = lower(token.text);
        if (lowered == "inf" || lowered == "infinity") {
            token.kind = RawTokenKind::kNumber;
            // The value is positive; a minus before the word is a raw token of its own that
            // processSign applies. "-inf" thus becomes one constant with the value -kHgInf.
            token.value = kHgInf;
            return true;
        }
        // A number that is not a number has no meaning in a model.
        if (lowered == "nan") failAt(line_number_, "nan is no number a model can hold");
        token.kind = RawTokenKind::kWord;
        return true;
    }

    // Keeps the line just read when it holds more than blanks and a comment.
    void noteTextLine() {
        const size_t first = line_.find_first_not_of(" \t");
        if (first == std::string::npos || line_[first] == '\\') return;
        // When the line has no comment, find returns npos and substr keeps the whole line. Blanks
        // before a comment remain at the end, which is why isTitleStart trims them.
        last_text_ = line_.substr(0, line_.find('\\'));
        last_text_at_start_ = first == 0;
        last_text_line_ = line_number_;
    }

    // An empty file, a file that stops inside (or right after) a section
    // title without End, and text before the first section title (the
    // objective would be dropped) are refused; a file that only lacks End
    // is read, with a note.
    void checkStartAndEnd() {
        // Must come before front() is taken below. A file that holds nothing but blanks and
        // comments also ends here, because it gives no processed token.
        if (processed_.empty()) throw std::invalid_argument("LP file <" + file_name_ + ">: the file is empty");
        const bool has_end = std::any_of(processed_.begin(), processed_.end(), [](const ProcessedToken& token) {
            return token.is(ProcessedTokenType::kSectionKeyword) && token.keyword == LpSectionKeyword::kEnd;
        });
        model_.ends_without_end = !has_end;
        if (!has_end && last_text_at_start_ && isTitleStart(last_text_))
            failAt(last_text_line_, ("the file ends inside or right after the section title <" + last_text_ +
                                     "> without End: it is cut short")
                                        .c_str());
        const ProcessedToken& first = processed_.front();
        if (!first.is(ProcessedTokenType::kSectionKeyword))
            failAt(first.line, ("<" + (first.name.empty() ? std::string("a number") : first.name) +
                                "> is no section title: the file begins with the sense of the objective (Maximize, "
                                "Maximise, Minimize, Minimise, ...)")
                                   .c_str());
    }

    static bool isTitleStart(const std::string& line) {
        std::string text = lower(line);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
        return zb::format_words::is_lp_title_start(text);
    }

    // Returns true so that readnexttoken can hand the result straight back as "a token was
    // filled".
    bool single(RawToken& token, RawTokenKind kind) {
        token.kind = kind;
        token.text.assign(1, line_[line_pos_]);
        line_pos_++;
        return true;
    }

    void nextrawtoken(size_t n) {
        if (n < window_.size()) {
            // Moves the window forward by swaps, which pass the strings' buffers on instead of
            // copying them. With n = 1 the slots a, b, c become b, c, a, and the loop below
            // refills the last. With n = 3 nothing is swapped and all three are refilled. The
            // callers pass 1 to 3.
            for (size_t i = 0; i + n < window_.size(); i++) std::swap(window_[i], window_[i + n]);
        }
        for (size_t i = window_.size() - std::min(n, window_.size()); i < window_.size(); i++)
            while (!readnexttoken(window_[i])) {}
    }

    void emit(ProcessedTokenType type) {
        processed_.emplace_back();
        processed_.back().type = type;
        // Line and position come from window_[0], so a token has to be emitted before nextrawtoken
        // moves on. A constant from processSign is emitted after its sign was consumed and so
        // carries the place of the number or name, not of the sign.
        processed_.back().line = window_[0].line;
        processed_.back().pos = window_[0].pos;
    }

    // The line of the token being read, for the checks of the sections.
    void lpassert(bool condition, const char* what = nullptr) const {
        // Names the line in at_line_, so processtokens and the section parsers must keep that up
        // to date, the latter through track(). Without `what` the message is failAt's general one.
        if (!condition) failAt(at_line_, what);
    }
    void track(TokenIt it, TokenIt end) {
        // At the end of a section the former line is kept, so a row cut off there is reported at
        // its last tracked token.
        if (it != end) at_line_ = it->line;
    }
    void emitName(ProcessedTokenType type, const std::string& name) {
        emit(type);
        processed_.back().name = name;
    }
    void emitConstant(double value) {
        emit(ProcessedTokenType::kConstant);
        processed_.back().value = value;
    }
    void emitKeyword(LpSectionKeyword keyword) {
        emit(ProcessedTokenType::kSectionKeyword);
        processed_.back().keyword = keyword;
    }
    // "[" carries the sign written before it, which scales every term of
    // the bracketed part: "x - [ 2 x ^ 2 ] / 2" is x - x^2.
    void emitBracketOpen(double sign) {
        emit(ProcessedTokenType::kBracketOpen);
        processed_.back().value = sign;
    }
    void emitComparison(LpComparisonType comparison) {
        emit(ProcessedTokenType::kComparison);
        processed_.back().comparison = comparison;
    }

    void processtokens() {
        // The references name slots of the fixed array, not tokens: after nextrawtoken, w0 is the
        // next token. Each pass must consume at least one raw token or throw, otherwise the loop
        // would not end.
        RawToken& w0 = window_[0];
        RawToken& w1 = window_[1];
        RawToken& w2 = window_[2];
        while (!w0.is(RawTokenKind::kEndOfFile)) {
            at_line_ = w0.line;
            if (w0.is(RawTokenKind::kSlash) && w1.is(RawTokenKind::kAsterisk)) {
                // A block comment, up to the first "*" directly followed by "/".
                while (!w0.is(RawTokenKind::kEndOfFile) &&
                       !(w0.is(RawTokenKind::kAsterisk) && w1.is(RawTokenKind::kSlash)))
                    nextrawtoken(1);
                if (!w0.is(RawTokenKind::kEndOfFile)) nextrawtoken(2);
                continue;
            }
            if (w0.is(RawTokenKind::kWord)) {
                processWord();
                continue;
            }
            if (w0.is(RawTokenKind::kNumber)) {
                // A number before a colon is a label, so rows may be numbered: in "12: x + y <= 3"
                // the row is named 12. The label takes the text as written, not the value.
                if (w1.is(RawTokenKind::kColon)) {
                    emitName(ProcessedTokenType::kLabel, w0.text);
                    nextrawtoken(2);
                    continue;
                }
                lpassert(!w1.is(RawTokenKind::kBracketOpen));
                emitConstant(w0.value);
                nextrawtoken(1);
                continue;
            }
            switch (w0.kind) {
                case RawTokenKind::kLess:
                case RawTokenKind::kGreater: {
                    const bool less = w0.is(RawTokenKind::kLess);
                    if (w1.is(RawTokenKind::kEqual)) {
                        emitComparison(less ? LpComparisonType::kLessEqual : LpComparisonType::kGreaterEqual);
                        nextrawtoken(2);
                    } else {
                        // A strict sign reads as its wide one: the model
                        // cannot tell them apart in doubles.
                        emitComparison(less ? LpComparisonType::kLessEqual : LpComparisonType::kGreaterEqual);
                        nextrawtoken(1);
                    }
                    continue;
                }
                case RawTokenKind::kEqual:
                    // Refused here by name; read on, the pair would give two comparisons in a row,
                    // and the section parser would complain about a missing number instead.
                    lpassert(!w1.is(RawTokenKind::kLess) && !w1.is(RawTokenKind::kGreater),
                             "the relation signs =< and => are not supported (write <= or >=)");
                    emitComparison(LpComparisonType::kEqual);
                    nextrawtoken(1);
                    continue;
                case RawTokenKind::kBracketOpen:
                    emitBracketOpen(1.0);
                    nextrawtoken(1);
                    continue;
                case RawTokenKind::kBracketClose:
                    emit(ProcessedTokenType::kBracketClose);
                    nextrawtoken(1);
                    continue;
                case RawTokenKind::kSlash:
                    emit(ProcessedTokenType::kSlash);
                    nextrawtoken(1);
                    continue;
                case RawTokenKind::kAsterisk:
                    emit(ProcessedTokenType::kAsterisk);
                    nextrawtoken(1);
                    continue;
                case RawTokenKind::kHat:
                    emit(ProcessedTokenType::kHat);
                    nextrawtoken(1);
                    continue;
                case RawTokenKind::kPlus:
                case RawTokenKind::kMinus: processSign(); continue;
                // What gets here is a colon with no word or number before it, as at the start of a
                // line. The throw also keeps the loop from turning on the same token.
                default: lpassert(false, "a character the LP format does not take");
            }
        }
        (void)w2;
    }

    // True when the last token read is a number or sign of a term (not the
    // right side of a comparison).
    bool followsCoefficient() const {
        // In "2 free" the last token is the constant 2 with no comparison before it, so the word
        // is a column. In "x >= 1 end" the constant 1 stands after a comparison, so "end" can
        // still be a title. A lone sign counts too, since processSign emits it as 1 or -1.
        const size_t n = processed_.size();
        if (n == 0 || !processed_[n - 1].is(ProcessedTokenType::kConstant)) return false;
        return n < 2 || !processed_[n - 2].is(ProcessedTokenType::kComparison);
    }

    // A word that is no title and no label: a column's name, or "free".
    void processName(const std::string& word) {
        if (window_[1].is(RawTokenKind::kColon)) {
            processLabelOrSos(word);
            return;
        }
        // "free" after a name makes that column free ("x free"); anywhere
        // else it is a column's name, as modelling packages write it.
        const bool after_name = !processed_.empty() && processed_.back().is(ProcessedTokenType::kVariable);
        // `word` is lowered for the test, but the name is stored as written, so column names keep
        // their case. A kFree token carries its text as well, which lets processKindSection still
        // read it as a column's name.
        emitName(word == "free" && after_name ? ProcessedTokenType::kFree : ProcessedTokenType::kVariable,
                 window_[0].text);
        nextrawtoken(1);
    }

    void processWord() {
        RawToken& w0 = window_[0];
        RawToken& w1 = window_[1];
        RawToken& w2 = window_[2];
        // Tested before the titles, so a row may bear the name of a section: a title word, spelled
        // as in the table, with a colon after it is a label and opens nothing.
        if (findKeyword(w0.text) != LpSectionKeyword::kNone && w1.is(RawTokenKind::kColon)) {
            emitName(ProcessedTokenType::kLabel, w0.text);
            nextrawtoken(2);
            return;
        }
        const std::string word = lower(w0.text);
        // A word after a term's coefficient or sign is that term's column,
        // also a section word ("obj: 2 free + 3 bound + st + end"), unless it
        // begins its line: as every LP reader of the system reads it.
        if (w0.pos != 1 && followsCoefficient()) {
            processName(word);
            return;
        }
        // A '-' ends a word, so "semi-continuous" comes as three raw tokens and is joined again
        // here. When the joined text is no title, as in "x - y", nothing is consumed and the word
        // is treated by itself.
        if (w1.is(RawTokenKind::kMinus) && w2.is(RawTokenKind::kWord)) {
            const LpSectionKeyword keyword = findKeyword(word + "-" + lower(w2.text));
            if (keyword != LpSectionKeyword::kNone) {
                emitKeyword(keyword);
                nextrawtoken(3);
                return;
            }
        }
        if (w1.is(RawTokenKind::kWord)) {
            // Pairs are tried before single words, so that the second word of "subject to" is not
            // left over as a column name. Raw tokens do not mark line ends, so the two words may
            // also stand on two lines.
            const std::string pair = word + " " + lower(w1.text);
            lpassert(pair != "lazy constraints", "the section Lazy Constraints is not supported");
            lpassert(pair != "user cuts", "the section User Cuts is not supported");
            const LpSectionKeyword keyword = findKeyword(pair);
            if (keyword != LpSectionKeyword::kNone) {
                emitKeyword(keyword);
                nextrawtoken(2);
                return;
            }
        }
        const LpSectionKeyword keyword = findKeyword(word);
        if (keyword != LpSectionKeyword::kNone) {
            emitKeyword(keyword);
            nextrawtoken(1);
            return;
        }
        processName(word);
    }

    // A word before a colon: a label, or an SOS type ("s1::").
    void processLabelOrSos(const std::string& word) {
        if (window_[2].is(RawTokenKind::kColon)) {
            // Two colons are accepted after s1 or s2 alone, in either case, as the word arrives
            // lowered. Any other word before "::" is refused.
            lpassert(word.size() == 2 && word[0] == 's' && (word[1] == '1' || word[1] == '2'));
            emit(ProcessedTokenType::kSosType);
            processed_.back().sos = word[1] == '1' ? SosType::kSos1 : SosType::kSos2;
            nextrawtoken(3);
            return;
        }
        emitName(ProcessedTokenType::kLabel, window_[0].text);
        nextrawtoken(2);
    }

    void processSign() {
        double sign = window_[0].is(RawTokenKind::kPlus) ? 1.0 : -1.0;
        nextrawtoken(1);
        bool two_signs = false;
        if (window_[0].is(RawTokenKind::kPlus) || window_[0].is(RawTokenKind::kMinus)) {
            // Two signs multiply: "- -3" gives the constant 3 and "+ -3" gives -3. A third sign
            // matches no branch below and is refused.
            if (window_[0].is(RawTokenKind::kMinus)) sign = -sign;
            two_signs = true;
            nextrawtoken(1);
        }
        const RawToken& w0 = window_[0];
        if (w0.is(RawTokenKind::kNumber)) {
            emitConstant(sign * w0.value);
            processed_.back().two_signs = two_signs;
            nextrawtoken(1);
            // A number before "[" would be read as a constant of its own, as
            // it is without a sign.
            lpassert(!window_[0].is(RawTokenKind::kBracketOpen));
        } else if (w0.is(RawTokenKind::kBracketOpen)) {
            emitBracketOpen(sign);
            nextrawtoken(1);
        } else if (w0.is(RawTokenKind::kWord)) {
            // The word is not consumed: "- x" emits the constant -1, and the main loop then reads
            // x. followsCoefficient sees that constant, which is how a column named like a section
            // word is still taken as a column.
            emitConstant(sign);
        } else if (w0.is(RawTokenKind::kGreater)) {
            inner_log_w("File appears to contain indicator constraints: cannot currently be handled by LINH System");
            failAt(w0.line, "indicator constraints (->) are not supported");
        } else {
            failAt(w0.line, "a sign stands before no number, name or bracket");
        }
    }

    // Notes for each filled section the half-open index range of its tokens, without the title.
    // "Maximize x Subject To x <= 4 End" gives seven tokens, 0 to 6, and the ranges [1, 2) and [3,
    // 6). An empty section gets no range, so its parser finds nothing to do.
    void splittokens() {
        LpSectionKeyword open = LpSectionKeyword::kNone;
        bool started = false;
        for (size_t i = 0; i < processed_.size(); i++) {
            if (!processed_[i].is(ProcessedTokenType::kSectionKeyword)) continue;
            const LpSectionKeyword k = processed_[i].keyword;
            if (started && open != k) {
                ranges_[open].second = i;
                started = false;
            }
            const bool empty = i + 1 == processed_.size() || processed_[i + 1].is(ProcessedTokenType::kSectionKeyword);
            if (empty) {
                // A repeated title with nothing behind it closes the open section just before
                // itself, so that title stays outside the range.
                if (started && open == k) {
                    lpassert(!(i + 1 < processed_.size() && processed_[i + 1].keyword == k));
                    ranges_[open].second = i;
                    started = false;
                }
                continue;
            }
            // The same title again, with text after it, continues the open range and stays inside
            // it as a token. processKindSection steps over such a token; the parsers of the
            // objective, rows and bounds refuse it.
            if (started && open == k) continue;
            at_line_ = processed_[i].line;
            lpassert(ranges_.find(k) == ranges_.end(), "a section that was given before");
            // Both ends start at the first token after the title; the second is moved when the
            // section closes.
            ranges_[k] = {i + 1, i + 1};
            open = k;
            started = true;
        }
        // A file without End closes its last section at its end.
        if (started) ranges_[open].second = processed_.size();
    }

    // Returns false, leaving both iterators as they were, for a section that is absent or empty.
    // The iterators point into processed_, which must not grow while the sections are parsed.
    bool range(LpSectionKeyword k, TokenIt& begin, TokenIt& end) {
        const auto it = ranges_.find(k);
        if (it == ranges_.end()) return false;
        begin = processed_.begin() + static_cast<std::ptrdiff_t>(it->second.first);
        end = processed_.begin() + static_cast<std::ptrdiff_t>(it->second.second);
        return true;
    }

    void processsections() {
        lpassert(ranges_.find(LpSectionKeyword::kNone) == ranges_.end());
        // The order matters. Objective and rows come first, so columns are numbered by their first
        // appearance there. Bounds must be known before Binary narrows them, and General must have
        // run before the semi-continuous section, which turns its columns into semi-integer ones.
        processobjsec();
        processconsec();
        processboundssec();
        processgensec();
        processbinsec();
        processsemisec();
        processsossec();
        // End receives a range only when something other than a title follows it, so this refuses
        // text after End.
        lpassert(ranges_.find(LpSectionKeyword::kEnd) == ranges_.end());
    }

    // The first mention of a name, in whichever section, creates the column as continuous with
    // bounds 0 to infinity. Its index is taken before it is appended and so equals its position.
    // Names differ by case, and later mentions return the same record.
    std::shared_ptr<Variable> getvarbyname(const std::string& name) {
        const auto it = variables_by_name_.find(name);
        if (it != variables_by_name_.end()) return it->second;
        auto variable = std::make_shared<Variable>();
        variable->name = name;
        variable->index = static_cast<int>(model_.variables.size());
        variables_by_name_.emplace(name, variable);
        model_.variables.push_back(variable);
        return variable;
    }

    // Looks n tokens ahead without passing `end`; n = 0 tests the current token. The comparison
    // with the remaining length must come first.
    static bool at(TokenIt it, TokenIt end, size_t n, ProcessedTokenType type) {
        return static_cast<size_t>(end - it) > n && (it + static_cast<std::ptrdiff_t>(n))->is(type);
    }

    void parseexpression(TokenIt& it, TokenIt end, Expression& expr, bool is_objective) {
        using T = ProcessedTokenType;
        // Reads an optional label and then terms, and leaves `it` on the first token that is no
        // part of them; the caller decides whether that token may stand there. "c1: 2 x - y + 3"
        // gives the name c1, the terms 2 x and -1 y, and the constant 3. A column named twice
        // gives two terms.
        if (it != end && it->is(T::kLabel)) {
            expr.name = it->name;
            ++it;
        }
        while (it != end) {
            track(it, end);
            if (it->is(T::kConstant)) {
                // A number is a coefficient when a name follows it and a constant otherwise. The
                // constant stays in the expression: "x + 3 <= 5" gives constant 3 and upper limit
                // 5, not 2.
                if (at(it, end, 1, T::kVariable)) {
                    expr.linear_terms.push_back({getvarbyname((it + 1)->name), it->value});
                    it += 2;
                } else {
                    expr.constant += it->value;
                    ++it;
                }
            } else if (it->is(T::kVariable)) {
                expr.linear_terms.push_back({getvarbyname(it->name), 1.0});
                ++it;
            } else if (it->is(T::kBracketOpen)) {
                const double sign = it->value;
                ++it;
                parseQuadratic(it, end, expr, is_objective, sign);
            } else {
                break;
            }
        }
    }

    void parseQuadratic(TokenIt& it, TokenIt end, Expression& expr, bool is_objective, double sign) {
        using T = ProcessedTokenType;
        // Takes "3 x ^ 2", "x ^ 2", "3 x * y" and "x * y". A sign inside the bracket is already
        // part of a constant, so "- x ^ 2" matches the first form with -1.
        while (it != end && !it->is(T::kBracketClose)) {
            if (at(it, end, 0, T::kConstant) && at(it, end, 1, T::kVariable) && at(it, end, 2, T::kHat) &&
                at(it, end, 3, T::kConstant)) {
                // The only exponent taken is 2. A square is stored as a product of the column with
                // itself, both pointers naming one record.
                lpassert((it + 3)->value == 2.0);
                auto v = getvarbyname((it + 1)->name);
                expr.quadratic_terms.push_back({v, v, sign * it->value});
                it += 4;
            } else if (at(it, end, 0, T::kVariable) && at(it, end, 1, T::kHat) && at(it, end, 2, T::kConstant)) {
                lpassert((it + 2)->value == 2.0);
                auto v = getvarbyname(it->name);
                expr.quadratic_terms.push_back({v, v, sign});
                it += 3;
            } else if (at(it, end, 0, T::kConstant) && at(it, end, 1, T::kVariable) && at(it, end, 2, T::kAsterisk) &&
                       at(it, end, 3, T::kVariable)) {
                auto first = getvarbyname((it + 1)->name);
                auto second = getvarbyname((it + 3)->name);
                expr.quadratic_terms.push_back({first, second, sign * it->value});
                it += 4;
            } else if (at(it, end, 0, T::kVariable) && at(it, end, 1, T::kAsterisk) && at(it, end, 2, T::kVariable)) {
                auto first = getvarbyname(it->name);
                auto second = getvarbyname((it + 2)->name);
                expr.quadratic_terms.push_back({first, second, sign});
                it += 3;
            } else {
                // Another form, such as the linear term in "[ 2 x ]", ends the loop before the
                // bracket closes, and the check below then refuses the text.
                break;
            }
        }
        if (!is_objective) {
            lpassert(it != end && it->is(T::kBracketClose));
            ++it;
            return;
        }
        // An objective's bracket must be followed by "/ 2", while a row's has no divisor. The
        // halving is required but not applied: "- [ 2 x ^ 2 ] / 2" stores the coefficient -2. The
        // length is tested first, so the look-ahead stays inside the section.
        lpassert(end - it >= 3 && it->is(T::kBracketClose) && (it + 1)->is(T::kSlash) && (it + 2)->is(T::kConstant) &&
                 (it + 2)->value == 2.0);
        it += 3;
    }

    void processobjsec() {
        model_.objective = std::make_shared<Expression>();
        TokenIt begin, end;
        if (range(LpSectionKeyword::kMinimize, begin, end)) {
            model_.sense = LpObjSense::kMinimize;
        } else if (range(LpSectionKeyword::kMaximize, begin, end)) {
            model_.sense = LpObjSense::kMaximize;
        } else {
            // Without an objective section the model keeps an empty expression and the sense
            // kMinimize.
            return;
        }
        parseexpression(begin, end, *model_.objective, true);
        // parseexpression advanced `begin`; anything it left over is refused. "Maximize x >= 2"
        // stops at the ">=".
        lpassert(begin == end);
    }

    void processconsec() {
        TokenIt it, end;
        if (!range(LpSectionKeyword::kConstraints, it, end)) return;
        std::unordered_map<std::string, int> row_names;
        while (it != end) {
            track(it, end);
            auto constraint = std::make_shared<Constraint>();
            const int row_line = it->line;
            parseexpression(it, end, *constraint->expression, false);
            // Two rows of one name cannot be told apart in the model.
            const std::string& row_name = constraint->expression->name;
            // emplace reports false when the name is already there. Rows without a label are not
            // compared, so there may be several of them.
            if (!row_name.empty() && !row_names.emplace(row_name, row_line).second)
                failAt(row_line, ("row name <" + row_name + "> is given to a second row").c_str());
            track(it, end);
            lpassert(it != end && it->is(ProcessedTokenType::kComparison), "a row without its relation sign");
            const LpComparisonType comparison = it->comparison;
            ++it;
            track(it, end);
            // The left side holds the terms and the right side one number. "1 <= x + y <= 5" is
            // refused here: 1 is read as the constant of the left side, and x stands where the
            // number must be.
            lpassert(it != end && it->is(ProcessedTokenType::kConstant), "a row whose right side is no number");
            const double rhs = it->value;
            ++it;
            // A number or a sign right after the right side on its line
            // ("<= 1.2.3", "<= 3 + 1") would begin a row of its own.
            if (it != end && it->line == (it - 1)->line &&
                (it->is(ProcessedTokenType::kConstant) || it->is(ProcessedTokenType::kComparison)))
                failAt(it->line, "the right side of a row is one number, and text follows it", it->pos);
            // A new row is open on both sides, and each sign closes the side it concerns: "<= 4"
            // leaves the lower limit at minus infinity, and "= 4" sets both to 4.
            switch (comparison) {
                case LpComparisonType::kLessEqual: constraint->upper = rhs; break;
                case LpComparisonType::kEqual:
                    constraint->lower = rhs;
                    constraint->upper = rhs;
                    break;
                case LpComparisonType::kGreaterEqual: constraint->lower = rhs; break;
                default: lpassert(false, "a strict relation sign < or > is not supported");
            }
            model_.constraints.push_back(constraint);
        }
    }

    void processboundssec() {
        using T = ProcessedTokenType;
        using C = LpComparisonType;
        TokenIt it, end;
        if (!range(LpSectionKeyword::kBounds, it, end)) return;
        // The whole section is searched before any bound is applied. In a row "- -3 x" is a valid
        // term, so the tokenizer cannot refuse the two signs itself and only marks them.
        for (TokenIt token = it; token != end; ++token) {
            if (token->is(T::kConstant) && token->two_signs)
                failAt(token->line, "a bound's number has one sign at most", token->pos);
        }
        while (it != end) {
            track(it, end);
            if (at(it, end, 0, T::kVariable) && at(it, end, 1, T::kFree)) {
                auto v = getvarbyname(it->name);
                v->lower = -kHgInf;
                v->upper = kHgInf;
                it += 2;
                continue;
            }
            // The five-token form has to be tried before the three-token one: otherwise "0 <= x <=
            // 4" would be taken as "0 <= x", and "<= 4" would be left over.
            if (at(it, end, 0, T::kConstant) && at(it, end, 1, T::kComparison) && at(it, end, 2, T::kVariable) &&
                at(it, end, 3, T::kComparison) && at(it, end, 4, T::kConstant)) {
                // Both signs must point the same way, from the lower to the upper number; "4 >= x
                // >= 0" is refused.
                lpassert((it + 1)->comparison == C::kLessEqual && (it + 3)->comparison == C::kLessEqual);
                auto v = getvarbyname((it + 2)->name);
                v->lower = it->value;
                v->upper = (it + 4)->value;
                it += 5;
                continue;
            }
            if (!(end - it >= 3 && (it + 1)->is(T::kComparison))) {
                // What follows a bound on its line is no bound of its own.
                const bool after_bound =
                    it != processed_.begin() && (it - 1)->line == it->line && !(it - 1)->is(T::kSectionKeyword);
                failAt(it->line, after_bound ? zb::format_words::c_lp_text_after_bound
                                             : "a bound has no relation sign (<=, >= or =)");
            }
            const C comparison = (it + 1)->comparison;
            lpassert(comparison != C::kLess && comparison != C::kGreater);
            if (it->is(T::kVariable) && (it + 2)->is(T::kConstant)) {
                auto v = getvarbyname(it->name);
                const double value = (it + 2)->value;
                // The tests are written as "not the other sign" so that "=" passes both: "x = 3"
                // sets both bounds to 3, while "x >= 2" sets the lower one and leaves the upper as
                // it was. A later bound on the same side replaces an earlier one.
                if (comparison != C::kGreaterEqual) v->upper = value;
                if (comparison != C::kLessEqual) v->lower = value;
            } else if (it->is(T::kConstant) && (it + 2)->is(T::kVariable)) {
                auto v = getvarbyname((it + 2)->name);
                const double value = it->value;
                // The mirror of the branch above, because the number stands on the left: "3 <= x"
                // sets the lower bound to 3.
                if (comparison != C::kGreaterEqual) v->lower = value;
                if (comparison != C::kLessEqual) v->upper = value;
            } else {
                lpassert(false, "a bound relates a name to a number, and two names or two numbers stand in it");
            }
            it += 3;
        }
    }

    // `apply(variable, line)` for every name of the section.
    template <typename Apply>
    void processKindSection(LpSectionKeyword keyword, Apply apply) {
        TokenIt it, end;
        if (!range(keyword, it, end)) return;
        for (; it != end; ++it) {
            track(it, end);
            // A title repeated directly after its own section lies inside the range (see
            // splittokens) and is stepped over.
            if (it->is(ProcessedTokenType::kSectionKeyword) && it->keyword == keyword) continue;
            // kFree is taken as a name too: after another name, a column called free arrives with
            // that type. A name not met before is created here as a new column.
            lpassert(it->is(ProcessedTokenType::kVariable) || it->is(ProcessedTokenType::kFree),
                     "a column type section holds something other than names");
            apply(*getvarbyname(it->name), it->line);
        }
    }

    void processgensec() {
        processKindSection(LpSectionKeyword::kGeneral, [](Variable& v, int) {
            v.kind = v.kind == LpVarKind::kSemiContinuous ? LpVarKind::kSemiInteger : LpVarKind::kGeneral;
        });
    }
    void processbinsec() {
        // A Binary column takes 0 and 1 only, whatever its bounds say (as
        // the format's other readers read it): bounds beyond them are
        // overridden, and the user is told on which line.
        processKindSection(LpSectionKeyword::kBinary, [this](Variable& v, int line) {
            v.kind = LpVarKind::kBinary;
            // An infinite upper bound is the default of a column without one, so it is narrowed
            // without a note. "x <= 5" gives a note and the upper bound 1; "x = 1" lies within 0
            // and 1, gives no note and keeps the column fixed at 1.
            if (v.lower < 0.0 || (v.upper > 1.0 && v.upper != kHgInf))
                model_.notes.push_back("LP file <" + file_name_ + ">, line " + std::to_string(line) + ": column <" +
                                       v.name + "> " + zb::format_words::c_lp_binary_bounds_note);
            v.lower = std::max(v.lower, 0.0);
            v.upper = std::min(v.upper, 1.0);
        });
    }
    void processsemisec() {
        processKindSection(LpSectionKeyword::kSemi, [](Variable& v, int) {
            // Bounds are left alone here. General has already run, so a column listed in both
            // sections becomes semi-integer.
            v.kind = v.kind == LpVarKind::kGeneral ? LpVarKind::kSemiInteger : LpVarKind::kSemiContinuous;
        });
    }

    void processsossec() {
        TokenIt it, end;
        // An SOS title with nothing under it has no range and is passed over. With a range, the
        // token before its begin is the title itself, so (it - 1) is valid and gives the line to
        // report.
        if (!range(LpSectionKeyword::kSos, it, end)) return;
        // The sets restrict the model: solved without them, the answer would
        // be that of another model.
        failAt((it - 1)->line, "SOS not supported by LINH: the section SOS would be left out of the model");
    }

    const std::string file_name_;
    std::ifstream file_;
    std::string line_;
    // The last line with text (comment cut off), whether it starts in the
    // first column, and its number.
    std::string last_text_;
    bool last_text_at_start_ = false;
    int last_text_line_ = 0;
    size_t line_pos_ = 0;
    // Lines read so far; the line of the token the checks look at.
    int line_number_ = 0;
    // Set by processtokens and track(), and read by lpassert.
    int at_line_ = 0;
    // Three tokens are enough for the longest decisions: a title with a hyphen (word, minus, word)
    // and an SOS type (word, colon, colon).
    std::array<RawToken, 3> window_;
    std::vector<ProcessedToken> processed_;
    // Pairs of indexes into processed_, the second one past the last token. An absent key means
    // that the section is missing or empty.
    std::map<LpSectionKeyword, std::pair<size_t, size_t>> ranges_;
    // Holds the same shared records as model_.variables, so a change made through either is seen
    // in both.
    std::unordered_map<std::string, std::shared_ptr<Variable>> variables_by_name_;
    Model model_;
};

}  // namespace

Model readinstance(const std::string& filename) {
    // The Reader and its open file last for this call only; an exception from either step also
    // closes the file as it passes through.
    Reader reader(filename);
    return reader.read();
}

}  // namespace linh::lp_file
