#include "platform/key_codes.h"

#include <GLFW/glfw3.h>

namespace {
struct KeyPair {
    int glfwKey;
    int virtualKey;
};

// Named keys. Letters and digits share their codes and are handled before this table; the
// punctuation keys must not pass through, because their window-layer codes are other keys'
// virtual-key codes (apostrophe 39 is the right arrow).
const KeyPair kKeys[] = {
    {GLFW_KEY_SPACE, 32},         {GLFW_KEY_ENTER, 13},        {GLFW_KEY_ESCAPE, 27},
    {GLFW_KEY_TAB, 9},            {GLFW_KEY_BACKSPACE, 8},     {GLFW_KEY_INSERT, 45},
    {GLFW_KEY_DELETE, 46},        {GLFW_KEY_LEFT, 37},         {GLFW_KEY_UP, 38},
    {GLFW_KEY_RIGHT, 39},         {GLFW_KEY_DOWN, 40},         {GLFW_KEY_PAGE_UP, 33},
    {GLFW_KEY_PAGE_DOWN, 34},     {GLFW_KEY_END, 35},          {GLFW_KEY_HOME, 36},
    {GLFW_KEY_KP_MULTIPLY, 106},  {GLFW_KEY_KP_ADD, 107},      {GLFW_KEY_KP_SUBTRACT, 109},
    {GLFW_KEY_KP_DECIMAL, 110},   {GLFW_KEY_KP_DIVIDE, 111},   {GLFW_KEY_KP_ENTER, 13},
    {GLFW_KEY_LEFT_SHIFT, 16},    {GLFW_KEY_RIGHT_SHIFT, 16},  {GLFW_KEY_LEFT_CONTROL, 17},
    {GLFW_KEY_RIGHT_CONTROL, 17}, {GLFW_KEY_CAPS_LOCK, 20},    {GLFW_KEY_PAUSE, 19},
    {GLFW_KEY_SCROLL_LOCK, 145},  {GLFW_KEY_NUM_LOCK, 144},    {GLFW_KEY_LEFT_SUPER, 91},
    {GLFW_KEY_RIGHT_SUPER, 92},   {GLFW_KEY_MENU, 93},         {GLFW_KEY_SEMICOLON, 186},
    {GLFW_KEY_EQUAL, 187},        {GLFW_KEY_COMMA, 188},       {GLFW_KEY_MINUS, 189},
    {GLFW_KEY_PERIOD, 190},       {GLFW_KEY_SLASH, 191},       {GLFW_KEY_GRAVE_ACCENT, 192},
    {GLFW_KEY_LEFT_BRACKET, 219}, {GLFW_KEY_BACKSLASH, 220},   {GLFW_KEY_RIGHT_BRACKET, 221},
    {GLFW_KEY_APOSTROPHE, 222},
};
}

int VirtualKeyFromGlfw(int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return key;   // 'A'..'Z'
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return key;   // '0'..'9'
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return 96 + (key - GLFW_KEY_KP_0);
    // F10 is a system key there, like Alt.
    if (key == GLFW_KEY_F10) return 0;
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F24) return 112 + (key - GLFW_KEY_F1);
    for (const KeyPair& pair : kKeys)
        if (pair.glfwKey == key) return pair.virtualKey;
    return 0;
}
