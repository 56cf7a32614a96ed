// Replays: a small text file holds the clock settings, the score.dat to
// start from, the button changes with their tick times and the expected
// state at given ticks. The runner plays the whole program on the scripted
// platform with those buttons and writes the state it saw beside each
// checkpoint, so a replay either matches its file or says where it drifted.
//
// File format, one directive per line, '#' starts a comment line:
//   clock start=0 frame=1 idle=1   test clock: start tick, ms per presented frame, ms per busy-wait turn
//   scores none                    no score.dat (the game creates the default one); the default
//   scores NAME/score,... (x10)    score.dat holding this table (names as in the state lines)
//   scores hex <160 hex digits>    score.dat holding exactly these bytes (any length)
//   limit <ms>                     give up when the test clock passes this tick (default one hour)
//   held <tick> <buttons>          from <tick> on exactly these are held: names joined by '+'
//                                  (A+L), '-' for none, or a hex set (0x1000)
//   rules NAME,...                 rules of the game this session must exercise (replay_rules.h);
//                                  every rule is checked in every replay, these must also apply
//   at <tick> [state]              the state at the first frame presented at or after <tick>,
//                                  ending with the checksum of that frame (frame=)
//   end [state]                    the state when the program hands over to the launcher
// The seed: demo games before the first player's game use the generator's
// unseeded sequence (seed 1), and each player's game seeds with the tick
// count at its start, which the clock line and the button times fix exactly.
#pragma once

#include "platform/platform_script.h"
#include "replay/replay_rules.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ReplayCheckpoint {
    size_t line;          // index into ReplayFile::lines
    uint32_t atMs;        // 0 for the end line
    std::string expected; // state text from the file, empty when not yet written
    std::string actual;   // state text seen in the run, empty when never reached
};

struct ReplayFile {
    std::string path;
    std::vector<std::string> lines;
    ScriptSettings settings;
    std::vector<ButtonChange> buttons;
    bool hasScoreFile = false;
    std::vector<uint8_t> scoreFile;
    uint32_t limitMs = 3600 * 1000;
    std::vector<ReplayCheckpoint> checkpoints; // the end line, if any, last
    std::vector<std::string> rules;            // from the rules line
    std::vector<RuleReport> ruleReports;       // filled by runReplay
};

// Reads and parses a replay; false with a message on a malformed line.
bool loadReplay(const std::string& path, ReplayFile& replay, std::string& error);
// Plays the replay through the whole program and fills every checkpoint's `actual`.
// Returns the tick at which the program handed over (or gave up at the limit).
// `onFrame`, when given, runs at every presented frame (the page's replay test hashes them).
uint32_t runReplay(ReplayFile& replay, const std::function<void()>& onFrame = {});
// Writes the file again with every checkpoint's expected state set to what the run saw.
bool blessReplay(ReplayFile& replay, std::string& error);
// Adds an `at` line every `everyMs` up to `untilMs`, one at each of `moments`,
// and an end line, for a file that has no checkpoints yet.
void addCheckpoints(ReplayFile& replay, uint32_t everyMs, uint32_t untilMs, std::vector<uint32_t> moments = {});

// Parts shared with the composer and the recorder tool.
std::string buttonNames(ButtonSet held);
bool parseButtons(const std::string& text, ButtonSet& held);
std::string tableText(const void* table); // a HighScoreTable as NAME/score,...
// Puts the program's globals back as they are when a process starts.
void resetProgramState();
// The state line for the current moment.
std::string describeState();
