// bigtop-screenshot OUTDIR [options]
//
// Renders states of the playfield with the game's own renderer on SDL's dummy
// video driver and writes each as an indexed PNG in the screen's palette.
// Without options it writes a fixed set; with options it writes one picture.
#include "gfx/background.h"
#include "gfx/images.h"
#include "gfx/offscreen.h"
#include "gfx/render.h"
#include "platform/platform_script.h"
#include "rules/game.h"
#include "rules/playfield.h"
#include "scores/highscores.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const usage =
    "usage: bigtop-screenshot OUTDIR [options]\n"
    "  without options: writes the standard set (both styles empty, all lit, in play, score, text, volume)\n"
    "  --name NAME         file name without .png (default: shot)\n"
    "  --style mono|colour display style (default: mono)\n"
    "  --lit all|none|play|N,N,...  segments to light (default: none)\n"
    "  --score N           draw the score field at 146,16 (default: none)\n"
    "  --text TEXT         overlay text line (default: none)\n"
    "  --text-at X,Y       where the text starts (default: 39,60)\n"
    "  --volume N          draw the volume bar at level N, 0-128\n"
    "  --title             draw the title artwork at 82,89\n"
    "  --high-scores a|b:NAME/score,...  draw the high-score page of Game A or B with this table\n"
    "                      (ten entries; %XX in a name is that byte)\n"
    "  --line X,Y,TEXT     one more line of text, drawn after the page (repeatable)\n"
    "  --scale K           enlarge K times, nearest neighbour (default: 1)\n"
    "  --batch FILE        one picture per line of FILE: the options of one picture, separated by tabs\n";

// One picture's settings, read field by field by render. The defaults give an empty mono playfield
// with no score, text, title, volume bar or high-score page, at scale 1.
struct Shot {
    std::string name = "shot";
    DisplayStyle style = Mono;
    std::string lit = "none";
    bool hasScore = false;
    int32_t score = 0;
    std::string text;
    int textX = 39;
    int textY = 60;
    // A negative level means no bar: render draws it only when this is 0 or more.
    int volume = -1;
    bool title = false;
    bool highScorePage = false;
    GameVariant variant = GameA;
    // Only drawn when parseTable has succeeded and set highScorePage; otherwise the zeroed table
    // is ignored.
    HighScoreTable table = {};
    struct Line {
        int x, y;
        std::string text;
    };
    std::vector<Line> lines;
    int scale = 1;
};

// ---- PNG writing ----

void putBig32(std::vector<unsigned char>& out, uint32_t value)
{
    // Most significant byte first, as PNG stores numbers: 258 becomes 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// The length field counts only the data, while the CRC covers the type and the data but not the
// length. That is why start is taken after the length is written.
void putChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    putBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    putBig32(out, static_cast<uint32_t>(crc));
}

// An 8-bit indexed PNG of the surface's pixels in its own palette.
bool writePng(const std::string& path, const SDL_Surface* surface, int scale)
{
    // Nearest-neighbour enlargement: every source pixel becomes a scale-by-scale block.
    const int width = surface->w * scale;
    const int height = surface->h * scale;
    std::vector<unsigned char> raw;
    // Each PNG row is one filter byte followed by width index bytes.
    raw.reserve(static_cast<size_t>(height) * (width + 1));
    const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        // y / scale picks the source row, so with scale 3 output rows 0 to 2 all come from row 0.
        // Rows are stepped by pitch, which can be wider than w.
        const unsigned char* row = pixels + (y / scale) * surface->pitch;
        // Each source byte is copied as one palette index.
        for (int x = 0; x < width; ++x) raw.push_back(row[x / scale]);
    }
    // compressBound gives the worst-case size; compress2 then replaces packedSize with the real
    // length, which the resize below keeps.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    packed.resize(packedSize);

    std::vector<unsigned char> header;
    putBig32(header, static_cast<uint32_t>(width));
    putBig32(header, static_cast<uint32_t>(height));
    // IHDR after width and height: bit depth 8, colour type 3 (palette), compression 0, filter
    // method 0, no interlace.
    header.insert(header.end(), {8, 3, 0, 0, 0}); // 8 bits, indexed, deflate, no filter set, no interlace
    std::vector<unsigned char> palette;
    const SDL_Palette* colours = surface->format->palette;
    // PLTE gets three bytes for every colour in the surface's palette, in palette order, so pixel
    // indices keep their meaning.
    for (int i = 0; i < colours->ncolors; ++i) {
        palette.insert(palette.end(), {colours->colors[i].r, colours->colors[i].g, colours->colors[i].b});
    }

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "PLTE", palette);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose is checked as well, so a failure while flushing also counts as not written.
    return std::fclose(out) == 0 && written;
}

// ---- Rendering ----

bool setUpScreen()
{
    // The script state is reset before the presentation and images are opened.
    scriptReset();
    return openOffscreenPresentation();
}

// A game in progress: catcher in the middle lane, three fallers on the path,
// one of them bouncing on it, one miss, Game A.
void lightPlay()
{
    // Called only after lightSegments has cleared the table, so exactly these segments are lit.
    segmentTable[catcherSegment(1)].lit = 1;
    // Fallers at path positions 1 and 9, and one at lane 1's bounce point.
    for (int32_t position : {1, 9, bouncePointOfLane(1)}) segmentTable[pathSegment(position)].lit = 1;
    segmentTable[missMarkerSegment(1)].lit = 1;
    segmentTable[missLabelSegment].lit = 1;
    segmentTable[gameALabelSegment].lit = 1;
}

// Every call clears the table first, so one shot in a run never keeps segments lit by an earlier
// one. A list such as "3,7" lights 3 and 7. An empty list or a trailing comma lights nothing more
// and still succeeds. "3,,4", "3x" or an index outside 0 to segmentCount-1 fails.
bool lightSegments(const std::string& lit)
{
    clearSegments(segmentTable, 0);
    if (lit == "none") return true;
    if (lit == "all") {
        clearSegments(segmentTable, 1);
        return true;
    }
    if (lit == "play") {
        lightPlay();
        return true;
    }
    const char* cursor = lit.c_str();
    while (*cursor != '\0') {
        char* end = nullptr;
        const long index = std::strtol(cursor, &end, 10);
        if (end == cursor || index < 0 || index >= segmentCount) return false;
        segmentTable[index].lit = 1;
        // Steps over one comma. Any other character is left for the next strtol, which then fails.
        cursor = *end == ',' ? end + 1 : end;
    }
    return true;
}

bool render(const Shot& shot, const std::string& outDir)
{
    // displayStyle is global and persists between shots, so it is toggled only when it differs.
    if (displayStyle != shot.style) toggleDisplayStyle(segmentTable);
    if (!lightSegments(shot.lit)) {
        std::fprintf(stderr, "bigtop-screenshot: bad --lit value \"%s\"\n", shot.lit.c_str());
        return false;
    }
    // Drawing order matters: each later layer goes over the earlier ones. The text and --line
    // lines come after the high-score page, and the volume bar comes last.
    drawPlayfield(segmentTable);
    if (shot.hasScore) drawScore(screenSurface, shot.score, scoreX, scoreY);
    if (shot.title) {
        SDL_Rect from = titleArtwork;
        SDL_Rect to = {82, 89, 0, 0};
        SDL_BlitSurface(sheetSurface, &from, screenSurface, &to);
    }
    if (shot.highScorePage) {
        // These globals are not restored, so later shots in the same batch keep this variant and
        // table.
        gameState.variant = shot.variant;
        std::memcpy(highScores, shot.table, sizeof highScores);
        drawHighScorePage();
    }
    if (!shot.text.empty()) drawText(screenSurface, shot.text.c_str(), shot.textX, shot.textY);
    for (const Shot::Line& line : shot.lines) drawText(screenSurface, line.text.c_str(), line.x, line.y);
    if (shot.volume >= 0) drawVolumeBar(shot.volume);
    const std::string path = outDir + "/" + shot.name + ".png";
    if (!writePng(path, screenSurface, shot.scale)) {
        std::fprintf(stderr, "bigtop-screenshot: cannot write %s\n", path.c_str());
        return false;
    }
    // Each written path is printed on stdout.
    std::printf("%s\n", path.c_str());
    return true;
}

// Five shots per style, mono first and then colour, ten in all. Each is a copy of that style's
// empty shot with a few fields changed.
std::vector<Shot> standardShots(int scale)
{
    std::vector<Shot> shots;
    for (DisplayStyle style : {Mono, Colour}) {
        const std::string suffix = style == Mono ? "-mono" : "-colour";
        Shot empty;
        empty.name = "empty" + suffix;
        empty.style = style;
        Shot all = empty;
        all.name = "all-lit" + suffix;
        all.lit = "all";
        all.hasScore = true;
        all.score = 8888;
        Shot play = empty;
        play.name = "play" + suffix;
        play.lit = "play";
        play.hasScore = true;
        play.score = 1234;
        play.volume = 64;
        Shot overlay = empty;
        overlay.name = "text" + suffix;
        overlay.lit = "play";
        overlay.hasScore = true;
        overlay.score = 7;
        overlay.text = "HIGH SCORES";
        Shot title = empty;
        title.name = "title" + suffix;
        title.title = true;
        title.hasScore = true;
        title.score = 0;
        // The scale is set on the originals just before they are copied in.
        for (Shot* shot : {&empty, &all, &play, &overlay, &title}) {
            shot->scale = scale;
            shots.push_back(*shot);
        }
    }
    return shots;
}

// Trailing text after the second number is ignored: "10,20abc" is accepted.
bool parsePair(const char* text, int& first, int& second) { return std::sscanf(text, "%d,%d", &first, &second) == 2; }

// "a:" or "b:" and ten NAME/score entries, as the web tests' probe writes them.
bool parseTable(const std::string& text, Shot& shot)
{
    if (text.size() < 2 || (text[0] != 'a' && text[0] != 'b') || text[1] != ':') return false;
    shot.variant = text[0] == 'a' ? GameA : GameB;
    // Zeroed first, so names shorter than four bytes end in zero bytes.
    std::memset(shot.table, 0, sizeof shot.table);
    size_t at = 2;
    for (int i = 0; i < highScoreCount; ++i) {
        // When no comma is left, find returns npos and end becomes the text's end.
        const size_t end = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, end - at);
        // The last slash splits name from score, so "AB/C/5" is the name "AB/C" with the score 5.
        const size_t slash = item.rfind('/');
        if (slash == std::string::npos) return false;
        int k = 0;
        for (size_t j = 0; j < slash; ++j) {
            if (k >= 4) return false;
            char c = item[j];
            // "%41" becomes the single byte 0x41. A % with fewer than two characters before the
            // slash is kept as it is.
            if (c == '%' && j + 2 < slash) {
                c = static_cast<char>(std::strtol(item.substr(j + 1, 2).c_str(), nullptr, 16));
                j += 2;
            }
            shot.table[i].name[k++] = c;
        }
        // A score that is not a number reads as 0.
        shot.table[i].score = static_cast<int32_t>(std::strtol(item.c_str() + slash + 1, nullptr, 10));
        // Fewer than ten entries fails. Anything after the tenth entry is ignored.
        if (end == text.size() && i != highScoreCount - 1) return false;
        at = end + 1;
    }
    shot.highScorePage = true;
    return true;
}

// Reads the options into `shot`; false (with a message) on anything unknown.
bool parseOptions(int argc, char** argv, Shot& shot, bool& custom)
{
    // Starts at 2 because argv[1] is OUTDIR; renderBatch builds its argv in the same layout.
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--title") {
            shot.title = true;
            custom = true;
            continue;
        }
        // Every option except --title takes the next argument. An unknown option given last is
        // therefore reported as needing a value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "bigtop-screenshot: %s needs a value\n%s", option.c_str(), usage);
            return false;
        }
        const char* value = argv[++i];
        if (option == "--name") {
            shot.name = value;
        } else if (option == "--style") {
            if (std::strcmp(value, "mono") != 0 && std::strcmp(value, "colour") != 0) {
                std::fprintf(stderr, "bigtop-screenshot: --style is mono or colour\n");
                return false;
            }
            shot.style = std::strcmp(value, "mono") == 0 ? Mono : Colour;
        } else if (option == "--lit") {
            shot.lit = value;
        } else if (option == "--score") {
            shot.hasScore = true;
            shot.score = static_cast<int32_t>(std::strtol(value, nullptr, 10));
        } else if (option == "--text") {
            shot.text = value;
        } else if (option == "--text-at") {
            if (!parsePair(value, shot.textX, shot.textY)) {
                std::fprintf(stderr, "bigtop-screenshot: --text-at takes X,Y\n");
                return false;
            }
        } else if (option == "--high-scores") {
            if (!parseTable(value, shot)) {
                std::fprintf(stderr, "bigtop-screenshot: --high-scores takes a:|b: and ten NAME/score entries\n");
                return false;
            }
        } else if (option == "--line") {
            Shot::Line line = {};
            int used = 0;
            // %n is stored only if the comma after Y is reached, so used stays 0 without it. With
            // "10,20,HI", used is 6 and the text is "HI".
            if (std::sscanf(value, "%d,%d,%n", &line.x, &line.y, &used) != 2 || used == 0) {
                std::fprintf(stderr, "bigtop-screenshot: --line takes X,Y,TEXT\n");
                return false;
            }
            line.text = value + used;
            shot.lines.push_back(line);
        } else if (option == "--volume") {
            // Not range-checked here; a negative value hides the bar.
            shot.volume = std::atoi(value);
        } else if (option == "--scale") {
            shot.scale = std::atoi(value);
            if (shot.scale < 1 || shot.scale > 16) {
                std::fprintf(stderr, "bigtop-screenshot: --scale is 1 to 16\n");
                return false;
            }
            // This skips custom = true below: "--scale 2" alone still writes the whole standard
            // set, enlarged.
            continue; // the scale alone keeps the standard set
        } else {
            std::fprintf(stderr, "bigtop-screenshot: unknown option %s\n%s", option.c_str(), usage);
            return false;
        }
        custom = true;
    }
    return true;
}

} // namespace

// Every line of the file is one picture's options, tab-separated: many
// pictures for the cost of one start (the web tests compare hundreds).
bool renderBatch(const std::string& listFile, const std::string& outDir)
{
    FILE* list = std::fopen(listFile.c_str(), "r");
    if (list == nullptr) {
        std::fprintf(stderr, "bigtop-screenshot: cannot read %s\n", listFile.c_str());
        return false;
    }
    bool ok = true;
    // A line longer than the buffer is read in pieces, and each piece is parsed as its own
    // picture.
    char line[8192];
    // The batch stops at the first line that fails to parse or render; later lines are not drawn.
    while (ok && std::fgets(line, sizeof line, list) != nullptr) {
        // The program name and OUTDIR are put in front so the words look like a command line to
        // parseOptions.
        std::vector<std::string> words = {"bigtop-screenshot", outDir};
        std::string word;
        // Only tabs separate words; spaces stay inside values. An empty line yields one empty
        // word, which fails as an option needing a value.
        for (const char* c = line; *c != '\0' && *c != '\n'; ++c) {
            if (*c == '\t') {
                words.push_back(word);
                word.clear();
            } else {
                word += *c;
            }
        }
        words.push_back(word);
        std::vector<char*> argv;
        argv.reserve(words.size());
        // The pointers stay valid while words lives, which covers the parse and render below.
        for (std::string& w : words) argv.push_back(w.data());
        Shot shot;
        bool custom = false;
        // Each line starts from a fresh Shot, but global state from earlier lines (style, variant,
        // table) carries over.
        ok = parseOptions(static_cast<int>(argv.size()), argv.data(), shot, custom) && render(shot, outDir);
    }
    std::fclose(list);
    return ok;
}

int main(int argc, char** argv)
{
    // Any first argument starting with '-' prints the usage on stdout with exit 0. No argument
    // prints it on stderr with exit 2.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || argv[1][0] == '-') {
        std::fputs(usage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string outDir = argv[1];
    // Batch mode only takes exactly "OUTDIR --batch FILE". With any other option beside it,
    // --batch is rejected as unknown.
    const bool batch = argc == 4 && std::strcmp(argv[2], "--batch") == 0;
    Shot shot;
    bool custom = false;
    // Options are checked before the screen is set up, so bad options exit with 2 without opening
    // anything.
    if (!batch && !parseOptions(argc, argv, shot, custom)) return 2;
    if (!setUpScreen()) {
        std::fprintf(stderr, "bigtop-screenshot: cannot set up the screen and images: %s\n", SDL_GetError());
        return 1;
    }
    bool ok = true;
    if (batch) {
        ok = renderBatch(argv[3], outDir);
    } else if (custom) {
        ok = render(shot, outDir);
    } else {
        // Render comes before ok in the &&, so every standard shot is tried even after one fails.
        for (const Shot& standard : standardShots(shot.scale)) ok = render(standard, outDir) && ok;
    }
    closeOffscreenPresentation();
    return ok ? 0 : 1;
}
