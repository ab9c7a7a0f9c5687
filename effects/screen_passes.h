#pragma once

struct Engine;
struct TextureEntry;

// The pieces the blur, glow, bloom and fade passes are built from. Every pass draws quads in
// normalised device coordinates with both matrices at identity and moves what it needs into a
// texture with glCopyTexSubImage2D. The glow and bloom pre-passes draw into an off-screen
// corner when framebuffer objects are available and into the back buffer's lower-left corner
// otherwise, so the effects run on any GL the engine runs on. Quads are wound clockwise, for
// front face GL_CW.

#include "platform/gl_scopes.h"
#include "platform/offscreen_buffers.h"

// Multisampling off for the pass when the engine multisamples, on again when the scope ends:
// the copies must see resolved pixels and the stacked quads must not be smoothed.
struct MultisampleOff {
    explicit MultisampleOff(const Engine& engine);
    ~MultisampleOff();
    MultisampleOff(const MultisampleOff&) = delete;
    MultisampleOff& operator=(const MultisampleOff&) = delete;
    const bool multisample;
};

// An off-screen edge x edge drawing area for an effect's pre-pass: single-sampled colour with
// alpha, as the window's, plus depth and stencil. Made at the first pre-pass and kept while the
// edge stays the same, so a steady frame allocates nothing. Drawing there rather than in the
// back buffer's corner gives the same pixels without paying for the window's samples.
struct CornerTarget {
    OffscreenBuffers buffers;
    int edge = 0;
    void Release(const Engine& engine);   // frees it while the context is current
};

// Draws and reads in `corner`, made or remade at `edge`, until the scope ends, then in the back
// buffer again; stays in the back buffer (its lower-left corner) when framebuffer objects are
// missing or the area cannot be made.
struct DrawInCorner {
    DrawInCorner(const Engine& engine, CornerTarget& corner, int edge);
    ~DrawInCorner();
    DrawInCorner(const DrawInCorner&) = delete;
    DrawInCorner& operator=(const DrawInCorner&) = delete;
    bool offscreen = false;
};

// In stereo the viewport is one eye's half when a full-screen pass runs: the scope saves it,
// covers the whole window, and puts the half back at its end. Nothing in mono.
struct WholeWindowInStereo {
    explicit WholeWindowInStereo(const Engine& engine);
    ~WholeWindowInStereo();
    WholeWindowInStereo(const WholeWindowInStereo&) = delete;
    WholeWindowInStereo& operator=(const WholeWindowInStereo&) = delete;
    const bool stereo;
};


// The effect's texture entry at `index`, null for "none" (0 or -1), entry 0 (the font's) and
// entries not in use.
const TextureEntry* EffectEntry(const Engine& engine, int index);
// Binds entry `index` to GL_TEXTURE_2D (nothing for an entry EffectEntry refuses).
void BindEffectTexture(const Engine& engine, int index);

// The quad over the whole viewport, texture coordinates 0..1.
void DrawFullQuad();
// The quad with corners at (+-sx, +-sy) and texture coordinates 0..u by 0..v.
void DrawQuad(float sx, float sy, float u, float v);
// Copies the lower-left width x height of the buffer being read into level 0 of entry `index`, bound
// afterwards. The rectangle is cut to the texture's size.
void CopyInto(const Engine& engine, int index, int width, int height);
// Clears colour, depth and stencil of the lower-left width x height only: the passes work in a
// corner (of the back buffer when there is no off-screen one), and the frame clears the rest
// itself. `black` clears colour to
// black instead of the scene's clear colour (images that are added onto the frame must add
// nothing where nothing was drawn).
void ClearArea(int width, int height, bool black);
// Blend function back to source alpha / one minus source alpha, blending off, depth test on.
void RestoreBlending();

// Which of `copies` shifted copies, at (i - q) * step for i = 0 .. copies - 1 with
// q = (copies - 1) / 2, overlap the viewport: the others would not change a pixel. At most
// kMaxCopies of them, so an absurd count cannot stall the frame, and with a step of 0 (all in
// one place) at most kMaxStackedCopies, past which every channel they can change is full.
constexpr int kMaxCopies = 8192;
constexpr int kMaxStackedCopies = 1024;
struct CopySpan {
    int first = 0;   // index of the first copy drawn
    int count = 0;   // copies drawn from there on
    int centre = 0;  // q
};
CopySpan VisibleCopies(int copies, float step);

// Shifted-copy blur of render target `index` (W x H) in place: `copies` copies side by side
// `offset` texels apart, added with `alpha` into a cleared corner, copied back; then the same
// upright. The step is offset / W in device units for both directions, so copies sit half the
// offset apart in texels, and for an even count the spread leans right and up by one step.
// Expects both matrices at identity, the W x H viewport, blending on and clockwise front
// faces; sets the blend function to source alpha / one and the colour to (1, 1, 1, alpha) and
// leaves them so, with the target bound and the modelview translated.
//
// With an even offset every copy lands a whole number of texels away, so each pixel samples a
// texel centre and filtering cannot change the result; the copies are then drawn unfiltered
// (`CopySampling::Fastest`, several times cheaper on a software renderer) and the target's
// filter is put back afterwards. `CopySampling::Filtered` keeps the target's own filter.
enum class CopySampling { Fastest, Filtered };
void ShiftedCopyBlur(const Engine& engine, int index, int copies, int offset, float alpha,
                     CopySampling sampling = CopySampling::Fastest);

// Bright pass: draws entry `index` over the viewport as 2 x (texel - threshold), each channel
// clamped to 0..1, with texture coordinates 0..u by 0..v. Needs the combine extension (the
// bloom checks it when switched on). Expects identity matrices; restores every attribute.
void BrightPass(const Engine& engine, int index, const float threshold[4], float u, float v);

// Renders what `draw` draws into the lower-left edge x edge corner of the drawn buffer, seen by
// the camera with the window's aspect ratio; in stereo both eye views side by side, each half
// of the corner. While `draw` runs, `width` and `height` read edge x edge. Afterwards they are
// the window's again while the edge x edge viewport and projection stay for the copies that
// follow; FinishTargetView gives the window its own back. `black` clears the corner to black
// instead of the scene's clear colour. Leaves the three object arrays on and blending off.
void RenderIntoTarget(Engine& engine, int edge, bool black, void (*draw)(Engine&));
void FinishTargetView(Engine& engine);

// Adds entry `index` over the whole window (both halves in stereo) with source alpha / one.
// Expects the finished frame; leaves blending off, depth testing on, clockwise front faces and
// culling on.
void AddOverWindow(const Engine& engine, int index);
