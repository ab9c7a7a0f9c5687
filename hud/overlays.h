#pragma once
#include <string>
#include <vector>

struct Engine;

// End of the frame, before the swap: the debug overlay selected by `geometry` (only while it is
// not 0) and the statistics HUD (only while `showInfo` is set).

// Drawn in the scene's view: 1 mesh and object boxes with mesh numbers, 2 vertex numbers
// ("mesh-vertex"), 3 triangle numbers ("mesh,material,triangle"), 4 the key paths of the
// framers with their key numbers. Other values draw nothing.
void DrawDebugOverlay(Engine& engine);
// "triangles @fps" at the top left and, in stereo, the eye angle and offset below it.
void DrawStatisticsHud(Engine& engine);
// Lines of error text in red at the top left over a dark band, in the HUD's font and view (the
// errors of a script that could not be reloaded). Nothing for no lines.
void DrawErrorText(Engine& engine, const std::vector<std::string>& lines);
