#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "package/package_run.h"

// `korvane --version`: the project version, and the commit of the checkout it was built from.
// Sources without .git (a release tarball) build too and show the version alone.

namespace {
// Runs the build's version writer on `sourceDir` and returns the header it writes.
std::string VersionHeaderFor(const std::string& sourceDir, const std::string& git) {
    TempDir out;
    const std::string header = out.path + "/korvane_version.h";
    const Outcome run = RunProgram(KORVANE_CMAKE, "-DSOURCE_DIR=" + Quoted(sourceDir) + " -DVERSION=" KORVANE_VERSION
                                   " -DOUTPUT=" + Quoted(header) + " -DGIT_EXECUTABLE=" + Quoted(git) + " -P " +
                                   Quoted(std::string(KORVANE_SOURCE_DIR) + "/cmake/write_version.cmake"));
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadWholeFile(header);
}
}

TEST(Version, ShowsTheVersionAndTheCommitOfTheCheckout) {
    const Outcome version = RunProgram(KORVANE_PROGRAM, "--version");
    ASSERT_EQ(version.status, 0);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(version.out, match,
                                 std::regex("korvane " KORVANE_VERSION "( \\(commit ([0-9a-f]{12})(-modified)?\\))?\n")))
        << version.out;
    if (!std::filesystem::exists(std::string(KORVANE_SOURCE_DIR) + "/.git") || !CommandExists("git")) {
        EXPECT_FALSE(match[1].matched) << "no checkout, no commit";
        return;
    }
    ASSERT_TRUE(match[1].matched) << "built from a checkout: " << version.out;
    const Outcome known = RunProgram("git", "-C " + Quoted(KORVANE_SOURCE_DIR) + " cat-file -e " +
                                                Quoted(match[2].str() + "^{commit}"));
    EXPECT_EQ(known.status, 0) << match[2].str() << " is no commit of " << KORVANE_SOURCE_DIR;
}

TEST(Version, SourcesWithoutGitGiveTheVersionAlone) {
    const std::string alone = "#define KORVANE_VERSION_LINE \"korvane " KORVANE_VERSION "\"\n";
    TempDir tarball;   // unpacked sources: no .git
    EXPECT_NE(VersionHeaderFor(tarball.path, "git").find(alone), std::string::npos);
    // A checkout on a machine without git.
    EXPECT_NE(VersionHeaderFor(KORVANE_SOURCE_DIR, "").find(alone), std::string::npos);
}
