#pragma once
#include <cstdint>

// Float-to-int as the x86 truncating conversion does it: toward zero, and INT32_MIN for NaN
// and for values outside the int32 range. Script truth tests, indexes, remainders and
// durations all rely on it, so no conversion in the language is ever undefined. (Kept here
// because script-thread code includes nothing from the engine core.)
inline std::int32_t ScriptTrunc(float value) {
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Truth in "&&", "||" and "!": non-zero after truncation, so 0.5 is false there.
inline bool ScriptTruth(float value) { return ScriptTrunc(value) != 0; }

// "%": both sides truncated, remainder with the sign of the left one; by 0 (and for the one
// overflowing case, INT32_MIN % -1) it is 0 rather than a crash.
inline float ScriptRemainderBy(float left, std::int32_t b) {
    std::int32_t a = ScriptTrunc(left);
    if (b == 0 || (b == -1 && a == INT32_MIN)) return 0.0f;
    return static_cast<float>(a % b);
}

inline float ScriptRemainder(float left, float right) { return ScriptRemainderBy(left, ScriptTrunc(right)); }

