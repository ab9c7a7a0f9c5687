// Script text in, as the runner reads it from a file: the lexer and parser count errors and
// build a tree; nothing may crash, hang or leak, whatever the bytes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "script/syntax_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<ScriptProgram> program = ParseScriptText(text);
    if (!program || program->errorCount < 0) {
        std::fprintf(stderr, "parser gave no program or a negative error count\n");
        std::abort();
    }
    if (program->errorCount == 0 && !program->root) {
        std::fprintf(stderr, "clean parse without a root\n");
        std::abort();
    }
    return 0;
}
