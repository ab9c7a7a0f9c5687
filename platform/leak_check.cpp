/*
 * In AddressSanitizer builds, opens the first listed driver path that loads and keeps the handle
 * open; in other builds the function body is empty.
 */
#include "platform/leak_check.h"

#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_ASAN 1
#endif
#endif

void PinGlDriverForLeakChecks() {
#ifdef KORVANE_ASAN
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    const char* const candidates[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                      "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
                                      "/usr/lib/dri/swrast_dri.so"};
    // RTLD_NODELETE keeps the library mapped even when later closes drop its count to zero.
    for (const char* path : candidates)
        if (dlopen(path, RTLD_NOW | RTLD_NODELETE)) return;
#endif
}
