#include "commands/lifecycle_commands.h"

#include "commands/dispatch.h"

int LifecycleCommand(Engine&, int, const char* name, const float*, int& result) {
    result = -1;
    (void)name;
    return 0;
}
