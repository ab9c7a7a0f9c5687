#pragma once
#include <cmath>
#include <cstdint>

// Float-to-int conversion as the x86 truncating instruction does it: toward zero, and
// INT32_MIN for NaN and for values outside the int32 range. Every "truncated" script
// argument goes through here, so no conversion is ever undefined.
inline std::int32_t TruncToInt(float value) {
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

inline std::int32_t TruncToInt(double value) {
    if (!(value >= -2147483648.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Texture-table indexes a script or a file may hand us: 0 means "none", 1..254 are entries.
constexpr int kTextureSlots = 255;
inline bool IsTextureIndex(int index) { return index >= 0 && index < kTextureSlots; }
