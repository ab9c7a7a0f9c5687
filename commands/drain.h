#pragma once

struct Engine;

// Main thread, once per frame before anything else: executes the commands the script posted,
// at most every drain interval of the runner. The runner may be released by a command it
// executes ("cleanup"), so the drain never touches it after a dispatch.
void DrainCommands(Engine& engine);
