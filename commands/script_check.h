#pragma once
#include <string>

// --check: parses DIR/script.txt and, beyond the syntax, checks what can be known before the
// script runs: every command name written in the script against the keywords of its entity,
// every class name of "new", "delete" and "status", every file a "load" or a skybox set names.
// Names are fixed when the script is written, so nothing is guessed. Each mistake is reported
// on standard error at its file:line:column. Returns the exit status: 0 when clean (it then
// says "<file>: ok"), 1 when the script has errors or cannot be read.
int CheckScriptFile(const std::string& dataDir);
