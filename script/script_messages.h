#pragma once
#include <string>
#include <vector>

struct ParseState;
struct SyntaxNode;

// Explanations of parse errors on standard error, beside the fixed "Script error" report on
// standard output. Each names file:line:column, quotes the source line and puts a caret under
// the place. Silent unless the parse has a file name.

// `found` and `expected` are the parser's token names ("T_ID", "T_ENDSTMT", "end of file").
void ExplainSyntaxError(const ParseState& state, const char* found, const std::vector<const char*>& expected,
                        int line, int column);

// A call whose argument count differs from the function's parameters.
void NoteCallCount(const ParseState& state, const SyntaxNode* call);

// A block comment that runs to the end of the file: legal, but it hides everything after it.
void WarnUnclosedComment(const ParseState& state);

// "korvane: file:line:column: <kind>: <text>", then the source line and a caret. Also used by
// --check for the mistakes it finds in a parsed script.
void TellAtPlace(const std::string& file, const std::string& source, int line, int column, const char* kind,
                 const std::string& text);

// The source line `line` (1-based) of `source`, without its newline; empty past the end.
std::string SourceLine(const std::string& source, int line);

// How a token reads in a message: "';'", "'object'", "identifier", "end of file".
std::string TokenText(const char* tokenName);
