#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

struct Engine;

// Extension entry points, grouped by what governs their use. Each group's pointers are fetched
// only when its condition holds; every call site checks the group's flag (or the Engine switch
// named beside it) first, never the pointer: the loader hands out non-null pointers even for
// functions the driver does not have.
#define KORVANE_GL_BUFFER_ENTRIES(X)                                                               \
    X(PFNGLGENBUFFERSARBPROC, glGenBuffersARB)                                                     \
    X(PFNGLBINDBUFFERARBPROC, glBindBufferARB)                                                     \
    X(PFNGLBUFFERDATAARBPROC, glBufferDataARB)                                                     \
    X(PFNGLDELETEBUFFERSARBPROC, glDeleteBuffersARB)

#define KORVANE_GL_MULTITEXTURE_ENTRIES(X)                                                         \
    X(PFNGLMULTITEXCOORD1FVARBPROC, glMultiTexCoord1fvARB)                                         \
    X(PFNGLMULTITEXCOORD2FVARBPROC, glMultiTexCoord2fvARB)                                         \
    X(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB)                                           \
    X(PFNGLMULTITEXCOORD3FVARBPROC, glMultiTexCoord3fvARB)                                         \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)                                               \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB)

// Governed by Engine::gpuPrograms.
#define KORVANE_GL_PROGRAM_ENTRIES(X)                                                              \
    X(PFNGLGENPROGRAMSARBPROC, glGenProgramsARB)                                                   \
    X(PFNGLBINDPROGRAMARBPROC, glBindProgramARB)                                                   \
    X(PFNGLPROGRAMSTRINGARBPROC, glProgramStringARB)                                               \
    X(PFNGLPROGRAMLOCALPARAMETER4FARBPROC, glProgramLocalParameter4fARB)                           \
    X(PFNGLDELETEPROGRAMSARBPROC, glDeleteProgramsARB)                                             \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                       \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                     \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                     \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                       \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                       \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                     \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                         \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                       \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                           \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                             \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                                             \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                                             \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                                             \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                                             \
    X(PFNGLCREATEPROGRAMOBJECTARBPROC, glCreateProgramObjectARB)                                   \
    X(PFNGLUSEPROGRAMOBJECTARBPROC, glUseProgramObjectARB)                                         \
    X(PFNGLCREATESHADEROBJECTARBPROC, glCreateShaderObjectARB)                                     \
    X(PFNGLSHADERSOURCEARBPROC, glShaderSourceARB)                                                 \
    X(PFNGLCOMPILESHADERARBPROC, glCompileShaderARB)                                               \
    X(PFNGLGETOBJECTPARAMETERIVARBPROC, glGetObjectParameterivARB)                                 \
    X(PFNGLATTACHOBJECTARBPROC, glAttachObjectARB)                                                 \
    X(PFNGLGETINFOLOGARBPROC, glGetInfoLogARB)                                                     \
    X(PFNGLLINKPROGRAMARBPROC, glLinkProgramARB)                                                   \
    X(PFNGLGETUNIFORMLOCATIONARBPROC, glGetUniformLocationARB)                                     \
    X(PFNGLUNIFORM1IARBPROC, glUniform1iARB)                                                       \
    X(PFNGLUNIFORM1FARBPROC, glUniform1fARB)                                                       \
    X(PFNGLUNIFORM2FARBPROC, glUniform2fARB)

#define KORVANE_GL_FRAMEBUFFER_ENTRIES(X)                                                          \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                       \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                 \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                               \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                               \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                 \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                         \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                           \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                   \
    X(PFNGLPOINTPARAMETERFVPROC, glPointParameterfv)                                               \
    X(PFNGLPOINTPARAMETERFPROC, glPointParameterf)

// Governed by Engine::dot3Bump.
#define KORVANE_GL_SECONDARY_COLOR_ENTRIES(X)                                                      \
    X(PFNGLSECONDARYCOLOR3FVPROC, glSecondaryColor3fv)                                             \
    X(PFNGLSECONDARYCOLORPOINTEREXTPROC, glSecondaryColorPointerEXT)

#define KORVANE_GL_ALL_ENTRIES(X)                                                                  \
    KORVANE_GL_BUFFER_ENTRIES(X)                                                                   \
    KORVANE_GL_MULTITEXTURE_ENTRIES(X)                                                             \
    KORVANE_GL_PROGRAM_ENTRIES(X)                                                                  \
    KORVANE_GL_FRAMEBUFFER_ENTRIES(X)                                                              \
    KORVANE_GL_SECONDARY_COLOR_ENTRIES(X)

// The process-wide entry-point table; a pointer is null until its group was fetched.
struct GlExtensions {
#define KORVANE_GL_FIELD(type, name) type name = nullptr;
    KORVANE_GL_ALL_ENTRIES(KORVANE_GL_FIELD)
#undef KORVANE_GL_FIELD
    bool multitexture = false;   // "GL_ARB_multitexture": the multitexture group is usable
    bool framebufferObjects = false;   // "GL_ARB_framebuffer_object": off-screen targets are usable
    bool textureCubeMap = false;   // "GL_ARB_texture_cube_map": environment cube maps
    bool textureEnvCombine = false;   // "GL_ARB_texture_env_combine": the combine texture environment
    bool anisotropicFilter = false;   // "GL_EXT_texture_filter_anisotropic": anisotropic filtering
};

extern GlExtensions glExtensions;

// What the driver's extension string and limits allow, taken from a live context.
struct GlProbe {
    const char* extensions = "";   // the GL extension string, never copied (it is several KB)
    int maxTextureSize = 0;
    bool sampleBuffers = false;    // the chosen pixel format is multisampled
};

// Substring search in the extension string, as every capability test does.
bool HasExtension(const char* extensions, const char* name);

// With a context current: the extension string and the limits.
GlProbe ReadGlProbe();
// Fetches the entry points of every group `probe` offers; the program and secondary-colour
// groups only when `programs` and `secondaryColor` say they will be used.
void FetchExtensions(const GlProbe& probe, bool programs, bool secondaryColor);
// Multisampling on (with the fast filter hint where offered) or off.
void EnableMultisampling(const GlProbe& probe, bool on);

// Forgets every entry point (the context they belong to is going away).
void ClearExtensions();
