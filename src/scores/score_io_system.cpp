// The game's raw reads and writes of score.dat: the system's own. A file of
// its own, so that the test build links its own definitions instead
// (scores/scorefile.h).
#include "scores/scorefile.h"

#include <unistd.h>

ssize_t scoreFileRead(int fd, void* data, size_t size) { return ::read(fd, data, size); }

ssize_t scoreFileWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
