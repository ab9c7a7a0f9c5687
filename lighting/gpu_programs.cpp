/*
 * Compiles, binds and frees ARB assembly and GLSL programs, and turns the position of light 0 into
 * the parameter that ARB programs read. Three built-in vertex programs are compiled at start-up
 * into Engine::builtinPrograms and switched on and off by a bind and unbind pair. Programs read
 * from files are recorded in two lists shared by the whole process, because objects hold just the
 * handle; they are bound and unbound per object. The public functions that reach GL check
 * ProgramsUsable first. Releasing the built-ins releases the loaded programs before them.
 */
#include "lighting/gpu_programs.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "assets/file_lookup.h"
#include "core/engine.h"
#include "lighting/lights.h"
#include "platform/gl_extensions.h"
#include "assets/byte_reader.h"
#include "assets/data_file.h"
#include "scene/scene_object.h"

namespace {
// Programs the script loaded into the current context, released together when its scene goes.
std::vector<GLuint> loadedArbPrograms;
// Kept apart from the ARB names: the two kinds are deleted by different GL calls, and the same
// number may occur in both lists.
std::vector<GLuint> loadedGlslPrograms;

// Specular: the half vector of light and view directions, in the tangent frame
// (tangent from texture set 1, binormal from the secondary colour), encoded as a colour.
const char kSpecularText[] = R"(!!ARBvp1.0
ATTRIB iPos = vertex.position;
ATTRIB objS = vertex.texcoord[1];
ATTRIB objT = vertex.color.secondary;
PARAM mvinv[4] = { state.matrix.modelview.invtrans };
PARAM mv[4] = { state.matrix.modelview };
PARAM mvp[4] = { state.matrix.mvp };
PARAM lPosT = state.light[0].position;
OUTPUT oPos = result.position;
TEMP eyeS, eyeT , eyeBinorm, eyePos, L;
ATTRIB objN = vertex.normal;
DP4 oPos.x, mvp[0], iPos;
DP4 oPos.y, mvp[1], iPos;
DP4 oPos.z, mvp[2], iPos;
DP4 oPos.w, mvp[3], iPos;
DP3 eyeS.x, mvinv[0], objS;
DP3 eyeS.y, mvinv[1], objS;
DP3 eyeS.z, mvinv[2], objS;
DP3 eyeT.x, mvinv[0], objT;
DP3 eyeT.y, mvinv[1], objT;
DP3 eyeT.z, mvinv[2], objT;
DP3 eyeBinorm.x, mvinv[0], objN;
DP3 eyeBinorm.y, mvinv[1], objN;
DP3 eyeBinorm.z, mvinv[2], objN;
DP4 eyePos.x, mv[0], iPos;
DP4 eyePos.y, mv[1], iPos;
DP4 eyePos.z, mv[2], iPos;
DP4 eyePos.w, mv[3], iPos;
OUTPUT oColor = result.color;
DP4 eyePos.x, mv[0], iPos;
DP4 eyePos.y, mv[1], iPos;
DP4 eyePos.z, mv[2], iPos;
DP4 eyePos.w, mv[3], iPos;
ADD L, lPosT, -eyePos;
DP3 L.w, L, L;
RSQ L.w, L.w;
MUL L, L, L.w;
TEMP V, H;
ADD V, 0, -eyePos;
DP3 V.w, V, V;
RSQ V.w, V.w;
MUL V, V, V.w;
ADD H, L, V;
DP3 H.w, H, H;
RSQ H.w, H.w;
MUL H, H, H.w;
TEMP tangH;
DP3 tangH.x, H, eyeS;
DP3 tangH.y, H, eyeT;
DP3 tangH.z, H, eyeBinorm;
MAD oColor, tangH, .5, .5;
MOV result.texcoord[0],vertex.texcoord[0];
MOV result.texcoord[1],vertex.texcoord[0];
END
)";

// Diffuse: the direction to light 0 in the same tangent frame, encoded as a colour.
const char kDiffuseText[] = R"(!!ARBvp1.0
ATTRIB iPos = vertex.position ;
ATTRIB objS = vertex.texcoord[1];
ATTRIB objT = vertex.color.secondary;
PARAM mvinv[4] = { state.matrix.modelview.invtrans };
PARAM mv[4] = { state.matrix.modelview };
PARAM mvp[4] = { state.matrix.mvp };
PARAM lPosT = state.light[0].position;
OUTPUT oPos = result.position;
TEMP eyeS, eyeT , eyeBinorm, eyePos, L;
ATTRIB objN = vertex.normal;
DP4 oPos.x, mvp[0], iPos;
DP4 oPos.y, mvp[1], iPos;
DP4 oPos.z, mvp[2], iPos;
DP4 oPos.w, mvp[3], iPos;
DP3 eyeS.x, mvinv[0], objS;
DP3 eyeS.y, mvinv[1], objS;
DP3 eyeS.z, mvinv[2], objS;
DP3 eyeT.x, mvinv[0], objT;
DP3 eyeT.y, mvinv[1], objT;
DP3 eyeT.z, mvinv[2], objT;
DP3 eyeBinorm.x, mvinv[0], objN;
DP3 eyeBinorm.y, mvinv[1], objN;
DP3 eyeBinorm.z, mvinv[2], objN;
DP4 eyePos.x, mv[0], iPos;
DP4 eyePos.y, mv[1], iPos;
DP4 eyePos.z, mv[2], iPos;
DP4 eyePos.w, mv[3], iPos;
ADD L, lPosT, -eyePos;
DP3 L.w, L, L;
RSQ L.w, L.w;
MUL L, L, L.w;
OUTPUT oColor = result.color;
TEMP dist;
ADD L, lPosT, -eyePos;
DP3 L.w, L, L;
RSQ L.w, L.w;
RCP dist.w, L.w;
MUL L, L, L.w;
TEMP tangL;
DP3 tangL.x, L, eyeS;
DP3 tangL.y, L, eyeT;
DP3 tangL.z, L, eyeBinorm;
MAD oColor, tangL, .5, .5;
MOV result.texcoord[0],vertex.texcoord[0];
MOV result.texcoord[1],vertex.texcoord[0];
END
)";

// Light offset: texture set 1 = set 0 moved toward local parameter 0 (the light in object
// space) by its w (the object's bump level).
const char kOffsetText[] = R"(!!ARBvp1.0
OPTION ARB_position_invariant;
ATTRIB iPos   = vertex.position;
PARAM mvp[4]  = { state.matrix.mvp };
PARAM lPos    = program.local[0];
OUTPUT oTex   = result.texcoord[1];
TEMP tDist;
ADD tDist, lPos, -iPos;
DP3 tDist.w, tDist, tDist;
RSQ tDist.w, tDist.w;
MUL tDist, tDist, tDist.w;
TEMP tOfs;
MUL tOfs,tDist,lPos.w;
ADD oTex,vertex.texcoord,tOfs;
MOV oTex.w,1;
MOV result.texcoord[0],vertex.texcoord[0];
MOV result.color,vertex.color;
END
)";

// glGetError hands back the oldest pending error, so errors left by earlier calls are
// cleared first: only the compile itself may decide success.
void DrainGlErrors() {
    // Stops after 64 reads, so a GL that reports an error on every call cannot hang the program
    // here.
    for (int guard = 0; guard < 64 && glGetError() != GL_NO_ERROR; ++guard) {
    }
}

// Generates a program name, binds it to `target` and hands GL the text. False when GL
// refused the text as a program.
bool CompileArbProgram(GLenum target, const char* text, std::size_t length, GLuint& name) {
    // The name is filled in even when the text is then refused, so after a failure the caller must
    // still delete or record it. Either way the program stays bound to `target`.
    glExtensions.glGenProgramsARB(1, &name);
    glExtensions.glBindProgramARB(target, name);
    DrainGlErrors();
    glExtensions.glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(length), text);
    // GL_INVALID_OPERATION is how GL reports a text it cannot load; other errors do not count as a
    // refusal.
    return glGetError() != GL_INVALID_OPERATION;
}

bool Contains(const std::vector<std::uint8_t>& bytes, std::size_t length, const char* needle) {
    const std::size_t size = std::strlen(needle);
    // std::search gives back the end of the range when nothing matches, which also covers a file
    // shorter than the needle. Both ends use `length`, so bytes appended after the file's own are
    // not searched.
    return std::search(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length), needle,
                       needle + size) != bytes.begin() + static_cast<std::ptrdiff_t>(length);
}

// Compiles one GLSL shader from a whole file; 0 when the file cannot be read.
GLuint CompileShaderFile(GLenum kind, const std::string& path) {
    std::vector<std::uint8_t> text;
    if (!ReadFileBytes(path, text, kTextFileLimit)) return 0;
    const GLuint shader = glExtensions.glCreateShader(kind);
    const GLchar* source = reinterpret_cast<const GLchar*>(text.data());
    const GLint length = static_cast<GLint>(text.size());
    // The bytes have no closing zero, so GL needs the explicit length. It copies the text, so the
    // vector may go at return.
    glExtensions.glShaderSource(shader, 1, &source, &length);
    glExtensions.glCompileShader(shader);
    return shader;
}
}

// The order must follow the slot constants (specular 0, diffuse 1, offset 2), since
// BuildBuiltinPrograms uses one index for both the text and the handle.
const char* const kBuiltinProgramTexts[3] = {kSpecularText, kDiffuseText, kOffsetText};

// One fetched pointer stands for the ARB program entry points as a group; callers rely on this
// before they touch the others.
bool ProgramsUsable(const Engine& engine) {
    return engine.gpuPrograms && glExtensions.glProgramStringARB != nullptr;
}

// Handle 0 makes no GLSL program current, which brings back fixed-function drawing.
void UseGlslProgram(Engine& engine, int program) {
    if (!ProgramsUsable(engine)) return;
    glExtensions.glUseProgram(static_cast<GLuint>(program));
}

// GL keeps local parameters with the program, not with the target, so the values last while other
// programs are bound. BindObjectPrograms writes the same parameter 0, so for a program attached to
// an object they hold only until that object is next bound. The target is not enabled here.
void SetProgramParameter(Engine& engine, bool fragment, int program, const float* values) {
    if (!ProgramsUsable(engine) || program == -1) return;
    const GLenum target = fragment ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB;
    glExtensions.glBindProgramARB(target, static_cast<GLuint>(program));
    glExtensions.glProgramLocalParameter4fARB(target, 0, values[0], values[1], values[2], values[3]);
}

// The file's bytes are the program text, whatever they hold; the header search stays inside
// them and GL gets exactly the file's length.
int LoadArbProgram(Engine& engine, const char* path) {
    std::vector<std::uint8_t> text;
    if (!path || !ReadFileBytes(path, text, kTextFileLimit)) return -1;
    const std::size_t length = text.size();
    // `length` was taken before this zero is added, so neither the header search nor GL counts it
    // as text.
    text.push_back(0);
    GLenum target = 0;
    // The header is looked for anywhere in the file, vertex first: a file that holds both headers
    // is loaded as a vertex program.
    if (Contains(text, length, "!!ARBvp"))
        target = GL_VERTEX_PROGRAM_ARB;
    else if (Contains(text, length, "!!ARBfp"))
        target = GL_FRAGMENT_PROGRAM_ARB;
    if (target == 0 || !ProgramsUsable(engine)) return -1;
    GLuint name = 0;
    const bool compiled = CompileArbProgram(target, reinterpret_cast<const char*>(text.data()), length, name);
    // Recorded before the result is looked at, so a refused program is also deleted by
    // ReleaseLoadedPrograms.
    loadedArbPrograms.push_back(name);
    // After a refusal both targets are switched off, so that drawing does not go on with the
    // refused program, which is still bound.
    if (!compiled) {
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
    return static_cast<int>(name);
}

// Compile and link results are not asked for: a program that failed draws nothing useful,
// and the script gets its handle all the same.
int LoadGlslProgram(Engine& engine, const char* basePath) {
    if (!ProgramsUsable(engine) || !basePath) return -1;
    std::string vertexPath, fragmentPath;
    const bool hasVertex = FindDataFile(std::string(basePath) + ".vert", vertexPath);
    const bool hasFragment = FindDataFile(std::string(basePath) + ".frag", fragmentPath);
    // 0 stands for a stage without a shader, whether its file was not found or could not be read;
    // the other stage can still make a program alone.
    const GLuint vertex = hasVertex ? CompileShaderFile(GL_VERTEX_SHADER, vertexPath) : 0;
    const GLuint fragment = hasFragment ? CompileShaderFile(GL_FRAGMENT_SHADER, fragmentPath) : 0;
    // Leaves before a program name is created, so there is nothing to record or delete on this
    // path.
    if (vertex == 0 && fragment == 0) return -1;
    const GLuint program = glExtensions.glCreateProgram();
    loadedGlslPrograms.push_back(program);
    if (vertex) glExtensions.glAttachShader(program, vertex);
    if (fragment) glExtensions.glAttachShader(program, fragment);
    glExtensions.glLinkProgram(program);
    // The new program stays current after the return, until UseGlslProgram, an object's bind or
    // unbind, or a release changes it.
    glExtensions.glUseProgram(program);
    // Attached shaders live on with the program; flagging them now frees them with it.
    if (vertex) glExtensions.glDeleteShader(vertex);
    if (fragment) glExtensions.glDeleteShader(fragment);
    return static_cast<int>(program);
}

void BuildBuiltinPrograms(Engine& engine) {
    // Every slot starts as missing, so a slot holds either -1 or the name of a program GL
    // accepted, also when the loop below is skipped.
    for (int& id : engine.builtinPrograms) id = -1;
    if (ProgramsUsable(engine)) {
        for (int index : {kDiffuseProgram, kSpecularProgram, kOffsetProgram}) {
            const char* text = kBuiltinProgramTexts[index];
            GLuint name = 0;
            if (CompileArbProgram(GL_VERTEX_PROGRAM_ARB, text, std::strlen(text), name)) {
                engine.builtinPrograms[index] = static_cast<int>(name);
            } else {
                glExtensions.glDeleteProgramsARB(1, &name);   // nothing else knows this name
            }
        }
        // Each compile leaves its program bound; this drops the last one.
        glExtensions.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
    }
    // The two switches differ when gpuPrograms is off: dot3Bump is cleared because no program was
    // built, while offsetBump keeps its value. With gpuPrograms on, each is cleared when its own
    // program is missing. A missing specular program changes neither.
    if (engine.builtinPrograms[kDiffuseProgram] == -1) engine.dot3Bump = 0;
    if (engine.gpuPrograms && engine.builtinPrograms[kOffsetProgram] == -1) engine.offsetBump = 0;
}

void ReleaseLoadedPrograms(Engine& engine) {
    if (ProgramsUsable(engine)) {
        // Unbinding comes before deleting, because GL only marks a GLSL program for deletion while
        // it is current. The GLSL pointers get their own tests, since ProgramsUsable looks at an
        // ARB one.
        if (glExtensions.glUseProgram) glExtensions.glUseProgram(0);
        glExtensions.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        glExtensions.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        for (GLuint name : loadedArbPrograms) glExtensions.glDeleteProgramsARB(1, &name);
        if (glExtensions.glDeleteProgram)
            for (GLuint program : loadedGlslPrograms) glExtensions.glDeleteProgram(program);
    }
    // Emptied in either case, so a second call, such as the one from ReleaseBuiltinPrograms, finds
    // no old names to delete.
    loadedArbPrograms.clear();
    loadedGlslPrograms.clear();
}

void ReleaseBuiltinPrograms(Engine& engine) {
    ReleaseLoadedPrograms(engine);
    const bool usable = ProgramsUsable(engine);
    for (int index : {kOffsetProgram, kSpecularProgram, kDiffuseProgram}) {
        int& id = engine.builtinPrograms[index];
        if (id != -1 && usable) {
            const GLuint name = static_cast<GLuint>(id);
            glExtensions.glDeleteProgramsARB(1, &name);
        }
        // From here on BindBuiltinProgram returns false for this slot, and a repeated release
        // skips it.
        id = -1;
    }
}

bool BindBuiltinProgram(Engine& engine, int index, float x, float y, float z, float w) {
    if (index < 0 || index > 2 || engine.builtinPrograms[index] == -1 || !ProgramsUsable(engine)) return false;
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glExtensions.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(engine.builtinPrograms[index]));
    // Of the built-in texts only the offset program reads this parameter; the other two take the
    // light from GL's light 0. Example for the offset program: light (3, 0, 4), vertex at the
    // origin and w 0.05 give the direction (0.6, 0, 0.8), so s moves by 0.03 and t stays.
    glExtensions.glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, x, y, z, w);
    return true;
}

void UnbindBuiltinProgram(Engine& engine) {
    if (ProgramsUsable(engine)) glDisable(GL_VERTEX_PROGRAM_ARB);
}

// The result is not normalised, so its length still carries the distance, and light 0 counts even
// when it is switched off. The transpose undoes the matrix only for a pure rotation; a scaled
// matrix scales the result. Example: an object at (1, 0, 0) turned 90 degrees about z and a light
// at (1, 2, 0) give d = (0, 2, 0) and the result (2, 0, 0).
void LightVector(const Engine& engine, const SceneObject& object, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    const Light* light = engine.lights.At(0);
    if (!light) return;
    const float* m = object.modelMatrix;
    const float d[3] = {light->position[0] - m[12], light->position[1] - m[13], light->position[2] - m[14]};
    // Column c of the upper 3 x 3 is m[4c .. 4c + 2]; R^T d takes each column's dot with d.
    for (int c = 0; c < 3; ++c) out[c] = m[4 * c] * d[0] + m[4 * c + 1] * d[1] + m[4 * c + 2] * d[2];
}

void BindObjectPrograms(Engine& engine, const SceneObject& object) {
    const bool usable = ProgramsUsable(engine);
    // Only ARB programs are given the light vector, so it is not worked out for an object that has
    // just a GLSL program.
    if (usable && (object.vertexProgram >= 0 || object.fragmentProgram >= 0)) {
        float light[3];
        LightVector(engine, object, light);
        const struct {
            int program;
            GLenum target;
        } bindings[2] = {{object.vertexProgram, GL_VERTEX_PROGRAM_ARB}, {object.fragmentProgram, GL_FRAGMENT_PROGRAM_ARB}};
        for (const auto& binding : bindings) {
            if (binding.program < 0) continue;
            glEnable(binding.target);
            glExtensions.glBindProgramARB(binding.target, static_cast<GLuint>(binding.program));
            // Overwrites whatever SetProgramParameter stored there. It is sent on every bind
            // because objects sharing a program each need their own light vector.
            glExtensions.glProgramLocalParameter4fARB(binding.target, 0, light[0], light[1], light[2], 0.0f);
        }
    }
    if (usable && object.glslProgram >= 0) glExtensions.glUseProgram(static_cast<GLuint>(object.glslProgram));
}

// Goes by the object's handles as they are now, so they must not change between bind and unbind,
// or a target stays enabled.
void UnbindObjectPrograms(Engine& engine, const SceneObject& object) {
    if (!ProgramsUsable(engine)) return;
    // Goes back to no program at all, not to one that was current before the bind.
    if (object.glslProgram >= 0) glExtensions.glUseProgram(0);
    if (object.vertexProgram >= 0) glDisable(GL_VERTEX_PROGRAM_ARB);
    if (object.fragmentProgram >= 0) glDisable(GL_FRAGMENT_PROGRAM_ARB);
}
