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
