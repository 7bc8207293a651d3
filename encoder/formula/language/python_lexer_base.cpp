/*
 * Builds block tokens from indentation while the text is scanned. The new-line and space handlers
 * measure the next line's indentation and pass it to ProcessNewLine, which compares it with the
 * open blocks in indentStack. Whatever a match emits is copied into pending, and nextToken hands
 * out the front of that queue instead of the token the runtime returned.
 */
#include "encoder/formula/language/python_lexer_base.h"

namespace antlr_pp {

int PythonLexerBase::next_char() {
    const size_t symbol = _input->LA(1);
    if (symbol == antlr4::Token::EOF) return 0xFF;
    return static_cast<int>(symbol & 0xFFU);
}

void PythonLexerBase::emit(std::unique_ptr<antlr4::Token> produced) {
    // The runtime takes ownership of the produced token, so the queue needs its own copy.
    auto copy = std::make_unique<antlr4::CommonToken>(produced.get());
    antlr4::Lexer::emit(std::move(produced));
    atStart = false;
    lastTokenType = static_cast<int>(copy->getType());
    pending.push_back(std::move(copy));
}

void PythonLexerBase::Emit1(int token_type, int token_channel, const std::string& text) {
    const size_t stop = getCharIndex();
    const size_t start = stop - text.size();
    auto made = _factory->create({this, _input}, static_cast<size_t>(token_type), text, static_cast<size_t>(token_channel),
                                  start, stop - 1, getLine(), getCharPositionInLine());
    emit(std::move(made));
}

std::unique_ptr<antlr4::Token> PythonLexerBase::nextToken() {
    if (_input->LA(1) == antlr4::Token::EOF && !indentStack.empty()) {
        if (pending.empty() || static_cast<int>(pending.back()->getType()) != c_line_break)
            Emit1(c_line_break, 0, "");
        while (!indentStack.empty()) {
            Emit1(c_dedent, 0, "");
            indentStack.pop_back();
        }
    }
    auto matched = antlr4::Lexer::nextToken();
    if (pending.empty()) return matched;
    auto first = std::move(pending.front());
    pending.pop_front();
    return first;
}

void PythonLexerBase::HandleNewLine() {
    Emit1(c_newline, 1, getText());
    const int next = next_char();
    // A line with leading blanks is left to HandleSpaces; an empty or comment line leaves the open
    // blocks as they are.
    if (next == ' ' || next == '\t' || bracketDepth > 0) return;
    if (next == '\n' || next == '\r' || next == '\f' || next == '#') return;
    ProcessNewLine(0);
}

void PythonLexerBase::HandleSpaces() {
    const int next = next_char();
    if ((atStart || lastTokenType == c_newline) && bracketDepth == 0 && next != '\n' && next != '\r' &&
        next != '\f' && next != '#') {
        int width = 0;
        // A tab fills up to the next multiple of 8: two spaces and a tab give 1 + 1 + 6 = 8.
        for (const char ch : getText()) width += ch == '\t' ? c_tab_size - width % c_tab_size : 1;
        ProcessNewLine(width);
    }
    Emit1(c_ws, 1, getText());
}

void PythonLexerBase::ProcessNewLine(int indent) {
    Emit1(c_line_break, 0, "");
    if (!indentStack.empty() && indentStack.back() >= indent) {
        // With 4 and 8 open, indent 4 closes one block.
        while (!indentStack.empty() && indentStack.back() > indent) {
            Emit1(c_dedent, 0, "");
            indentStack.pop_back();
        }
        return;
    }
    if (indentStack.empty() && indent <= 0) return;
    indentStack.push_back(indent);
    Emit1(c_indent, 0, "");
}

}  // namespace antlr_pp
