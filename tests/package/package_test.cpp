#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "package/package_run.h"

// The program as people install it: `cmake --install` into a prefix, and the Debian package
// unpacked into a scratch root. Both are run from a directory of their own, without --data, the
// way a user starts an installed program, and on every installed example.

namespace {
bool IsFile(const std::string& path) { return std::filesystem::is_regular_file(path); }

// Checks one run of the installed program: clean exit, no script error on standard output (its
// scene loaded and parsed), and the last frame saved under `dataDir`.
void ExpectRanInto(const InstalledRun& run, const std::string& dataDir) {
    SCOPED_TRACE(run.arguments);
    EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
    EXPECT_EQ(run.outcome.out, "");
    EXPECT_EQ(run.outcome.err.find("no data directory"), std::string::npos) << run.outcome.err;
    EXPECT_EQ(run.Screenshot().rfind(dataDir, 0), 0u) << run.outcome.err;
}

// The demo's run shows its scene: it fades in from black by one step a frame, fully within 50
// frames of the fixed 16 ms step, so its 60th frame shows the court.
void ExpectTheDemoRendered(const InstalledRun& run, const std::string& demoDir) {
    ExpectRanInto(run, demoDir + "/screen1.png");
    EXPECT_GT(ColourCount(run.Screenshot()), 100u) << run.Screenshot();
}

// The demo, from another directory and without --data, and every example with --data.
std::vector<InstalledRun> RunsOfTheInstall(const std::string& program, const std::string& share,
                                           const std::string& elsewhere, int exampleFrames) {
    std::vector<InstalledRun> runs;
    runs.push_back({elsewhere, program, "--fixed-step 16 --frames 60 --screenshot", {}});
    for (const std::string& name : ExampleNames())
        runs.push_back({elsewhere, program,
                        "--data " + Quoted(share + "/examples/" + name) + " --fixed-step 16 --frames " +
                            std::to_string(exampleFrames) + " --screenshot",
                        {}});
    RunAllAtOnce(runs);
    return runs;
}

// Control fields of a package ("Package", "Depends", ...); continuation lines are appended.
std::map<std::string, std::string> ControlFields(const std::string& control) {
    std::map<std::string, std::string> fields;
    std::string last;
    for (const std::string& line : Lines(control)) {
        if (!line.empty() && line[0] == ' ' && !last.empty()) {
            fields[last] += "\n" + line;
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        last = line.substr(0, colon);
        std::size_t start = colon + 1;
        while (start < line.size() && line[start] == ' ') ++start;
        fields[last] = line.substr(start);
    }
    return fields;
}

// "a (>= 1), b | c" -> {{"a"}, {"b", "c"}}
std::vector<std::vector<std::string>> DependencyGroups(const std::string& depends) {
    std::vector<std::vector<std::string>> groups;
    std::stringstream all(depends);
    for (std::string group; std::getline(all, group, ',');) {
        groups.emplace_back();
        std::stringstream alternatives(group);
        for (std::string alternative; std::getline(alternatives, alternative, '|');) {
            std::stringstream words(alternative);
            std::string name;
            words >> name;
            if (!name.empty()) groups.back().push_back(name);
        }
    }
    return groups;
}

// The package is made from, and tested on, the release build (scripts/test). A sanitizer build's
// program needs its sanitizer's run-time and runs the examples many times slower.
#if defined(KORVANE_SANITIZED)
#define SKIP_IN_SANITIZER_BUILDS() GTEST_SKIP() << "the package is tested in the release build (scripts/test)"
#else
#define SKIP_IN_SANITIZER_BUILDS() (void)0
#endif

bool PackageInstalled(const std::string& name) {
    const Outcome query = RunProgram("dpkg-query", "-W -f='${Status}' " + Quoted(name));
    return query.status == 0 && query.out.find("install ok installed") != std::string::npos;
}
}

TEST(Install, PrefixHoldsEverythingAndTheProgramRunsTheInstalledDemo) {
    SKIP_IN_SANITIZER_BUILDS();
    TempDir prefix, elsewhere;
    ASSERT_FALSE(prefix.path.empty());
    const Outcome install = RunProgram(KORVANE_CMAKE, "--install " + Quoted(KORVANE_BUILD_DIR) + " --prefix " +
                                                          Quoted(prefix.path));
    ASSERT_EQ(install.status, 0) << install.out << install.err;

    const std::string share = prefix.path + "/share/korvane";
    std::vector<std::string> expected = {
        "bin/korvane", "share/korvane/demo/script.txt", "share/korvane/demo/font.png",
        "share/korvane/demo/font.fnt", "share/doc/korvane/README.md", "share/doc/korvane/docs/script-language.md",
        "share/doc/korvane/copyright", "share/man/man1/korvane.1", "share/vim/vimfiles/syntax/korvane.vim",
        "share/vim/vimfiles/ftdetect/korvane.vim", "share/korvane/editors/vscode/package.json",
        "share/korvane/editors/README.md"};
    for (const std::string& name : ExampleNames()) expected.push_back("share/korvane/examples/" + name + "/script.txt");
    for (const std::string& file : expected) EXPECT_TRUE(IsFile(prefix.path + "/" + file)) << file;
    EXPECT_EQ(ReadWholeFile(share + "/demo/script.txt"), ReadWholeFile(std::string(KORVANE_SOURCE_DIR) + "/Data/script.txt"));

    // Started from elsewhere without --data, it runs the installed demo and saves its frame there.
    const std::string program = prefix.path + "/bin/korvane";
    std::vector<InstalledRun> runs = RunsOfTheInstall(program, share, elsewhere.path, 3);
    ExpectTheDemoRendered(runs[0], share + "/demo");
    for (std::size_t i = 1; i < runs.size(); ++i)
        ExpectRanInto(runs[i], share + "/examples/" + ExampleNames()[i - 1] + "/");

    // --check without a directory checks the script the program would run.
    InstalledRun check{elsewhere.path, program, "--check", {}};
    std::vector<InstalledRun> checks{check};
    RunAllAtOnce(checks);
    EXPECT_EQ(checks[0].outcome.status, 0) << checks[0].outcome.out << checks[0].outcome.err;

    // A Data/ directory next to the executable is the data directory again, as it always was.
    std::filesystem::create_directory(prefix.path + "/bin/Data");
    std::ofstream(prefix.path + "/bin/Data/script.txt") << "scene color(0.2, 0.4, 0.6);\n";
    std::vector<InstalledRun> beside{{elsewhere.path, program, "--fixed-step 16 --frames 2 --screenshot", {}}};
    RunAllAtOnce(beside);
    EXPECT_EQ(beside[0].outcome.status, 0) << beside[0].outcome.err;
    EXPECT_EQ(beside[0].Screenshot(), prefix.path + "/bin/Data/screen1.png") << beside[0].outcome.err;
}

TEST(Package, DebHasTheRightFieldsAndRunsFromAScratchRoot) {
    SKIP_IN_SANITIZER_BUILDS();
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"})
        ASSERT_TRUE(CommandExists(tool)) << tool << " is missing: run scripts/install-deps";
    TempDir out, root, elsewhere;
    ASSERT_FALSE(out.path.empty());
    const Outcome pack = RunProgram(KORVANE_CPACK, "-G DEB --config " +
                                                       Quoted(std::string(KORVANE_BUILD_DIR) + "/CPackConfig.cmake") +
                                                       " -B " + Quoted(out.path));
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    const std::string architecture = Lines(RunProgram("dpkg", "--print-architecture").out).at(0);
    const std::string deb = out.path + "/korvane_" KORVANE_VERSION "_" + architecture + ".deb";
    ASSERT_TRUE(IsFile(deb)) << pack.out;

    // The control fields.
    const Outcome info = RunProgram("dpkg-deb", "-I " + Quoted(deb) + " control");
    ASSERT_EQ(info.status, 0) << info.err;
    std::map<std::string, std::string> fields = ControlFields(info.out);
    EXPECT_EQ(fields["Package"], "korvane");
    EXPECT_EQ(fields["Version"], KORVANE_VERSION);
    EXPECT_EQ(fields["Architecture"], architecture);
    EXPECT_EQ(fields["Section"], "graphics");
    EXPECT_NE(fields["Maintainer"].find('@'), std::string::npos) << fields["Maintainer"];
    EXPECT_EQ(fields["Description"].rfind("scripted real-time 3D scene engine", 0), 0u) << fields["Description"];
    EXPECT_GT(Lines(fields["Description"]).size(), 3u) << "a long description follows the summary";
    EXPECT_NE(fields["Recommends"].find("libgl1-mesa-dri"), std::string::npos) << "the GL driver";
    EXPECT_NE(fields["Suggests"].find("ffmpeg"), std::string::npos) << "videos of --record";
    // Every library the program runs on is a dependency, and every dependency is a real package:
    // one of its alternatives is installed here, where the program was built and runs.
    std::set<std::string> named;
    for (const auto& group : DependencyGroups(fields["Depends"])) {
        bool installed = false;
        for (const std::string& name : group) {
            named.insert(name);
            installed = installed || PackageInstalled(name);
        }
        EXPECT_TRUE(installed) << "no alternative installed: " << group.at(0);
    }
    for (const char* library : {"libglfw3", "libfreeimage3", "libglu1-mesa", "libgl1", "libc6", "libstdc++6"})
        EXPECT_TRUE(named.count(library)) << library << " missing from: " << fields["Depends"];

    // The contents: what Debian asks for, all owned by root.
    const Outcome contents = RunProgram("dpkg-deb", "-c " + Quoted(deb));
    ASSERT_EQ(contents.status, 0) << contents.err;
    for (const char* file : {"./usr/bin/korvane", "./usr/share/man/man1/korvane.1.gz",
                             "./usr/share/doc/korvane/copyright", "./usr/share/doc/korvane/changelog.gz",
                             "./usr/share/korvane/demo/script.txt", "./usr/share/korvane/demo/font.fnt"})
        EXPECT_NE(contents.out.find(std::string(" ") + file + "\n"), std::string::npos) << file;
    for (const std::string& line : Lines(contents.out))
        EXPECT_NE(line.find(" root/root "), std::string::npos) << line;

    // Unpacked into a scratch root, the program runs the demo and every example.
    const Outcome extract = RunProgram("dpkg-deb", "-x " + Quoted(deb) + " " + Quoted(root.path));
    ASSERT_EQ(extract.status, 0) << extract.err;
    const std::string share = root.path + "/usr/share/korvane";
    std::vector<InstalledRun> runs = RunsOfTheInstall(root.path + "/usr/bin/korvane", share, elsewhere.path, 3);
    ExpectTheDemoRendered(runs[0], share + "/demo");
    for (std::size_t i = 1; i < runs.size(); ++i)
        ExpectRanInto(runs[i], share + "/examples/" + ExampleNames()[i - 1] + "/");

    // lintian finds no error. Its warnings are printed in the test's output.
    if (!CommandExists("lintian")) {
        std::printf("lintian is not installed (scripts/install-deps installs it): the package is not linted\n");
        return;
    }
    const Outcome lint = RunProgram("lintian", "--tag-display-limit 0 " + Quoted(deb));
    std::printf("lintian %s:\n%s", deb.c_str(), lint.out.c_str());
    for (const std::string& line : Lines(lint.out)) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
}
