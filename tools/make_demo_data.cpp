// make-demo-data DIR: writes the models and images of the bundled demo scene into DIR.
// The scene script itself, Data/script.txt, is written by hand and is not touched.
#include <string>

#include "tools/asset_kit.h"
#include "tools/demo_data.h"
#include "tools/lambert_mask.h"

int main(int argc, char** argv) {
    return RunGenerator(argc, argv, "make-demo-data", "the demo scene's models and images (Data/ in the repository)",
                        [](const std::string& dir) {
        return WriteDemoImages(dir) && WriteDemoModels(dir) && WriteLambertMask(dir);
    });
}
