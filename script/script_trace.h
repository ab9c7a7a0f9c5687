#pragma once
#include <string>

struct CommandSlot;
struct SyntaxNode;

// --trace: every command the script posts, one line each on standard error with its script
// line, statement word, slot, name and arguments, and the answer of each waiting statement:
//   korvane: Data/script.txt:12: load "crate" -> 3
//   korvane: Data/script.txt:13: object 3 position(1, 2, -5)
// Off unless switched on. Written by the script thread only.

// Switches tracing on for the statement words in `words` ("load,object"; empty: all). False
// (and tracing left off) when a word is no statement word; `bad` then holds it.
bool EnableTrace(const std::string& words, std::string& bad);
bool TraceEnabled();
// The script file the trace lines name.
void SetTracedFile(const std::string& path);
// One posted statement; `result` is printed when `waited`.
void TracePost(const SyntaxNode* node, const CommandSlot& slot, bool waited, int result);
