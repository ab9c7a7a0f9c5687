#pragma once

struct Engine;

// Runs one posted command on the main thread. Selects the entity by class code and slot and
// runs the first command of the class whose keyword occurs in `name`. `result` is written on
// every path. Returns 0 when handled (also when the addressed slot is empty), 1 when the name
// is not recognised.
int Dispatch(Engine& engine, int classCode, const char* name, const float* args, int& result);
