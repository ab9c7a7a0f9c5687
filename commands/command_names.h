#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "commands/command_table.h"

// The words each command table answers to, in table order, so a script can be checked against
// them before it runs (--check) and a mistyped name can be told its nearest keyword.
using KeywordList = std::vector<const char*>;

template <class Run, std::size_t N>
KeywordList KeywordsOf(const CommandRow<Run> (&rows)[N]) {
    KeywordList keywords;
    for (const CommandRow<Run>& row : rows) keywords.push_back(row.keyword);
    return keywords;
}

KeywordList SceneKeywords();
KeywordList ObjectKeywords();
KeywordList TexgfxKeywords();
KeywordList WaterKeywords();
KeywordList ParticleKeywords();
KeywordList FlareKeywords();
KeywordList LightKeywords();
KeywordList SkyboxKeywords();
KeywordList FramerKeywords();
KeywordList DeformerKeywords();
KeywordList RadiosityKeywords();
KeywordList BloomKeywords();
KeywordList BlurKeywords();
KeywordList ShadowKeywords();
KeywordList CsgKeywords();
KeywordList FluidKeywords();
KeywordList GlowKeywords();
KeywordList DeleteClassNames();
KeywordList NewClassNames();
KeywordList StatusQueryNames();
// The extensions "load" tries, in order ("gfx", "3ds", "obj", then images and programs).
KeywordList LoadExtensionNames();

// The keywords of the table that runs commands of class `classCode`; empty for "load" and for
// codes without a table.
KeywordList CommandKeywords(int classCode);

// The first keyword occurring in `name`, as the dispatcher would pick it; null when none does.
const char* MatchingKeyword(const KeywordList& keywords, const char* name);

// The keyword closest to a name that matched none, for "did you mean" (see NearestName).
const char* NearestKeyword(const KeywordList& keywords, const std::string& name);
