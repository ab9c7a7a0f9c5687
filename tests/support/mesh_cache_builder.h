#pragma once
// An independent writer of the mesh cache layout in any version and either byte order (the
// engine's own writer knows only the current version in the machine's order). Tests compare the
// engine's output with it and build old or foreign files with it; the fuzzer's seeds come from it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scene/scene_object.h"

struct CacheBuilder {
    std::vector<std::uint8_t> bytes;
    bool bigEndian = false;

    void U8(std::uint8_t v) { bytes.push_back(v); }
    void Value(std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
            bytes.push_back(std::uint8_t(v >> shift));
        }
    }
    void I32(std::int32_t v) { Value(std::uint32_t(v), 4); }
    void F32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        Value(v, 4);
    }
    void Name(const std::string& s) {
        U8(std::uint8_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
};

// The cache of `object` as version `major` (1 has no normals). Face groups take their texture
// names from `textureNames` in file order; those past its end have none. Normal arrays shorter
// than the counts ask for are padded with zeros.
inline std::vector<std::uint8_t> BuildCache(const SceneObject& object, int major, bool bigEndian,
                                            const std::vector<std::string>& textureNames = {}) {
    CacheBuilder b;
    b.bigEndian = bigEndian;
    b.Name(bigEndian ? "MX86 KorvaneEngine <****tulvo****>" : "IX86 KorvaneEngine <****tulvo****>");
    b.U8(std::uint8_t(major));
    b.U8(0);
    b.I32(std::int32_t(object.meshGroups.size()));
    std::size_t textureIndex = 0;
    for (std::size_t i = 0; i < object.meshGroups.size(); ++i) {
        const MeshGroup& g = object.meshGroups[i];
        b.I32(std::int32_t(i));
        b.Name(g.name);
        b.I32(g.vertexCount);
        for (float v : g.vertices) b.F32(v);
        if (major >= 2)
            for (int k = 0; k < 3 * g.vertexCount; ++k) b.F32(k < int(g.normals.size()) ? g.normals[std::size_t(k)] : 0.0f);
        b.I32(g.texCoordCount);
        for (int t = 0; t < 2 * g.texCoordCount; ++t) b.F32(g.texCoords[std::size_t(t)]);
        b.I32(g.faceGroupCount);
        for (const FaceGroup& f : g.faceGroups) {
            b.Name(textureIndex < textureNames.size() ? textureNames[textureIndex] : "");
            ++textureIndex;
            b.I32(f.faceCount);
            for (std::uint16_t index : f.indices) b.Value(index, 2);
            if (major >= 2)
                for (int k = 0; k < 3 * f.faceCount; ++k)
                    b.F32(k < int(f.faceNormals.size()) ? f.faceNormals[std::size_t(k)] : 0.0f);
            b.I32(f.lightmapCoords.empty() ? 0 : 1);
            for (std::int32_t c : f.lightmapCoords) b.I32(c);
            for (float v : f.ambient) b.F32(v);
            for (float v : f.diffuse) b.F32(v);
            for (float v : f.specular) b.F32(v);
        }
    }
    return b.bytes;
}
