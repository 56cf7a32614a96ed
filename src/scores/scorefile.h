// score.dat's name and size, and the raw reads and writes of it.
#pragma once

#include <cstddef>
#include <sys/types.h>

constexpr const char* scoreFileName = "score.dat";
constexpr size_t scoreFileSize = 80;

// The one read and the one write every byte of score.dat goes through: the
// system's own in the game (score_io_system.cpp). A link-time seam: the test
// build links its own definitions, which can fail part-way through as a full
// or failing medium would (tests/common/score_io.cpp).
ssize_t scoreFileRead(int fd, void* data, size_t size);
ssize_t scoreFileWrite(int fd, const void* data, size_t size);

// Takes flock's lock (`how`: LOCK_EX, LOCK_SH, with LOCK_NB or not) on the
// directory `path`: every save and clean-up beside score.dat holds it. The
// descriptor to close to let go, or -1 where it cannot be had.
int lockDirectory(const char* path, int how);
// mkstemp's six letters or digits, and nothing after them.
bool isMkstempTail(const char* tail);
// Removes the plain files of the directory `lockedDir` (open, and locked by
// the caller) whose names `isLeftover` picks: what a save killed before its
// rename left. Links, folders and the like stay.
void removeLeftoverFiles(int lockedDir, bool (*isLeftover)(const char* name));
