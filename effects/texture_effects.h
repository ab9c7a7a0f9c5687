#pragma once

struct Engine;

// A texture effect: image animation, scrolling or render to texture.
struct TextureEffect {
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};
