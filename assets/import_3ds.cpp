#include "assets/import_3ds.h"

#include <algorithm>
#include <cstring>

#include "assets/byte_reader.h"
#include "assets/data_file.h"

// 3D Studio chunk files: each chunk is a uint16 id and a uint32 length that counts the whole
// chunk with its 6-byte header; children follow the chunk's own data. Unknown chunks are
// skipped by their length. A length below the header size, or one that reaches past the
// parent (or the file), ends the parent's child loop, so no read leaves the file's bytes.
// Coordinates are taken as stored; the local matrix is not applied.

namespace {
enum ChunkId : std::uint16_t {
    kMain = 0x4D4D, kEditor = 0x3D3D, kObject = 0x4000, kTriangleMesh = 0x4100,
    kVertexList = 0x4110, kFaceList = 0x4120, kFaceMaterials = 0x4130, kMapping = 0x4140,
    kLocalMatrix = 0x4160, kMaterial = 0xAFFF, kMaterialName = 0xA000, kDiffuse = 0xA020,
    kSpecular = 0xA030, kTransparency = 0xA050, kTwoSided = 0xA081, kTextureMap = 0xA200,
    kMapName = 0xA300, kColor24 = 0x0011, kLinearColor24 = 0x0012, kPercent = 0x0030,
};
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kObjectNameBytes = 16;
constexpr std::size_t kMaterialNameBytes = 80;

struct Chunk {
    std::uint16_t id = 0;
    std::size_t start = 0;   // offset of the header
    std::size_t end = 0;     // one past the chunk's last byte
};

struct Material {
    std::string name;
    std::string mapName;
    float diffuse[3] = {1, 1, 1};
    float specular[3] = {0, 0, 0};
    float alpha = 1.0f;
    bool twoSided = false;
};

struct FaceMaterialGroup {
    int material = -1;                 // index into the materials read before it; -1 none
    std::vector<std::uint16_t> faces;  // face numbers
};

struct MeshRecord {
    std::string name;
    std::vector<float> vertices;
    std::vector<std::uint16_t> faces;  // a, b, c per face (flags dropped)
    std::vector<float> mapping;
    std::vector<FaceMaterialGroup> groups;
};

struct StudioReader {
    const std::vector<std::uint8_t>& bytes;
    std::vector<MeshRecord> meshes;
    std::vector<Material> materials;
    bool sawColor = false;

    // The next child of a chunk ending at `parentEnd`, read at `pos`; false ends the loop.
    bool NextChunk(std::size_t pos, std::size_t parentEnd, Chunk& chunk) const {
        if (pos + kHeaderSize > parentEnd) return false;
        ByteReader in(bytes.data(), parentEnd);
        in.pos = pos;
        std::uint32_t length = 0;
        if (!in.ReadU16(chunk.id) || !in.ReadU32(length)) return false;
        if (length < kHeaderSize || length > parentEnd - pos) return false;
        chunk.start = pos;
        chunk.end = pos + length;
        return true;
    }

    // A zero-terminated string of at most `limit` bytes; the terminator is consumed when present.
    static std::string ReadName(ByteReader& in, std::size_t limit) {
        std::string name;
        for (std::size_t i = 0; i < limit; ++i) {
            std::uint8_t c = 0;
            if (!in.ReadU8(c) || c == 0) break;
            name.push_back(char(c));
        }
        return name;
    }

    ByteReader DataOf(const Chunk& chunk) const {
        ByteReader in(bytes.data(), chunk.end);
        in.pos = chunk.start + kHeaderSize;
        return in;
    }

    void ReadColor(const Chunk& parent, float rgb[3]) {
        Chunk child;
        for (std::size_t pos = parent.start + kHeaderSize; NextChunk(pos, parent.end, child); pos = child.end) {
            if (child.id != kColor24 && child.id != kLinearColor24) continue;
            ByteReader in = DataOf(child);
            std::uint8_t value[3] = {0, 0, 0};
            if (!in.ReadU8(value[0]) || !in.ReadU8(value[1]) || !in.ReadU8(value[2])) continue;
            for (int i = 0; i < 3; ++i) rgb[i] = value[i] / 255.0f;
            if (value[0] || value[1] || value[2]) sawColor = true;
        }
    }

    // The percentage is the opacity; 0 and 1 (just below 0.01 in single precision) mean opaque.
    float ReadTransparency(const Chunk& parent) {
        int value = 10;
        Chunk child;
        for (std::size_t pos = parent.start + kHeaderSize; NextChunk(pos, parent.end, child); pos = child.end) {
            if (child.id != kPercent) continue;
            ByteReader in = DataOf(child);
            std::uint16_t percent = 0;
            if (in.ReadU16(percent)) value = percent;
        }
        float alpha = value / 100.0f;
        if (double(alpha) < 0.01) alpha = 1.0f;
        return alpha;
    }

    void ReadMaterial(const Chunk& parent) {
        Material material;
        Chunk child;
        for (std::size_t pos = parent.start + kHeaderSize; NextChunk(pos, parent.end, child); pos = child.end) {
            ByteReader in = DataOf(child);
            switch (child.id) {
            case kMaterialName: material.name = ReadName(in, kMaterialNameBytes); break;
            case kDiffuse: ReadColor(child, material.diffuse); break;
            case kSpecular: ReadColor(child, material.specular); break;
            case kTransparency: material.alpha = ReadTransparency(child); break;
            case kTwoSided: material.twoSided = true; break;
            case kTextureMap: {
                Chunk map;
                for (std::size_t at = child.start + kHeaderSize; NextChunk(at, child.end, map); at = map.end) {
                    if (map.id != kMapName) continue;
                    ByteReader name = DataOf(map);
                    material.mapName = ReadName(name, kMaterialNameBytes);
                }
                break;
            }
            default: break;
            }
        }
        materials.push_back(std::move(material));
    }

    int FindMaterial(const std::string& name) const {
        for (std::size_t i = 0; i < materials.size(); ++i)
            if (materials[i].name == name) return int(i);
        return -1;
    }

    void ReadVertices(ByteReader in, MeshRecord& mesh) {
        std::uint16_t count = 0;
        if (!in.ReadU16(count) || std::size_t(count) * 12 > in.Left()) return;
        std::vector<float> vertices(3 * std::size_t(count));
        in.ReadFloats(vertices.data(), vertices.size());
        mesh.vertices = std::move(vertices);
    }

    void ReadMapping(ByteReader in, MeshRecord& mesh) {
        std::uint16_t count = 0;
        if (!in.ReadU16(count) || std::size_t(count) * 8 > in.Left()) return;
        std::vector<float> mapping(2 * std::size_t(count));
        in.ReadFloats(mapping.data(), mapping.size());
        mesh.mapping = std::move(mapping);
    }

    void ReadFaceMaterials(ByteReader in, MeshRecord& mesh) {
        FaceMaterialGroup group;
        group.material = FindMaterial(ReadName(in, kMaterialNameBytes));
        std::uint16_t count = 0;
        if (!in.ReadU16(count) || std::size_t(count) * 2 > in.Left()) return;
        group.faces.resize(count);
        in.ReadU16s(group.faces.data(), count);
        mesh.groups.push_back(std::move(group));
    }

    // Children of a triangle mesh; a face list's own children are read as the mesh's. A face
    // list nested in a face list is skipped, so a crafted file cannot recurse without bound.
    void ReadMeshChildren(std::size_t pos, std::size_t end, MeshRecord& mesh, bool inFaceList = false) {
        Chunk child;
        for (; NextChunk(pos, end, child); pos = child.end) {
            ByteReader in = DataOf(child);
            switch (child.id) {
            case kVertexList: ReadVertices(in, mesh); break;
            case kMapping: ReadMapping(in, mesh); break;
            case kFaceMaterials: ReadFaceMaterials(in, mesh); break;
            case kFaceList: {
                if (inFaceList) break;
                std::uint16_t count = 0;
                if (!in.ReadU16(count) || std::size_t(count) * 8 > in.Left()) break;
                std::vector<std::uint16_t> faces(3 * std::size_t(count));
                for (std::size_t f = 0; f < count; ++f) {
                    std::uint16_t flags = 0;
                    in.ReadU16s(&faces[3 * f], 3);
                    in.ReadU16(flags);
                }
                mesh.faces = std::move(faces);
                ReadMeshChildren(in.pos, child.end, mesh, true);
                break;
            }
            default: break;   // the local matrix and everything else are not used
            }
        }
    }

    void ReadObject(const Chunk& parent) {
        ByteReader in = DataOf(parent);
        const std::string name = ReadName(in, kObjectNameBytes);
        Chunk child;
        for (std::size_t pos = in.pos; NextChunk(pos, parent.end, child); pos = child.end) {
            if (child.id != kTriangleMesh) continue;
            MeshRecord mesh;
            mesh.name = name;
            ReadMeshChildren(child.start + kHeaderSize, child.end, mesh);
            meshes.push_back(std::move(mesh));
        }
    }

    bool Read() {
        Chunk main;
        if (bytes.size() < kHeaderSize) return false;
        ByteReader header(bytes.data(), bytes.size());
        std::uint32_t length = 0;
        header.ReadU16(main.id);
        header.ReadU32(length);
        if (main.id != kMain) return false;
        // A main chunk longer than the file is read as far as the file goes.
        main.start = 0;
        main.end = std::min<std::size_t>(std::max<std::size_t>(length, kHeaderSize), bytes.size());
        Chunk child;
        for (std::size_t pos = kHeaderSize; NextChunk(pos, main.end, child); pos = child.end) {
            if (child.id != kEditor) continue;
            Chunk item;
            for (std::size_t at = child.start + kHeaderSize; NextChunk(at, child.end, item); at = item.end) {
                if (item.id == kObject) ReadObject(item);
                else if (item.id == kMaterial) ReadMaterial(item);
            }
        }
        return true;
    }
};

FaceGroup BuildFaceGroup(const MeshRecord& mesh, const FaceMaterialGroup& source, const Material& material) {
    FaceGroup faces;
    const std::size_t faceTotal = mesh.faces.size() / 3;
    const std::size_t vertexTotal = mesh.vertices.size() / 3;
    faces.indices.reserve(3 * source.faces.size());
    for (std::uint16_t number : source.faces) {
        if (number >= faceTotal) continue;
        const std::uint16_t* corner = &mesh.faces[3 * std::size_t(number)];
        if (corner[0] >= vertexTotal || corner[1] >= vertexTotal || corner[2] >= vertexTotal) continue;
        faces.indices.insert(faces.indices.end(), corner, corner + 3);
    }
    faces.faceCount = std::int32_t(faces.indices.size() / 3);
    const float alpha = material.alpha;
    const float ambient[4] = {0, 0, 0, alpha};
    const float diffuse[4] = {material.diffuse[0], material.diffuse[1], material.diffuse[2], alpha};
    const float specular[4] = {material.specular[0], material.specular[1], material.specular[2], alpha};
    std::copy(ambient, ambient + 4, faces.ambient);
    std::copy(diffuse, diffuse + 4, faces.diffuse);
    std::copy(specular, specular + 4, faces.specular);
    return faces;
}

// Takes the record's arrays; its face groups must be built before.
MeshGroup BuildMeshGroup(MeshRecord& mesh) {
    MeshGroup group;
    group.vertexCount = std::int32_t(mesh.vertices.size() / 3);
    group.vertices = std::move(mesh.vertices);
    const std::size_t pairs = mesh.mapping.size() / 2;
    group.texCoordCount = pairs == 0 ? group.vertexCount : std::int32_t(pairs);
    group.texCoords = std::move(mesh.mapping);
    // Short mapping lists are padded with zeros so every vertex has a pair.
    if (group.texCoords.size() < 2 * std::size_t(group.vertexCount))
        group.texCoords.resize(2 * std::size_t(group.vertexCount), 0.0f);
    SetMeshGroupName(group, mesh.name.data(), std::min<std::size_t>(mesh.name.size(), 7));
    return group;
}
}

// Map names come from DOS tools: "BRICK.BMP" is looked up as "BRICK", "maps\brick" as "maps/brick".
std::string TextureMapBaseName(const std::string& mapName) {
    std::string name = mapName.substr(0, mapName.find('.'));
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

bool Read3dsBytes(const std::vector<std::uint8_t>& bytes, ModelData& model) {
    StudioReader reader{bytes, {}, {}, false};
    if (!reader.Read()) return false;
    // Without any coloured chunk in the file, the materials in use are drawn white.
    if (!reader.sawColor) {
        for (const MeshRecord& mesh : reader.meshes)
            for (const FaceMaterialGroup& group : mesh.groups)
                if (group.material >= 0) std::fill(reader.materials[group.material].diffuse, reader.materials[group.material].diffuse + 3, 1.0f);
    }
    ModelData read;
    read.groups.reserve(reader.meshes.size());
    for (MeshRecord& mesh : reader.meshes) {
        std::vector<FaceGroup> faceGroups;
        for (const FaceMaterialGroup& source : mesh.groups) {
            if (source.material < 0 || source.faces.empty()) continue;
            const Material& material = reader.materials[source.material];
            faceGroups.push_back(BuildFaceGroup(mesh, source, material));
            std::string textureName = TextureMapBaseName(material.mapName);
            if (!textureName.empty())
                read.textures.push_back({read.groups.size(), faceGroups.size() - 1, std::move(textureName), false});
        }
        MeshGroup group = BuildMeshGroup(mesh);
        group.faceGroups = std::move(faceGroups);
        group.faceGroupCount = std::int32_t(group.faceGroups.size());
        read.groups.push_back(std::move(group));
    }
    model = std::move(read);
    return true;
}

bool Read3dsFile(const std::string& path, ModelData& model) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    return Read3dsBytes(bytes, model);
}
