// Playing a recording again: checked as fast as it goes, or watched in the
// window at its own pace. Either way nothing is saved and the table is left
// alone.
#pragma once

#include "recording/recording.h"

#include <string>

enum class PlaybackMode : uint8_t {
    Check, // no window, no waiting
    Watch, // every frame shown at the recording's pace; Start or a close leaves
};

struct PlaybackVerdict {
    bool genuine = false;
    bool leftByViewer = false; // watching ended early: no verdict
    std::string reason;        // what does not add up, when not genuine
    int32_t score = 0;         // as played again
};

// Plays the recording through the game on the screen that is open (the
// presentation must be up) and says whether it adds up.
PlaybackVerdict playRecording(const Recording& recording, PlaybackMode mode);

// The one line --verify prints: "verified: 1,234 in Game A, 10:12 played"
// or "not verified: " and the reason.
std::string verdictLine(const Recording& recording, const PlaybackVerdict& verdict);

// The command line's --verify FILE and --watch FILE-OR-LINK; exit statuses.
int verifyRecordingFile(const char* path);
int watchRecording(const char* fileOrLink);
