#pragma once

struct Engine;

// Classes 50 load, 51 delete, 52 new and 53 status: create, remove and query entities.
// Same contract as Dispatch.
int LifecycleCommand(Engine& engine, int classCode, const char* name, const float* args, int& result);
