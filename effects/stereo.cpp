#include "effects/stereo.h"

#include <GL/gl.h>

#include "core/camera.h"
#include "core/engine.h"
#include "platform/numeric.h"

// Each eye sees the scene from the camera shifted sideways by eyeOffset and turned by
// eyeAngle about the vertical axis through the scene origin (the last rotation applies to
// scene coordinates first). The right eye takes the right half of the window.
void ApplyEyeView(Engine& engine, bool rightEye) {
    if (!engine.HasContext()) return;
    const int half = TruncToInt(engine.width * 0.5f);
    glViewport(rightEye ? half : 0, 0, half, engine.height);
    const float shift = rightEye ? -engine.eyeOffset : engine.eyeOffset;
    const float turn = rightEye ? -engine.eyeAngle : engine.eyeAngle;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(engine.cameraRotation[0], 1, 0, 0);
    glRotatef(engine.cameraRotation[1], 0, 1, 0);
    glRotatef(engine.cameraRotation[2], 0, 0, 1);
    glTranslatef(engine.cameraPosition[0] + shift, engine.cameraPosition[1], engine.cameraPosition[2]);
    glRotatef(turn, 0, 1, 0);
    UpdateFrustum(engine);
}
