#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Byte-level walking and building of binary files. Readers read the whole file first, then
// walk it with ByteReader, whose every read says whether the bytes were there.

// Walks a byte buffer; every read reports whether the bytes were there. Multi-byte values are
// little-endian unless `swapped` is set, which reverses each value's bytes.
struct ByteReader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    bool swapped = false;

    ByteReader(const std::uint8_t* bytes, std::size_t length) : data(bytes), size(length) {}

    std::size_t Left() const { return size - pos; }
    bool Skip(std::size_t count) {
        if (count > Left()) return false;
        pos += count;
        return true;
    }
    bool ReadU8(std::uint8_t& value) {
        if (Left() < 1) return false;
        value = data[pos++];
        return true;
    }
    bool ReadU16(std::uint16_t& value) {
        if (Left() < 2) return false;
        value = Load16(data + pos);
        pos += 2;
        return true;
    }
    bool ReadU32(std::uint32_t& value) {
        if (Left() < 4) return false;
        value = Load32(data + pos);
        pos += 4;
        return true;
    }
    bool ReadI32(std::int32_t& value) {
        std::uint32_t raw = 0;
        if (!ReadU32(raw)) return false;
        value = static_cast<std::int32_t>(raw);
        return true;
    }
    bool ReadF32(float& value) {
        std::uint32_t raw = 0;
        if (!ReadU32(raw)) return false;
        std::memcpy(&value, &raw, 4);
        return true;
    }
    // Reads `count` floats into `out`, which must hold them.
    bool ReadFloats(float* out, std::size_t count) {
        if (count > Left() / 4) return false;
        for (std::size_t i = 0; i < count; ++i, pos += 4) {
            std::uint32_t raw = Load32(data + pos);
            std::memcpy(&out[i], &raw, 4);
        }
        return true;
    }
    bool ReadU16s(std::uint16_t* out, std::size_t count) {
        if (count > Left() / 2) return false;
        for (std::size_t i = 0; i < count; ++i, pos += 2) out[i] = Load16(data + pos);
        return true;
    }
    bool ReadI32s(std::int32_t* out, std::size_t count) {
        if (count > Left() / 4) return false;
        for (std::size_t i = 0; i < count; ++i, pos += 4) out[i] = static_cast<std::int32_t>(Load32(data + pos));
        return true;
    }
    bool ReadBytes(char* out, std::size_t count) {
        if (count > Left()) return false;
        std::memcpy(out, data + pos, count);
        pos += count;
        return true;
    }

private:
    std::uint16_t Load16(const std::uint8_t* p) const {
        return swapped ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
    }
    std::uint32_t Load32(const std::uint8_t* p) const {
        if (swapped) return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
};

// Appends little-endian values to a byte buffer (the writers build the whole file first).
struct ByteWriter {
    std::vector<std::uint8_t> bytes;

    void U8(std::uint8_t value) { bytes.push_back(value); }
    void U16(std::uint16_t value) {
        bytes.push_back(std::uint8_t(value));
        bytes.push_back(std::uint8_t(value >> 8));
    }
    void U32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(std::uint8_t(value >> shift));
    }
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void F32(float value) {
        std::uint32_t raw = 0;
        std::memcpy(&raw, &value, 4);
        U32(raw);
    }
    void Text(const char* text, std::size_t length) { bytes.insert(bytes.end(), text, text + length); }
};
