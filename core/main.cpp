#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/frame.h"

int main(int argc, char** argv) {
    StartOptions options;
    int maxFrames = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--data") && i + 1 < argc) {
            options.dataPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            maxFrames = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: korvane [--data DIR] [--frames N]\n");
            return 2;
        }
    }
    std::unique_ptr<Engine> engine = StartEngine(options);
    if (!engine) {
        std::fprintf(stderr, "korvane: cannot create the window and OpenGL context\n");
        return 1;
    }
    RunMainLoop(*engine, maxFrames);
    ShutdownEngine(std::move(engine));
    return 0;
}
