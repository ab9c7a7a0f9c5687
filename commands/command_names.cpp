/*
 * Picks a class's keyword list by its code and looks names up in such a list, by substring or by
 * nearest spelling; each list comes from a function defined beside the table it describes.
 */
#include "commands/command_names.h"

#include "platform/user_messages.h"
#include "script/entity_class.h"

KeywordList CommandKeywords(int classCode) {
    switch (classCode) {
    case kClassScene: return SceneKeywords();
    case kClassObject: return ObjectKeywords();
    case kClassTexgfx: return TexgfxKeywords();
    case kClassWater: return WaterKeywords();
    case kClassParticle: return ParticleKeywords();
    case kClassFlare: return FlareKeywords();
    case kClassLight: return LightKeywords();
    case kClassSkybox: return SkyboxKeywords();
    case kClassFramer: return FramerKeywords();
    case kClassDeform: return DeformerKeywords();
    case kClassRadiosity: return RadiosityKeywords();
    case kClassBloom: return BloomKeywords();
    case kClassBlur: return BlurKeywords();
    case kClassShadow: return ShadowKeywords();
    case kClassCsg: return CsgKeywords();
    case kClassFluid: return FluidKeywords();
    case kClassGlow: return GlowKeywords();
    case kClassDelete: return DeleteClassNames();
    case kClassNew: return NewClassNames();
    case kClassStatus: return StatusQueryNames();
    default: return {};
    }
}

const char* MatchingKeyword(const KeywordList& keywords, const char* name) {
    // List order decides, not the position in the name: with DeleteClassNames(), "cLight_cObject"
    // gives "cObject", because that row stands first. The returned pointer is the list's own
    // entry, not a copy.
    for (const char* keyword : keywords)
        if (NameHas(name, keyword)) return keyword;
    return nullptr;
}

const char* NearestKeyword(const KeywordList& keywords, const std::string& name) { return NearestName(keywords, name); }
