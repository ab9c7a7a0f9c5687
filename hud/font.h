#pragma once

struct Engine;

// The engine's bitmap font: the image "font" (as named, or with ".jpg" or ".png") and the
// descriptor "font.fnt" in the data directory.

// Loads the font: the image into the lowest free texture entry (entry 0 at GL start-up, before
// any script image can take it) and the descriptor's tables. Also a reload: a font loaded before
// is released first. `running` is cleared while it loads. Without the image, text is drawn
// untextured; without a readable descriptor there is no text at all.
void LoadFont(Engine& engine);
// Frees the glyph and kerning tables; text draws nothing until the next load. The image's texture
// entry is left to the caller.
void FreeFontTables(Engine& engine);

// Draws `text` at (x, y, z) scaled by (sx, sy) in colour (r, g, b, a): one quad per glyph, added
// onto what is there (blend function source alpha / one; the caller enables blending and saves
// the blend function if it must outlive the call). Counts 2 triangles per quad. Nothing without a
// glyph table or a GL context. The modelview matrix is left as found.
void DrawText(Engine& engine, float x, float y, float z, float sx, float sy, const char* text, float r, float g,
              float b, float a);
