// The raw write that fills score.dat, replaceable so tests can make it fail
// part-way through, as a full or failing medium would.
#pragma once

#include <cstddef>
#include <sys/types.h>

using ScoreFileWrite = ssize_t (*)(int fd, const void* data, size_t size);

// ::write unless a test has put something else here.
extern ScoreFileWrite scoreFileWrite;

constexpr const char* scoreFileName = "score.dat";
constexpr size_t scoreFileSize = 80;
