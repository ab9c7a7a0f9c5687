#include "hud/overlays.h"

#include "core/engine.h"

void DrawDebugOverlay(Engine&) {}
void DrawStatisticsHud(Engine&) {}
