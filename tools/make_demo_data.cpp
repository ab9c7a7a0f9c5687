// make-demo-data DIR: writes the models and images of the bundled demo scene into DIR.
// The scene script itself, Data/script.txt, is written by hand and is not touched.
#include <sys/stat.h>

#include <FreeImage.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/demo_data.h"
#include "tools/lambert_mask.h"

int main(int argc, char** argv) {
    if (argc != 2 || !std::strcmp(argv[1], "--help")) {
        std::fprintf(stderr, "usage: make-demo-data DIR\n"
                             "Writes the demo scene's models and images into DIR (Data/ in the repository).\n");
        return argc == 2 ? 0 : 2;
    }
    std::string dir = argv[1];
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "make-demo-data: %s: not a directory\n", dir.c_str());
        return 1;
    }
    FreeImage_Initialise(FALSE);
    const bool written = WriteDemoImages(dir) && WriteDemoModels(dir) && WriteLambertMask(dir);
    FreeImage_DeInitialise();
    return written ? 0 : 1;
}
