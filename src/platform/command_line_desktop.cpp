// [D31] The desktop's command line: --version, --help, ([D43])
// --write-controls, and ([D50]) --verify or --watch with a recording, nothing
// else. The game itself takes no settings, so anything more is a mistake
// worth stopping on.
#include "platform/controls_file.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {

// The exit status for a command line that makes no sense, kept apart from 0 and 1, which --verify
// uses to report its result.
constexpr int exitUsage = 2;

// Printed as it stands with fputs, so a percent sign here needs no escaping.
constexpr const char* helpText =
    "Usage: bigtop [--help | --version | --write-controls | --verify FILE | --watch FILE-OR-LINK]\n"
    "\n"
    "Big Top Bounce: bounce the acrobats three times each into the wagon.\n"
    "Three misses end the show.\n"
    "\n"
    "Keys:\n"
    "  A / B                       start Game A / Game B\n"
    "  Left, Right, L, R           move the catcher\n"
    "  X                           show or hide the information pages\n"
    "  S or Tab                    switch the mono and colour display\n"
    "  + (=, keypad +) / -         volume up / down\n"
    "  Escape                      end a game; leave from the demo\n"
    "  Up, Down / Left, Right / B  initials: change letter / move / confirm\n"
    "  F11 or Alt+Enter            full screen and back\n"
    "A gamepad plugged in at start works too.\n"
    "\n"
    "Your own keys and pad buttons: $XDG_CONFIG_HOME/bigtop/controls.conf\n"
    "(by default ~/.config/bigtop/controls.conf), read at start.\n"
    "  --write-controls            write that file with the default controls,\n"
    "                              each entry explained, and say where\n"
    "                              (an existing file is never written over)\n"
    "\n"
    "The best game of each variant is kept in best-game-a.txt and\n"
    "best-game-b.txt beside score.dat.\n"
    "  --verify FILE               play a kept game again without a window; print\n"
    "                              whether its score adds up (exit 0) or not (1)\n"
    "  --watch FILE-OR-LINK        watch a kept game, or a page's #watch= link, in\n"
    "                              the window; Start (Escape) or closing it leaves\n"
    "\n"
    "High scores are kept in score.dat in the working directory; the menu\n"
    "entry starts the game in $XDG_DATA_HOME/bigtop (by default\n"
    "~/.local/share/bigtop).\n"
    "\n"
    "Environment:\n"
    "  SDL_VIDEODRIVER   video driver (x11 when neither it nor DISPLAY is set)\n"
    "  SDL_AUDIODRIVER   audio driver; dummy starts the game without a sound card\n"
    "  DISPLAY           the X display to open the window on\n"
    "  XDG_CONFIG_HOME   where the bigtop folder with controls.conf is\n"
    "  BIGTOP_RECORD     file to record the session's button changes in\n";

} // namespace

// Returns continueProgram to run the game, verifyAsked or watchAsked for the caller to act on with
// the recording in argv[2], or otherwise an exit status: 0 after --version or --help, what
// writeControlsFile returns, or exitUsage.
int handleCommandLine(int argc, char** argv)
{
    // With no arguments the game simply starts.
    if (argc < 2) return continueProgram;
    const char* first = argv[1];
    const bool version = std::strcmp(first, "--version") == 0;
    const bool help = std::strcmp(first, "--help") == 0;
    const bool writeControls = std::strcmp(first, "--write-controls") == 0;
    // An option counts only when it is the whole command line; the same word with anything after
    // it falls through to the error below.
    if (argc == 2 && version) {
        std::printf("bigtop %s\n", BIGTOP_VERSION);
        return 0;
    }
    if (argc == 2 && help) {
        std::fputs(helpText, stdout);
        return 0;
    }
    // The writer's result goes out unchanged as the program's exit status.
    if (argc == 2 && writeControls) return writeControlsFile(userControlsFilePath());
    const bool verify = std::strcmp(first, "--verify") == 0;
    const bool watch = std::strcmp(first, "--watch") == 0;
    // The recording's path is not checked here; only which mode was asked is reported.
    if (argc == 3 && verify) return verifyAsked;
    if (argc == 3 && watch) return watchAsked;
    if (argc == 2 && (verify || watch)) {
        std::fprintf(stderr, "bigtop: '%s' needs a recording (try bigtop --help)\n", first);
        return exitUsage;
    }
    // A known option followed by more is as wrong as an unknown one.
    const char* wrong = version || help || writeControls ? argv[2] : verify || watch ? argv[3] : first;
    // Example: "--help extra" names "extra"; "--verify a b" names "b", which exists because two
    // and three arguments were handled above; "--play" names "--play" itself.
    std::fprintf(stderr, "bigtop: unexpected argument '%s' (try bigtop --help)\n", wrong);
    return exitUsage;
}
