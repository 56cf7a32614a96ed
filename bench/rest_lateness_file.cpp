// The benchmark build's note of a late rest (in place of the game's, which
// does nothing): BIGTOP_TIMING=path writes how many milliseconds late each
// rest that ended on the game's due tick woke, for bench/idle_cpu.sh.
#include "platform/rest_lateness.h"

#include <cstdio>
#include <cstdlib>

void noteRestLateness(int lateMs)
{
    static FILE* const file = [] {
        const char* path = std::getenv("BIGTOP_TIMING");
        return path != nullptr && path[0] != '\0' ? std::fopen(path, "w") : nullptr;
    }();
    if (file == nullptr) return;
    // Each line is flushed at once: the session ends by replacing the process.
    std::fprintf(file, "late %d\n", lateMs);
    std::fflush(file);
}
