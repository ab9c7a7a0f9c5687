/*
 * Builds the texts a user reads and writes them out, script reports to standard output and the
 * rest to standard error, each flushed as it is written. SetCommandOrigin stores a pointer and a
 * line without a lock and CommandPrefix reads them, so both belong on one thread. NearestName
 * scores candidates with EditDistance and returns one of the caller's own pointers.
 */
#include "platform/user_messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

void WriteScriptErrorReport(int line, const char* what) {
    std::printf("Script error\nline %d: %s\n", line, what);
    std::fflush(stdout);
}

void WriteUnknownCommandReport(const char* name) {
    std::printf("script error\nunrecognized command: <%s>\n", name);
    std::fflush(stdout);
}

void TellUser(const char* format, ...) {
    // Longer text is cut to 4095 characters.
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "korvane: %s\n", text);
    std::fflush(stderr);
}

std::string ScriptPlace(const std::string& file, int line, int column) {
    std::string place = file + ":" + std::to_string(line);
    if (column > 0) place += ":" + std::to_string(column);
    return place;
}

namespace {
const std::string* commandDataPath = nullptr;
int commandLine = 0;
}

void SetCommandOrigin(const std::string* dataPath, int line) {
    commandDataPath = dataPath;
    commandLine = line;
}

std::string CommandPrefix() {
    return commandDataPath ? ScriptPlace(*commandDataPath + "script.txt", commandLine) + ": " : std::string();
}

namespace {
std::size_t EditDistance(const std::string& a, const std::string& b) {
    const std::size_t n = a.size(), m = b.size();
    // d[i][j] is the number of edits between the first i characters of a and the first j of b.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1, 0));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Swapped neighbours count as one edit: "form" and "from" are 1 apart, where two
            // changes would make 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}
}

const char* NearestName(const std::vector<const char*>& candidates, const std::string& name) {
    if (name.empty() || name.size() > 64) return nullptr;
    // A 7-letter name allows 2 edits, a 2-letter one 1.
    const std::size_t allowed = std::max<std::size_t>(1, name.size() / 3);
    const char* best = nullptr;
    std::size_t bestDistance = allowed + 1;
    for (const char* candidate : candidates) {
        const std::size_t distance = EditDistance(name, candidate);
        // Strictly less, so the first of equally close candidates wins.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}
