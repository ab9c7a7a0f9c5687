/*
 * Checks the Markdown documents of the source tree by reading them as text. File contents pass
 * through a filter that drops fenced code, and the remaining lines are scanned either for
 * headings, which become a set of anchors, or for link targets, which must match an existing path
 * and one of those anchors. A second test compares section numbers with the contents entries of
 * one document. No state is shared between the tests.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so callers see no headings or links
// rather than an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The anchor a heading gets on the usual Markdown hosts: lower case, punctuation dropped
// (hyphens and underscores stay), spaces become hyphens.
std::string Anchor(const std::string& heading) {
    std::string anchor;
    // The unsigned type matters: isalnum and tolower are undefined for negative char values, which
    // UTF-8 bytes can be. Each space gives its own hyphen, so "Sky & fog" becomes "sky--fog".
    for (unsigned char c : heading) {
        if (std::isalnum(c) || c == '-' || c == '_') anchor += char(std::tolower(c));
        else if (c == ' ') anchor += '-';
    }
    return anchor;
}

// The lines of a Markdown text outside fenced code blocks.
std::vector<std::string> ProseLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool fenced = false;
    while (std::getline(in, line)) {
        // Only a fence at the very start of a line counts, and an unclosed one hides the rest of
        // the text.
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
            continue;
        }
        if (!fenced) lines.push_back(line);
    }
    return lines;
}

std::set<std::string> Anchors(const fs::path& file) {
    std::set<std::string> anchors;
    for (const std::string& line : ProseLines(ReadText(file))) {
        std::size_t level = 0;
        while (level < line.size() && line[level] == '#') ++level;
        // For "## 3. Fog" level is 2, the text from index 3 is "3. Fog" and the anchor is "3-fog".
        if (level > 0 && level < line.size() && line[level] == ' ') anchors.insert(Anchor(line.substr(level + 1)));
    }
    return anchors;
}

std::vector<fs::path> MarkdownFiles() {
    const fs::path root = KORVANE_SOURCE_DIR;
    std::vector<fs::path> files;
    for (const fs::path& dir : {root, root / "docs", root / "examples"}) {
        if (!fs::is_directory(dir)) continue;
        // The root is read without descending, since a recursive walk would list docs and examples
        // twice.
        if (dir == root) {
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.path().extension() == ".md") files.push_back(entry.path());
        } else {
            for (const auto& entry : fs::recursive_directory_iterator(dir))
                if (entry.path().extension() == ".md") files.push_back(entry.path());
        }
    }
    return files;
}
}

// Every link inside the repository's documents leads somewhere: a file that exists, and a
// heading of that file (or of the same one) when the link names one.
TEST(DocsLinks, EveryInternalLinkResolves) {
    const std::vector<fs::path> files = MarkdownFiles();
    ASSERT_FALSE(files.empty());
    const std::regex link(R"(\]\(([^()\s]+)\))");
    const std::regex inlineCode("`[^`]*`");
    int checked = 0;
    for (const fs::path& file : files) {
        const std::set<std::string> own = Anchors(file);
        for (const std::string& raw : ProseLines(ReadText(file))) {
            // The match iterators point into this string, so it needs a name that outlives the
            // loop.
            const std::string line = std::regex_replace(raw, inlineCode, "");
            for (auto match = std::sregex_iterator(line.begin(), line.end(), link); match != std::sregex_iterator(); ++match) {
                const std::string target = (*match)[1];
                if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
                ++checked;
                const std::size_t hash = target.find('#');
                // Without a '#', hash is npos and the whole target is the path; "#fog" gives an
                // empty path, meaning the same file.
                const std::string path = target.substr(0, hash);
                const std::string anchor = hash == std::string::npos ? std::string() : target.substr(hash + 1);
                const fs::path resolved = path.empty() ? file : file.parent_path() / path;
                EXPECT_TRUE(fs::exists(resolved)) << file << ": " << target;
                if (anchor.empty() || !fs::exists(resolved) || resolved.extension() != ".md") continue;
                const std::set<std::string> anchors = path.empty() ? own : Anchors(resolved);
                EXPECT_TRUE(anchors.count(anchor)) << file << ": " << target << " names no heading";
            }
        }
    }
    // Keeps the test from passing because the pattern found next to nothing.
    EXPECT_GT(checked, 20);
}

// The contents list of the script language reference names every numbered section, in order.
TEST(DocsLinks, ScriptLanguageContentsListEverySection) {
    const fs::path reference = fs::path(KORVANE_SOURCE_DIR) / "docs" / "script-language.md";
    std::vector<std::string> sections, listed;
    const std::regex section(R"(^## (\d+)\. )");
    const std::regex entry(R"(^(\d+)\. \[)");
    for (const std::string& line : ProseLines(ReadText(reference))) {
        std::smatch match;
        if (std::regex_search(line, match, section)) sections.push_back(match[1]);
        else if (std::regex_search(line, match, entry)) listed.push_back(match[1]);
    }
    // Two empty lists would compare equal, so a minimum is required first.
    EXPECT_GE(sections.size(), 20u);
    EXPECT_EQ(listed, sections);
}
