#pragma once

#include <cstdint>

// A framebuffer object drawing into an edge x edge colour renderbuffer of `colourFormat` with a
// packed depth-stencil renderbuffer beside it: where the engine draws pictures nobody sees
// (lightmap samples, effect targets). Needs framebuffer objects (glExtensions).
struct OffscreenBuffers {
    std::uint32_t framebuffer = 0;
    std::uint32_t colour = 0;
    std::uint32_t depthStencil = 0;
};

// Makes the three objects, leaving framebuffer 0 bound. False, with nothing kept, when GL
// reports an error (earlier errors are cleared first) or the framebuffer is incomplete.
bool MakeOffscreenBuffers(int edge, unsigned colourFormat, OffscreenBuffers& made);
// Deletes what exists and zeroes the names; needs the context current.
void FreeOffscreenBuffers(OffscreenBuffers& buffers);
