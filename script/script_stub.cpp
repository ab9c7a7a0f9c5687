#include <cstdio>

#include "script/script_runner.h"

// Until the language lands: a present script is read as empty, a missing one reports -1.
int ParseScriptFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return -1;
    std::fclose(file);
    return 0;
}

void RunParsedScript() {}
