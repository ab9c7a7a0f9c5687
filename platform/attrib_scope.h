#pragma once
#include <GL/gl.h>

// Saves attribute groups for one pass and restores them when the scope ends, so a pass's push
// and pop always sit in the same scope.
struct AttribScope {
    explicit AttribScope(GLbitfield groups) { glPushAttrib(groups); }
    ~AttribScope() { glPopAttrib(); }
    AttribScope(const AttribScope&) = delete;
    AttribScope& operator=(const AttribScope&) = delete;
};
