// Extreme scripts through the runner's own entry points: each one either reports "Script error"
// lines and does not run, or parses cleanly and runs to its end. None may crash or hang.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "scene/scene_test_files.h"
#include "script/script_runner.h"

namespace {
std::string Repeat(const std::string& text, int times) {
    std::string out;
    out.reserve(text.size() * std::size_t(times));
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

enum class Outcome { Runs, Errors, Either };

struct Case {
    const char* label;
    std::string text;
    Outcome expected;
    const char* message = "";   // the first error's text, when it matters
};

void Check(const TempDir& dir, const Case& c) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.Write("script.txt", c.text);
    testing::internal::CaptureStdout();
    const int errors = ParseScriptFile(path);
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_GE(errors, 0);
    if (errors > 0) {
        EXPECT_NE(c.expected, Outcome::Runs) << printed.substr(0, 200);
        EXPECT_EQ(printed.rfind("Script error\nline ", 0), 0u) << printed.substr(0, 200);
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed.substr(0, 200);
    } else {
        EXPECT_NE(c.expected, Outcome::Errors);
        EXPECT_EQ(printed.find("Script error"), std::string::npos);
        RunParsedScript();   // returns when the script ends
    }
}
}

TEST(ScriptInputs, ExtremeScriptsReportErrorsOrRun) {
    std::string nul = "x = 1;\ny = 2;\n";
    nul[7] = '\0';
    std::string binary;
    for (int i = 0; i < 65536; ++i) binary.push_back(char((i * 2654435761u >> 13) & 0xFF));
    const std::string identifier(100 * 1024, 'q');
    const Case cases[] = {
        {"a million statements", Repeat("x = x + 1;\n", 1000000), Outcome::Runs},
        {"a million empty statements on one line", std::string(1000000, ';'), Outcome::Runs},
        // The parser's stack stops at 10000 entries.
        {"braces 100,000 deep", Repeat("{", 100000) + Repeat("}", 100000), Outcome::Errors, "memory exhausted"},
        {"parentheses 100,000 deep", "x = " + Repeat("(", 100000) + "1" + Repeat(")", 100000) + ";\n",
         Outcome::Errors, "memory exhausted"},
        {"if 100,000 deep", Repeat("if (1) ", 100000) + "x = 1;\n", Outcome::Errors, "memory exhausted"},
        // Left-recursive: the parse stack stays flat but the tree is too deep to evaluate.
        {"a sum of 100,000 terms", "x = 1" + Repeat(" + 1", 100000) + ";\n", Outcome::Errors},
        {"a product of 1,000 terms", "x = 1" + Repeat(" * 1", 1000) + ";\n", Outcome::Runs},
        {"unary minus 100,000 deep", "x = " + Repeat("- ", 100000) + "1;\n", Outcome::Either},
        {"an identifier of 100 KB", identifier + " = 3;\n" + identifier + " += 1;\n", Outcome::Runs},
        {"NUL bytes", nul, Outcome::Errors},
        {"not text", binary, Outcome::Errors},
        {"an unterminated comment", "x = 1;\n/* no end", Outcome::Runs},
        {"only a quote", "\"", Outcome::Errors},
    };
    TempDir dir;
    for (const Case& c : cases) Check(dir, c);
}

TEST(ScriptInputs, AMissingScriptIsNotAnError) {
    TempDir dir;
    EXPECT_EQ(ParseScriptFile(dir.path + "script.txt"), -1);
    RunParsedScript();   // nothing parsed: returns at once
}
