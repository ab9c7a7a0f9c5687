#pragma once

// The Windows virtual-key code of a window-layer key, 0 for keys that never arrive as a plain
// key press there (Alt, F10, Print Screen, keys without a code).
int VirtualKeyFromGlfw(int glfwKey);
