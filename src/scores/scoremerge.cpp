#include "scores/scoremerge.h"

#include <cstring>
#include <initializer_list>

namespace {

bool sameEntry(const HighScoreEntry& a, const HighScoreEntry& b)
{
    return std::memcmp(a.name, b.name, sizeof a.name) == 0 && a.score == b.score;
}

bool sameHalf(const HighScoreTable& a, const HighScoreTable& b, int first)
{
    for (int i = first; i < first + 5; ++i) {
        if (!sameEntry(a[i], b[i])) return false;
    }
    return true;
}

} // namespace

// [D14] Copies saving in one directory keep each other's new scores. Each
// entry of the file as last seen accounts for one entry of ours, so a name
// and score held twice, once as this copy's own new score, is new once.
void takeInScoresSavedMeanwhile(HighScoreTable& mine, const HighScoreTable& lastSeen, const HighScoreTable& onDisk)
{
    HighScoreTable merged;
    std::memcpy(merged, mine, sizeof merged);
    for (const int first : {0, 5}) {
        if (sameHalf(onDisk, lastSeen, first)) continue;
        for (int i = first; i < first + 5; ++i) merged[i] = onDisk[i];
        bool matched[5] = {};
        for (int i = first; i < first + 5; ++i) {
            const HighScoreEntry& entry = mine[i];
            bool seen = false;
            for (int k = 0; k < 5 && !seen; ++k) {
                seen = !matched[k] && sameEntry(entry, lastSeen[first + k]);
                if (seen) matched[k] = true;
            }
            if (seen) continue;
            const int place = highScorePlace(merged, first, entry.score);
            if (place != noHighScorePlace) insertHighScore(merged, first, place, entry);
        }
    }
    std::memcpy(mine, merged, sizeof merged);
}
