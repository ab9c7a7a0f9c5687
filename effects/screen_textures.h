#pragma once

struct Engine;

// Textures of the screen effects, all RGB entries of the engine's texture table made without
// mipmaps (the passes refresh level 0 only, so a mipmapped texture would show stale or black
// levels wherever it is drawn smaller). They never take entry 0: it is the font's, and 0 in an
// effect's field means "none", so a texture there could be neither used nor released.
//
// Screen texture: the window's size, each side rounded up to a power of two from 64 to 4096;
// the window fills its lower-left corner. Render target: a square the effects render into,
// never larger than the window (except that no side is below 64).

// A window side rounded up to the next of 64, 128, ..., 4096; -1 above 4096.
int ScreenTextureSide(int side);

enum class Provided {
    Ready,       // the texture exists and fits
    TableFull,   // no entry free: nothing drawn this frame, tried again at the next
    TooLarge,    // the window needs a texture larger than 4096 or GL's maximum
};

// Makes `index` a screen texture for the current window when it names none (`none`: the
// field's "no texture" value) or one narrower or lower than the window; keeps it otherwise.
Provided ProvideScreenTexture(Engine& engine, int& index, int none, int wrap);

// Makes `index` (0: none) a square render target when it names none: `targetSize` on a side,
// lowered to the texture size limit and, when that is larger than the window, to the edge the
// window allows. A target the window has shrunk below is rebuilt at that edge. False when there
// is no target this frame: the table is full, or `targetSize` is below 1 or above GL's maximum.
bool ProvideRenderTarget(Engine& engine, int& index, int targetSize);

// Releases the effect's entry `index` (never entry 0) and sets the field to `none`.
void ReleaseEffectTexture(Engine& engine, int& index, int none);

// One line on stderr when `effect` switches itself off because the window is too large for its
// screen texture.
void ReportWindowTooLarge(const Engine& engine, const char* effect);
