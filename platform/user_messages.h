#pragma once
#include <string>
#include <vector>

// Every message to the user goes through here or the debugger channel (debug_channel.h), so
// there are two kinds only:
// - the fixed reports, word for word on standard output as scripts' users have always seen them
//   ("Script error", "script error"), and the argument-count report on the debugger channel
//   ("Korvane 2.11 - script error");
// - everything else on standard error, as below.

// "Script error\nline N: <what>\n" on standard output, flushed.
void WriteScriptErrorReport(int line, const char* what);
// "script error\nunrecognized command: <name>\n" on standard output, flushed.
void WriteUnknownCommandReport(const char* name);

// Messages to the user beyond the fixed reports: one line on standard error that starts with
// "korvane: " and names the file it is about, flushed at once. Printf-style.
void TellUser(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "file:line:column" for a place in a script, or "file:line" when the column is 0.
std::string ScriptPlace(const std::string& file, int line, int column = 0);

// Main thread: where the command being executed comes from (the data directory, whose
// script.txt posted it, and its line), so what it looks for and does not find is told with the
// line that asked. Null between commands; the directory must outlive the command.
void SetCommandOrigin(const std::string* dataPath, int line);
// "Data/script.txt:12: " for the command being executed, or nothing outside a command.
std::string CommandPrefix();

// The candidate closest to `name`, for "did you mean": within a third of the name's length in
// edits (at least one edit: insert, delete, change, or swap of neighbours); null when none is.
const char* NearestName(const std::vector<const char*>& candidates, const std::string& name);
