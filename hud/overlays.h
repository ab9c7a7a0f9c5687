#pragma once

struct Engine;

// End of the frame, before the swap: the debug overlay selected by `geometry` (only while it is
// not 0) and the statistics HUD (only while `showInfo` is set).
void DrawDebugOverlay(Engine& engine);
void DrawStatisticsHud(Engine& engine);
