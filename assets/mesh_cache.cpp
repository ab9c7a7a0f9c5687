/*
 * Turns mesh groups into the engine's binary model bytes and back. Decoding runs top down over one
 * shared ByteReader: the header fixes byte order and version, then each mesh group reads its
 * arrays and its face groups, so every field must be consumed in exactly the order the encoder
 * writes it. Texture names and lightmap flags are gathered in file order beside the geometry, with
 * no texture loaded here. Results go into a local model that replaces the caller's only after the
 * last check, so a failed decode changes nothing.
 */
#include "assets/mesh_cache.h"

#include <cstdio>
#include <cstring>

#include "assets/byte_reader.h"
#include "assets/data_file.h"
#include "assets/texture_entries.h"

// Layout: signature length, signature (its first byte 'I' marks little-endian data, anything
// else byte-reversed values), major and minor version, mesh group count; per mesh group its
// index, name, vertices, normals (major 2 and above), texture coordinates and face groups; per
// face group the base texture name, triangles, face normals (major 2 and above), optional
// lightmap coordinates and three RGBA colours. Strings carry a one-byte length.

namespace {
// The decoder looks only at the first byte, the 'I' that selects little-endian values; the rest of
// the text is not compared.
constexpr char kSignature[] = "IX86 KorvaneEngine <****tulvo****>";
// Leaves out the terminating zero, which is not stored in the file.
constexpr std::size_t kSignatureLength = sizeof kSignature - 1;
// Smallest encodings, used to bound counts before anything is allocated.
constexpr std::size_t kMinMeshGroupBytes = 17;
// An empty texture name (1), a zero triangle count (4), the lightmap flag (4) and three colours of
// four floats (48) make 57. The 17 for a mesh group is index 4, name length 1 and three counts of
// 4.
constexpr std::size_t kMinFaceGroupBytes = 57;
constexpr std::size_t kNameLimit = 8;

// A count read from the file, accepted only when `perItem` bytes for each still fit.
bool ReadCount(ByteReader& in, std::size_t perItem, std::int32_t& count) {
    // A negative count is refused here, so callers can cast it to std::size_t without getting a
    // huge value.
    if (!in.ReadI32(count) || count < 0) return false;
    // The product is taken in 64 bits so a large count cannot wrap: 2,000,000,000 items of 57
    // bytes stay far above what is left and are refused.
    return std::uint64_t(count) * perItem <= in.Left();
}

bool ReadColor(ByteReader& in, float rgba[4]) { return in.ReadFloats(rgba, 4); }

// Reads one face group and hands its texture name back separately, since the geometry does not
// store it. `vertexCount` is that of the enclosing mesh group, which must already have been read.
bool ReadFaceGroup(ByteReader& in, bool withNormals, std::int32_t vertexCount, FaceGroup& faces,
                   std::string& textureName) {
    std::uint8_t nameLength = 0;
    if (!in.ReadU8(nameLength)) return false;
    // A one-byte length is at most 255, so 256 bytes hold any stored name; it is not terminated,
    // and the length goes along with it.
    char name[256];
    if (!in.ReadBytes(name, nameLength)) return false;
    textureName.assign(name, nameLength);
    // Per triangle three 16-bit indices (6 bytes), plus one normal of three floats (12) when
    // normals are stored.
    const std::size_t perTriangle = withNormals ? 18 : 6;
    if (!ReadCount(in, perTriangle, faces.faceCount)) return false;
    const std::size_t triangles = std::size_t(faces.faceCount);
    faces.indices.resize(3 * triangles);
    if (!in.ReadU16s(faces.indices.data(), faces.indices.size())) return false;
    // A corner past the vertex array would send every user of the mesh out of bounds.
    for (std::uint16_t index : faces.indices)
        if (index >= vertexCount) return false;
    // Without stored normals the array still gets its full size, filled with zeros.
    faces.faceNormals.assign(3 * triangles, 0.0f);
    if (withNormals && !in.ReadFloats(faces.faceNormals.data(), faces.faceNormals.size())) return false;
    std::int32_t hasLightmap = 0;
    if (!in.ReadI32(hasLightmap)) return false;
    if (hasLightmap != 0) {
        // Twelve 32-bit values per triangle, four for each corner, are 48 bytes; checked before
        // the resize so a false flag cannot trigger a large allocation.
        if (std::uint64_t(triangles) * 48 > in.Left()) return false;
        faces.lightmapCoords.resize(12 * triangles);
        if (!in.ReadI32s(faces.lightmapCoords.data(), faces.lightmapCoords.size())) return false;
    }
    return ReadColor(in, faces.ambient) && ReadColor(in, faces.diffuse) && ReadColor(in, faces.specular);
}

// Reads one mesh group and appends to `pending` what its face groups ask for, addressed by the two
// indexes rather than by pointer, so the entries stay valid when the model is moved.
bool ReadMeshGroup(ByteReader& in, bool withNormals, MeshGroup& group, std::size_t groupIndex,
                   std::vector<FaceGroupTextures>& pending) {
    // This name remains when the file stores an empty one.
    SetMeshGroupName(group, "unknow", 6);
    std::int32_t ignoredIndex = 0;
    std::uint8_t nameLength = 0;
    char name[256];
    if (!in.ReadI32(ignoredIndex) || !in.ReadU8(nameLength) || !in.ReadBytes(name, nameLength)) return false;
    // The whole name has already been read, so cutting it to eight characters does not shift the
    // fields that follow.
    if (nameLength != 0) SetMeshGroupName(group, name, std::min<std::size_t>(nameLength, kNameLimit));
    if (!ReadCount(in, withNormals ? 24 : 12, group.vertexCount)) return false;
    const std::size_t vertices = std::size_t(group.vertexCount);
    group.vertices.resize(3 * vertices);
    if (!in.ReadFloats(group.vertices.data(), group.vertices.size())) return false;
    group.normals.assign(3 * vertices, 0.0f);
    if (withNormals && !in.ReadFloats(group.normals.data(), group.normals.size())) return false;
    std::int32_t pairs = 0;
    if (!ReadCount(in, 8, pairs)) return false;
    // A file without pairs counts one per vertex, matching the zero pairs filled in below.
    group.texCoordCount = pairs == 0 ? group.vertexCount : pairs;
    // Every vertex gets a pair; missing ones are zero. texCoordCount keeps the file's count.
    group.texCoords.assign(2 * std::max<std::size_t>(std::size_t(pairs), vertices), 0.0f);
    // Only the file's own pairs are read: with 3 vertices and 1 pair the array holds 6 floats, of
    // which the first 2 come from the file.
    if (!in.ReadFloats(group.texCoords.data(), 2 * std::size_t(pairs))) return false;
    if (!ReadCount(in, kMinFaceGroupBytes, group.faceGroupCount)) return false;
    group.faceGroups.resize(std::size_t(group.faceGroupCount));
    for (std::size_t k = 0; k < group.faceGroups.size(); ++k) {
        std::string textureName;
        if (!ReadFaceGroup(in, withNormals, group.vertexCount, group.faceGroups[k], textureName)) return false;
        const bool lightmap = !group.faceGroups[k].lightmapCoords.empty();
        // Face groups with neither a texture name nor lightmap coordinates leave no entry.
        if (!textureName.empty() || lightmap) pending.push_back({groupIndex, k, textureName, lightmap});
    }
    return true;
}
}

std::string LightmapTextureName(const std::string& objectName, std::size_t group, std::size_t faceGroup,
                                const char* suffix) {
    char name[kTextureNameLimit + 1];
    // Object "door", group 1, face group 2 and suffix "_l" give "door_12_l".
    const int written =
        std::snprintf(name, sizeof name, "%s_%zu%zu%s", objectName.c_str(), group, faceGroup, suffix);
    // snprintf returns the length the full text needs, so a value of at least the buffer size
    // means it was cut; an empty name is returned instead of a shortened one.
    if (written < 0 || std::size_t(written) >= sizeof name) return std::string();
    return name;
}

bool DecodeMeshCache(const std::vector<std::uint8_t>& bytes, ModelData& model, int& major) {
    ByteReader in(bytes.data(), bytes.size());
    std::uint8_t signatureLength = 0, majorVersion = 0, minorVersion = 0;
    char signature[256];
    if (!in.ReadU8(signatureLength) || !in.ReadBytes(signature, signatureLength)) return false;
    // Must be set before the first multi-byte value is read; everything up to the version is
    // single bytes. The length test comes first because an empty signature leaves the buffer
    // unfilled.
    in.swapped = signatureLength == 0 || signature[0] != 'I';
    if (!in.ReadU8(majorVersion) || !in.ReadU8(minorVersion) || minorVersion != kMeshCacheMinor) return false;
    const bool withNormals = majorVersion >= 2;
    std::int32_t groupCount = 0;
    if (!ReadCount(in, kMinMeshGroupBytes, groupCount)) return false;
    ModelData read;
    // Sized once up front, so the references handed to ReadMeshGroup stay put during the loop.
    read.groups.resize(static_cast<std::size_t>(groupCount));
    for (std::size_t i = 0; i < read.groups.size(); ++i)
        if (!ReadMeshGroup(in, withNormals, read.groups[i], i, read.textures)) return false;
    // A cache without a mesh group, or with bytes after its last one, is not a cache this
    // engine wrote (seven zero bytes read as an empty model): it is left to the other loaders.
    if (read.groups.empty() || in.Left() != 0) return false;
    read.hasNormals = withNormals;
    major = majorVersion;
    model = std::move(read);
    return true;
}

bool ReadMeshCacheFile(const std::string& path, ModelData& model, int& major) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    return DecodeMeshCache(bytes, model, major);
}

// Writes the current major version, so normals are always stored, as zeros where the mesh has
// none. The vertex and index arrays must hold at least what their counts say, as they are read
// without a check.
std::vector<std::uint8_t> EncodeMeshCache(const std::vector<MeshGroup>& meshGroups, const TextureTable* textures) {
    ByteWriter out;
    out.U8(std::uint8_t(kSignatureLength));
    out.Text(kSignature, kSignatureLength);
    out.U8(kMeshCacheMajor);
    out.U8(kMeshCacheMinor);
    out.I32(std::int32_t(meshGroups.size()));
    for (std::size_t i = 0; i < meshGroups.size(); ++i) {
        const MeshGroup& group = meshGroups[i];
        out.I32(std::int32_t(i));
        // Bounded by the array size, so a name that fills the array without a terminating zero is
        // still measured correctly.
        const std::size_t nameLength = strnlen(group.name, sizeof group.name);
        out.U8(std::uint8_t(nameLength));
        out.Text(group.name, nameLength);
        out.I32(group.vertexCount);
        for (std::size_t v = 0; v < 3 * std::size_t(group.vertexCount); ++v) out.F32(group.vertices[v]);
        for (std::size_t v = 0; v < 3 * std::size_t(group.vertexCount); ++v)
            out.F32(v < group.normals.size() ? group.normals[v] : 0.0f);
        // Never announces more pairs than the array holds. A group read with 3 vertices and no
        // pairs has a count of 3 and 6 zero floats, so it is written with 3 pairs.
        const std::size_t pairs = std::min<std::size_t>(std::size_t(group.texCoordCount), group.texCoords.size() / 2);
        out.I32(std::int32_t(pairs));
        for (std::size_t t = 0; t < 2 * pairs; ++t) out.F32(group.texCoords[t]);
        out.I32(std::int32_t(group.faceGroups.size()));
        for (const FaceGroup& faces : group.faceGroups) {
            const TextureEntry* base = nullptr;
            // Index 0 stands for no base texture; that, a missing table or an entry not in use is
            // written as an empty name.
            if (faces.baseTexture != 0 && textures) base = textures->At(faces.baseTexture);
            const std::size_t textureLength = base && base->inUse ? strnlen(base->name, sizeof base->name) : 0;
            out.U8(std::uint8_t(textureLength));
            if (base) out.Text(base->name, textureLength);
            out.I32(faces.faceCount);
            const std::size_t corners = 3 * std::size_t(faces.faceCount);
            for (std::size_t c = 0; c < corners; ++c) out.U16(faces.indices[c]);
            for (std::size_t c = 0; c < corners; ++c) out.F32(c < faces.faceNormals.size() ? faces.faceNormals[c] : 0.0f);
            // Four values per corner are required, so a shorter array is written as no lightmap,
            // as is a face group without triangles.
            const bool hasLightmap = faces.lightmapCoords.size() >= 4 * corners && !faces.lightmapCoords.empty();
            out.I32(hasLightmap ? 1 : 0);
            if (hasLightmap)
                for (std::size_t c = 0; c < 4 * corners; ++c) out.I32(faces.lightmapCoords[c]);
            for (float value : faces.ambient) out.F32(value);
            for (float value : faces.diffuse) out.F32(value);
            for (float value : faces.specular) out.F32(value);
        }
    }
    // `bytes` is a member, not a local variable, so without the explicit move it would be copied.
    return std::move(out.bytes);
}

bool WriteMeshCacheFile(const std::vector<MeshGroup>& meshGroups, const TextureTable* textures,
                        const std::string& path, std::string* reason) {
    // A shorter path has no three characters to replace, and the unsigned subtraction below would
    // wrap.
    if (path.size() < 3) return false;
    const std::string target = path.substr(0, path.size() - 3) + "gfx";
    return WriteFileAtomically(target, EncodeMeshCache(meshGroups, textures), reason);
}
