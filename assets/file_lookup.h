#pragma once
#include <string>

// Data files are named by scripts and models written for a case-insensitive file system, so
// every lookup tries the exact name first and then a case-insensitive match of the last path
// component in the same directory. Only regular files count: a directory called "sky" must not
// stop the search for "sky.jpg".

// True when `path` names a regular file (symbolic links followed).
bool IsRegularFile(const std::string& path);
// Finds the file `path` names; on success `found` holds the path to open (the directory part as
// given, the file name as spelled on disk). `found` is left alone when nothing matches.
bool FindDataFile(const std::string& path, std::string& found);
// Drops the remembered listing of the directory `path` lies in, so the next lookup there lists
// it again. Every file the engine writes calls it: a file written by this run (a lightmap, a
// cache) is found when the same run looks for it, whatever the file system's timestamps say.
void ForgetListing(const std::string& path);
