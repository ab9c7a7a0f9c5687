#pragma once

struct Engine;

// Makes GLSL program `program` current (skipped without GPU programs).
void UseGlslProgram(Engine& engine, int program);
// Binds ARB program `program` (vertex, or fragment when `fragment`) and sets its local
// parameter 0 to `values`.
void SetProgramParameter(Engine& engine, bool fragment, int program, const float* values);
// Loads an ARB program file ("vp" or "fp" contents decide the kind); returns its handle.
int LoadArbProgram(Engine& engine, const char* path);
// Loads a GLSL program from `basePath` + ".vert" and/or ".frag"; returns its handle.
int LoadGlslProgram(Engine& engine, const char* basePath);
