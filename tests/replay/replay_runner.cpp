/*
 * Runs a replay file through the whole program on the scripted platform and turns what it sees
 * into one-line state texts. loadReplay parses the file into a ReplayFile, keeping every line
 * verbatim so that blessReplay can later rewrite only the checkpoint lines. runReplay resets the
 * program's globals, writes the starting score.dat and installs a frame hook. The hook feeds the
 * RuleChecker and fills each checkpoint's actual text from describeState, while the end line gets
 * endState. The button, table and number parsers here are the inverses of the matching formatters,
 * so a state line read back reproduces the same values.
 */
#include "replay/replay_runner.h"

#include "app/buttons.h"
#include "app/modes.h"
#include "app/startup.h"
#include "common/mode_watch.h"
#include "common/scratch_dir.h"
#include "gfx/background.h"
#include "rules/playfield.h"
#include "rules/random.h"
#include "scores/highscores.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Index i names the button whose bit is buttonBit(i); held lines and buttonNames both use this
// order.
constexpr const char* buttonNameTable[buttonCount] = {
    "UP", "UPLEFT", "LEFT", "DOWNLEFT", "DOWN", "DOWNRIGHT", "RIGHT", "UPRIGHT", "START", "SELECT",
    "L",  "R",      "A",    "B",        "Y",    "X",         "VOLUP", "VOLDOWN", "STICK",
};

// Thrown from the frame hook when the test clock passes the file's limit.
struct ReplayLimitReached {};

// Base 0 accepts decimal, 0x hex and leading-zero octal; the whole text must be consumed, so
// "0x1000" gives 4096 while "12ms" fails.
bool parseNumber(const std::string& text, uint32_t& value)
{
    // Without this check an empty string would parse as 0, since strtoul would stop at the
    // terminator straight away.
    if (text.empty()) return false;
    char* end = nullptr;
    const unsigned long n = std::strtoul(text.c_str(), &end, 0);
    if (*end != '\0' || n > UINT32_MAX) return false;
    value = static_cast<uint32_t>(n);
    return true;
}

// A blank line yields an empty vector, which loadReplay skips.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

// Names keep printable characters; anything else (and the separators) as %XX.
std::string nameText(const char (&name)[4])
{
    std::string text;
    // A NUL ends the name, so a zero-padded "AB" prints as two characters; a space prints as
    // "%20", which keeps the ',' and '/' separators unambiguous for parseTable.
    for (int i = 0; i < 4 && name[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c > ' ' && c < 127 && c != '%' && c != ',' && c != '/') {
            text += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            text += escaped;
        }
    }
    return text;
}

// Inverse of tableText: items are split on ',', each at its last '/', and exactly highScoreCount
// items are required.
bool parseTable(const std::string& text, HighScoreTable& table)
{
    // Zeroing first leaves short names NUL-padded, matching where nameText stops.
    std::memset(table, 0, sizeof table);
    std::istringstream in(text);
    std::string item;
    int i = 0;
    while (std::getline(in, item, ',')) {
        if (i >= highScoreCount) return false;
        const size_t slash = item.rfind('/');
        if (slash == std::string::npos) return false;
        int k = 0;
        for (size_t j = 0; j < slash; ++j) {
            // A name that decodes to more than 4 bytes rejects the whole table.
            if (k >= 4) return false;
            // %XX is decoded only when two characters remain before the slash; "A%20B/500" becomes
            // the name 'A',' ','B' with score 500.
            if (item[j] == '%' && j + 2 < slash) {
                table[i].name[k++] = static_cast<char>(std::strtol(item.substr(j + 1, 2).c_str(), nullptr, 16));
                j += 2;
            } else {
                table[i].name[k++] = item[j];
            }
        }
        table[i].score = static_cast<int32_t>(std::strtol(item.substr(slash + 1).c_str(), nullptr, 10));
        ++i;
    }
    return i == highScoreCount;
}

// score.dat's bytes: a name's 4 bytes, then the score little-endian.
std::vector<uint8_t> tableBytes(const HighScoreTable& table)
{
    // Each entry takes 8 bytes, so the file's size is 8 times the number of entries.
    std::vector<uint8_t> bytes;
    for (const HighScoreEntry& entry : table) {
        for (char c : entry.name) bytes.push_back(static_cast<uint8_t>(c));
        const auto score = static_cast<uint32_t>(entry.score);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(score >> (8 * k)));
    }
    return bytes;
}

// What score.dat holds now, as a table line (short files read as the game reads them).
std::string scoreFileText()
{
    // A missing file reads as "none", the same word a scores line uses for it.
    FILE* file = std::fopen("score.dat", "rb");
    if (file == nullptr) return "none";
    // Reading up to 81 bytes lets a file longer than 80 bytes show as size81. Unread bytes stay
    // zero, so the later entries of a short file read as empty names with score 0.
    uint8_t bytes[81] = {};
    const size_t size = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    HighScoreTable table = {};
    for (int i = 0; i < highScoreCount; ++i) {
        std::memcpy(table[i].name, bytes + 8 * i, 4);
        uint32_t score = 0;
        for (int k = 0; k < 4; ++k) score |= static_cast<uint32_t>(bytes[8 * i + 4 + k]) << (8 * k);
        table[i].score = static_cast<int32_t>(score);
    }
    // Only an exact 80-byte file has no "size<n>:" prefix; a 40-byte file reads as "size40:"
    // followed by the table.
    return (size == 80 ? "" : "size" + std::to_string(size) + ":") + tableText(&table);
}

std::string endState(uint32_t atMs, bool handedOver)
{
    // Sound requests are tallied by id; only ids 0 to 3 are counted and any others are ignored.
    size_t sounds[4] = {};
    for (const SoundRequest& request : scriptSounds()) {
        if (request.soundId >= 0 && request.soundId < 4) ++sounds[request.soundId];
    }
    std::ostringstream out;
    out << (handedOver ? "t=" : "gave-up t=") << atMs << " frames=" << scriptFrameCount() << " sounds=" << sounds[0]
        << ',' << sounds[1] << ',' << sounds[2] << ',' << sounds[3] << " table=" << tableText(&highScores)
        << " file=" << scoreFileText();
    return out.str();
}

} // namespace

// Names follow table order, not the order they were written in: with A and L held the result is
// "L+A".
std::string buttonNames(ButtonSet held)
{
    if (held == 0) return "-";
    std::string text;
    for (int i = 0; i < buttonCount; ++i) {
        if ((held & buttonBit(i)) == 0) continue;
        if (!text.empty()) text += '+';
        text += buttonNameTable[i];
    }
    return text;
}

bool parseButtons(const std::string& text, ButtonSet& held)
{
    held = 0;
    if (text == "-") return true;
    // The hex form must set no bit at or above buttonBit(buttonCount).
    if (text.rfind("0x", 0) == 0) {
        uint32_t value = 0;
        if (!parseNumber(text, value) || value >= buttonBit(buttonCount)) return false;
        held = value;
        return true;
    }
    std::istringstream in(text);
    std::string name;
    // Each '+' piece must match a name exactly. A repeated name only sets its bit again, while an
    // empty piece such as the middle of "A++L" fails.
    while (std::getline(in, name, '+')) {
        int found = -1;
        for (int i = 0; i < buttonCount; ++i) {
            if (name == buttonNameTable[i]) found = i;
        }
        if (found < 0) return false;
        held |= buttonBit(found);
    }
    return true;
}

std::string tableText(const void* table)
{
    // The pointer must point at a HighScoreTable; nothing here checks its type.
    const auto& entries = *static_cast<const HighScoreTable*>(table);
    std::string text;
    for (int i = 0; i < highScoreCount; ++i) {
        if (i > 0) text += ',';
        text += nameText(entries[i].name) + '/' + std::to_string(entries[i].score);
    }
    return text;
}

void resetProgramState()
{
    // Segments return to their initial table rather than to zero, unlike the other globals.
    std::memcpy(segmentTable, initialSegmentTable, sizeof segmentTable);
    std::memset(fallerSlots, 0, sizeof fallerSlots);
    std::memset(&gameState, 0, sizeof gameState);
    std::memset(highScores, 0, sizeof highScores);
    volumeLevel = 0;
    volumeBarStart = 0;
    displayStyle = Mono;
    lastMenuButton = noButton;
    lastGameButton = noButton;
    startHeldFromGame = false;
    // With no controller, describeState prints mode=-1 and leaves out page= until a mode starts.
    activeModeController = nullptr;
    // Seed 1 gives the unseeded sequence that the demo games before the first player's game rely
    // on.
    seedRandom(1);
}

// The fields and their order make up every recorded expected line, so any change here makes
// existing replays differ until they are blessed again.
std::string describeState()
{
    const GameState& g = gameState;
    const ModeController* mode = activeModeController;
    std::ostringstream out;
    out << "t=" << ticks() << " mode=" << (mode != nullptr ? static_cast<int>(mode->state) : -1) << " score=" << g.score
        << " misses=" << g.misses << " lane=" << g.lane << " phase=" << g.phase << " step=" << g.lastStepTime
        << " cap=" << g.fallerCap << " interval=" << g.stepInterval << " flags=" << int(g.highStartBusy)
        << int(g.lowStartBusy) << int(g.missSequence) << int(g.bonusPending) << int(g.hundredPause)
        << " variant=" << int(g.variant) << " volume=" << volumeLevel << " style=" << int(displayStyle);
    if (mode != nullptr) out << " page=" << mode->overlayPage << '/' << mode->overlayVisible;
    out << " slots=";
    bool any = false;
    // Active slots print as index:position.state.route; with none active the field is '-'.
    for (int i = 0; i < fallerSlotCount; ++i) {
        const FallerSlot& slot = fallerSlots[i];
        if (slot.active == 0) continue;
        out << (any ? "," : "") << i << ':' << slot.position << '.' << slot.state << '.' << slot.route;
        any = true;
    }
    if (!any) out << '-';
    out << " lit=";
    any = false;
    for (int i = 0; i < segmentCount; ++i) {
        // Scenery segments from scenerySegmentTall to scenerySegmentBanner are left out of lit=.
        if (i >= scenerySegmentTall && i <= scenerySegmentBanner) continue;
        if (segmentTable[i].lit != 1) continue;
        out << (any ? "," : "") << i;
        any = true;
    }
    if (!any) out << '-';
    out << " table=" << tableText(&highScores);
    // The picture: the checksum of the frame just presented.
    if (screenSurface != nullptr) {
        char frame[16];
        std::snprintf(frame, sizeof frame, "%08x", scriptChecksum(screenSurface));
        out << " frame=" << frame;
    }
    return out.str();
}

// The replay is cleared first, so a failed load leaves only the lines read before the bad one.
bool loadReplay(const std::string& path, ReplayFile& replay, std::string& error)
{
    replay = ReplayFile{};
    replay.path = path;
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    for (std::string line; std::getline(in, line);) replay.lines.push_back(line);

    bool endSeen = false;
    for (size_t n = 0; n < replay.lines.size(); ++n) {
        const std::string& line = replay.lines[n];
        const std::vector<std::string> w = words(line);
        const auto fail = [&](const std::string& why) {
            error = path;
            error.append(":").append(std::to_string(n + 1)).append(": ").append(why).append(": ").append(line);
            return false;
        };
        // Skipping blank lines first keeps w[0][0] valid, since every word has at least one
        // character.
        if (w.empty() || w[0][0] == '#') continue;
        // After an end line only blank or '#' lines may follow.
        if (endSeen) return fail("nothing may follow the end line");
        // state is the text after the directive word with its leading spaces removed; only the end
        // line uses it.
        const std::string rest = line.substr(line.find(w[0]) + w[0].size());
        const std::string state =
            rest.empty() ? ""
                         : rest.substr(rest.find_first_not_of(' ') == std::string::npos ? rest.size()
                                                                                        : rest.find_first_not_of(' '));
        // Each word is key=value; keys left out keep their ScriptSettings defaults.
        if (w[0] == "clock") {
            for (size_t i = 1; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                uint32_t value = 0;
                if (eq == std::string::npos || !parseNumber(w[i].substr(eq + 1), value)) return fail("bad setting");
                const std::string key = w[i].substr(0, eq);
                if (key == "start") {
                    replay.settings.startMs = value;
                } else if (key == "frame") {
                    replay.settings.frameMs = value;
                } else if (key == "idle") {
                    replay.settings.idleMs = value;
                } else {
                    return fail("unknown clock setting");
                }
            }
        } else if (w[0] == "scores") {
            if (w.size() == 2 && w[1] == "none") {
                replay.hasScoreFile = false;
            } else if (w.size() == 3 && w[1] == "hex" && w[2].size() % 2 == 0) {
                replay.hasScoreFile = true;
                replay.scoreFile.clear();
                for (size_t i = 0; i < w[2].size(); i += 2) {
                    replay.scoreFile.push_back(
                        static_cast<uint8_t>(std::strtoul(w[2].substr(i, 2).c_str(), nullptr, 16)));
                }
            } else {
                // Anything else must be a single table word.
                HighScoreTable table;
                if (w.size() != 2 || !parseTable(w[1], table)) return fail("bad score table");
                replay.hasScoreFile = true;
                replay.scoreFile = tableBytes(table);
            }
        } else if (w[0] == "rules") {
            if (w.size() != 2) return fail("bad rules line");
            std::istringstream names(w[1]);
            // Names are comma-separated and each must exist in knownRules; a second rules line
            // adds to the first.
            for (std::string name; std::getline(names, name, ',');) {
                bool known = false;
                for (const RuleReport& rule : knownRules()) known = known || name == rule.name;
                if (!known) return fail("unknown rule " + name);
                replay.rules.push_back(name);
            }
        } else if (w[0] == "limit") {
            if (w.size() != 2 || !parseNumber(w[1], replay.limitMs)) return fail("bad limit");
        } else if (w[0] == "held") {
            ButtonChange change = {};
            if (w.size() != 3 || !parseNumber(w[1], change.atMs) || !parseButtons(w[2], change.held)) {
                return fail("bad button change");
            }
            // Ticks must strictly rise, so two changes at the same tick are rejected.
            if (!replay.buttons.empty() && replay.buttons.back().atMs >= change.atMs) {
                return fail("button changes must come in rising tick order");
            }
            replay.buttons.push_back(change);
        } else if (w[0] == "at") {
            ReplayCheckpoint point = {n, 0, {}, {}};
            if (w.size() < 2 || !parseNumber(w[1], point.atMs)) return fail("bad checkpoint");
            // Checkpoints may share a tick but may not go backwards.
            if (!replay.checkpoints.empty() && replay.checkpoints.back().atMs > point.atMs) {
                return fail("checkpoints must come in rising tick order");
            }
            // The expected text is kept verbatim after the tick, inner spacing included, because
            // it is compared as a whole string.
            const size_t from = line.find(w[1]) + w[1].size();
            const size_t start = line.find_first_not_of(' ', from);
            point.expected = start == std::string::npos ? "" : line.substr(start);
            replay.checkpoints.push_back(point);
        } else if (w[0] == "end") {
            // The end checkpoint carries atMs 0, and runReplay tells it apart by its line text.
            replay.checkpoints.push_back({n, 0, state, {}});
            endSeen = true;
        } else {
            return fail("unknown directive");
        }
    }
    return true;
}

uint32_t runReplay(ReplayFile& replay, const std::function<void()>& onFrame)
{
    // Clearing first leaves any checkpoint the run never reaches with an empty actual.
    for (ReplayCheckpoint& point : replay.checkpoints) point.actual.clear();
    const bool hasEnd =
        !replay.checkpoints.empty() && replay.lines[replay.checkpoints.back().line].rfind("end", 0) == 0;
    const size_t timedCount = replay.checkpoints.size() - (hasEnd ? 1 : 0);

    ScratchDir scratch;
    // Without a scores file nothing is written, so the game creates its default file.
    if (replay.hasScoreFile) {
        FILE* file = std::fopen("score.dat", "wb");
        if (file != nullptr) {
            std::fwrite(replay.scoreFile.data(), 1, replay.scoreFile.size(), file);
            std::fclose(file);
        }
    }
    // Globals are reset before the script is reset and before the button changes are installed.
    resetProgramState();
    ScriptSettings settings = replay.settings;
    settings.keepFrames = false;
    scriptReset(settings);
    scriptButtons(replay.buttons);

    RuleChecker rules(settings.frameMs);
    size_t next = 0;
    // Within a frame the order is rules, checkpoints, the caller's hook, then the limit check.
    scriptOnFrame([&] {
        rules.afterFrame();
        const uint32_t now = ticks();
        // Every pending checkpoint at or before now gets the same state. With frame=16,
        // checkpoints at 100 and 105 are both filled at the frame presented at tick 112.
        while (next < timedCount && replay.checkpoints[next].atMs <= now) {
            replay.checkpoints[next++].actual = describeState();
        }
        if (onFrame) onFrame();
        // The limit check comes after recording, so a checkpoint at the limit tick is still
        // filled; the run stops only once now is past the limit.
        if (now > replay.limitMs) throw ReplayLimitReached{};
    });

    // The game's own messages (a score.dat it cannot use) are expected here.
    uint32_t endedAt = 0;
    bool handedOver = false;
    try {
        // If runProgram returns without throwing, endedAt stays 0 and the run counts as gave-up.
        runProgram();
    } catch (const LauncherReached& reached) {
        endedAt = reached.atMs;
        handedOver = true;
    } catch (const ReplayLimitReached&) {
        endedAt = ticks();
    }
    // The hook captures locals of this call by reference, so it is removed before they go out of
    // scope.
    scriptOnFrame(nullptr);
    activeModeController = nullptr;
    if (hasEnd) replay.checkpoints.back().actual = endState(endedAt, handedOver);
    rules.atEnd(handedOver);
    replay.ruleReports = rules.reports();
    if (!handedOver) {
        // Release everything the way the game does, so the next replay starts clean.
        try {
            // Leaving the game may itself hand over to the launcher, which is caught and ignored
            // here.
            quitToMenu();
        } catch (const LauncherReached&) {
        }
    }
    return endedAt;
}

void addCheckpoints(ReplayFile& replay, uint32_t everyMs, uint32_t untilMs, std::vector<uint32_t> moments)
{
    // An everyMs of 0 adds no interval moments. With everyMs=1000, untilMs=3500 and moments
    // {1500,2000}, the result is 1000, 1500, 2000 and 3000.
    for (uint32_t t = everyMs; everyMs > 0 && t <= untilMs; t += everyMs) moments.push_back(t);
    std::sort(moments.begin(), moments.end());
    // Duplicates are removed, so a moment that falls on the interval gets only one line.
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
    for (const uint32_t t : moments) {
        replay.lines.push_back("at " + std::to_string(t));
        replay.checkpoints.push_back({replay.lines.size() - 1, t, {}, {}});
    }
    // The end line goes last, the place runReplay's hasEnd test expects.
    replay.lines.push_back("end");
    replay.checkpoints.push_back({replay.lines.size() - 1, 0, {}, {}});
}

// Only checkpoint lines are rewritten; directives and comments keep their text.
bool blessReplay(ReplayFile& replay, std::string& error)
{
    for (ReplayCheckpoint& point : replay.checkpoints) {
        std::string& line = replay.lines[point.line];
        const bool isEnd = line.rfind("end", 0) == 0;
        // A checkpoint never reached becomes a bare "at <tick>" or "end" line with an empty
        // expected text.
        line = isEnd ? "end" : "at " + std::to_string(point.atMs);
        if (!point.actual.empty()) line += " " + point.actual;
        point.expected = point.actual;
    }
    std::ofstream out(replay.path, std::ios::trunc);
    for (const std::string& line : replay.lines) out << line << '\n';
    // The stream state is checked once all lines are written, so a failure on any line reports
    // here.
    if (!out) {
        error = "cannot write " + replay.path;
        return false;
    }
    return true;
}
