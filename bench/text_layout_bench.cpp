// Text layout for the debug overlays: vertex numbers on a 10,000-vertex mesh are 10,000 labels
// a frame. Lays out 10,000 labels of 8 characters (80,000 glyphs) with the bundled font and with
// the old 28-glyph placeholder font, with the lookups built at load and, for comparison, by
// scanning the glyph and kerning tables per character. Then the whole overlay frame (formatting,
// layout and GL submission of mode 2) in a window, which needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/data_file.h"
#include "assets/image_reader.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/startup.h"
#include "core/gl_startup.h"
#include "hud/font_descriptor.h"
#include "hud/overlays.h"
#include "hud/text_layout.h"
#include "platform/window.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"

namespace {
constexpr int kLabels = 10000;

std::string BundledFontPath() { return std::string(KORVANE_SOURCE_DIR) + "/Data/font.fnt"; }

FontDescriptor BundledFont() {
    FontDescriptor font;
    std::vector<std::uint8_t> bytes;
    if (ReadFileBytes(BundledFontPath(), bytes)) ReadFontDescriptor(bytes.data(), bytes.size(), font);
    return font;
}

// The font the demo generator used to write: 28 characters of 15 x 21 texels on a 128 page,
// advancing 18, no kerning.
FontDescriptor PlaceholderFont() {
    FontDescriptor font;
    const char ids[] = " 0123456789@.-,ELabcejmnopsy";
    for (int i = 0; ids[i] != '\0'; ++i) {
        Glyph glyph;
        glyph.id = std::uint16_t(ids[i]);
        glyph.x = std::uint16_t((i % 8) * 16);
        glyph.y = std::uint16_t((i / 8) * 22);
        glyph.width = 15;
        glyph.height = 21;
        glyph.xadvance = 18;
        font.glyphs.push_back(glyph);
    }
    return font;
}

// Labels as the vertex-number overlay writes them, 8 characters each.
const std::vector<std::string>& Labels() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> made;
        char text[16];
        for (int i = 0; i < kLabels; ++i) {
            std::snprintf(text, sizeof text, "%03d-%04d", i % 1000, i);
            made.emplace_back(text);
        }
        return made;
    }();
    return labels;
}

void LayoutLabels(benchmark::State& state, const FontDescriptor& font) {
    if (font.glyphs.empty()) {
        state.SkipWithError("no font");
        return;
    }
    FontLayout layout;
    layout.Build(font, 256, 256);
    const std::vector<std::string>& labels = Labels();
    std::int64_t glyphs = 0;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::string& label : labels)
            glyphs += LayoutText(layout, label.c_str(), [&](std::int64_t left, const PlacedGlyph& glyph) {
                sum += left + glyph.yoffset;
            });
        benchmark::DoNotOptimize(sum);
    }
    state.counters["glyphs/frame"] = double(glyphs) / double(state.iterations());
}

// Every glyph and pair looked at for every character, as the tables are stored.
void ScanLabels(benchmark::State& state, const FontDescriptor& font) {
    const std::vector<std::string>& labels = Labels();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::string& label : labels) {
            std::int64_t pen = 0;
            for (std::size_t i = 0; i < label.size(); ++i) {
                const signed char c = static_cast<signed char>(label[i]);
                for (const Glyph& g : font.glyphs) {
                    if (g.id != c) continue;
                    sum += pen + g.xoffset + g.yoffset;
                    pen += g.xadvance;
                    if (i + 1 == label.size()) continue;
                    for (const KerningPair& pair : font.kerning)
                        if (pair.first == c && pair.second == static_cast<signed char>(label[i + 1])) {
                            pen += pair.amount;
                            break;
                        }
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_LayoutLabelsBundledFont(benchmark::State& state) { LayoutLabels(state, BundledFont()); }
void BM_LayoutLabelsPlaceholderFont(benchmark::State& state) { LayoutLabels(state, PlaceholderFont()); }
void BM_ScanLabelsBundledFont(benchmark::State& state) { ScanLabels(state, BundledFont()); }

// The vertex-number overlay of a 10,000-vertex mesh, drawn whole: formatting, layout and the GL
// calls, finished with glFinish so the frame's work is counted.
void BM_OverlayMode2Frame(benchmark::State& state) {
    char pattern[] = "/tmp/korvane_bench_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        state.SkipWithError("no scratch directory");
        return;
    }
    const std::string dir = std::string(made) + "/";
    std::error_code ignored;
    std::filesystem::copy_file(BundledFontPath(), dir + "font.fnt", ignored);
    std::filesystem::copy_file(std::string(KORVANE_SOURCE_DIR) + "/Data/font.png", dir + "font.png", ignored);
    InitImageLibrary();
    auto engine = std::make_unique<Engine>();
    engine->dataPath = dir;
    engine->vsync = 0;
    if (!OpenEngineWindow(*engine, 0, 0, 640, 480)) {
        state.SkipWithError("no window (run under xvfb-run)");
        std::filesystem::remove_all(dir, ignored);
        return;
    }
    auto object = std::make_unique<SceneObject>(*engine);
    MeshGroup group;
    group.vertexCount = kLabels;
    for (int v = 0; v < kLabels; ++v) group.vertices.insert(group.vertices.end(), {float(v % 100) - 50, float(v / 100) - 50, 0});
    group.visible = 1;
    object->meshGroups.push_back(std::move(group));
    object->meshGroupCount = 1;
    object->position[2] = -120;
    ComputeBounds(*object);
    object->RebuildMatrix();
    engine->objects.Put(0, std::move(object));
    ApplyView(*engine);
    UpdateFrustum(*engine);
    engine->geometry = 2;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawDebugOverlay(*engine);
        glFinish();
    }
    ShutdownEngine(std::move(engine));
    std::filesystem::remove_all(dir, ignored);
}
}

BENCHMARK(BM_LayoutLabelsBundledFont)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutLabelsPlaceholderFont)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanLabelsBundledFont)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlayMode2Frame)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
