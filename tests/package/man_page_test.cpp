#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>
#include <set>
#include <string>

#include "package/package_run.h"

// docs/korvane.1 is written by hand. It must document exactly the options the program's --help
// lists, so an option added to one and not the other fails here, and it must read cleanly.

namespace {
const std::string kManPage = std::string(KORVANE_SOURCE_DIR) + "/docs/korvane.1";

std::set<std::string> OptionsIn(const std::string& text, const std::regex& pattern) {
    std::set<std::string> options;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        options.insert("--" + (*it)[1].str());
    return options;
}

std::string Joined(const std::set<std::string>& options) {
    std::string text;
    for (const std::string& option : options) text += option + " ";
    return text;
}
}

TEST(ManPage, DocumentsExactlyTheOptionsOfHelp) {
    const Outcome help = RunProgram(KORVANE_PROGRAM, "--help");
    ASSERT_EQ(help.status, 0);
    const std::set<std::string> listed = OptionsIn(help.out, std::regex("--([a-z][a-z0-9-]*)"));
    ASSERT_GE(listed.size(), 5u) << help.out;

    // The tags of the OPTIONS section: the line after each .TP, options written \-\-name.
    const std::string page = ReadWholeFile(kManPage);
    ASSERT_FALSE(page.empty()) << kManPage;
    const std::size_t start = page.find("\n.SH OPTIONS\n");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = page.find("\n.SH ", start + 1);
    const std::string section = page.substr(start, end - start);
    std::string tags;
    for (std::size_t at = section.find("\n.TP\n"); at != std::string::npos; at = section.find("\n.TP\n", at + 1)) {
        const std::size_t line = at + 5;
        tags += section.substr(line, section.find('\n', line) - line) + "\n";
    }
    const std::regex roffOption(R"(\\-\\-([a-z][a-z0-9-]*))");
    const std::set<std::string> documented = OptionsIn(tags, roffOption);
    EXPECT_EQ(listed, documented) << "--help: " << Joined(listed) << "\nman page: " << Joined(documented);

    // No other part of the page names an option the program does not have.
    for (const std::string& option : OptionsIn(page, roffOption))
        EXPECT_TRUE(listed.count(option)) << option << " is in the man page but not in --help";
}

// Every key the --help text lists ("up, down", "C", "Escape", ...) is a tag of KEYS AND MOUSE.
TEST(ManPage, DocumentsEveryKeyOfHelp) {
    const Outcome help = RunProgram(KORVANE_PROGRAM, "--help");
    ASSERT_EQ(help.status, 0);
    const std::size_t keys = help.out.find("\nKeys");
    ASSERT_NE(keys, std::string::npos) << help.out;
    std::set<std::string> listed;
    const std::regex entry("^  ([^ ].*?) {2,}");
    for (const std::string& line : Lines(help.out.substr(keys))) {
        std::smatch match;
        if (!std::regex_search(line, match, entry)) continue;
        std::stringstream names(match[1].str());
        for (std::string name; std::getline(names, name, ',');) {
            while (!name.empty() && name.front() == ' ') name.erase(0, 1);
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            listed.insert(name);
        }
    }
    ASSERT_GE(listed.size(), 8u) << help.out;

    const std::string page = ReadWholeFile(kManPage);
    const std::size_t start = page.find("\n.SH KEYS AND MOUSE\n");
    ASSERT_NE(start, std::string::npos);
    const std::string section = page.substr(start, page.find("\n.SH ", start + 1) - start);
    std::set<std::string> tagged;
    for (std::size_t at = section.find("\n.TP\n"); at != std::string::npos; at = section.find("\n.TP\n", at + 1)) {
        const std::size_t line = at + 5;
        std::string tag = section.substr(line, section.find('\n', line) - line);
        // ".BR Up \", \" Down" -> "up", "down"; ".B mouse drag" -> "mouse drag"
        tag = std::regex_replace(tag, std::regex("^\\.BR? "), "");
        tag = std::regex_replace(tag, std::regex(" *\" *, *\" *"), ",");
        tag.erase(std::remove(tag.begin(), tag.end(), '"'), tag.end());
        std::stringstream names(tag);
        for (std::string name; std::getline(names, name, ',');) {
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            tagged.insert(name);
        }
    }
    for (const std::string& key : listed) EXPECT_TRUE(tagged.count(key)) << key << " is in --help but not in the man page";
}

TEST(ManPage, GroffAndManReadItWithoutAWarning) {
    if (!CommandExists("groff")) GTEST_SKIP() << "groff is not installed (scripts/install-deps installs it)";
    const Outcome groff = RunProgram("groff", "-ww -z -man " + Quoted(kManPage));
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.err, "");
    if (!CommandExists("man")) return;
    // What `man -l` shows, with every warning groff can give.
    const Outcome man = RunProgram("man", "--warnings=all -l " + Quoted(kManPage), "LC_ALL=C.UTF-8 MANWIDTH=80");
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out.find("KORVANE(1)"), std::string::npos) << man.out;
}
