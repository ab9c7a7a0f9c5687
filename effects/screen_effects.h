#pragma once

#include "effects/screen_passes.h"

struct Engine;

// Screen effects: blur (a motion trail from the previous frame drawn as background), glow (the
// objects' lightmap layer, blurred, added over the frame) and bloom (the bright parts of the
// frame, blurred, added over it), one of each at most, and the scene's fade overlay. Each
// effect is made inactive and takes its textures from the texture table in its first active
// frame; "active" 0 keeps them, delete releases them.

// The blur screen effect (single instance).
struct Blur {
    Engine* engine = nullptr;
    int duration = 0;                // frames between two captures
    int frameCounter = 0;
    float scale[2] = {1, 1};
    float color[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    bool active = false;
    int captureTexture = -1;         // screen texture index, -1 none
    void Release(Engine& engine);    // frees the capture
};

// The glow screen effect (single instance).
struct Glow {
    Engine* engine = nullptr;
    int targetTexture = 0;           // render-target texture index, 0 none
    float color[4] = {1, 1, 1, 0.3f};  // only the alpha is used: that of the blur copies
    bool active = false;
    int targetSize = 512;
    int numelems = 4;
    int offset = 2;
    CornerTarget corner;             // where the pre-pass draws
    void Release(Engine& engine);    // frees the render target and the corner
};

// The bloom screen effect (single instance).
struct Bloom {
    Engine* engine = nullptr;
    int targetSize = 512;
    float threshold[4] = {0.5f, 0.5f, 0.5f, 1.0f};  // subtracted before doubling; rgb only
    int numelems = 4;
    int offset = 2;
    float passAlpha = 0.3f;          // alpha of the blur copies; no command changes it
    bool active = false;
    bool fullscreen = false;
    int targetTexture = 0;           // square render target index, 0 none
    int screenTexture = 0;           // full-screen mode's capture of the frame, 0 none
    CornerTarget corner;             // where the pre-pass and the blur after the swap draw
    void Release(Engine& engine);    // frees both textures and the corner
};

// Run one class-12 (blur), 16 (glow) or 11 (bloom) command: 0 when handled, 1 for an unknown
// name.
int BlurCommand(Blur& blur, const char* name, const float* args);
int GlowCommand(Glow& glow, const char* name, const float* args);
int BloomCommand(Bloom& bloom, const char* name, const float* args);

// Before the back buffer is cleared.
void GlowPrePass(Engine& engine);            // only while a glow exists
bool BloomFullScreen(const Engine& engine);  // the bloom runs as a full-screen post pass
void BloomPrePass(Engine& engine);           // only while a bloom exists, not full screen
// After the clear.
void BlurPrePass(Engine& engine);            // only while a blur exists
// End of the frame, before the swap.
void GlowPostPass(Engine& engine);
void BloomPostPass(Engine& engine, bool fullScreen);
void BlurPostPass(Engine& engine);
void DrawFadeOverlay(Engine& engine);        // only while fadeActive; advances the fade
// After the swap.
void BloomAfterSwap(Engine& engine);         // only for a full-screen bloom
