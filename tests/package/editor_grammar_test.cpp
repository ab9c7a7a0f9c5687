#include <gtest/gtest.h>

#include <set>
#include <string>

#include "grammar.tab.h"
#include "package/package_run.h"
#include "script/lexer.h"

// The editors' grammars are tested on editors/vscode/test/korvane.test.kvs (by
// vscode-tmgrammar-test and vim, see tests/CMakeLists.txt). That file must hold every token the
// engine's lexer can produce, or a token class could go untested: the lexer itself says so here.
TEST(EditorGrammar, TestFileHoldsEveryTokenOfTheLexer) {
    const std::string path = std::string(KORVANE_SOURCE_DIR) + "/editors/vscode/test/korvane.test.kvs";
    const std::string text = ReadWholeFile(path);
    ASSERT_FALSE(text.empty()) << path;
    std::set<int> seen;
    std::set<std::string> names;
    for (const LexedToken& token : LexScriptText(text)) {
        seen.insert(token.code);
        if (token.code == T_ID) names.insert(token.text);
    }
    // UMINUS is a precedence marker of the parser, never a token.
    for (int code = TT_ERROR; code < UMINUS; ++code) EXPECT_TRUE(seen.count(code)) << "token code " << code;
    // Both spellings of the random built-in, and identifiers that begin like keywords.
    for (const char* name : {"objects", "timer", "integer", "radios", "iff", "If"})
        EXPECT_TRUE(names.count(name)) << name;
    EXPECT_NE(text.find("rnd("), std::string::npos);
    EXPECT_NE(text.find("random("), std::string::npos);
}
