/*
 * Matches the engine's capability switches to what the current GL context offers, then loads the
 * entry points those switches permit. ProbeExtensions collects the driver's answers into a
 * GlProbe, DecideCapabilities lowers the switches from it without touching GL, and the surviving
 * switches choose which groups go into the shared glExtensions table. ClearExtensions empties that
 * table again.
 */
#include "platform/gl_extensions.h"

#include <GLFW/glfw3.h>

#include <cstring>

#include "core/engine.h"

GlExtensions glExtensions;

bool HasExtension(const char* extensions, const char* name) {
    return extensions && name && std::strstr(extensions, name) != nullptr;
}

// Switches are only ever turned off or lowered here, so a feature the engine did not ask for stays
// off even when the driver has it.
void DecideCapabilities(Engine& engine, const GlProbe& probe) {
    const char* ext = probe.extensions;
    if (engine.gpuPrograms)
        engine.gpuPrograms =
            HasExtension(ext, "GL_ARB_fragment_program") && HasExtension(ext, "GL_ARB_vertex_program");
    // A format without sample buffers cannot multisample whatever the string says.
    if (!(engine.multisample && HasExtension(ext, "GL_ARB_multisample") && probe.sampleBuffers))
        engine.multisample = 0;
    if (engine.anisotropic && !HasExtension(ext, "GL_EXT_texture_filter_anisotropic")) {
        engine.anisotropic = 0;
        engine.anisotropyLevel = 0;
    }
    // Reads gpuPrograms after it was settled above, so losing the programs also loses dot3Bump.
    if (engine.dot3Bump)
        engine.dot3Bump = engine.gpuPrograms && HasExtension(ext, "GL_ARB_texture_env_combine") &&
                          HasExtension(ext, "GL_ARB_texture_env_dot3") &&
                          HasExtension(ext, "GL_EXT_secondary_color");
    // A probed size of 0 means no answer and leaves the limit alone.
    if (probe.maxTextureSize > 0 && engine.textureSizeLimit > probe.maxTextureSize)
        engine.textureSizeLimit = static_cast<std::int16_t>(probe.maxTextureSize);
}

namespace {
template <class Pointer>
void Fetch(Pointer& pointer, const char* name) {
    pointer = reinterpret_cast<Pointer>(glfwGetProcAddress(name));
}
}

void ProbeExtensions(Engine& engine) {
    GlProbe probe;
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    probe.extensions = extensions ? reinterpret_cast<const char*>(extensions) : "";
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    probe.maxTextureSize = maxTextureSize;
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    probe.sampleBuffers = sampleBuffers > 0;

    // Has to come before the fetching, which tests gpuPrograms and dot3Bump.
    DecideCapabilities(engine, probe);

    GlExtensions& table = glExtensions;
    // Groups skipped this time must not keep pointers from an earlier context.
    table = GlExtensions{};
#define KORVANE_GL_FETCH(type, name) Fetch(table.name, #name);
    KORVANE_GL_BUFFER_ENTRIES(KORVANE_GL_FETCH)
    // The swap interval goes through the window layer, which knows the GLX swap-control
    // extensions; they never appear in the GL string here.
    if (HasExtension(probe.extensions, "GL_ARB_multitexture")) {
        KORVANE_GL_MULTITEXTURE_ENTRIES(KORVANE_GL_FETCH)
        table.multitexture = true;
    }
    if (engine.gpuPrograms) {
        KORVANE_GL_PROGRAM_ENTRIES(KORVANE_GL_FETCH)
    }
    // Fetched unconditionally, so the flag, not a pointer, tells whether the group is usable.
    KORVANE_GL_FRAMEBUFFER_ENTRIES(KORVANE_GL_FETCH)
    table.framebufferObjects = HasExtension(probe.extensions, "GL_ARB_framebuffer_object");
    if (engine.dot3Bump) {
        KORVANE_GL_SECONDARY_COLOR_ENTRIES(KORVANE_GL_FETCH)
    }
#undef KORVANE_GL_FETCH

    if (engine.multisample) {
        glEnable(GL_MULTISAMPLE_ARB);
        if (HasExtension(probe.extensions, "GL_NV_multisample_filter_hint"))
            glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_FASTEST);
    } else {
        // GL starts with multisampling enabled, so off has to be set explicitly.
        glDisable(GL_MULTISAMPLE_ARB);
    }
}

void ClearExtensions() { glExtensions = GlExtensions{}; }
