/*
 * Builds a square render target and takes it down again, using one path for failure and normal
 * release. Creation zeroes the names, generates and attaches the objects, then hands a failed
 * result to the release function, which skips zero names.
 */
#include "platform/offscreen_buffers.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/gl_extensions.h"

bool MakeOffscreenBuffers(int edge, unsigned colourFormat, OffscreenBuffers& made) {
    // Overwrites the names without deleting their objects, so buffers already held in the struct
    // must be freed first.
    made = OffscreenBuffers{};
    // Earlier errors must not be taken for a failed allocation here.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) continue;
    glExtensions.glGenFramebuffers(1, &made.framebuffer);
    glExtensions.glBindFramebuffer(GL_FRAMEBUFFER, made.framebuffer);
    glExtensions.glGenRenderbuffers(1, &made.colour);
    glExtensions.glBindRenderbuffer(GL_RENDERBUFFER, made.colour);
    glExtensions.glRenderbufferStorage(GL_RENDERBUFFER, GLenum(colourFormat), edge, edge);
    glExtensions.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, made.colour);
    glExtensions.glGenRenderbuffers(1, &made.depthStencil);
    glExtensions.glBindRenderbuffer(GL_RENDERBUFFER, made.depthStencil);
    glExtensions.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, edge, edge);
    glExtensions.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                           made.depthStencil);
    glExtensions.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Storage that could not be allocated shows up as a GL error, so the error is read before the
    // completeness check.
    const bool complete = glGetError() == GL_NO_ERROR &&
                          glExtensions.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glExtensions.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The caller gets zeroed names back, so freeing again after a failure does nothing.
    if (!complete) FreeOffscreenBuffers(made);
    return complete;
}

void FreeOffscreenBuffers(OffscreenBuffers& buffers) {
    if (buffers.depthStencil) glExtensions.glDeleteRenderbuffers(1, &buffers.depthStencil);
    if (buffers.colour) glExtensions.glDeleteRenderbuffers(1, &buffers.colour);
    if (buffers.framebuffer) glExtensions.glDeleteFramebuffers(1, &buffers.framebuffer);
    buffers = OffscreenBuffers{};
}
