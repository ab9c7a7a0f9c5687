#include "core/screenshot.h"

#include <FreeImage.h>
#include <GL/gl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdint>
#include <vector>

#include "assets/png_file.h"
#include "core/engine.h"
#include "platform/user_messages.h"

// The pixels are read as blue-green-red bytes and handed over unchanged.
static_assert(FI_RGBA_RED == 2 && FI_RGBA_BLUE == 0, "the image library keeps pixels in BGR order");

std::string NextScreenshotPath(const std::string& dataPath) {
    for (int n = 1;; ++n) {
        std::string path = dataPath + "screen" + std::to_string(n) + ".png";
        struct stat info;
        if (stat(path.c_str(), &info) != 0) return path;
    }
}

std::vector<std::uint8_t> ReadBackFrame(Engine& engine, int& width, int& height, int& pitch) {
    width = height = pitch = 0;
    if (!engine.HasContext()) return {};
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0) return {};
    width = viewport[2];
    height = viewport[3];
    // Rows padded to 4 bytes, which is also GL's default pack alignment.
    pitch = (width * 3 + 3) & ~3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height));
    glReadBuffer(GL_BACK);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::string SaveScreenshot(Engine& engine) {
    if (!engine.HasContext()) return {};
    const std::string path = NextScreenshotPath(engine.dataPath);
    int width = 0, height = 0, pitch = 0;
    const std::vector<std::uint8_t> pixels = ReadBackFrame(engine, width, height, pitch);
    if (pixels.empty()) return {};

    // GL rows run bottom to top, which is the image library's own order. The file is written
    // beside the target, checked and renamed, so a full disk never leaves half a file.
    std::string reason;
    if (WritePng24(path, pixels.data(), width, height, pitch, reason)) {
        engine.lastScreenshotPath = path;
        TellUser("screenshot saved to %s", path.c_str());
        return path;
    }
    engine.lastScreenshotPath.clear();
    std::fprintf(stderr, "korvane: cannot write %s: %s\n", path.c_str(), reason.c_str());
    std::fflush(stderr);
    return {};
}
