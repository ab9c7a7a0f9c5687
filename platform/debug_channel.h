#pragma once

// The debugger output channel: standard error here. Each message is one write of
// "Korvane 2.11 - <text>" and a newline, cut so that it fits the channel's 1024 bytes, then
// flushed. Used for the script's argument-count errors and the mesh cache upgrade warning.
constexpr int kDebugMessageBytes = 1024;

void WriteDebugMessage(const char* text);
