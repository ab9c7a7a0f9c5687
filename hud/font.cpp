#include "hud/font.h"

#include "core/engine.h"

void LoadFont(Engine&) {}
