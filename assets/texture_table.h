#pragma once
#include <array>
#include <cstdint>

#include "assets/texture_entries.h"
#include "platform/numeric.h"

struct Engine;
struct Image;

// Wrap mode actually given to GL: GL_CLAMP is taken as clamp-to-edge, so linear filtering never
// blends the black border colour into the edge texels.
int EdgeWrap(int wrap);
// GL pixel format of an image with 1, 3 or 4 bytes per pixel.
unsigned ImageFormat(int components);

// Loads an image file by name (as given, then with ".jpg", then ".png") into the lowest free
// entry with the given wrap mode, or returns the entry already loaded under that name.
// Returns the entry index, 0 on failure (nothing is left in the table then).
int LoadTexture(Engine& engine, const char* name, int wrap);
// Puts a decoded image into the lowest free entry under `name` with the given wrap mode (as
// LoadTexture does after reading the file); the entry index, -1 when the table is full or there
// is no GL context.
int AddTexture(Engine& engine, const char* name, const Image& image, int wrap);
// The emboss bump map of `name` and its inverted copy in two adjacent entries, both at half
// intensity; the first index, 0 on failure.
int LoadBumpPair(Engine& engine, const char* name);
// Index of the inverted map that goes with bump map `bumpIndex`: the next entry, or 0 when the
// bump map sits in the last entry (it was loaded as an ordinary texture and has no pair).
int InvertedBumpIndex(int bumpIndex);
// The lowest in-use entry loaded under exactly `name`, -1 when none.
int FindTexture(const Engine& engine, const char* name);

// Uploads `pixels` into the texture bound to `target` (GL_TEXTURE_2D or a cube-map face) with the
// engine's filter mode and size limit. The filter mode is normalised against the anisotropic and
// trilinear switches and stored back. `width` and `height` come back as uploaded (the size
// limit may scale the image to limit x limit).
void Upload(Engine& engine, const std::uint8_t* pixels, int components, unsigned format, int& width,
            int& height, unsigned target);
// A new RGB texture named "BUF<index>" from `pixels` (width x height x 3 bytes); 0 when the table
// is full or there is no GL context.
int CreateTexture(Engine& engine, const std::uint8_t* pixels, int width, int height, int wrap);
// Rebuilds entry `index` as an empty square RGB render target, 2D or cube map, with the edge the
// window allows (a power of two from 64 to 4096 not above the smaller window side). False when
// the index is not an entry or the pixel buffer cannot be had.
bool RecreateSquareTarget(Engine& engine, int& index, bool cube);
// Raises a render-target edge to the next of 64, 128, ..., 4096. False when `size` is above 4096
// (left as it is) or GL cannot hold the result (then lowered to GL's maximum).
bool FitTargetSize(Engine& engine, int& size);

// Frees entry `index` and its GL texture (no-op for an unused or out-of-range index).
void ReleaseTexture(Engine& engine, int index);
// Frees every entry; used at shutdown.
void ReleaseAllTextures(Engine& engine);
// "swaptex": exchanges the names and component counts of two entries.
void SwapTextureNames(Engine& engine, int a, int b);
// "tfilter": the filter mode for later uploads.
void SetFilterMode(Engine& engine, int mode);
