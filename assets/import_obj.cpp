#include "assets/import_obj.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "assets/byte_reader.h"
#include "assets/data_file.h"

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

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsSpace(char c) { return c == '\n' || IsBlank(c); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
    const MappedFile* source = nullptr; // text already read is given back block by block

    // Text-mode reads: a CR right before a LF is not seen.
    bool AtCrLf() const { return *p == '\r' && p + 1 < end && p[1] == '\n'; }

    int Get() {
        if (p < end && AtCrLf()) ++p;
        return p < end ? static_cast<unsigned char>(*p++) : kEnd;
    }

    // Discards at most 99 characters, stopping after a line feed.
    void DiscardLine() {
        for (int n = 0; n < kLineChunk && p < end; ++n) {
            if (AtCrLf()) ++p;
            if (*p++ == '\n') break;
        }
    }

    // "%f": skips any white space (line ends too), then reads a number; false leaves `value`.
    bool ScanFloat(float& value) {
        while (p < end && IsSpace(*p)) ++p;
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
        // Hexadecimal and out-of-range numbers: the C library's reading, on a terminated copy.
        char token[128];
        std::size_t length = 0;
        while (p + length < end && length + 1 < sizeof token && !IsSpace(p[length])) {
            token[length] = p[length];
            ++length;
        }
        token[length] = '\0';
        char* next = nullptr;
        const float parsed = std::strtof(token, &next);
        if (next == token) return false;
        value = parsed;
        p += next - token;
        return true;
    }

    // An integer with optional sign, saturated far outside any usable index.
    bool ParseInt(std::int64_t& value) {
        const char* q = p;
        bool negative = false;
        if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
        if (q >= end || !IsDigit(*q)) return false;
        std::int64_t magnitude = 0;
        while (q < end && IsDigit(*q)) {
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
            block.positions.push_back(xyz[0]);
            block.positions.push_back(xyz[1]);
            block.positions.push_back(xyz[2]);
        } else if (c == 't') {
            float uv[2] = {0, 0};
            for (float& value : uv)
                if (!ScanFloat(value)) break;
            DiscardLine();
            block.texCoords.push_back(uv[0]);
            block.texCoords.push_back(uv[1]);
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
        FaceGroup faces;   // normals and face normals come with the mesh preparation
        faces.faceCount = std::int32_t(block.indices.size() / 3);
        faces.indices = std::move(block.indices);
        const float ambient[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
        std::copy(ambient, ambient + 4, faces.ambient);
        std::copy(black, black + 4, faces.diffuse);
        std::copy(black, black + 4, faces.specular);
        group.faceGroups.push_back(std::move(faces));
        group.faceGroupCount = 1;
        positionsBefore += group.vertexCount;
        groups.push_back(std::move(group));
        block = Block{};
        if (source) source->ReleaseBefore(reinterpret_cast<const std::uint8_t*>(p));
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

namespace {
std::vector<MeshGroup> Parse(const char* text, std::size_t length, const MappedFile* source) {
    // Ctrl-Z ends a text-mode read.
    const void* stop = length ? std::memchr(text, 0x1A, length) : nullptr;
    const char* end = stop ? static_cast<const char*>(stop) : text + length;
    ObjParser parser{text, end, {}, {}, 0, {}, source};
    parser.Run();
    return std::move(parser.groups);
}
}

std::vector<MeshGroup> ParseObjText(const char* text, std::size_t length) { return Parse(text, length, nullptr); }

bool ReadObjFile(const std::string& path, ModelData& model) {
    const MappedFile file(path);
    if (!file.ok) return false;
    ModelData read;
    read.groups = Parse(reinterpret_cast<const char*>(file.data), file.size, &file);
    model = std::move(read);
    return true;
}
