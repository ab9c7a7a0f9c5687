#include <memory>

#include "script/interpreter.h"
#include "script/script_runner.h"
#include "script/script_trace.h"
#include "script/syntax_tree.h"

namespace {
// The script parsed last and not yet handed to a thread. Taking it moves it out, so nothing the
// script thread uses is ever destroyed by process exit.
std::unique_ptr<ScriptProgram> parsedScript;
}

int ParseScriptFile(const std::string& path) {
    parsedScript.reset();
    std::string text;
    if (!ReadScriptFile(path, text)) return -1;
    SetTracedFile(path);
    parsedScript = ParseScriptText(text, path.c_str());
    return parsedScript->errorCount;
}

std::unique_ptr<ScriptProgram> TakeParsedScript() { return std::move(parsedScript); }

void RunParsedScript() {
    std::unique_ptr<ScriptProgram> program = TakeParsedScript();
    if (!program || program->errorCount != 0) return;
    Interpreter interpreter;
    interpreter.Run(*program);
}
