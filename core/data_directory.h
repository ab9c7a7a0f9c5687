#pragma once
#include <string>

// The data directory of a run whose command line names none, given the executable's directory
// (with a trailing '/'): "Data/" next to the executable when that directory exists. An installed
// program has none there; it runs the demo scene installed with it (share/korvane/demo beside
// the bin/ directory) when that holds a script. Otherwise "Data/" next to the executable, so the
// message about the missing data directory names the place the program looked first.
std::string DefaultDataPath(const std::string& exePath);
