#pragma once
#include <GL/gl.h>

// GL state saved for one pass and restored when the scope ends, so a pass's pushes and pops
// always sit in the same scope.

// Saves attribute groups and restores them.
struct AttribScope {
    explicit AttribScope(GLbitfield groups) { glPushAttrib(groups); }
    ~AttribScope() { glPopAttrib(); }
    AttribScope(const AttribScope&) = delete;
    AttribScope& operator=(const AttribScope&) = delete;
};

// Projection and modelview pushed and loaded with identity; both popped when the scope ends.
// The modelview is the current matrix inside and after the scope.
struct IdentityMatrices {
    IdentityMatrices() {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    ~IdentityMatrices() {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    IdentityMatrices(const IdentityMatrices&) = delete;
    IdentityMatrices& operator=(const IdentityMatrices&) = delete;
};
