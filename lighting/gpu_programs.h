#pragma once

struct Engine;
struct SceneObject;

// ARB assembly programs, GLSL programs and the three built-in vertex programs. A program
// handle is the GL program name, -1 for none. Loaded programs live until the context goes:
// one handle may sit on any number of objects, so no object deletes it.

// Built-in program slots in Engine::builtinPrograms.
constexpr int kSpecularProgram = 0;   // half vector in tangent space, as the primary colour
constexpr int kDiffuseProgram = 1;    // light vector in tangent space, as the primary colour
constexpr int kOffsetProgram = 2;     // second coordinates shifted toward the light

// The program texts, indexed like Engine::builtinPrograms.
extern const char* const kBuiltinProgramTexts[3];

// True when the program entry points of the current context can be called: the switch is on
// and the entry points were fetched (a headless engine keeps the switch's default but has none).
bool ProgramsUsable(const Engine& engine);

// Makes GLSL program `program` current (skipped without GPU programs).
void UseGlslProgram(Engine& engine, int program);
// Binds ARB program `program` (vertex, or fragment when `fragment`) and sets its local
// parameter 0 to `values`; the binding stays.
void SetProgramParameter(Engine& engine, bool fragment, int program, const float* values);
// Loads the ARB program file at `path`; its header decides vertex or fragment. Returns the
// handle (also when the text does not compile), -1 without a header, file or GPU programs.
int LoadArbProgram(Engine& engine, const char* path);
// Builds a GLSL program from `basePath` + ".vert" and/or ".frag", links it and makes it
// current. Returns the handle, -1 without GPU programs or without either file.
int LoadGlslProgram(Engine& engine, const char* basePath);

// At start-up, with the context current and the entry points fetched: compiles the built-in
// programs in the order 1, 0, 2 and switches off dot3Bump / offsetBump when theirs failed.
void BuildBuiltinPrograms(Engine& engine);
// Deletes every program the script loaded (no object may still use one: the scene is gone) and
// unbinds programs. Run when a scene is reloaded and at shutdown.
void ReleaseLoadedPrograms(Engine& engine);
// At shutdown, before the context goes: deletes the loaded programs, then the built-in
// programs (2, then 0, then 1).
void ReleaseBuiltinPrograms(Engine& engine);

// Enables the vertex program target with built-in program `index` bound and its local
// parameter 0 set; false (nothing changed) when that program is missing.
bool BindBuiltinProgram(Engine& engine, int index, float x, float y, float z, float w);
// Disables the vertex program target again (when programs are usable).
void UnbindBuiltinProgram(Engine& engine);

// Position of light 0 in the object's own frame: R^T (p - t) with R and t from the model
// matrix; (0, 0, 0) when slot 0 holds no light.
void LightVector(const Engine& engine, const SceneObject& object, float out[3]);
// Binds the object's ARB programs with the light vector as local parameter 0 and makes its
// GLSL program current; Unbind undoes exactly what Bind did.
void BindObjectPrograms(Engine& engine, const SceneObject& object);
void UnbindObjectPrograms(Engine& engine, const SceneObject& object);
