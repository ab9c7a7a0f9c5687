/*
 * Writes one line to standard error for a posted command whose kind is being traced. EnableTrace
 * turns a list of statement words into a bit mask, one bit per node kind, and TracePost tests that
 * mask before it formats anything. The argument values come from the command slot, while the
 * syntax node tells how many were written and on which line.
 */
#include "script/script_trace.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "script/command_ring.h"
#include "script/syntax_tree.h"

namespace {
struct StatementWord {
    const char* word;
    int kind;
};

constexpr StatementWord kWords[] = {
    {"object", kObjectCmd}, {"deform", kDeformCmd}, {"scene", kSceneCmd}, {"skybox", kSkyboxCmd},
    {"flare", kFlareCmd},   {"light", kLightCmd},   {"water", kWaterCmd}, {"bloom", kBloomCmd},
    {"blur", kBlurCmd},     {"shadow", kShadowCmd}, {"csg", kCsgCmd},     {"glow", kGlowCmd},
    {"fluide", kFluidCmd},  {"framer", kFramerCmd}, {"load", kLoad},      {"delete", kDelete},
    {"new", kNew},          {"texgfx", kTexgfxCmd}, {"particle", kParticleCmd}, {"radio", kRadioCmd},
    {"status", kStatus},
};

bool enabled = false;
std::uint64_t traced = 0;   // one bit per node kind
std::string tracedFile = "script.txt";

const char* WordOf(int kind) {
    for (const StatementWord& entry : kWords)
        if (entry.kind == kind) return entry.word;
    return "?";
}

bool IsLifecycle(int kind) { return kind == kLoad || kind == kDelete || kind == kNew || kind == kStatus; }

// Statements whose first expression is a slot; the others start with their arguments.
bool HasSlot(int kind) {
    return kind != kSceneCmd && kind != kSkyboxCmd && kind != kRadioCmd && !IsLifecycle(kind);
}
}

bool EnableTrace(const std::string& words, std::string& bad) {
    std::uint64_t mask = 0;
    if (words.empty()) {
        // No words means all bits set, so kinds without an entry in kWords are traced too, under
        // the word "?".
        mask = ~std::uint64_t(0);
    } else {
        std::stringstream list(words);
        std::string word;
        while (std::getline(list, word, ',')) {
            bool known = false;
            for (const StatementWord& entry : kWords)
                if (word == entry.word) {
                    mask |= std::uint64_t(1) << entry.kind;
                    known = true;
                }
            if (!known) {
                // Returns before the mask is stored, so a bad word leaves the earlier setting as
                // it was. An empty item, as in "load,,object", counts as a bad word.
                bad = word;
                return false;
            }
        }
    }
    traced = mask;
    enabled = true;
    return true;
}

bool TraceEnabled() { return enabled; }

void SetTracedFile(const std::string& path) { tracedFile = path; }

void TracePost(const SyntaxNode* node, const CommandSlot& slot, bool waited, int result) {
    // The range test has to come before the shift, because shifting a 64-bit value by 64 or more,
    // or by a negative count, is undefined.
    if (!enabled || node->kind < 0 || node->kind >= 64 || !(traced & (std::uint64_t(1) << node->kind))) return;
    const SyntaxNode* children[5] = {node->c1, node->c2, node->c3, node->c4, node->c5};
    int given = 0;
    while (given < 5 && children[given]) ++given;
    // One byte longer than the field and zeroed, so a name that fills the field completely is
    // still terminated.
    char name[sizeof slot.name + 1] = {};
    std::memcpy(name, slot.name, sizeof slot.name);

    std::string text = std::string(WordOf(node->kind)) + " ";
    char number[32];
    // For "object 3 position(1, 2, -5)" four children are given: args[0] is printed as the slot,
    // `first` becomes 1, and args[1] to args[3] go into the brackets.
    int first = 0;
    if (HasSlot(node->kind)) {
        std::snprintf(number, sizeof number, "%g ", static_cast<double>(slot.args[0]));
        text += number;
        first = 1;
    }
    text += node->kind == kLoad ? "\"" + std::string(name) + "\"" : std::string(name);
    if (given > first) {
        text += "(";
        for (int i = first; i < given; ++i) {
            std::snprintf(number, sizeof number, "%s%g", i > first ? ", " : "", static_cast<double>(slot.args[i]));
            text += number;
        }
        text += ")";
    }
    if (waited) text += " -> " + std::to_string(result);
    std::fprintf(stderr, "korvane: %s:%d: %s\n", tracedFile.c_str(), node->line, text.c_str());
    std::fflush(stderr);
}
