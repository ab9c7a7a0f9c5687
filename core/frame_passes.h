#pragma once

struct Engine;

// Every per-frame update and render pass the frame loop runs, in one place. core/frame.cpp
// calls them in their fixed order and owns the GL state between them; each subsystem fills
// its own function here by calling into its module. A function whose subsystem is not built
// yet does nothing.

// Start-up, once the context is current and the fixed state and extensions are set.
void ClearTextureTableAtStartup(Engine& engine);
void LoadFontAtStartup(Engine& engine);
void BuildBuiltinProgramsAtStartup(Engine& engine);

// Per-frame updates, each over its table's slots 0..count-1; they also run on frames the
// limiter skips, and every entity paces itself from frameTick.
void UpdateFramers(Engine& engine);
void UpdateWaters(Engine& engine);
void UpdateFluids(Engine& engine);
void UpdateTextureEffects(Engine& engine);
void UpdateDeformers(Engine& engine);

// Before the back buffer is cleared.
void RenderTextureEffects(Engine& engine);   // render-to-texture views whose pass is on
void GlowPrePass(Engine& engine);            // only while a glow exists
bool BloomFullScreen(const Engine& engine);  // the bloom runs as a full-screen post pass
void BloomPrePass(Engine& engine);           // only while a bloom exists, not full screen
// After the clear.
void BlurPrePass(Engine& engine);            // only while a blur exists

// Scene pass (once per eye).
void PlaceLights(Engine& engine);
void DrawSkyboxPass(Engine& engine);         // only while a skybox exists
void DrawObjectsFirstPass(Engine& engine);   // objects that are not CSG operands
void DrawShadowVolumes(Engine& engine);      // stencil only; the frame sets the state
void DarkenShadowedArea(Engine& engine);     // once, with the last existing shadow
void DrawCsgPairs(Engine& engine);
void DrawObjectsSecondPass(Engine& engine);  // objects marked for the blended draw
void DrawFlares(Engine& engine);             // inside the additive pass
void DrawParticleSystems(Engine& engine);    // inside the additive pass

// End of the frame, before the swap.
void GlowPostPass(Engine& engine);
void BloomPostPass(Engine& engine, bool fullScreen);
void BlurPostPass(Engine& engine);
void DrawDebugOverlay(Engine& engine);       // only while geometry != 0
void DrawFadeOverlay(Engine& engine);        // only while fadeActive; advances the fade
void DrawStatisticsHud(Engine& engine);      // only while showInfo
// After the swap.
void BloomAfterSwap(Engine& engine);         // only for a full-screen bloom

// Side-by-side stereo: viewport of one half and the eye's view, then the frustum is re-read.
void ApplyEyeView(Engine& engine, bool rightEye);

// Input that needs drawn objects.
// Index of the first object whose box holds the scene point at the centre of the view, -1 none.
int Pick(Engine& engine);
// After a camera step with `collide` on: undoes the components of the move from `previous`
// (stored camera position) that would enter an object's box.
void CollisionStep(Engine& engine, const float previous[3]);
// Mouse drag with an object in focus: adds to its rotation about x and y (degrees), rebuilds
// its model matrix and marks it changed.
void TurnObject(Engine& engine, int slot, float degreesX, float degreesY);
