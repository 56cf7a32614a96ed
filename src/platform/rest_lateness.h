// How late the desktop's rests wake, for the idle benchmark: the game keeps no
// record (rest_lateness_none.cpp); the benchmark's build of the game
// (bench/rest_lateness_file.cpp) puts its own definition in that one's place.
#pragma once

// A rest that ended on the game's due tick woke `lateMs` milliseconds after it.
void noteRestLateness(int lateMs);
