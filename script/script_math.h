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

// "%" by a divisor known before the script runs: the same result as ScriptRemainderBy, by two
// multiplications instead of a division. The remainder of |a| by |b| comes from the fraction
// ceil(2^64 / |b|) * |a| (exact for every 32-bit |a| and |b|); it takes the sign of a. A divisor
// of 0 keeps a multiplier of 0, which gives 0, and so does INT32_MIN % -1.
struct RemainderByConstant {
    std::uint64_t multiplier = 0;
    std::uint32_t divisor = 0;    // |b|

    RemainderByConstant() = default;
    explicit RemainderByConstant(std::int32_t b) {
        divisor = b < 0 ? 0u - static_cast<std::uint32_t>(b) : static_cast<std::uint32_t>(b);
        multiplier = divisor == 0 ? 0 : UINT64_C(0xFFFFFFFFFFFFFFFF) / divisor + 1;
    }

    std::int32_t Remainder(float left) const {
        const std::int32_t a = TruncToInt(left);
        const std::uint32_t magnitude = a < 0 ? 0u - static_cast<std::uint32_t>(a) : static_cast<std::uint32_t>(a);
        __extension__ using Wide = unsigned __int128;
        const std::uint64_t fraction = multiplier * magnitude;
        const auto r = static_cast<std::int32_t>((static_cast<Wide>(fraction) * divisor) >> 64);
        return a < 0 ? -r : r;
    }
    float Of(float left) const { return static_cast<float>(Remainder(left)); }
};

