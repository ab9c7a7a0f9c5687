#pragma once
#include <string>
#include <vector>

struct ParseState;
union YYSTYPE;

// The scanner over one script text. Token codes are the parser's (grammar.tab.h); 0 ends the
// input. Identifiers come back as interned name ids, numbers as floats. Counts lines in the
// parse state as it goes.
struct ScriptLexer {
    void* scanner = nullptr;

    ScriptLexer(const std::string& text, ParseState& state);
    ~ScriptLexer();
    ScriptLexer(const ScriptLexer&) = delete;
    ScriptLexer& operator=(const ScriptLexer&) = delete;

    int Next(YYSTYPE& value);
};

// One token as the lexer delivered it, with the line count right after it was read.
struct LexedToken {
    int code = 0;
    float number = 0.0f;     // T_NUM only
    std::string text;        // T_ID only
    int line = 1;
};

// Every token of `text` up to and including the end-of-input token 0.
std::vector<LexedToken> LexScriptText(const std::string& text);
