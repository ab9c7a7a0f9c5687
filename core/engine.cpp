/*
 * Defines the live engine counter that all Engine objects share.
 */
#include "core/engine.h"

int Engine::liveCount = 0;
