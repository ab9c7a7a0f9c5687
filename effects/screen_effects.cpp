#include "effects/screen_effects.h"

#include "core/engine.h"

int BlurCommand(Blur&, const char*, const float*) { return 0; }
int GlowCommand(Glow&, const char*, const float*) { return 0; }
int BloomCommand(Bloom&, const char*, const float*) { return 0; }

void GlowPrePass(Engine&) {}
bool BloomFullScreen(const Engine&) { return false; }
void BloomPrePass(Engine&) {}
void BlurPrePass(Engine&) {}
void GlowPostPass(Engine&) {}
void BloomPostPass(Engine&, bool) {}
void BlurPostPass(Engine&) {}
void DrawFadeOverlay(Engine&) {}
void BloomAfterSwap(Engine&) {}
