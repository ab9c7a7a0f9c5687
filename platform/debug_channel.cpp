/*
 * Builds one prefixed line in memory, then writes and flushes it.
 */
#include "platform/debug_channel.h"

#include <cstdio>
#include <string>

void WriteDebugMessage(const char* text) {
    std::string message = std::string("Korvane 2.11") + " - " + text;
    // Two bytes are held back, for the newline and a terminating null.
    if (message.size() > kDebugMessageBytes - 2) message.resize(kDebugMessageBytes - 2);
    message += '\n';
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
}
