#include "assets/import_obj.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "scene/mesh_preparation.h"
#include "scene/model_files.h"
#include "scene/scene_object.h"

// Reads the subset of Wavefront OBJ the engine uses: "v" positions, "vt" coordinates and "f"
// polygons. A "v" line after faces starts a new block; each block becomes one mesh group whose
// coordinate pair i belongs to vertex i. Face indices are file-global (negative ones count back
// from the last position read) and are rebased by the positions of the blocks before; polygons
// become fans; corners outside the block or beyond the 16-bit index range drop the triangle.
// Unknown statements are skipped 99 characters at a time, so the remainder of a longer line is
// examined as if it began a new line.

namespace {
constexpr int kEnd = -1;
constexpr int kLineChunk = 99;
constexpr std::int64_t kMaxIndex = 65535;

// Translates line ends as a text-mode read would: CR before LF is dropped, a lone CR stays,
// and Ctrl-Z ends the text. Returns the new length.
std::size_t TranslateTextMode(std::vector<std::uint8_t>& bytes) {
    std::size_t out = 0;
    for (std::size_t in = 0; in < bytes.size(); ++in) {
        const std::uint8_t c = bytes[in];
        if (c == 0x1A) break;
        if (c == '\r' && in + 1 < bytes.size() && bytes[in + 1] == '\n') continue;
        bytes[out++] = c;
    }
    bytes.resize(out);
    bytes.push_back(0);   // terminator for the number parsers; not part of the text
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

struct Block {
    std::vector<float> positions;
    std::vector<float> texCoords;
    std::vector<std::uint16_t> indices;
    bool hasTexCoords = false;
    bool facesSeen = false;
};

struct ObjParser {
    const char* p;
    const char* end;
    Block block;
    std::vector<MeshGroup> groups;
    std::int64_t positionsBefore = 0;   // positions of the finished blocks
    std::vector<std::int64_t> polygon;  // block-local corner indices of the current face line

    int Get() { return p < end ? static_cast<unsigned char>(*p++) : kEnd; }

    // Discards at most 99 characters, stopping after a line feed.
    void DiscardLine() {
        for (int n = 0; n < kLineChunk && p < end; ++n)
            if (*p++ == '\n') break;
    }

    // "%f": skips any white space (line ends too), then reads a number; false leaves `value`.
    bool ScanFloat(float& value) {
        while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (p >= end) return false;
        const char* start = p;
        if (*start == '+' && start + 1 < end && start[1] != '-' && start[1] != '+') ++start;
        const char* digits = *start == '-' ? start + 1 : start;
        const bool hex = digits + 1 < end && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
        if (!hex) {
            auto [next, error] = std::from_chars(start, end, value);
            if (error == std::errc()) {
                p = next;
                return true;
            }
            if (error != std::errc::result_out_of_range) return false;
        }
        char* next = nullptr;
        const float parsed = std::strtof(p, &next);
        if (next == p) return false;
        value = parsed;
        p = next;
        return true;
    }

    // An integer with optional sign, saturated far outside any usable index.
    bool ParseInt(std::int64_t& value) {
        const char* q = p;
        bool negative = false;
        if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
        if (q >= end || !std::isdigit(static_cast<unsigned char>(*q))) return false;
        std::int64_t magnitude = 0;
        while (q < end && std::isdigit(static_cast<unsigned char>(*q))) {
            if (magnitude < (std::int64_t(1) << 40)) magnitude = magnitude * 10 + (*q - '0');
            ++q;
        }
        value = negative ? -magnitude : magnitude;
        p = q;
        return true;
    }

    // One corner "a", "a/ta", "a/ta/na" or "a//na"; only the position index is kept.
    bool ParseCorner(std::int64_t& position) {
        if (!ParseInt(position)) return false;
        if (p < end && *p == '/') {
            ++p;
            std::int64_t ignored = 0;
            ParseInt(ignored);
            if (p < end && *p == '/') {
                ++p;
                if (!ParseInt(ignored)) return false;
            }
        }
        return p >= end || IsBlank(*p) || *p == '\n';
    }

    // Block-local index of a file index; -1 when it names no vertex of this block.
    std::int64_t LocalIndex(std::int64_t index) const {
        const std::int64_t read = positionsBefore + std::int64_t(block.positions.size() / 3);
        if (index < 0) index = read + index + 1;
        if (index <= 0) return -1;
        const std::int64_t local = index - 1 - positionsBefore;
        const std::int64_t count = std::int64_t(block.positions.size() / 3);
        return local >= 0 && local < count && local <= kMaxIndex ? local : -1;
    }

    void ReadFace() {
        polygon.clear();
        for (;;) {
            while (p < end && IsBlank(*p)) ++p;
            if (p >= end || *p == '\n') break;
            std::int64_t index = 0;
            if (!ParseCorner(index)) break;
            polygon.push_back(LocalIndex(index));
        }
        DiscardLine();
        block.facesSeen = true;
        for (std::size_t i = 2; i < polygon.size(); ++i) {
            const std::int64_t a = polygon[0], b = polygon[i - 1], c = polygon[i];
            if (a < 0 || b < 0 || c < 0) continue;
            block.indices.push_back(std::uint16_t(a));
            block.indices.push_back(std::uint16_t(b));
            block.indices.push_back(std::uint16_t(c));
        }
    }

    void ReadVertex() {
        const int c = Get();
        if (c == ' ') {
            float xyz[3] = {0, 0, 0};
            for (float& value : xyz)
                if (!ScanFloat(value)) break;
            DiscardLine();
            block.positions.insert(block.positions.end(), xyz, xyz + 3);
        } else if (c == 't') {
            float uv[2] = {0, 0};
            for (float& value : uv)
                if (!ScanFloat(value)) break;
            DiscardLine();
            block.texCoords.insert(block.texCoords.end(), uv, uv + 2);
            block.hasTexCoords = true;
        } else if (c != kEnd) {
            DiscardLine();
        }
    }

    void FinishBlock() {
        MeshGroup group;
        group.vertexCount = std::int32_t(block.positions.size() / 3);
        const std::size_t pairs = block.texCoords.size() / 2;
        group.texCoordCount = pairs == 0 ? group.vertexCount : std::int32_t(pairs);
        group.texCoords = std::move(block.texCoords);
        if (group.texCoords.size() < 2 * std::size_t(group.vertexCount))
            group.texCoords.resize(2 * std::size_t(group.vertexCount), 0.0f);
        group.vertices = std::move(block.positions);
        group.normals.assign(group.vertices.size(), 0.0f);
        FaceGroup faces;
        faces.faceCount = std::int32_t(block.indices.size() / 3);
        faces.indices = std::move(block.indices);
        faces.faceNormals.assign(faces.indices.size(), 0.0f);
        const float ambient[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
        std::copy(ambient, ambient + 4, faces.ambient);
        std::copy(black, black + 4, faces.diffuse);
        std::copy(black, black + 4, faces.specular);
        group.faceGroups.push_back(std::move(faces));
        group.faceGroupCount = 1;
        positionsBefore += group.vertexCount;
        groups.push_back(std::move(group));
        block = Block{};
    }

    void Run() {
        for (;;) {
            const int c = Get();
            if (c == kEnd) break;
            if (c == '\n') continue;
            if (c == 'f') {
                ReadFace();
            } else if (c == 'v') {
                if (block.facesSeen) FinishBlock();
                ReadVertex();
            } else {
                DiscardLine();
            }
        }
        FinishBlock();
    }
};
}

std::vector<MeshGroup> ParseObj(std::vector<std::uint8_t>& text) {
    const std::size_t length = TranslateTextMode(text);
    const char* begin = reinterpret_cast<const char*>(text.data());
    ObjParser parser{begin, begin + length, {}, {}, 0, {}};
    parser.Run();
    return std::move(parser.groups);
}

bool ImportObj(SceneObject& object, const std::string& path) {
    std::vector<std::uint8_t> text;
    if (!ReadFileBytes(path, text)) return false;
    std::vector<MeshGroup> groups = ParseObj(text);
    object.meshGroups = std::move(groups);
    object.meshGroupCount = std::int32_t(object.meshGroups.size());
    ComputeNormals(object);
    return true;
}
