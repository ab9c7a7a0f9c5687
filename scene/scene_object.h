#pragma once

struct Engine;

// A loaded mesh with its materials, transform and render switches.
struct SceneObject {
    int primitive = 4;          // GL_TRIANGLES or GL_LINES ("draw")
    int vertexProgram = -1;     // ARB program ids, -1 none
    int fragmentProgram = -1;
    int glslProgram = -1;
    bool changed = true;        // per-frame dirty mark: the frustum test reruns while set

    // Frees the mesh's GL names; the record itself is freed by the caller.
    void Release(Engine&) {}
};
