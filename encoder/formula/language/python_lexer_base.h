#pragma once
// Base of the generated constraint-language lexer. It turns the line
// structure of a Python-syntax text into LINE_BREAK, INDENT and DEDENT
// tokens: a new logical line ends with LINE_BREAK, a deeper indentation
// opens a block with INDENT and a shallower one closes blocks with DEDENT.
// Inside brackets, line ends and spaces only give their hidden tokens. One
// match may yield several tokens, so every token passes a first-in
// first-out queue before it is handed out.

#include <deque>
#include <memory>
#include <string>

#include "antlr4-runtime.h"

namespace antlr_pp {

class PythonLexerBase : public antlr4::Lexer {
public:
    explicit PythonLexerBase(antlr4::CharStream* input) : antlr4::Lexer(input) {}

    std::unique_ptr<antlr4::Token> nextToken() override;
    void emit(std::unique_ptr<antlr4::Token> produced) override;

protected:
    // Emits a token of the given type, channel and text ending at the
    // current input position.
    void Emit1(int token_type, int token_channel, const std::string& text);
    void HandleNewLine();
    void HandleSpaces();
    void ProcessNewLine(int indent);
    void IncIndentLevel() { ++bracketDepth; }
    void DecIndentLevel() {
        if (bracketDepth > 0) --bracketDepth;
    }

private:
    static constexpr int c_indent = 1;
    static constexpr int c_dedent = 2;
    static constexpr int c_line_break = 3;
    static constexpr int c_newline = 98;
    static constexpr int c_ws = 99;
    static constexpr int c_tab_size = 8;

    // The next input character's low byte; 0xFF at the end of input.
    int next_char();

    int bracketDepth = 0;
    bool atStart = true;
    int lastTokenType = 0;
    std::deque<int> indentStack;
    std::deque<std::unique_ptr<antlr4::Token>> pending;
};

}  // namespace antlr_pp
