// [D43] The desktop's controls file on disk: read at start, written by
// `bigtop --write-controls`.
#pragma once

#include "platform/controls.h"

#include <string>

// The controls file of this user, from the environment; empty when there is
// no place for one (neither XDG_CONFIG_HOME nor HOME is an absolute path).
std::string userControlsFilePath();

// The defaults laid over by the file at `path`. No file: the defaults,
// silently. Everything wrong is a line on standard error, and whatever the
// file holds, the game starts.
Controls loadControlsFile(const std::string& path);

// Writes the defaults, with their comments, as a new file at `path`,
// making its folder: 0 and a line on standard output saying where, or 1 and
// a line on standard error (an existing file is never written over).
int writeControlsFile(const std::string& path);
