#pragma once
#include <cmath>
#include <cstdint>

// Float-to-int conversion as the x86 truncating instruction does it: toward zero, and
// INT32_MIN for NaN and for values outside the int32 range. Every "truncated" script
// argument goes through here, so no conversion is ever undefined.
inline std::int32_t TruncToInt(float value) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // That instruction itself, without a range test; written out, so no compiler folds a
    // constant NaN or out-of-range value its own way.
    std::int32_t result;
    __asm__("cvttss2si %1, %0" : "=r"(result) : "x"(value));
    return result;
#else
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
#endif
}

inline std::int32_t TruncToInt(double value) {
    if (!(value >= -2147483648.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// The low 16 bits of `value` as a signed 16-bit number, the way a 16-bit field keeps a count
// that ran past 32,767 (32,768 reads -32,768). Computed on the bits, so no conversion of an
// out-of-range value is involved.
inline std::int16_t WrapToInt16(std::int64_t value) {
    const std::int32_t low = static_cast<std::int32_t>(static_cast<std::uint64_t>(value) & 0xFFFFu);
    return static_cast<std::int16_t>(low >= 0x8000 ? low - 0x10000 : low);
}

// Texture-table indexes a script or a file may hand us: 0 means "none", 1..254 are entries.
constexpr int kTextureSlots = 255;
inline bool IsTextureIndex(int index) { return index >= 0 && index < kTextureSlots; }
