// The controls file's reader and writer: what a line changes, what a wrong
// line says and keeps, the buttons that always keep a key, and where the
// file is. The expected tables are written out from the rules of the file's
// format, not from what the reader makes.
#include "common/scratch_dir.h"
#include "platform/away_clock.h"
#include "platform/controls.h"
#include "platform/controls_file.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string fileName = "/home/p/.config/bigtop/controls.conf";

// The defaults, written out: each key and pad button with its button.
struct Binding {
    SDLKey key;
    ButtonId button;
};
const Binding defaultKeys[] = {
    {SDLK_UP, ButtonUp},
    {SDLK_DOWN, ButtonDown},
    {SDLK_LEFT, ButtonLeft},
    {SDLK_RIGHT, ButtonRight},
    {SDLK_ESCAPE, ButtonStart},
    {SDLK_s, ButtonSelect},
    {SDLK_TAB, ButtonSelect},
    {SDLK_l, ButtonL},
    {SDLK_r, ButtonR},
    {SDLK_a, ButtonA},
    {SDLK_b, ButtonB},
    {SDLK_y, ButtonY},
    {SDLK_x, ButtonX},
    {SDLK_PLUS, ButtonVolUp},
    {SDLK_EQUALS, ButtonVolUp},
    {SDLK_KP_PLUS, ButtonVolUp},
    {SDLK_MINUS, ButtonVolDown},
    {SDLK_KP_MINUS, ButtonVolDown},
    {SDLK_SPACE, ButtonStickPress},
};
const ButtonId defaultPads[] = {ButtonA, ButtonB, ButtonX, ButtonY, ButtonL, ButtonR, ButtonSelect, ButtonStart};

Controls writtenDefaults()
{
    Controls c;
    for (const Binding& b : defaultKeys) c.ofKey[b.key] = buttonBit(b.button);
    for (int i = 0; i < 8; ++i) c.ofPadButton[i] = buttonBit(defaultPads[i]);
    return c;
}

const char* nameOf(SDLKey key)
{
    const char* name = controlsKeyName(key);
    return name != nullptr ? name : "?";
}

// Every difference between two tables, one per line, for the failure text.
std::string differences(const Controls& got, const Controls& want)
{
    std::ostringstream out;
    for (int k = 0; k < SDLK_LAST; ++k) {
        if (got.ofKey[k] != want.ofKey[k])
            out << "key " << k << " (" << nameOf(static_cast<SDLKey>(k)) << "): 0x" << std::hex << got.ofKey[k]
                << ", wanted 0x" << want.ofKey[k] << std::dec << "\n";
    }
    for (int p = 0; p < padButtonLimit; ++p) {
        if (got.ofPadButton[p] != want.ofPadButton[p])
            out << "pad " << p << ": 0x" << std::hex << got.ofPadButton[p] << ", wanted 0x" << want.ofPadButton[p]
                << std::dec << "\n";
    }
    return out.str();
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

TEST(ControlsFile, DefaultsAreTheKeyMapAndThePadsFirstEightButtons)
{
    const Controls defaults = defaultControls();
    EXPECT_EQ(differences(defaults, writtenDefaults()), "");
}

// What --write-controls writes reads back as exactly the defaults, says
// nothing, and names every button a file can set.
TEST(ControlsFile, TheWrittenDefaultsReadBackAsTheDefaults)
{
    const std::string text = defaultControlsText();
    std::vector<std::string> messages;
    const Controls read = readControls(text, fileName, messages);
    EXPECT_EQ(joined(messages), "");
    EXPECT_EQ(differences(read, writtenDefaults()), "");
    for (const char* line : {"\nA = a, pad 0\n", "\nB = b, pad 1\n", "\nX = x, pad 2\n", "\nY = y, pad 3\n",
                             "\nL = l, pad 4\n", "\nR = r, pad 5\n", "\nSelect = tab, s, pad 6\n",
                             "\nStart = escape, pad 7\n", "\nUp = up\n", "\nDown = down\n", "\nLeft = left\n",
                             "\nRight = right\n", "\nVolumeUp = +, =, [+]\n", "\nVolumeDown = -, [-]\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << "no line" << line;
    }
    // Every entry has its comment just above it.
    std::istringstream lines(text);
    std::string line;
    std::string previous;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != '#') EXPECT_EQ(previous.rfind("# ", 0), 0u) << line << " has no comment";
        previous = line;
    }
}

// Good files: each case's text and how the table differs from the defaults.
struct GoodCase {
    const char* what;
    const char* text;
    std::function<void(Controls&)> change;
};

TEST(ControlsFile, ALineReplacesTheDefaultsOfItsButtonOnly)
{
    const GoodCase cases[] = {
        {"A moves to z, the keypad's 1 and pad 9", "A = z, [1], pad 9",
         [](Controls& c) {
             c.ofKey[SDLK_a] = 0;
             c.ofPadButton[0] = 0;
             c.ofKey[SDLK_z] = buttonBit(ButtonA);
             c.ofKey[SDLK_KP1] = buttonBit(ButtonA);
             c.ofPadButton[9] = buttonBit(ButtonA);
         }},
        {"names in any case, blanks, CRLF, comments and a trailing comma",
         "# mine\r\n\r\n  a =  Z ,\r\n\tselect=TAB\r\n",
         [](Controls& c) {
             c.ofKey[SDLK_a] = 0;
             c.ofPadButton[0] = 0;
             c.ofKey[SDLK_z] = buttonBit(ButtonA);
             c.ofKey[SDLK_s] = 0;
             c.ofPadButton[6] = 0;
         }},
        {"a key takes leave of the button it pressed by default", "X = s",
         [](Controls& c) {
             c.ofKey[SDLK_x] = 0;
             c.ofPadButton[2] = 0;
             c.ofKey[SDLK_s] = buttonBit(ButtonX);
         }},
        {"an empty list gives a button nothing", "Y =",
         [](Controls& c) {
             c.ofKey[SDLK_y] = 0;
             c.ofPadButton[3] = 0;
         }},
        {"two buttons swap their keys", "L = r\nR = l",
         [](Controls& c) {
             c.ofKey[SDLK_l] = buttonBit(ButtonR);
             c.ofKey[SDLK_r] = buttonBit(ButtonL);
             c.ofPadButton[4] = 0;
             c.ofPadButton[5] = 0;
         }},
        {"names with blanks, the comma key, padN", "VolumeDown = left shift, page down, comma, pad31",
         [](Controls& c) {
             c.ofKey[SDLK_MINUS] = 0;
             c.ofKey[SDLK_KP_MINUS] = 0;
             c.ofKey[SDLK_LSHIFT] = buttonBit(ButtonVolDown);
             c.ofKey[SDLK_PAGEDOWN] = buttonBit(ButtonVolDown);
             c.ofKey[SDLK_COMMA] = buttonBit(ButtonVolDown);
             c.ofPadButton[31] = buttonBit(ButtonVolDown);
         }},
        {"stick directions and Start", "Up = w\nDown = [2]\nStart = q, world 5",
         [](Controls& c) {
             c.ofKey[SDLK_UP] = 0;
             c.ofKey[SDLK_DOWN] = 0;
             c.ofKey[SDLK_ESCAPE] = 0;
             c.ofPadButton[7] = 0;
             c.ofKey[SDLK_w] = buttonBit(ButtonUp);
             c.ofKey[SDLK_KP2] = buttonBit(ButtonDown);
             c.ofKey[SDLK_q] = buttonBit(ButtonStart);
             c.ofKey[SDLK_WORLD_5] = buttonBit(ButtonStart);
         }},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.what);
        Controls want = writtenDefaults();
        c.change(want);
        std::vector<std::string> messages;
        const Controls got = readControls(c.text, fileName, messages);
        EXPECT_EQ(joined(messages), "");
        EXPECT_EQ(differences(got, want), "");
    }
}

// Each wrong entry: exactly one line naming the file and the line, what
// was wrong, and the defaults for its button (the rest of the file holds).
struct BadCase {
    const char* text;
    const char* message; // the whole line the reader must say
    std::function<void(Controls&)> change = [](Controls&) {};
};

TEST(ControlsFile, EachWrongEntrySaysOneLineAndKeepsTheDefaults)
{
    const std::string at = "bigtop: " + fileName + ":";
    const BadCase cases[] = {
        {"Jump = space", "1: no button called 'Jump' (A, B, X, Y, L, R, Select, Start, Up, Down, Left, Right, "
                         "VolumeUp, VolumeDown)"},
        {"# mine\nA = z, ctrl",
         "2: no key called 'ctrl' (SDL's key names: a, escape, left, [+], left shift, ...); A keeps its defaults"},
        {"A = pad 32", "1: no pad button 'pad 32' (pad 0 to pad 31); A keeps its defaults"},
        {"A = pad one", "1: no pad button 'pad one' (pad 0 to pad 31); A keeps its defaults"},
        {"A = pad", "1: no pad button 'pad' (pad 0 to pad 31); A keeps its defaults"},
        {"A = z, Z", "1: 'Z' is named twice; A keeps its defaults"},
        {"A = pad 3, pad3", "1: pad 3 is named twice; A keeps its defaults"},
        {"A = z\n\nA = q", "3: A is set again (first on line 1); it keeps its defaults"},
        {"A = z\nB = z", "2: 'z' is already A's (line 1); B keeps its defaults",
         [](Controls& c) {
             c.ofKey[SDLK_a] = 0;
             c.ofPadButton[0] = 0;
             c.ofKey[SDLK_z] = buttonBit(ButtonA);
         }},
        {"X = pad 12\nY = pad 12", "2: pad 12 is already X's (line 1); Y keeps its defaults",
         [](Controls& c) {
             c.ofKey[SDLK_x] = 0;
             c.ofPadButton[2] = 0;
             c.ofPadButton[12] = buttonBit(ButtonX);
         }},
        {"A z", "1: cannot read this line; write BUTTON = KEY, KEY, pad N"},
        {" = z", "1: cannot read this line; write BUTTON = KEY, KEY, pad N"},
        {"A = z\x01", "1: cannot read this line (a control character)"},
        {"A = \xc3\xa9",
         "1: no key called '\xc3\xa9' (SDL's key names: a, escape, left, [+], left shift, ...); A keeps "
         "its defaults"},
        {"A = aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "1: no key called 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...' (SDL's key names: a, escape, left, [+], left "
         "shift, ...); A keeps its defaults"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        Controls want = writtenDefaults();
        c.change(want);
        std::vector<std::string> messages;
        const Controls got = readControls(c.text, fileName, messages);
        ASSERT_EQ(messages.size(), 1u) << joined(messages);
        EXPECT_EQ(messages[0], at + c.message);
        EXPECT_EQ(differences(got, want), "");
    }
}

// Nobody can start, confirm the initials or leave without Start, A and B:
// a file that leaves any of them without a key gives it its defaults back.
TEST(ControlsFile, StartAAndBAlwaysKeepAKey)
{
    const std::string at = "bigtop: " + fileName + ": ";
    const std::string why = " (without Start, A and B nobody could start, confirm or leave)";
    const struct {
        const char* text;
        std::vector<std::string> messages;
        std::function<void(Controls&)> change;
    } cases[] = {
        {"Start =", {at + "Start would have no key; it keeps escape" + why}, [](Controls& c) { c.ofPadButton[7] = 0; }},
        {"A = pad 9\nB =",
         {at + "A would have no key; it keeps a" + why, at + "B would have no key; it keeps b" + why},
         [](Controls& c) {
             c.ofPadButton[0] = 0;
             c.ofPadButton[1] = 0;
             c.ofPadButton[9] = buttonBit(ButtonA);
         }},
        {"X = a, b, escape",
         {at + "Start would have no key; it keeps escape" + why, at + "A would have no key; it keeps a" + why,
          at + "B would have no key; it keeps b" + why},
         [](Controls& c) {
             c.ofKey[SDLK_x] = 0;
             c.ofPadButton[2] = 0;
         }},
        // A's key back takes Start's only key, so Start's comes back too.
        {"Start = a\nA = pad 9",
         {at + "A would have no key; it keeps a" + why, at + "Start would have no key; it keeps escape" + why},
         [](Controls& c) {
             c.ofPadButton[7] = 0;
             c.ofPadButton[0] = 0;
             c.ofPadButton[9] = buttonBit(ButtonA);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Controls want = writtenDefaults();
        c.change(want);
        std::vector<std::string> messages;
        const Controls got = readControls(c.text, fileName, messages);
        EXPECT_EQ(joined(messages), joined(c.messages));
        EXPECT_EQ(differences(got, want), "");
    }
}

// A file of garbage says twenty lines and how many more there were.
TEST(ControlsFile, ManyWrongLinesAreCountedAfterTheTwentieth)
{
    std::string text;
    for (int i = 0; i < 30; ++i) text += "nonsense\n";
    std::vector<std::string> messages;
    const Controls got = readControls(text, fileName, messages);
    ASSERT_EQ(messages.size(), 21u);
    EXPECT_EQ(messages[19], "bigtop: " + fileName + ":20: cannot read this line; write BUTTON = KEY, KEY, pad N");
    EXPECT_EQ(messages[20], "bigtop: " + fileName + ": 10 more wrong lines not shown");
    EXPECT_EQ(differences(got, writtenDefaults()), "");
}

TEST(ControlsFile, ThePlaceFollowsTheXdgRules)
{
    const struct {
        const char* xdg;
        const char* home;
        const char* path;
    } cases[] = {
        {"/x/conf", "/home/p", "/x/conf/bigtop/controls.conf"},
        {nullptr, "/home/p", "/home/p/.config/bigtop/controls.conf"},
        {"", "/home/p", "/home/p/.config/bigtop/controls.conf"},
        {"relative/conf", "/home/p", "/home/p/.config/bigtop/controls.conf"},
        {"/x/conf", nullptr, "/x/conf/bigtop/controls.conf"},
        {nullptr, nullptr, ""},
        {"", "", ""},
        {nullptr, "home", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(controlsFilePath(c.xdg, c.home), c.path);
    }
}

// The table of SDL's key names is the library's own: every key the library
// names, by the same name (the comma apart, which separates a line's keys).
TEST(ControlsKeyNames, AreTheLibrarysNames)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(32, 32, 8, 0), nullptr) << SDL_GetError();
    int named = 0;
    for (int k = 0; k < SDLK_LAST; ++k) {
        const auto key = static_cast<SDLKey>(k);
        const std::string sdl = SDL_GetKeyName(key);
        const char* ours = controlsKeyName(key);
        if (key == SDLK_COMMA) {
            EXPECT_STREQ(ours, "comma");
        } else if (sdl == "unknown key") {
            EXPECT_EQ(ours, nullptr) << k;
        } else {
            ++named;
            EXPECT_STREQ(ours, sdl.c_str()) << k;
        }
    }
    SDL_Quit();
    EXPECT_GT(named, 200);
}

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// --write-controls: a new file with the defaults, its folders made private
// to the user; never over a file that is there; a plain line on failure.
TEST(ControlsFileOnDisk, WritingMakesTheFoldersAndNeverWritesOver)
{
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string path = scratch.path() + "/conf/deeper/bigtop/controls.conf";

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(writeControlsFile(path), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "bigtop: wrote the default controls to " + path + "\n");
    EXPECT_EQ(contents(path), defaultControlsText());
    struct stat folder = {};
    ASSERT_EQ(stat((scratch.path() + "/conf/deeper/bigtop").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);

    // The player's own file stays as it is.
    {
        std::ofstream(path) << "A = z\n";
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(writeControlsFile(path), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "bigtop: " + path + " already exists; it is left as it is (move it away to write the defaults)\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(contents(path), "A = z\n");

    const struct {
        std::string path;
        std::string message;
    } failures[] = {
        {"", "bigtop: no place for the controls file: neither XDG_CONFIG_HOME nor HOME is an absolute path\n"},
        {path + "/under/a/file.conf", "bigtop: cannot make the folder " + path + ": Not a directory\n"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(writeControlsFile(f.path), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), f.message);
    }
}

// A write that fails half-way (here the file-size limit) leaves no half file
// behind, which the next start would read as the player's choice.
TEST(ControlsFileOnDisk, AFailedWriteLeavesNoFile)
{
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string path = scratch.path() + "/bigtop/controls.conf";
    rlimit before = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 100;
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const int status = writeControlsFile(path);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bigtop: cannot write " + path + ": File too large\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Reading: no file is no word; a file that cannot be a controls file is one
// line and the defaults; a good file with a wrong line holds, with its line.
TEST(ControlsFileOnDisk, ReadingSaysWhatItCannotUseAndNeverWaits)
{
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string folder = scratch.path() + "/bigtop";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/controls.conf";
    Controls movedA = writtenDefaults();
    movedA.ofKey[SDLK_a] = 0;
    movedA.ofPadButton[0] = 0;
    movedA.ofKey[SDLK_z] = buttonBit(ButtonA);

    const struct {
        const char* what;
        std::function<void()> make;
        std::string message;
        Controls want;
    } cases[] = {
        {"no file", [] {}, "", writtenDefaults()},
        {"a folder", [&] { mkdir(path.c_str(), 0700); },
         "bigtop: " + path + ": not a plain file; the default controls stand\n", writtenDefaults()},
        // A pipe nobody writes to would hold the game at start for ever.
        {"a pipe", [&] { mkfifo(path.c_str(), 0600); },
         "bigtop: " + path + ": not a plain file; the default controls stand\n", writtenDefaults()},
        {"longer than 64 KiB", [&] { std::ofstream(path) << "A = z\n"
                                                         << std::string(64 * 1024, '#'); },
         "bigtop: " + path + ": longer than 64 KiB, too long for a controls file; the default controls stand\n",
         writtenDefaults()},
        {"a good line and a wrong one", [&] { std::ofstream(path) << "A = z\nJump = q\n"; },
         "bigtop: " + path +
             ":2: no button called 'Jump' (A, B, X, Y, L, R, Select, Start, Up, Down, Left, Right, "
             "VolumeUp, VolumeDown)\n",
         movedA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        c.make();
        testing::internal::CaptureStderr();
        const Controls got = loadControlsFile(path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(differences(got, c.want), "");
    }
}

// The game's clock while the window comes and goes, on the real ticks given.
TEST(AwayClock, StandsStillWhileAwayAndGoesOnFromThere)
{
    const struct {
        char action; // n: now, l: leave, b: back
        uint32_t real;
        uint32_t game; // the reading after the action
    } steps[] = {
        {'n', 1000, 1000}, {'l', 1500, 1500}, {'n', 4000, 1500}, {'l', 4500, 1500}, // a second word changes nothing
        {'b', 5000, 1500}, {'n', 5100, 1600}, {'b', 5200, 1700},                    // back twice: no jump
        {'l', 6000, 2500}, {'n', 9000, 2500}, {'b', 9000, 2500}, {'n', 9001, 2501}, // a second time away
    };
    AwayClock clock;
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(1, s.action) + " at " + std::to_string(s.real));
        if (s.action == 'l') clock.leave(s.real);
        if (s.action == 'b') clock.back(s.real);
        EXPECT_EQ(clock.now(s.real), s.game);
        EXPECT_EQ(clock.isAway(), s.game == clock.now(s.real + 100));
    }
    // Across the tick counter's wrap (49.7 days) too.
    AwayClock wrapping;
    wrapping.leave(0xffffff00u);
    wrapping.back(0x100u);
    EXPECT_EQ(wrapping.now(0x110u), 0xffffff10u);
}

} // namespace
