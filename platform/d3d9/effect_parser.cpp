// The effect-file reader: a tokenizer with line and column that hands out one token at a time,
// and a parser of the top-level declarations, structs, functions and techniques.
#include "d3d9/effect_parser.h"

#include <cctype>

namespace d3d9 {
namespace {

// Reads effect text in one pass and records only what creating an effect needs: parameters,
// function names, and the shaders each technique compiles. The parser pulls tokens from the lexer
// one by one and decides on the current token alone, without going back. Struct members, function
// bodies and most values are skipped by matching brackets. An error in either class is thrown as a
// SyntaxError, which ParseEffect catches and turns into its message.
enum class Kind { Identifier, Number, String, Symbol, End };

// The text is the exact source, so a string keeps its quotes and cannot be mistaken for a keyword.
// Line and column are those of the first character, counted from 1.
struct Token {
    Kind kind;
    std::string text;
    int line, column;
};

// A syntax error at a token.
struct SyntaxError {
    int line, column;
    std::string what;
};

// Cuts the text into tokens one at a time, as the parser asks for them, so that what the
// parser holds is the token it looks at and the one before, whatever the file's length.
class Lexer {
public:
    explicit Lexer(const std::string& source) : text(source) {}

    // The next token; the end token once the text is used up, and again after that.
    Token Next() {
        while (i < text.size()) {
            const char c = text[i];
            if (c == '\n') {
                Advance(1);
                // Only a newline sets this. Other white space leaves it alone, so an indented '#'
                // still starts a preprocessor line.
                lineStart = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                Advance(1);
                continue;
            }
            // Preprocessor lines and line comments run to the end of the line.
            if ((c == '#' && lineStart) || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
                while (i < text.size() && text[i] != '\n') Advance(1);
                // The newline itself is left for the next round, which marks the start of a line.
                continue;
            }
            lineStart = false;
            if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
                const int startLine = line, startColumn = column;
                std::size_t end = text.find("*/", i + 2);
                if (end == std::string::npos) throw SyntaxError{startLine, startColumn, "unterminated comment"};
                // Moves past the closing mark: opened at 10 with the mark found at 13, that is 13
                // + 2 - 10 = 5 characters. Advance also counts the lines inside.
                Advance(end + 2 - i);
                continue;
            }
            return Word(c);
        }
        // Nothing moves here, which is why the end token can be asked for repeatedly.
        return Token{Kind::End, "end of file", line, column};
    }

private:
    // The token that starts with c at the current place.
    Token Word(char c) {
        // Takes the position before Advance changes it. A character that fits no case below stays
        // a symbol of length 1, so "==" comes out as two tokens.
        Token token{Kind::Symbol, "", line, column};
        std::size_t length = 1;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            token.kind = Kind::Identifier;
            while (i + length < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[i + length])) || text[i + length] == '_')) {
                ++length;
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            token.kind = Kind::Number;
            while (i + length < text.size()) {
                const char n = text[i + length];
                // A sign belongs to the number only right after an e: "1.5e-3f" is one token,
                // while "1-2" ends its first number at the minus.
                const bool exponentSign = (n == '+' || n == '-') && (text[i + length - 1] == 'e' || text[i + length - 1] == 'E');
                if (!std::isalnum(static_cast<unsigned char>(n)) && n != '.' && !exponentSign) break;
                ++length;
            }
        } else if (c == '"') {
            token.kind = Kind::String;
            std::size_t end = text.find('"', i + 1);
            // A string must close on its own line. If no newline follows, find gives npos, which
            // is never below a found end.
            if (end == std::string::npos || text.find('\n', i + 1) < end) {
                throw SyntaxError{line, column, "unterminated string"};
            }
            // Counts both quotes: a string opened at 5 and closed at 8 has length 4.
            length = end + 1 - i;
        }
        token.text = text.substr(i, length);
        Advance(length);
        return token;
    }

    void Advance(std::size_t count) {
        for (std::size_t k = 0; k < count && i < text.size(); ++k, ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
    }

    // A reference, not a copy: the source text must outlive the lexer.
    const std::string& text;
    std::size_t i = 0;
    int line = 1, column = 1;
    // Starts as true so that a '#' on the very first line counts.
    bool lineStart = true;
};

bool IsModifier(const std::string& word) {
    for (const char* modifier : {"shared", "static", "uniform", "const", "extern", "volatile", "row_major",
                                 "column_major", "inline"}) {
        if (word == modifier) return true;
    }
    return false;
}

class Parser {
public:
    // The lexer must be declared before current, because members are initialised in the order of
    // declaration and this already reads the first token. It can therefore throw.
    Parser(const std::string& text, EffectDescription& out) : lexer(text), current(lexer.Next()), effect(out) {}

    // Anything that is neither a stray ';', a technique nor a struct is taken as a parameter or
    // function. Each branch takes at least one token or throws, so the loop ends.
    void File() {
        while (Peek().kind != Kind::End) {
            if (Accept(";")) continue;
            if (Peek().text == "technique") {
                Technique();
            } else if (Peek().text == "struct") {
                Struct();
            } else {
                Declaration();
            }
        }
    }

private:
    const Token& Peek() const { return current; }
    // Returns a reference to the token just taken, which the next Take overwrites. At the end of
    // the file the current token stays, so looking further is harmless.
    const Token& Take() {
        previous = current;
        if (current.kind != Kind::End) current = lexer.Next();
        return previous;
    }
    // Takes the token only on a match; otherwise nothing moves, and callers use this to test for
    // optional parts.
    bool Accept(const char* symbol) {
        if (Peek().kind == Kind::Symbol && Peek().text == symbol) {
            Take();
            return true;
        }
        return false;
    }
    [[noreturn]] void Fail(const std::string& what) const { throw SyntaxError{Peek().line, Peek().column, what}; }
    void Expect(const char* symbol, const std::string& where) {
        if (!Accept(symbol)) Fail(std::string("expected '") + symbol + "' " + where + ", found '" + Peek().text + "'");
    }
    std::string Identifier(const std::string& what) {
        if (Peek().kind != Kind::Identifier) Fail("expected " + what + ", found '" + Peek().text + "'");
        return Take().text;
    }
    // Skips from just after `open` to just after its matching `close`.
    void SkipBalanced(const char* open, const char* close) {
        // Must be a copy, since each Take in the loop replaces previous. Call this directly after
        // accepting the opening symbol.
        const Token start = previous;  // the opening symbol, just taken
        // For "{ a { b } c }" the depth goes 1, 2, 1, 0. Other kinds of bracket pass as ordinary
        // tokens, and a brace within a string or comment is never seen as one.
        int depth = 1;
        while (depth > 0) {
            if (Peek().kind == Kind::End) {
                // Points at the opening symbol, as the end of the file would not show which one
                // was left open.
                throw SyntaxError{start.line, start.column, std::string("no '") + close + "' to match this '" + open + "'"};
            }
            if (Accept(open)) {
                ++depth;
            } else if (Accept(close)) {
                --depth;
            } else {
                Take();
            }
        }
    }
    // Skips an initializer or state value up to (not including) the ';' that ends it.
    void SkipValue() {
        // A ';' inside brackets does not end the value: in "sampler_state { MinFilter = Linear;
        // };" only the last one does.
        while (!(Peek().kind == Kind::Symbol && Peek().text == ";")) {
            if (Peek().kind == Kind::End) Fail("expected ';' at the end of the value");
            if (Accept("{")) {
                SkipBalanced("{", "}");
            } else if (Accept("(")) {
                SkipBalanced("(", ")");
            } else {
                Take();
            }
        }
    }
    void Annotations() {
        if (Accept("<")) SkipBalanced("<", ">");
    }

    // Checks the outline only; no struct is recorded, and the name serves the error messages.
    void Struct() {
        Take();
        const std::string name = Identifier("a struct name");
        Expect("{", "to begin struct '" + name + "'");
        SkipBalanced("{", "}");
        Expect(";", "after struct '" + name + "'");
    }

    void Declaration() {
        bool shared = false;
        while (Peek().kind == Kind::Identifier && IsModifier(Peek().text)) shared |= Take().text == "shared";
        const std::string type = Identifier("a type");
        // Skips type arguments, as in "vector<float, 4>"; the recorded type is then just "vector".
        if (Accept("<")) SkipBalanced("<", ">");
        const std::string name = Identifier("a name after '" + type + "'");
        // Up to the name, functions and parameters look alike; the '(' tells them apart.
        if (Accept("(")) {
            SkipBalanced("(", ")");
            if (Accept(":")) Identifier("a semantic");
            Expect("{", "to begin the body of function '" + name + "'");
            SkipBalanced("{", "}");
            effect.functions.push_back(name);
            return;
        }
        while (Accept("[")) SkipBalanced("[", "]");
        // The optional parts are accepted in this order only: array sizes, semantic, annotations,
        // initializer.
        if (Accept(":")) Identifier("a semantic");
        Annotations();
        if (Accept("=")) SkipValue();
        Expect(";", "after the declaration of '" + name + "'");
        effect.parameters.push_back({type, name, shared});
    }

    void Technique() {
        Take();
        EffectTechnique technique;
        // The name may be left out and is then empty.
        if (Peek().kind == Kind::Identifier) technique.name = Take().text;
        Annotations();
        Expect("{", "to begin technique '" + technique.name + "'");
        while (!Accept("}")) {
            // Also ends the loop at the end of the file, whose token is not "pass".
            if (Peek().text != "pass") Fail("expected 'pass' in technique '" + technique.name + "'");
            Take();
            if (Peek().kind == Kind::Identifier) Take();
            Annotations();
            Expect("{", "to begin a pass");
            while (!Accept("}")) Assignment(technique);
        }
        Accept(";");
        // Added only once its closing brace is read, with the compiles of its passes in one list.
        effect.techniques.push_back(technique);
    }

    // One state assignment of a pass: "State = value;" or "State = compile profile f(...);".
    void Assignment(EffectTechnique& technique) {
        const std::string state = Identifier("a state name");
        while (Accept("[")) SkipBalanced("[", "]");
        Expect("=", "after state '" + state + "'");
        // "VertexShader = compile vs_2_0 Main();" records vs_2_0 and Main and skips the arguments.
        // Whether Main exists is checked later, by Effect.
        if (Peek().text == "compile") {
            Take();
            ShaderCompile compile;
            compile.profile = Identifier("a shader profile");
            compile.function = Identifier("a function name");
            Expect("(", "after '" + compile.function + "'");
            SkipBalanced("(", ")");
            technique.compiles.push_back(compile);
        } else {
            SkipValue();
        }
        Expect(";", "after the value of state '" + state + "'");
    }

    Lexer lexer;
    Token current;   // the token looked at
    Token previous{Kind::End, "", 1, 1};  // the token taken last
    EffectDescription& effect;
};

}  // namespace

bool ParseEffect(const std::string& text, const std::string& path, EffectDescription& effect, std::string& error) {
    try {
        // Inside the try because the constructor reads the first token and may throw.
        Parser parser(text, effect);
        parser.File();
        return true;
    } catch (const SyntaxError& syntax) {
        error = path + "(" + std::to_string(syntax.line) + "," + std::to_string(syntax.column) + "): error: " + syntax.what;
        return false;
    }
}

}  // namespace d3d9
