// The test build's raw reads and writes of score.dat, linked as an object into
// every test program, tool and the test page: they take the place of the
// game's own (src/scores/score_io_system.cpp) and call what a test put in.
#include "common/score_io.h"

#include "scores/scorefile.h"

#include <unistd.h>

ScoreFileReader scoreReadStandIn = ::read;
ScoreFileWriter scoreWriteStandIn = ::write;

void useSystemScoreFileIo()
{
    scoreReadStandIn = ::read;
    scoreWriteStandIn = ::write;
}

ssize_t scoreFileRead(int fd, void* data, size_t size) { return scoreReadStandIn(fd, data, size); }

ssize_t scoreFileWrite(int fd, const void* data, size_t size) { return scoreWriteStandIn(fd, data, size); }
