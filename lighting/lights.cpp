#include "lighting/lights.h"

#include <GL/gl.h>

#include "core/engine.h"

void Light::Release(Engine& engine) {
    if (engine.HasContext()) glDisable(GLenum(glLight));
}
