/*
 * Checks scripts without running them and compares the status and messages with what is expected.
 * Check wraps CheckScriptFile and captures both output streams; the table test writes a small
 * script and a few asset files into a fresh directory for each row. The last test looks at the
 * keyword lists and the two lookups, one that matches a name and one that suggests the nearest.
 * Statuses are 0 for a script that passes and 1 for one with errors or one that cannot be opened.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "commands/command_names.h"
#include "commands/script_check.h"
#include "script/entity_class.h"
#include "support/run_program.h"

namespace {
// The status starts at -1, which is neither of the two values the tests expect, so a result that
// was never filled in cannot pass.
struct Checked {
    int status = -1;
    std::string out;
    std::string err;
};

// Takes the directory, not the script path: CheckScriptFile adds script.txt itself, as the message
// for an unopened script shows.
Checked Check(const std::string& dir) {
    Checked result;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    result.status = CheckScriptFile(dir);
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
}
}

// What --check finds before a run that would otherwise stop the scene at run time.
TEST(ScriptCheck, FindsRunTimeMistakesAtTheirPlace) {
    // One error is enough for status 1, while a warning leaves it at 0 and the script still counts
    // as ok.
    struct Case {
        const char* mistake;
        const char* script;
        int status;
        std::vector<const char*> told;   // each in standard error
    };
    // Places are line:column, both counted from 1. In "object o activ 1;" the word 'activ' starts
    // at column 10, and the caret line points there too. For a quoted name the column is that of
    // its first letter, after the quote: 11 for cubes in c = load("cubes").
    const Case cases[] = {
        {"clean", "o = load(\"crate\");\nobject o active 1;\nscene fov 45;\nl = new cLight(0);\nlight l position(0, 1, 2);\n"
                  "t = load(\"wood\");\nskybox(\"sky\");\nradio calc;\n",
         0, {"script.txt: ok\n"}},
        {"command names match inside, as the dispatcher matches", "scene myfogcolor(1, 1, 1);\nobject 0 setactive 1;\n", 0,
         {"script.txt: ok"}},
        {"program keywords of objects", "object 0 vprog(1, 2);\n", 0, {"script.txt: ok"}},
        {"typo in a command name", "o = load(\"crate\");\nobject o activ 1;\n", 1,
         {"script.txt:2:10: error: 'activ' is no object command; did you mean 'active'?\n    2 | object o activ 1;\n"
          "      |          ^\n",
          "script.txt: 1 error\n"}},
        {"typo in a scene command", "scene wnatfps 30;\n", 1,
         {"script.txt:1:7: error: 'wnatfps' is no scene command; did you mean 'wantfps'?"}},
        {"unknown class", "f = new cFluid(10);\n", 1,
         {"script.txt:1:9: error: new 'cFluid': no such class; did you mean 'cFluide'?"}},
        {"unknown class to delete", "delete cObjet(1);\n", 1,
         {"script.txt:1:8: error: delete 'cObjet': no such class; did you mean 'cObject'?"}},
        {"unknown status query", "x = status cCamPW(0);\n", 1, {"status 'cCamPW': no such query"}},
        {"missing model", "c = load(\"cubes\");\n", 1,
         {"script.txt:1:11: error: load(\"cubes\"): no file cubes.gfx, cubes.3ds, cubes.obj, cubes.png, cubes.jpg, "
          "cubes.vp, cubes.fp, cubes.vert, cubes.frag in "}},
        {"skybox set without its images", "new cSkybox;\nskybox(\"night\");\n", 1,
         {"script.txt:2:9: error: skybox 'night' is no skybox command, and there is no image night_top"}},
        {"unknown name far from every keyword", "object 0 zzzzzzzz 1;\n", 1,
         {"error: 'zzzzzzzz' is no object command\n"}},
        {"syntax errors count too", "x = ;\nobject 0 activ 1;\n", 1, {"script.txt: 2 errors\n"}},
        {"unclosed comment: a warning only", "x = 1;\n/* later\n", 0,
         {"script.txt:2:1: warning: this comment is not closed", "script.txt: ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mistake);
        TempDir dir;
        std::ofstream(dir.path + "/script.txt") << c.script;
        // These files let the names crate, wood and sky resolve, while cubes and night have none.
        // Each stream is a temporary that closes at the end of its statement, so the contents are
        // on disk before the check starts.
        std::ofstream(dir.path + "/crate.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        // The images hold just an "x", yet the row using them must pass: the check asks whether an
        // image file exists, not whether it can be decoded.
        std::ofstream(dir.path + "/wood.png") << "x";
        std::ofstream(dir.path + "/sky_top.jpg") << "x";
        Checked checked = Check(dir.path);
        EXPECT_EQ(checked.status, c.status) << checked.err;
        for (const char* text : c.told) EXPECT_NE(checked.err.find(text), std::string::npos) << text << "\n" << checked.err;
        // "unrecognized" belongs to the report made when commands really run, so finding it would
        // mean that the check had executed the script.
        EXPECT_EQ(checked.out.find("unrecognized"), std::string::npos);
    }
}

TEST(ScriptCheck, AScriptThatCannotBeOpenedFails) {
    TempDir dir;
    // The directory does not exist, so opening the script fails. That must give status 1 and name
    // the path.
    Checked checked = Check(dir.path + "/nowhere");
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.err.find("nowhere/script.txt: cannot open the script"), std::string::npos) << checked.err;
}

// The lists --check uses are the dispatcher's own tables: a few rows the script language
// documents, and the suggestion stays silent when nothing is close.
TEST(ScriptCheck, KeywordListsAreTheCommandTables) {
    const KeywordList object = CommandKeywords(kClassObject);
    // A keyword matches when it occurs inside the given name: "setactive" contains "active", and
    // "cRadiosity" below contains "cRad". The answer is the table's keyword, not the name asked
    // for.
    EXPECT_STREQ(MatchingKeyword(object, "setactive"), "active");
    EXPECT_STREQ(MatchingKeyword(CommandKeywords(kClassScene), "fogcolor"), "fogcolor");
    EXPECT_STREQ(MatchingKeyword(CommandKeywords(kClassNew), "cRadiosity"), "cRad");
    // No light keyword occurs inside "colour", so the lookup answers null.
    EXPECT_EQ(MatchingKeyword(CommandKeywords(kClassLight), "colour"), nullptr);
    // Load takes file names instead of keywords, so its list is empty and the extensions come from
    // LoadExtensionNames.
    EXPECT_TRUE(CommandKeywords(kClassLoad).empty());
    // "difuse" is one letter short of "diffuse", close enough to suggest. "qqqqqq" below is near
    // nothing and gives null, so an error message can leave out its "did you mean".
    EXPECT_STREQ(NearestKeyword(CommandKeywords(kClassLight), "difuse"), "diffuse");
    EXPECT_EQ(NearestKeyword(object, "qqqqqq"), nullptr);
    const KeywordList extensions = LoadExtensionNames();
    ASSERT_GE(extensions.size(), 3u);
    // The order matters as well as the contents, since load tries the extensions in turn and the
    // missing-file message lists them that way.
    EXPECT_STREQ(extensions[0], "gfx");
    EXPECT_STREQ(extensions[1], "3ds");
    EXPECT_STREQ(extensions[2], "obj");
}
