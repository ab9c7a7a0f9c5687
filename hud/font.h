#pragma once

struct Engine;

// Loads the font image "font" into texture-table entry 0 and its descriptor "fnt" from the data
// directory. Runs at GL start-up, before any script image can take entry 0.
void LoadFont(Engine& engine);
