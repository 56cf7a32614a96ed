#include "scores/entry.h"

#include "gfx/render.h"
#include "platform/platform.h"
#include "rules/game.h"
#include "rules/playfield.h"
#include "scores/highscores.h"

#include <cstring>

namespace {

// Space, digits, capitals: the symbols an initial can take, in cycle order.
constexpr char entrySymbols[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int entrySymbolCount = sizeof entrySymbols - 1;
static_assert(entrySymbolCount == 37);

constexpr uint32_t blinkHalfPeriodMs = 200;

// Where a player's score stands on its way into the table.
enum class EarnedScore : uint8_t {
    None,    // no player's game, or its entry is closed
    InGame,  // a player's game runs or has just ended
    InEntry, // its entry is in the table and not yet saved
};
EarnedScore earnedScore = EarnedScore::None;

int symbolIndex(char c)
{
    for (int i = 0; i < entrySymbolCount; ++i) {
        if (entrySymbols[i] == c) return i;
    }
    return 0; // the entry only ever holds symbols of the cycle
}

char stepSymbol(char c, int step)
{
    return entrySymbols[(symbolIndex(c) + step + entrySymbolCount) % entrySymbolCount];
}

// Makes room in the half and puts the score in as the entry starts it.
HighScoreEntry& insertEntry(int first, int place, int32_t score)
{
    insertHighScore(highScores, first, place, {"AAA", score});
    return highScores[place];
}

int halfStart() { return gameState.variant == GameA ? 0 : 5; }

// Shows the entry screen until B is read; the frame with B is still shown.
void runEntryScreen(HighScoreEntry& entry, int row)
{
    int cursor = 0;
    bool blinkVisible = true;
    uint32_t blinkTime = ticks();
    uint8_t lastButton = noButton;
    bool ended = false;
    while (!ended) {
        const uint32_t now = ticks();
        if (static_cast<int32_t>(now - blinkTime) >= static_cast<int32_t>(blinkHalfPeriodMs)) {
            blinkTime = now;
            blinkVisible = !blinkVisible;
        }

        drawPlayfield(segmentTable);
        // [D19] Our font's space cell is clear, so the space drawn over the letter
        // alone would not hide it: the page also leaves the letter out.
        const char letter = entry.name[cursor];
        if (!blinkVisible) entry.name[cursor] = ' ';
        drawHighScorePage();
        entry.name[cursor] = letter;
        if (!blinkVisible) drawText(screenSurface, " ", 39 + 22 * cursor, 70 + 30 * row);

        // Directions act once per press; B ends the entry whatever came before.
        const uint8_t button = firstPressedButton();
        switch (button) {
        case ButtonUp:
        case ButtonDown:
            if (lastButton != button) entry.name[cursor] = stepSymbol(entry.name[cursor], button == ButtonUp ? 1 : -1);
            lastButton = button;
            break;
        case ButtonLeft:
            if (lastButton != button && cursor > 0) --cursor;
            lastButton = button;
            break;
        case ButtonRight:
            if (lastButton != button && cursor < 2) ++cursor;
            lastButton = button;
            break;
        case ButtonB: ended = true; break;
        default: lastButton = noButton; break;
        }
        frameDueBy(blinkTime + blinkHalfPeriodMs);
        presentFrame();
    }
}

} // namespace

EntryResult enterHighScore(int32_t score)
{
    earnedScore = EarnedScore::None;
    const int first = halfStart();
    const int place = highScorePlace(highScores, first, score);
    if (place == noHighScorePlace) return EntryResult::NoPlace;

    HighScoreEntry& entry = insertEntry(first, place, score);
    earnedScore = EarnedScore::InEntry;
    noteInitialsEntry(true);
    runEntryScreen(entry, place - first);
    noteInitialsEntry(false);
    saveHighScores();
    earnedScore = EarnedScore::None;

    // The last frame stays up until every button is let go, so no press
    // carries over into attract mode.
    while (firstPressedButton() != noButton) idle();
    return EntryResult::Entered;
}

void notePlayerGameStarted() { earnedScore = EarnedScore::InGame; }

void saveEarnedScoreOnQuit()
{
    const EarnedScore stage = earnedScore;
    earnedScore = EarnedScore::None; // the quit ends the program
    if (stage == EarnedScore::InGame && gameState.misses >= missesToEndGame) {
        // [D17] Over, and the entry not yet open (the game-over alarms): the score
        // goes in as the entry would start it.
        const int first = halfStart();
        const int place = highScorePlace(highScores, first, gameState.score);
        if (place == noHighScorePlace) return;
        insertEntry(first, place, gameState.score);
        saveHighScores();
    } else if (stage == EarnedScore::InEntry) {
        saveHighScores();
    }
}
