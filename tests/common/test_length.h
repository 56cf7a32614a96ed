// Long tests (the soak, the allocation count) run at full length natively.
// Under an emulator, 10 to 20 times slower, BIGTOP_TEST_LENGTH=short picks a
// shorter length that still covers every path the full run checks.
#pragma once

#include <cstdlib>
#include <cstring>

inline bool shortTestLength()
{
    const char* length = std::getenv("BIGTOP_TEST_LENGTH");
    return length != nullptr && std::strcmp(length, "short") == 0;
}

// `full` natively, `shortened` with BIGTOP_TEST_LENGTH=short.
template <typename T> T testLength(T full, T shortened) { return shortTestLength() ? shortened : full; }
