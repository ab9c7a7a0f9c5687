/*
 * Probes the current GL context and fills the global entry-point table through GLFW. The probe has
 * to come first: its extension string sets the capability flags and decides the multitexture
 * fetch. The caller's two switches decide the program and secondary-colour groups, while buffer
 * and framebuffer pointers are fetched regardless.
 */
#include "platform/gl_extensions.h"

#include <GLFW/glfw3.h>

#include <cstring>


GlExtensions glExtensions;

// A null string or a null name counts as not offered.
bool HasExtension(const char* extensions, const char* name) {
    return extensions && name && std::strstr(extensions, name) != nullptr;
}

namespace {
// The pointer type is deduced from the table field, so the cast always yields that field's own
// signature.
template <class Pointer>
void Fetch(Pointer& pointer, const char* name) {
    pointer = reinterpret_cast<Pointer>(glfwGetProcAddress(name));
}
}

GlProbe ReadGlProbe() {
    GlProbe probe;
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    probe.extensions = extensions ? reinterpret_cast<const char*>(extensions) : "";
    // Preset because glGetIntegerv writes nothing when the query fails.
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    probe.maxTextureSize = maxTextureSize;
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    probe.sampleBuffers = sampleBuffers > 0;
    return probe;
}

void FetchExtensions(const GlProbe& probe, bool programs, bool secondaryColor) {
    GlExtensions& table = glExtensions;
    // Starts from nulls and false flags, so a group skipped this time keeps no pointers from an
    // earlier context.
    table = GlExtensions{};
// The field name doubles as the lookup string, so it must be spelled exactly like the GL function.
#define KORVANE_GL_FETCH(type, name) Fetch(table.name, #name);
    KORVANE_GL_BUFFER_ENTRIES(KORVANE_GL_FETCH)
    // The swap interval goes through the window layer, which knows the GLX swap-control
    // extensions; they never appear in the GL string here.
    if (HasExtension(probe.extensions, "GL_ARB_multitexture")) {
        KORVANE_GL_MULTITEXTURE_ENTRIES(KORVANE_GL_FETCH)
        table.multitexture = true;
    }
    if (programs) {
        KORVANE_GL_PROGRAM_ENTRIES(KORVANE_GL_FETCH)
    }
    KORVANE_GL_FRAMEBUFFER_ENTRIES(KORVANE_GL_FETCH)
    table.framebufferObjects = HasExtension(probe.extensions, "GL_ARB_framebuffer_object");
    table.textureCubeMap = HasExtension(probe.extensions, "GL_ARB_texture_cube_map");
    table.textureEnvCombine = HasExtension(probe.extensions, "GL_ARB_texture_env_combine");
    table.anisotropicFilter = HasExtension(probe.extensions, "GL_EXT_texture_filter_anisotropic");
    if (secondaryColor) {
        KORVANE_GL_SECONDARY_COLOR_ENTRIES(KORVANE_GL_FETCH)
    }
#undef KORVANE_GL_FETCH
}

void EnableMultisampling(const GlProbe& probe, bool on) {
    if (on) {
        glEnable(GL_MULTISAMPLE_ARB);
        if (HasExtension(probe.extensions, "GL_NV_multisample_filter_hint"))
            glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_FASTEST);
    } else {
        glDisable(GL_MULTISAMPLE_ARB);
    }
}

void ClearExtensions() { glExtensions = GlExtensions{}; }
