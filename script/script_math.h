#pragma once
#include <cstdint>

#include "platform/numeric.h"

// Truth in "&&", "||" and "!": non-zero after truncation, so 0.5 is false there.
inline bool ScriptTruth(float value) { return TruncToInt(value) != 0; }

// "%": both sides truncated, remainder with the sign of the left one; by 0 (and for the one
// overflowing case, INT32_MIN % -1) it is 0 rather than a crash.
inline float ScriptRemainderBy(float left, std::int32_t b) {
    std::int32_t a = TruncToInt(left);
    if (b == 0 || (b == -1 && a == INT32_MIN)) return 0.0f;
    return static_cast<float>(a % b);
}

inline float ScriptRemainder(float left, float right) { return ScriptRemainderBy(left, TruncToInt(right)); }

