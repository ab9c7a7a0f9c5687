// Runs one script file on a script thread, as the engine would but without a window:
// script_run_bench FILE. Scene statements have no consumer here, so workloads use none and end
// with "exit", which ends the process with status 0.
#include <cstdio>

#include "platform/random.h"
#include "script/script_runner.h"
#include "script/script_thread.h"
#include "script/syntax_tree.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: script_run_bench FILE\n");
        return 2;
    }
    int errors = ParseScriptFile(argv[1]);
    if (errors != 0) {
        std::fprintf(stderr, "script_run_bench: %s: %s\n", argv[1], errors < 0 ? "cannot read" : "script errors");
        return 1;
    }
    pthread_t thread;
    if (!StartScriptThread(TakeParsedScript(), RandomSeedFromTime(), &thread)) return 1;
    pthread_join(thread, nullptr);
    return 0;
}
