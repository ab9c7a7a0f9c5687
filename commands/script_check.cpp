/*
 * Checks a script without running it. CheckScriptFile parses script.txt, takes over the syntax
 * tree and hands its root to CheckNode, which walks the tree and sends each named command to
 * CheckLoad or CheckCommand. Both report through Checker::Error, whose count is added to the
 * parser's own to decide the exit status.
 */
#include "commands/script_check.h"

#include <memory>
#include <string>

#include "assets/file_lookup.h"
#include "commands/command_names.h"
#include "platform/user_messages.h"
#include "script/interpreter.h"
#include "script/script_messages.h"
#include "script/script_runner.h"
#include "script/syntax_tree.h"

namespace {
// The state of one check. dir and file must be set before CheckNode runs, because lookups are
// joined straight onto dir and messages name file.
struct Checker {
    std::string dir;          // ends with '/'
    std::string file;
    std::string source;
    int errors = 0;

    void Error(const SyntaxNode* node, const std::string& text) {
        ++errors;
        TellAtPlace(file, source, node->line, node->column, "error", text);
    }

    void CheckNode(const SyntaxNode* node);
    void CheckCommand(const SyntaxNode* node, int classCode, const std::string& name);
    void CheckLoad(const SyntaxNode* node, const std::string& name);
    bool HasImage(const std::string& name) const {
        std::string found;
        const std::string path = dir + name;
        // The name is tried as written first, so one that already carries its extension is found
        // too.
        return FindDataFile(path, found) || FindDataFile(path + ".jpg", found) || FindDataFile(path + ".png", found);
    }
};

// The statement word of each class, as the script writes it.
const char* StatementWord(int kind) {
    switch (kind) {
    case kObjectCmd: return "object";
    case kDeformCmd: return "deform";
    case kSceneCmd: return "scene";
    case kSkyboxCmd: return "skybox";
    case kFlareCmd: return "flare";
    case kLightCmd: return "light";
    case kWaterCmd: return "water";
    case kBloomCmd: return "bloom";
    case kBlurCmd: return "blur";
    case kShadowCmd: return "shadow";
    case kCsgCmd: return "csg";
    case kGlowCmd: return "glow";
    case kFluidCmd: return "fluide";
    case kFramerCmd: return "framer";
    case kTexgfxCmd: return "texgfx";
    case kParticleCmd: return "particle";
    case kRadioCmd: return "radio";
    case kNew: return "new";
    case kDelete: return "delete";
    case kStatus: return "status";
    // Any kind without a case ends up here, so a new statement kind needs its own case or its
    // messages will say "load".
    default: return "load";
    }
}

// Gives an empty string when no keyword is near enough, so callers can append it without a test.
std::string DidYouMean(const KeywordList& keywords, const std::string& name) {
    const char* nearest = NearestKeyword(keywords, name);
    return nearest ? std::string("; did you mean '") + nearest + "'?" : std::string();
}

void Checker::CheckCommand(const SyntaxNode* node, int classCode, const std::string& name) {
    const KeywordList keywords = CommandKeywords(classCode);
    if (MatchingKeyword(keywords, name.c_str())) return;
    const std::string word = StatementWord(node->kind);
    if (node->kind == kSkyboxCmd) {
        // Any other name loads the image set name_top, name_bottom, ...; the top one must exist.
        if (HasImage(name + "_top")) return;
        Error(node, "skybox '" + name + "' is no skybox command, and there is no image " + name + "_top(.jpg, .png) in " +
                        dir + DidYouMean(keywords, name));
        return;
    }
    // These statements name a class or a query rather than a command, hence the different wording.
    if (node->kind == kNew || node->kind == kDelete || node->kind == kStatus) {
        Error(node, word + " '" + name + "': no such " + (node->kind == kStatus ? "query" : "class") +
                        DidYouMean(keywords, name));
        return;
    }
    Error(node, "'" + name + "' is no " + word + " command" + DidYouMean(keywords, name));
}

// One existing file is enough. The names tried are collected along the way so that the message can
// list them all.
void Checker::CheckLoad(const SyntaxNode* node, const std::string& name) {
    std::string tried;
    for (const char* extension : LoadExtensionNames()) {
        std::string found;
        if (FindDataFile(dir + name + "." + extension, found)) return;
        tried += (tried.empty() ? "" : ", ") + name + "." + extension;
    }
    Error(node, "load(\"" + name + "\"): no file " + tried + " in " + dir);
}

void Checker::CheckNode(const SyntaxNode* node) {
    // Iterative over statement lists and the left spine, so deep scripts cost no stack.
    std::vector<const SyntaxNode*> pending{node};
    while (!pending.empty()) {
        const SyntaxNode* at = pending.back();
        pending.pop_back();
        // Absent children are pushed as null and dropped here, which also covers a null root.
        if (!at) continue;
        const int classCode = ClassCodeOfKind(at->kind);
        // A negative class code marks a node that is no command; its children are still visited.
        if (classCode >= 0 && at->symbol) {
            // A longer name is judged by its first 22 characters alone, so a keyword that starts
            // after them does not count.
            const std::string name = at->symbol->name.substr(0, 22);   // as a command slot holds it
            if (at->kind == kLoad) CheckLoad(at, name);
            else CheckCommand(at, classCode, name);
        }
        // Pushed in reverse so that c1 is popped first: its whole subtree is checked before c2,
        // and a parent before its children.
        for (const SyntaxNode* child : {at->c5, at->c4, at->c3, at->c2, at->c1}) pending.push_back(child);
    }
}
}

int CheckScriptFile(const std::string& dataDir) {
    Checker checker;
    // "demo", "demo/" and "demo//" all end up as "demo/".
    checker.dir = dataDir;
    while (checker.dir.size() > 1 && checker.dir.back() == '/') checker.dir.pop_back();
    checker.dir += '/';
    checker.file = checker.dir + "script.txt";
    const int syntaxErrors = ParseScriptFile(checker.file);
    // A negative result means the file could not be opened; otherwise it is the number of syntax
    // errors, and the name checks still run.
    if (syntaxErrors < 0) {
        TellUser("%s: cannot open the script", checker.file.c_str());
        return 1;
    }
    // The nodes are visited through raw pointers, so the program must stay alive until CheckNode
    // returns.
    std::unique_ptr<ScriptProgram> program = TakeParsedScript();
    // Drops a UTF-8 byte order mark, so that the first line of the quoted source starts with the
    // script's own text.
    if (ReadScriptFile(checker.file, checker.source) && checker.source.compare(0, 3, "\xEF\xBB\xBF") == 0)
        checker.source.erase(0, 3);
    checker.CheckNode(program->root);
    // Two syntax errors and one unknown command give "3 errors" and exit status 1.
    const int errors = syntaxErrors + checker.errors;
    if (errors == 0) {
        TellUser("%s: ok", checker.file.c_str());
        return 0;
    }
    TellUser("%s: %d error%s", checker.file.c_str(), errors, errors == 1 ? "" : "s");
    return 1;
}
