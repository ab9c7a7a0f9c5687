/*
 * Checks, pair by pair, that VirtualKeyFromGlfw turns GLFW key codes into the virtual-key codes
 * that the engine works with.
 */
#include "platform/key_codes.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

// A result of 0 means that the key has no code. Several keys may share one: both shift keys give
// 16, both control keys 17, and Enter and keypad Enter 13, while the two super keys stay apart as
// 91 and 92. Function keys count up from 112, so F9 is 112 + 8 = 120, but F10 gives 0 instead of
// 121. GLFW_KEY_UNKNOWN is -1, so a lookup has to cope with a negative key.
TEST(KeyCodes, KeysArriveAsVirtualKeyCodes) {
    struct Case { int glfwKey; int virtualKey; };
    const Case cases[] = {
        {GLFW_KEY_A, 65},          {GLFW_KEY_G, 71},           {GLFW_KEY_Z, 90},          {GLFW_KEY_0, 48},
        {GLFW_KEY_4, 52},          {GLFW_KEY_SPACE, 32},       {GLFW_KEY_ENTER, 13},      {GLFW_KEY_ESCAPE, 27},
        {GLFW_KEY_TAB, 9},         {GLFW_KEY_BACKSPACE, 8},    {GLFW_KEY_INSERT, 45},     {GLFW_KEY_DELETE, 46},
        {GLFW_KEY_LEFT, 37},       {GLFW_KEY_UP, 38},          {GLFW_KEY_RIGHT, 39},      {GLFW_KEY_DOWN, 40},
        {GLFW_KEY_PAGE_UP, 33},    {GLFW_KEY_PAGE_DOWN, 34},   {GLFW_KEY_END, 35},        {GLFW_KEY_HOME, 36},
        {GLFW_KEY_F1, 112},        {GLFW_KEY_F9, 120},         {GLFW_KEY_F11, 122},       {GLFW_KEY_F12, 123},
        {GLFW_KEY_KP_0, 96},       {GLFW_KEY_KP_9, 105},       {GLFW_KEY_KP_MULTIPLY, 106}, {GLFW_KEY_KP_ADD, 107},
        {GLFW_KEY_KP_SUBTRACT, 109}, {GLFW_KEY_KP_DECIMAL, 110}, {GLFW_KEY_KP_DIVIDE, 111}, {GLFW_KEY_KP_ENTER, 13},
        {GLFW_KEY_LEFT_SHIFT, 16}, {GLFW_KEY_RIGHT_SHIFT, 16},  {GLFW_KEY_LEFT_CONTROL, 17}, {GLFW_KEY_RIGHT_CONTROL, 17},
        {GLFW_KEY_CAPS_LOCK, 20},  {GLFW_KEY_PAUSE, 19},       {GLFW_KEY_SCROLL_LOCK, 145}, {GLFW_KEY_NUM_LOCK, 144},
        {GLFW_KEY_LEFT_SUPER, 91}, {GLFW_KEY_RIGHT_SUPER, 92}, {GLFW_KEY_MENU, 93},
        // Punctuation: the window layer's codes are other keys' virtual-key codes.
        {GLFW_KEY_APOSTROPHE, 222}, {GLFW_KEY_COMMA, 188},     {GLFW_KEY_MINUS, 189},     {GLFW_KEY_PERIOD, 190},
        {GLFW_KEY_SLASH, 191},      {GLFW_KEY_SEMICOLON, 186}, {GLFW_KEY_EQUAL, 187},     {GLFW_KEY_LEFT_BRACKET, 219},
        {GLFW_KEY_BACKSLASH, 220},  {GLFW_KEY_RIGHT_BRACKET, 221}, {GLFW_KEY_GRAVE_ACCENT, 192},
        // Never plain key presses there.
        {GLFW_KEY_LEFT_ALT, 0},     {GLFW_KEY_RIGHT_ALT, 0},   {GLFW_KEY_F10, 0},         {GLFW_KEY_PRINT_SCREEN, 0},
        {GLFW_KEY_UNKNOWN, 0},      {GLFW_KEY_WORLD_1, 0},
    };
    // The key number is added to the message because the rows have no labels.
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromGlfw(c.glfwKey), c.virtualKey) << "window key " << c.glfwKey;
}
