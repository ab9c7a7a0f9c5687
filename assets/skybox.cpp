#include "assets/skybox.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <memory>
#include <string>

#include "assets/texture_sets.h"
#include "assets/texture_table.h"
#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/engine.h"
#include "platform/numeric.h"

namespace {
// Face order of faceTextures: the suffixes in loading order.
const char* const kFaceSuffixes[6] = {"_top", "_bottom", "_left", "_right", "_back", "_front"};

// Corners of each square (in units of the half edge), faceTextures order. Every square is wound
// clockwise as seen from the centre, which is the front side while the pass draws.
const int kFaceCorners[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},        // top
    {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},    // bottom
    {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},    // left
    {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}},        // right
    {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},        // back
    {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},    // front
};
// Image top-left, top-right, bottom-right, bottom-left: rows are stored bottom first.
const int kCornerTexCoords[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

void Active(Skybox& s, const char*, const float* a) { s.active = TruncToInt(a[0]) != 0; }
void Size(Skybox& s, const char*, const float* a) { s.halfSize = TruncToInt(a[0]) / 2; }

void Rotation(Skybox& s, const char*, const float* a) {
    for (int i = 0; i < 3; ++i) s.rotation[i] = a[i];
}

void Color(Skybox& s, const char*, const float* a) {
    for (int i = 0; i < 3; ++i) s.color[i] = a[i];
    s.color[3] = 1.0f;
}

using SkyboxRun = void (*)(Skybox&, const char* name, const float* a);

// Tried in this order; the first keyword found inside the name wins.
const CommandRow<SkyboxRun> kSkyboxKeywords[] = {
    {"active", Active}, {"size", Size}, {"rotation", Rotation}, {"color", Color},
};

// Whether the squares, drawn over the cleared frame with the blending the frame was left with,
// simply replace what is there: every face image without alpha (and the colour's alpha is
// always 1), and the blending on uses the source-alpha function, which then gives the source
// itself. Drawing them unblended is then the same picture without reading the frame back.
bool SquaresReplaceTheFrame(const Engine& engine, const Skybox& skybox) {
    for (std::int16_t index : skybox.faceTextures) {
        const TextureEntry* entry =
            index != 0 && IsTextureIndex(index) ? &engine.textures.entries[std::size_t(index)] : nullptr;
        if (entry && entry->inUse && entry->components != 1 && entry->components != 3) return false;
    }
    if (skybox.color[3] != 1.0f) return false;
    GLint factors[4] = {};
    glGetIntegerv(GL_BLEND_SRC_RGB, &factors[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &factors[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &factors[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &factors[3]);
    GLint equation = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    return equation == GL_FUNC_ADD && factors[0] == GL_SRC_ALPHA && factors[1] == GL_ONE_MINUS_SRC_ALPHA &&
           factors[2] == GL_SRC_ALPHA && factors[3] == GL_ONE_MINUS_SRC_ALPHA;
}

GLuint FaceTexture(Engine& engine, int index) {
    // Index 0 means no texture, even though entry 0 exists.
    const TextureEntry* entry = index != 0 ? engine.textures.At(index) : nullptr;
    return entry && entry->inUse ? entry->glName : 0;
}
}

bool SkyboxCoversTheWindow(const Engine& engine) {
    const Skybox* skybox = engine.skybox.get();
    if (!skybox || !skybox->active || !engine.HasContext()) return false;
    // Nothing may keep a pixel (or a sample) of the squares out or mix it with what was there.
    for (GLenum test : {GLenum(GL_SCISSOR_TEST), GLenum(GL_STENCIL_TEST), GLenum(GL_ALPHA_TEST), GLenum(GL_CLIP_PLANE0),
                        GLenum(GL_CLIP_PLANE1), GLenum(GL_CLIP_PLANE2), GLenum(GL_CLIP_PLANE3), GLenum(GL_CLIP_PLANE4),
                        GLenum(GL_CLIP_PLANE5), GLenum(GL_POLYGON_STIPPLE), GLenum(GL_COLOR_LOGIC_OP),
                        GLenum(GL_SAMPLE_ALPHA_TO_COVERAGE), GLenum(GL_SAMPLE_COVERAGE)})
        if (glIsEnabled(test)) return false;
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    GLint polygonMode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    if (!mask[0] || !mask[1] || !mask[2] || !mask[3] || polygonMode[0] != GL_FILL) return false;
    if (glIsEnabled(GL_BLEND) && !SquaresReplaceTheFrame(engine, *skybox)) return false;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != engine.width || viewport[3] != engine.height) return false;
    // A plain perspective projection (glFrustum's form, column-major), its near and far planes.
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    if (m[1] != 0 || m[2] != 0 || m[3] != 0 || m[4] != 0 || m[6] != 0 || m[7] != 0 || m[11] != -1 || m[12] != 0 ||
        m[13] != 0 || m[15] != 0 || m[0] == 0 || m[5] == 0)
        return false;
    const double nearPlane = m[14] / (m[10] - 1.0), farPlane = m[14] / (m[10] + 1.0);
    if (!(nearPlane > 0.0 && farPlane > nearPlane)) return false;
    // The box, centred on the eye, must hold the near rectangle (its farthest corner) and lie
    // wholly inside the far plane (its corners), with a margin for rounding.
    const double tanX = (1.0 + std::fabs(m[8])) / std::fabs(m[0]), tanY = (1.0 + std::fabs(m[9])) / std::fabs(m[5]);
    const double nearCorner = nearPlane * std::sqrt(1.0 + tanX * tanX + tanY * tanY);
    const double h = double(skybox->halfSize);
    return h > 1.01 * nearCorner && 1.01 * std::sqrt(3.0) * h < farPlane;
}

bool CreateSkybox(Engine& engine) {
    if (engine.skybox) return false;
    auto skybox = std::make_unique<Skybox>();
    skybox->engine = &engine;
    skybox->halfSize = TruncToInt(engine.farClip) / 2;
    engine.skybox = std::move(skybox);
    return true;
}

bool LoadSkyboxSet(Engine& engine, Skybox& skybox, const char* name) {
    for (int face = 0; face < 6; ++face) {
        const std::string faceName = std::string(name) + kFaceSuffixes[face];
        skybox.faceTextures[face] = static_cast<std::int16_t>(LoadTexture(engine, faceName.c_str(), GL_CLAMP_TO_EDGE));
        if (skybox.faceTextures[face] == 0)
            ReportMissingImage(engine, faceName.c_str(), ("the skybox set '" + std::string(name) + "' needs the face").c_str());
    }
    return skybox.faceTextures[0] != 0;
}

int SkyboxCommand(Engine& engine, Skybox& skybox, const char* name, const float* args, int& result) {
    result = 0;
    if (const auto* row = FirstKeyword(kSkyboxKeywords, name)) {
        row->run(skybox, name, args);
        return 0;
    }
    return LoadSkyboxSet(engine, skybox, name) ? 0 : 1;
}

// Skybox pass: no lighting, fog, depth test or depth writes, culling on with clockwise fronts,
// 2D texturing on, the current colour set to the skybox colour. Afterwards it turns the depth
// test and depth writes back on and leaves counter-clockwise front faces for the object pass;
// lighting and fog stay off until the objects set them up themselves.
void DrawSkybox(Engine& engine) {
    Skybox* skybox = engine.skybox.get();
    if (!skybox || !skybox->active || !engine.HasContext()) return;
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glColor4fv(skybox->color);
    const bool unblended = glIsEnabled(GL_BLEND) && SquaresReplaceTheFrame(engine, *skybox);
    if (unblended) glDisable(GL_BLEND);

    // Rotation only: without the camera's translation the box stays centred on the eye.
    glPushMatrix();
    glLoadIdentity();
    glRotatef(engine.cameraRotation[0], 1, 0, 0);
    glRotatef(engine.cameraRotation[1], 0, 1, 0);
    glRotatef(engine.cameraRotation[2], 0, 0, 1);
    glRotatef(skybox->rotation[0], 1, 0, 0);
    glRotatef(skybox->rotation[1], 0, 1, 0);
    glRotatef(skybox->rotation[2], 0, 0, 1);
    const int h = skybox->halfSize;
    for (int face = 0; face < 6; ++face) {
        glBindTexture(GL_TEXTURE_2D, FaceTexture(engine, skybox->faceTextures[face]));
        glBegin(GL_QUADS);
        for (int corner = 0; corner < 4; ++corner) {
            const int* c = kFaceCorners[face][corner];
            glTexCoord2i(kCornerTexCoords[corner][0], kCornerTexCoords[corner][1]);
            glVertex3i(c[0] * h, c[1] * h, c[2] * h);
        }
        glEnd();
    }
    glPopMatrix();
    if (unblended) glEnable(GL_BLEND);

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
}

KeywordList SkyboxKeywords() { return KeywordsOf(kSkyboxKeywords); }
