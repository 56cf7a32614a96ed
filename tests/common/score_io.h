// The test build's raw reads and writes of score.dat (score_io.cpp): the
// system's own, unless a test puts a stand-in here that fails part-way
// through as a full or failing medium would. ScratchDir puts the system's
// own back at its start and end.
#pragma once

#include <cstddef>
#include <sys/types.h>

using ScoreFileReader = ssize_t (*)(int fd, void* data, size_t size);
using ScoreFileWriter = ssize_t (*)(int fd, const void* data, size_t size);

extern ScoreFileReader scoreReadStandIn;
extern ScoreFileWriter scoreWriteStandIn;

void useSystemScoreFileIo();
