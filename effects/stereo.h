#pragma once

struct Engine;

// Side-by-side stereo: the viewport of one half and that eye's view, then the frustum is
// re-read. The loop draws the right eye first, then the left.
void ApplyEyeView(Engine& engine, bool rightEye);
