// Hostile 3DS files through the load command: every case either reads nothing or reads only the
// chunks that lie wholly inside their parents, and never leaves a corner outside its vertices.
#include "assets/import_3ds.h"

#include <gtest/gtest.h>

#include "robustness/bad_models.h"

namespace {
// Writes a 3DS file into memory as nested chunks: a 16-bit id, a 32-bit length, then data and
// child chunks, all little-endian. Begin opens a chunk and End closes the innermost open one, so
// each Begin needs its End. The writers return the object itself, so a whole subtree can be
// written as one chain.
struct Chunks {
    std::vector<std::uint8_t> bytes;
    // Header offsets of the chunks not yet closed, innermost last.
    std::vector<std::size_t> open;
    std::vector<std::size_t> starts;   // every chunk's header offset, in file order

    Chunks& Begin(std::uint16_t id) {
        open.push_back(bytes.size());
        starts.push_back(bytes.size());
        U16(id);
        // A placeholder, since the length is known only when End overwrites it.
        return U32(0);
    }
    Chunks& End() {
        const std::size_t start = open.back();
        open.pop_back();
        // The length follows the two id bytes and counts the six header bytes too: a chunk with
        // three colour bytes gets 9.
        Patch(start + 2, std::uint32_t(bytes.size() - start));
        return *this;
    }
    Chunks& U8(std::uint8_t v) { bytes.push_back(v); return *this; }
    Chunks& U16(std::uint16_t v) { U8(std::uint8_t(v)); return U8(std::uint8_t(v >> 8)); }
    Chunks& U32(std::uint32_t v) { U16(std::uint16_t(v)); return U16(std::uint16_t(v >> 16)); }
    Chunks& F32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    Chunks& Str(const char* s) {
        bytes.insert(bytes.end(), s, s + std::strlen(s));
        return U8(0);
    }
    // Overwrites four existing bytes and never grows the file, so the offsets kept in Layout stay
    // right.
    void Patch(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    }
    void Patch16(std::size_t at, std::uint16_t v) {
        bytes[at] = std::uint8_t(v);
        bytes[at + 1] = std::uint8_t(v >> 8);
    }
};

// Offsets of the interesting places of the good file, filled while it is built.
struct Layout {
    std::size_t main = 0, editor = 0, object = 0, mesh = 0, vertices = 0, faces = 0, materials = 0,
                mapping = 0;
};

// A material "red" and one square of two triangles that uses it, with mapping coordinates.
Chunks GoodFile(Layout& at) {
    Chunks w;
    at.main = w.bytes.size();
    w.Begin(0x4D4D);
    at.editor = w.bytes.size();
    w.Begin(0x3D3D);
    // The End here closes only the name chunk. The material stays open for the colour on the next
    // line, whose three Ends close the colour value, its parent and the material.
    w.Begin(0xAFFF).Begin(0xA000).Str("red").End();
    w.Begin(0xA020).Begin(0x0011).U8(255).U8(0).U8(0).End().End().End();
    at.object = w.bytes.size();
    w.Begin(0x4000).Str("square");
    at.mesh = w.bytes.size();
    w.Begin(0x4100);
    at.vertices = w.bytes.size();
    w.Begin(0x4110).U16(4);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f}) w.F32(v);
    w.End();
    at.mapping = w.bytes.size();
    w.Begin(0x4140).U16(4);
    for (float v : {0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.f, 1.f}) w.F32(v);
    w.End();
    at.faces = w.bytes.size();
    // Two faces of four words each: three corners, (0, 1, 2) and (0, 2, 3), then a word of 0.
    w.Begin(0x4120).U16(2).U16(0).U16(1).U16(2).U16(0).U16(0).U16(2).U16(3).U16(0);
    at.materials = w.bytes.size();
    // Nested in the still open face list: the name, a count of 2, then face numbers 0 and 1.
    w.Begin(0x4130).Str("red").U16(2).U16(0).U16(1).End();
    // Closes the face list, mesh, object, editor and main chunk, in that order.
    w.End().End().End().End().End();
    return w;
}

constexpr std::size_t kCount = 6;   // a list's count follows its chunk header
}

TEST(BadInput3ds, EveryCaseLoadsSoundlyAndTheEngineGoesOn) {
    Layout at;
    const Chunks good = GoodFile(at);
    // The unspoiled file has to give one mesh group first; otherwise a 0 from a spoiled copy would
    // prove nothing.
    ASSERT_EQ(LoadBadModel("3ds", good.bytes), 1);

    struct Case {
        const char* label;
        // Damages a copy of the good file in place, or shortens it without using the offsets.
        void (*spoil)(Chunks&, const Layout&);
        int meshGroups;   // expected mesh groups; -1 any
    };
    // The material list starts with the name "red" and its zero byte, so its count lies 4 bytes
    // beyond kCount, and its first face number 2 bytes after that. The last valid corner is 3 and
    // the last valid face is 1, so the values 4 and 2 are each just one too high.
    const Case cases[] = {
        {"empty file", [](Chunks& w, const Layout&) { w.bytes.clear(); }, 0},
        {"half a header", [](Chunks& w, const Layout&) { w.bytes.resize(3); }, 0},
        {"wrong signature", [](Chunks& w, const Layout&) { w.Patch16(0, 0x4D4C); }, 0},
        {"main chunk length 0", [](Chunks& w, const Layout& a) { w.Patch(a.main + 2, 0); }, 0},
        // The main chunk alone is read as far as the file goes.
        {"main chunk past the file", [](Chunks& w, const Layout& a) { w.Patch(a.main + 2, 0x7FFFFFFF); }, 1},
        {"editor past its parent",
         [](Chunks& w, const Layout& a) { w.Patch(a.editor + 2, std::uint32_t(w.bytes.size())); }, 0},
        {"object length 0", [](Chunks& w, const Layout& a) { w.Patch(a.object + 2, 0); }, 0},
        {"mesh length 3", [](Chunks& w, const Layout& a) { w.Patch(a.mesh + 2, 3); }, 0},
        {"vertex list length 0", [](Chunks& w, const Layout& a) { w.Patch(a.vertices + 2, 0); }, -1},
        {"vertex count far beyond the chunk", [](Chunks& w, const Layout& a) { w.Patch16(a.vertices + kCount, 65535); }, -1},
        {"face count far beyond the chunk", [](Chunks& w, const Layout& a) { w.Patch16(a.faces + kCount, 65535); }, -1},
        {"mapping count far beyond the chunk", [](Chunks& w, const Layout& a) { w.Patch16(a.mapping + kCount, 65535); }, -1},
        {"material face count beyond the chunk",
         [](Chunks& w, const Layout& a) { w.Patch16(a.materials + kCount + 4, 40000); }, -1},
        {"corner past the vertices", [](Chunks& w, const Layout& a) { w.Patch16(a.faces + kCount + 2, 4); }, -1},
        {"face number past the faces",
         [](Chunks& w, const Layout& a) { w.Patch16(a.materials + kCount + 4 + 2, 2); }, -1},
        {"fewer mapping pairs than vertices", [](Chunks& w, const Layout& a) { w.Patch16(a.mapping + kCount, 1); }, -1},
        {"face list past the mesh", [](Chunks& w, const Layout& a) { w.Patch(a.faces + 2, 0xFFFFFFF0u); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh copy for each case keeps the damage from adding up.
        Chunks bad = good;
        c.spoil(bad, at);
        const int groups = LoadBadModel("3ds", bad.bytes);
        // Cases marked -1 are still tested: LoadBadModel itself checks the mesh, the folder and
        // the loading of a good model.
        if (c.meshGroups >= 0) {
            EXPECT_EQ(groups, c.meshGroups);
        }
    }
}

TEST(BadInput3ds, TruncatedAtEveryChunkBoundary) {
    Layout at;
    const Chunks good = GoodFile(at);
    for (std::size_t start : good.starts) {
        // Cuts before the header, after the id, after the whole header and two bytes into the
        // content. For a chunk at offset 6 the file ends at 6, 8, 12 or 14 bytes.
        for (std::size_t cut : {start, start + 2, start + 6, start + 8}) {
            if (cut >= good.bytes.size()) continue;
            SCOPED_TRACE(cut);
            const std::vector<std::uint8_t> bytes(good.bytes.begin(), good.bytes.begin() + std::ptrdiff_t(cut));
            // Chunks cut by the end of the file are not used; what lies before them may be.
            const int groups = LoadBadModel("3ds", bytes);
            // The file holds a single object, so 0 and 1 are both acceptable. A -1 would pass here
            // too, but LoadBadModel has already recorded a failure for it.
            EXPECT_LE(groups, 1);
        }
    }
}
