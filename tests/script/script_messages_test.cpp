/*
 * Feeds small scripts, most of them faulty, to the parser and compares what it prints with the
 * expected text. ParseNamed passes a file name, which brings explanations with place, source line
 * and caret on standard error; ParseCapturing passes none, and a syntax error then leaves only its
 * short report on standard output. A table takes one mistake at a time, and the tests after it
 * cover an open comment, the byte-order mark and the positions kept in the syntax tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_test_support.h"

namespace {
struct Explained {
    std::unique_ptr<ScriptProgram> program;
    std::string out;
    std::string err;
};

// GoogleTest allows one capture per stream at a time, so both are collected here before the next
// parse can start its own.
Explained ParseNamed(const std::string& text) {
    Explained result;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    result.program = ParseScriptText(text, "script.txt");
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
}
}

// Each mistake a new user makes: the fixed report on standard output stays as it always was,
// and standard error says where, what was found, what was expected and, where it can, why.
TEST(ScriptMessages, EachMistakeIsExplainedAtItsPlace) {
    struct Case {
        const char* mistake;
        // Columns count from 1 and a tab is one column: the call in "\tf(1, 2);" is reported at
        // 2:2, and the caret line repeats the tab so that the caret stands under the f.
        const char* text;
        // Each case expects exactly 1, so a single mistake must not set off follow-up errors; the
        // two bytes \xC3\xA9 count once as well.
        int errors;
        const char* out;                        // word for word
        std::vector<const char*> explained;     // each must occur in standard error, in order
    };
    // A syntax error is placed at the token that does not fit, so a note points back at the cause:
    // for "x = 1" followed by "y = 2;" the error is at 2:1 and the note at 1:6, just past the 1.
    // At end of file standard output gives the last line, 4, but standard error the place after
    // the last token, 2:9. A quoted name is read as ordinary tokens, so "cube.obj" fails at its
    // dot, column 15. Argument-count errors leave standard output empty.
    const Case cases[] = {
        {"missing ';'", "x = 1\ny = 2;\n", 1, "Script error\nline 2: syntax error\n",
         {"korvane: script.txt:2:1: error: syntax error, unexpected identifier 'y', expected ';', '&&' or '||'\n"
          "    2 | y = 2;\n"
          "      | ^\n",
          "korvane: script.txt:1:6: note: is a ';' missing at the end of this line?\n"
          "    1 | x = 1\n"
          "      |      ^\n"}},
        {"mistyped keyword", "x = 1;\n  objct 3 active;\n", 1, "Script error\nline 2: syntax error\n",
         {"script.txt:2:9: error: syntax error, unexpected number '3'",
          "script.txt:2:3: note: 'objct' is no word of the language; did you mean 'object'?\n"
          "    2 |   objct 3 active;\n"
          "      |   ^\n"}},
        {"missing '}'", "if (1) {\n  x = 1;\n\n", 1, "Script error\nline 4: syntax error\n",
         {"script.txt:2:9: error: syntax error, unexpected end of file",
          "script.txt:1:8: note: this '{' is not closed with '}'\n    1 | if (1) {\n      |        ^\n"}},
        {"unterminated comment inside a block", "while (1) {\n/* x = 1;\n}\n", 1,
         "Script error\nline 4: syntax error\n",
         {"script.txt:1:12: error: syntax error, unexpected end of file",
          "script.txt:2:1: note: this comment is not closed with */, so everything after it is skipped",
          "script.txt:1:11: note: this '{' is not closed"}},
        {"file name is a keyword", "w = load(\"water\");\n", 1, "Script error\nline 1: syntax error\n",
         {"script.txt:1:11: error: syntax error, unexpected keyword 'water', expected identifier",
          "script.txt:1:11: note: a name in quotes cannot be a word of the language, and 'water' is one"}},
        {"file name with an extension", "c = load(\"cube.obj\");\n", 1, "Script error\nline 1: syntax error\n",
         {"script.txt:1:15: error: syntax error, unexpected '.', expected '\"'",
          "note: a file is named without its extension: load(\"cube\") tries .gfx, .3ds and .obj"}},
        {"file name with a folder", "c = load(\"models/cube\");\n", 1, "Script error\nline 1: syntax error\n",
         {"script.txt:1:17: error: syntax error, unexpected '/', expected '\"'",
          "note: a file is named without a folder: every file is looked up in the data folder"}},
        {"file name starting with a digit", "c = load(\"3d\");\n", 1, "Script error\nline 1: syntax error\n",
         {"unexpected number '3'", "note: a name in quotes must start with a letter or '_'"}},
        {"stray character", "x = 1 & 2;\n", 1, "Script error\nline 1: syntax error\n",
         {"script.txt:1:7: error: syntax error, unexpected character '&', expected ';', '&&' or '||'"}},
        {"byte above 127", "x = 1;\xC3\xA9\n", 1, "Script error\nline 1: syntax error\n",
         {"unexpected character '\\xC3'"}},
        {"wrong argument count", "function f(a) { }\n\tf(1, 2);\n", 1, "",
         {"Korvane 2.11 - script error\nline 2\nwrong number of arguments in call to 'f' (2 instead of 1)\n",
          "korvane: script.txt:2:2: error: 'f' takes 1 argument, but the call gives 2\n    2 | \tf(1, 2);\n      | \t^\n"}},
        {"call above the definition", "g(1);\nfunction g(a) { }\n", 1, "",
         {"script.txt:1:1: error: 'g' takes 0 arguments, but the call gives 1 (a name that is not a function "
          "defined above this line takes none)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mistake);
        Explained parsed = ParseNamed(c.text);
        EXPECT_EQ(parsed.program->errorCount, c.errors);
        EXPECT_EQ(parsed.out, c.out);
        std::size_t at = 0;
        for (const char* text : c.explained) {
            const std::size_t found = parsed.err.find(text, at);
            EXPECT_NE(found, std::string::npos) << "missing: " << text << "\nin:\n" << parsed.err;
            // The next search starts where this piece begins, which enforces the order. After a
            // miss the position stays, so the remaining pieces are still looked for.
            if (found != std::string::npos) at = found;
        }
    }
}

TEST(ScriptMessages, WithoutAFileNameOnlyTheFixedReportsArePrinted) {
    ParseOutput parsed = ParseCapturing("x = 1\ny = load(\"water\");\n/* open");
    EXPECT_EQ(parsed.out, "Script error\nline 2: syntax error\n");
    EXPECT_EQ(parsed.err, "");
}

TEST(ScriptMessages, AnUnclosedCommentIsAWarningAndHidesTheRest) {
    Explained parsed = ParseNamed("x = 1;\n/* the camera:\nscene camera(0, 0, 10);\n");
    // The comment opens after a complete statement, so the program is valid and counts no error.
    // Inside an open block the same slip is an error, because the closing '}' is swallowed too.
    EXPECT_EQ(parsed.program->errorCount, 0);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err,
              "korvane: script.txt:2:1: warning: this comment is not closed with */, so everything after it is skipped\n"
              "    2 | /* the camera:\n"
              "      | ^\n");
}

// Editors may save a UTF-8 byte-order mark; it is skipped and the lines count as before.
TEST(ScriptMessages, AByteOrderMarkIsSkipped) {
    Explained clean = ParseNamed("\xEF\xBB\xBFx = 1;\nobject x active 1;\n");
    EXPECT_EQ(clean.program->errorCount, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.err, "");
    Explained wrong = ParseNamed("\xEF\xBB\xBFx = 1\n;;\ny y;\n");
    EXPECT_EQ(wrong.out, "Script error\nline 3: syntax error\n");
    EXPECT_NE(wrong.err.find("script.txt:3:3: error"), std::string::npos) << wrong.err;
    // Only at the very start: a second mark is an error like any byte above 127.
    Explained twice = ParseNamed("x = 1;\n\xEF\xBB\xBFy = 2;\n");
    EXPECT_EQ(twice.program->errorCount, 1);
}

// Statements keep where their name stands, for messages at run time and for --check.
TEST(ScriptMessages, StatementsKeepTheLineAndColumnOfTheirName) {
    ParseOutput parsed = ParseCapturing("x = 1;\n\n  object x   position(1, 2, 3);\nc = load(\"crate\");\n");
    ASSERT_EQ(parsed.program->errorCount, 0);
    std::vector<std::pair<int, int>> places;
    // Only the object command and the load are collected; the nodes of the assignments around them
    // would add places of their own.
    for (const SyntaxNode& node : parsed.program->nodes)
        if (node.kind == kObjectCmd || node.kind == kLoad) places.emplace_back(node.line, node.column);
    // The two lines below index the vector, so the test must stop here if fewer were found.
    ASSERT_EQ(places.size(), 2u);
    // The place is that of the command word, not of "object": two spaces, "object", a space, "x"
    // and three spaces put "position" at column 14. For the load it is the quoted name, so crate
    // stands at column 11, after the quote.
    EXPECT_EQ(places[0], std::make_pair(3, 14));
    EXPECT_EQ(places[1], std::make_pair(4, 11));
}
