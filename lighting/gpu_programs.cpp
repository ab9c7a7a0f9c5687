#include "lighting/gpu_programs.h"

#include "core/engine.h"

void UseGlslProgram(Engine& engine, int program) { (void)engine; (void)program; }

void SetProgramParameter(Engine& engine, bool fragment, int program, const float* values) {
    (void)engine; (void)fragment; (void)program; (void)values;
}

int LoadArbProgram(Engine& engine, const char* path) {
    (void)engine; (void)path;
    return -1;
}

int LoadGlslProgram(Engine& engine, const char* basePath) {
    (void)engine; (void)basePath;
    return -1;
}
