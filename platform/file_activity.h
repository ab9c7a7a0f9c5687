#pragma once
#include <string>
#include <vector>

// Which files the running scene read and which the engine wrote itself, so that a watcher of
// the data folder can tell an edit the user made from the engine's own work. Readers note every
// file they opened; writers note every file they finished. Safe to call from any thread.

// `path` was read (the model, image, program or font file as it was opened).
void NoteFileRead(const std::string& path);
// `path` was just written by the engine (after its rename): the file as it now stands on disk
// is the engine's own, until someone else changes it.
void NoteFileWritten(const std::string& path);

// True when `path` was read since the last ForgetFilesRead.
bool WasFileRead(const std::string& path);
// True when `path` still is exactly what the engine wrote last (same change time and size).
bool IsOwnWrite(const std::string& path);
// Every file read so far, in the order first read.
std::vector<std::string> FilesRead();
// A new scene starts: nothing it reads is known yet.
void ForgetFilesRead();
