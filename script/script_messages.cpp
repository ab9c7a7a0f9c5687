/*
 * Turns what the parser knows at a mistake into messages on standard error, with hints at the
 * likely cause. ExplainSyntaxError takes the parser's token names, translates them through the
 * kSpellings table, cuts the found token's text out of the source by offset and length, and prints
 * through TellAtPlace. It also rewrites the last entry of the program's error list, so the parser
 * must have recorded the error before the call. The messages about argument counts and unclosed
 * comments leave through TellAtPlace as well.
 */
#include "script/script_messages.h"

#include <cstdio>
#include <cstring>

#include "grammar.tab.h"
#include "platform/user_messages.h"
#include "script/syntax_tree.h"

namespace {
// `token` has to match the parser's name letter for letter, as it is looked up with strcmp. The
// first character of `text` decides whether the entry counts as a word or as a sign.
struct TokenSpelling {
    const char* token;
    const char* text;
};

// The parser's token names and how a user writes them.
constexpr TokenSpelling kSpellings[] = {
    {"T_IF", "if"}, {"T_ELSE", "else"}, {"T_PRINT", "print"}, {"T_WHILE", "while"}, {"T_FOR", "for"},
    {"T_ASSIGN", "="}, {"T_EQUAL", "=="}, {"T_ENDSTMT", ";"}, {"T_COMMA", ","}, {"T_OPENPAR", "("},
    {"T_CLOSEPAR", ")"}, {"T_OPENBRACK", "["}, {"T_CLOSEBRACK", "]"}, {"T_BEGINCS", "{"}, {"T_ENDCS", "}"},
    {"T_FUNCTION", "function"}, {"T_RETURN", "return"}, {"T_EXIT", "exit"}, {"T_SLEEP", "sleep"},
    {"T_SIN", "sin"}, {"T_COS", "cos"}, {"T_TAN", "tan"}, {"T_ASIN", "asin"}, {"T_ACOS", "acos"},
    {"T_ATAN", "atan"}, {"T_SQRT", "sqrt"}, {"T_RANDOM", "random"}, {"T_TIME", "time"}, {"T_ARRAY", "array"},
    {"T_INT", "int"}, {"T_AND", "&&"}, {"T_OR", "||"}, {"T_NOT", "!"}, {"T_INCREMENT", "++"},
    {"T_DECREMENT", "--"}, {"T_ADDTO", "+="}, {"T_SUBFROM", "-="}, {"T_DIVBY", "/="}, {"T_MULBY", "*="},
    {"T_REMFROM", "%="}, {"T_REMAINDER", "%"}, {"T_DOT", "."}, {"T_COMMAS", "\""}, {"T_OBJECT", "object"},
    {"T_SCENE", "scene"}, {"T_LOAD", "load"}, {"T_DELETE", "delete"}, {"T_SKYBOX", "skybox"},
    {"T_RADIO", "radio"}, {"T_FLUIDE", "fluide"}, {"T_WATER", "water"}, {"T_LIGHT", "light"},
    {"T_FLARE", "flare"}, {"T_BLOOM", "bloom"}, {"T_BLUR", "blur"}, {"T_KEYFR", "framer"}, {"T_NEW", "new"},
    {"T_TEXGFX", "texgfx"}, {"T_PARTICLE", "particle"}, {"T_DEFORM", "deform"}, {"T_STATUS", "status"},
    {"T_SHADOW", "shadow"}, {"T_CSG", "csg"}, {"T_GLOW", "glow"}, {"T_GTE", ">="}, {"T_LTE", "<="},
    {"T_GT", ">"}, {"T_LT", "<"}, {"T_NEQUAL", "!="}, {"T_ADD", "+"}, {"T_SUB", "-"}, {"T_DIV", "/"},
    {"T_MUL", "*"},
};

// Null for a token without an entry, such as T_ID or T_NUM, so callers either handle those first
// or pass the result to something that accepts null.
const char* Spelling(const char* token) {
    for (const TokenSpelling& spelling : kSpellings)
        if (!std::strcmp(spelling.token, token)) return spelling.text;
    return nullptr;
}

// Tells keywords from signs by the first character alone: "while" is a word, "+=" is not. Null
// gives false, so the result of Spelling can go straight in.
bool IsWord(const char* text) { return text && ((*text >= 'a' && *text <= 'z') || *text == '_'); }
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The token text as it stands in the source, with bytes a terminal cannot show escaped.
std::string Shown(const std::string& text) {
    std::string shown;
    // Read as unsigned so that a byte such as 0xE9 prints as \xE9; a negative char would be
    // widened to an int and print as FFFFFFE9.
    for (unsigned char c : text) {
        if ((c >= 32 && c < 127) || c == '\t') {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    return shown;
}

// The found token: what it is, and its text.
std::string Found(const ParseState& state, const char* token) {
    // The end of the file has no text to cut out, so it is answered before the source is touched.
    // The name may come with or without quotes of its own.
    if (!std::strcmp(token, "end of file") || !std::strcmp(token, "\"end of file\"")) return "end of file";
    const std::string text = Shown(state.source->substr(state.tokenOffset, state.tokenLength));
    if (!std::strcmp(token, "T_ID")) return "identifier '" + text + "'";
    if (!std::strcmp(token, "T_NUM")) return "number '" + text + "'";
    if (!std::strcmp(token, "TT_ERROR")) return "character '" + text + "'";
    if (IsWord(Spelling(token))) return "keyword '" + text + "'";
    return "'" + text + "'";
}

// The name written right before the last token (skipping blanks), for the file-name notes.
std::string NameBefore(const ParseState& state, int* column = nullptr) {
    const std::string& source = *state.source;
    // Walks back from the token, first over blanks, then over the name. With "foo bar" and the
    // token at offset 4, `end` becomes 3, `begin` 0, and the result is "foo" in column 1. Newlines
    // are not skipped, so a token that starts its line gives an empty name.
    std::size_t end = state.tokenOffset;
    while (end > 0 && (source[end - 1] == ' ' || source[end - 1] == '\t')) --end;
    std::size_t begin = end;
    while (begin > 0 && IsNameChar(source[begin - 1])) --begin;
    if (column) {
        // The search starts at the character before the name, so a newline right there counts as
        // the line's start and the column comes out as 1.
        const std::size_t lineStart = source.rfind('\n', begin == 0 ? 0 : begin - 1);
        *column = static_cast<int>(begin - (lineStart == std::string::npos || begin == 0 ? 0 : lineStart + 1)) + 1;
    }
    return source.substr(begin, end - begin);
}

bool Named(const char* token, const char* name) { return token && !std::strcmp(token, name); }

// The words that start a statement or an expression.
const std::vector<const char*>& StatementWords() {
    static const std::vector<const char*> words = [] {
        std::vector<const char*> list;
        for (const TokenSpelling& spelling : kSpellings)
            if (IsWord(spelling.text)) list.push_back(spelling.text);
        // This word has no entry in kSpellings, so it is added by hand.
        list.push_back("rnd");
        return list;
    }();
    return words;
}
}

std::string TokenText(const char* tokenName) {
    if (Named(tokenName, "T_ID")) return "identifier";
    if (Named(tokenName, "T_NUM")) return "number";
    if (Named(tokenName, "end of file") || Named(tokenName, "\"end of file\"")) return "end of file";
    const char* spelling = Spelling(tokenName);
    return spelling ? std::string("'") + spelling + "'" : std::string(tokenName);
}

std::string SourceLine(const std::string& source, int line) {
    std::size_t begin = 0;
    for (int at = 1; at < line; ++at) {
        begin = source.find('\n', begin);
        if (begin == std::string::npos) return std::string();
        ++begin;
    }
    std::size_t end = source.find('\n', begin);
    return source.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

void TellAtPlace(const std::string& file, const std::string& source, int line, int column, const char* kind,
                 const std::string& text) {
    // The whole message is built first and written with one fputs, so output from another thread
    // cannot land between the source line and its caret.
    std::string message = "korvane: " + ScriptPlace(file, line, column) + ": " + kind + ": " + text + "\n";
    constexpr std::size_t kLongestQuoted = 240;
    const std::string quoted = SourceLine(source, line);
    if (!quoted.empty() && quoted.size() <= kLongestQuoted && column >= 1) {
        char number[16];
        std::snprintf(number, sizeof number, "%5d", line);
        message += std::string(number) + " | " + Shown(quoted) + "\n";
        // The caret keeps the line's tabs, so it stands under the place in any tab width.
        std::string under;
        // Stops one character short of the column: for column 3 in a tab followed by "ab", it
        // copies the tab, adds one blank for the "a", and the caret lands under the "b". A column
        // past the end of the line puts the caret right behind it.
        for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(column) && i < quoted.size(); ++i)
            under += quoted[i] == '\t' ? '\t' : ' ';
        message += "      | " + under + "^\n";
    }
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
}

void ExplainSyntaxError(const ParseState& state, const char* found, const std::vector<const char*>& expected,
                        int line, int column) {
    const std::string file = state.fileName;
    std::string text = "syntax error, unexpected " + Found(state, found);
    // Joins the names as a sentence does: three of them read ", expected identifier, number or
    // ';'", and two are joined by " or " alone.
    for (std::size_t i = 0; i < expected.size(); ++i)
        text += (i == 0 ? ", expected " : i + 1 == expected.size() ? " or " : ", ") + TokenText(expected[i]);
    TellAtPlace(file, *state.source, line, column, "error", text);
    // The program's own list of its errors (shown over a scene that could not be reloaded) gets
    // this fuller form, with the file named without its folder.
    std::vector<std::string>& listed = state.program.errorMessages;
    // Without a '/' find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    if (!listed.empty())
        listed.back() = ScriptPlace(file.substr(file.find_last_of('/') + 1), line, column) + ": " + text;

    const bool atEnd = Named(found, "end of file") || Named(found, "\"end of file\"");
    if (atEnd) {
        if (state.commentLine != 0)
            TellAtPlace(file, *state.source, state.commentLine, state.commentColumn, "note",
                        "this comment is not closed with */, so everything after it is skipped");
        if (!state.openBraces.empty()) {
            const auto& brace = state.openBraces.back();
            TellAtPlace(file, *state.source, brace.first, brace.second, "note", "this '{' is not closed with '}'");
        }
        // The notes below judge the found token by its text and its neighbours, which says nothing
        // useful at the end of the file.
        return;
    }
    // A ';' expected where a new line begins: most likely it is missing at the end of the line before.
    bool semicolonExpected = false;
    for (const char* name : expected) semicolonExpected = semicolonExpected || Named(name, "T_ENDSTMT");
    if (semicolonExpected && state.previousEndLine > 0 && line > state.previousEndLine)
        TellAtPlace(file, *state.source, state.previousEndLine, state.previousEndColumn, "note",
                    "is a ';' missing at the end of this line?");
    // Names in quotes (files, skybox sets) are plain identifiers: no keyword, dot or folder.
    const int previous = state.recentTokens[1];
    // T_COMMAS is the double quote, while T_COMMA is the comma. In load("crate.obj") the found
    // token is T_DOT, the previous one T_ID and the one before that T_COMMAS, which is how the
    // notes below recognise a name in quotes.
    const int beforeThat = state.recentTokens[2];
    const std::string spelled = state.source->substr(state.tokenOffset, state.tokenLength);
    // Two names or a name and a number in a row: the first is most likely a mistyped word.
    const bool twoOperands = previous == T_ID && (Named(found, "T_ID") || Named(found, "T_NUM"));
    // In "prnit x" the found token is the identifier "x", but the mistake is the word before it,
    // so that word is looked up and marked. The note can use the found token's line because
    // NameBefore stays on it.
    int beforeColumn = 0;
    const std::string before = twoOperands ? NameBefore(state, &beforeColumn) : std::string();
    const char* word = twoOperands ? NearestName(StatementWords(), before) : nullptr;
    // One chain, so at most one of these notes is given. A name with no near match gets none,
    // since the later cases need other tokens.
    if (word)
        TellAtPlace(file, *state.source, line, beforeColumn, "note",
                    "'" + before + "' is no word of the language; did you mean '" + word + "'?");
    else if (previous == T_COMMAS && IsWord(Spelling(found)))
        TellAtPlace(file, *state.source, line, column, "note",
                    "a name in quotes cannot be a word of the language, and '" + spelled +
                        "' is one: rename the file (for example " + spelled + "1) and load that name");
    else if (previous == T_COMMAS && Named(found, "T_NUM"))
        TellAtPlace(file, *state.source, line, column, "note",
                    "a name in quotes must start with a letter or '_': rename the file");
    else if (previous == T_ID && beforeThat == T_COMMAS && Named(found, "T_DOT"))
        TellAtPlace(file, *state.source, line, column, "note",
                    "a file is named without its extension: load(\"" + NameBefore(state) +
                        "\") tries .gfx, .3ds and .obj, then the images and programs of that name");
    else if (previous == T_ID && beforeThat == T_COMMAS && Named(found, "T_DIV"))
        TellAtPlace(file, *state.source, line, column, "note",
                    "a file is named without a folder: every file is looked up in the data folder "
                    "(--data DIR names another one)");
}

void NoteCallCount(const ParseState& state, const SyntaxNode* call) {
    if (!state.fileName) return;
    const Symbol* function = call->symbol;
    const int given = CountArguments(call->c1);
    const int expected = static_cast<int>(function->params.size());
    // The same comparison as in MakeCall, which raises the error count; this function just
    // explains the mistake and leaves the count alone.
    if (given == expected) return;
    std::string text = "'" + function->name + "' takes " + std::to_string(expected) + " argument" +
                       (expected == 1 ? "" : "s") + ", but the call gives " + std::to_string(given);
    if (function->type != kFunctionSymbol)
        text += " (a name that is not a function defined above this line takes none)";
    TellAtPlace(state.fileName, *state.source, call->line, call->column, "error", text);
}

void WarnUnclosedComment(const ParseState& state) {
    TellAtPlace(state.fileName, *state.source, state.commentLine, state.commentColumn, "warning",
                "this comment is not closed with */, so everything after it is skipped");
}
