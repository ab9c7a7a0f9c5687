#include "effects/screen_effects.h"

#include <cstdio>

#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/engine.h"
#include "effects/screen_textures.h"
#include "platform/gl_extensions.h"
#include "platform/numeric.h"
#include "platform/window.h"

// Commands of the three effects. a0 is the handle the script got from "new" and is ignored
// (each effect exists once); the arguments start at a1. The effect's passes read the fields on
// the next frame, so a command never changes an effect in the middle of a pass.

namespace {
void SetColour(float colour[4], const float* args) {
    for (int i = 0; i < 4; ++i) colour[i] = args[1 + i];
}

// "settings", "numelems" and "offset" of glow and bloom; the size matters only when the
// target is made, so it is kept as given and checked there.
template <class Effect>
void SetSpread(Effect& effect, const float* args) {
    effect.targetSize = TruncToInt(args[1]);
    effect.numelems = TruncToInt(args[2]);
    effect.offset = TruncToInt(args[3]);
}

using BlurRun = void (*)(Blur&, const float*);
const CommandRow<BlurRun> kBlurRows[] = {
    {"active", [](Blur& b, const float* a) { b.active = a[1] != 0.0f; }},
    {"color", [](Blur& b, const float* a) { SetColour(b.color, a); }},
    {"duration", [](Blur& b, const float* a) { b.duration = TruncToInt(a[1]); }},
    {"scale", [](Blur& b, const float* a) {
         b.scale[0] = a[1];
         b.scale[1] = a[2];
     }},
};

using GlowRun = void (*)(Glow&, const float*);
const CommandRow<GlowRun> kGlowRows[] = {
    {"active", [](Glow& g, const float* a) { g.active = a[1] != 0.0f; }},
    {"color", [](Glow& g, const float* a) { SetColour(g.color, a); }},
    {"settings", [](Glow& g, const float* a) { SetSpread(g, a); }},
    {"numelems", [](Glow& g, const float* a) { g.numelems = TruncToInt(a[1]); }},
    {"offset", [](Glow& g, const float* a) { g.offset = TruncToInt(a[1]); }},
};

// The bright pass subtracts with the combine texture environment; without it bloom stays off.
// The script only learns that through "status", so the reason goes to stderr.
bool BloomSupported(Engine* engine) {
    if (!engine || !engine->HasContext()) return false;
    MakeContextCurrent(engine->window);
    const char* missing = nullptr;
    if (!glExtensions.multitexture)
        missing = "GL_ARB_multitexture";
    else if (!glExtensions.textureEnvCombine)
        missing = "GL_ARB_texture_env_combine";
    if (!missing) return true;
    std::fprintf(stderr, "korvane: bloom stays off: this OpenGL has no %s\n", missing);
    return false;
}

using BloomRun = void (*)(Bloom&, const float*);
const CommandRow<BloomRun> kBloomRows[] = {
    {"active", [](Bloom& b, const float* a) { b.active = a[1] != 0.0f && BloomSupported(b.engine); }},
    {"color", [](Bloom& b, const float* a) { SetColour(b.threshold, a); }},
    {"fullscreen", [](Bloom& b, const float* a) { b.fullscreen = a[1] != 0.0f; }},
    {"settings", [](Bloom& b, const float* a) { SetSpread(b, a); }},
    {"numelems", [](Bloom& b, const float* a) { b.numelems = TruncToInt(a[1]); }},
    {"offset", [](Bloom& b, const float* a) { b.offset = TruncToInt(a[1]); }},
};

template <class Effect, class Run, std::size_t N>
int RunRow(const CommandRow<Run> (&rows)[N], Effect& effect, const char* name, const float* args) {
    const CommandRow<Run>* row = FirstKeyword(rows, name);
    if (!row) return 1;
    row->run(effect, args);
    return 0;
}
}

int BlurCommand(Blur& blur, const char* name, const float* args) { return RunRow(kBlurRows, blur, name, args); }
int GlowCommand(Glow& glow, const char* name, const float* args) { return RunRow(kGlowRows, glow, name, args); }
int BloomCommand(Bloom& bloom, const char* name, const float* args) {
    return RunRow(kBloomRows, bloom, name, args);
}

void Blur::Release(Engine& owner) { ReleaseEffectTexture(owner, captureTexture, -1); }

void Glow::Release(Engine& owner) {
    ReleaseEffectTexture(owner, targetTexture, 0);
    corner.Release(owner);
}

void Bloom::Release(Engine& owner) {
    ReleaseEffectTexture(owner, targetTexture, 0);
    corner.Release(owner);
    ReleaseEffectTexture(owner, screenTexture, 0);
}

bool BloomFullScreen(const Engine& engine) { return engine.bloom && engine.bloom->fullscreen; }

KeywordList BlurKeywords() { return KeywordsOf(kBlurRows); }
KeywordList GlowKeywords() { return KeywordsOf(kGlowRows); }
KeywordList BloomKeywords() { return KeywordsOf(kBloomRows); }
