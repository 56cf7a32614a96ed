// bigtop-assetgen: builds the sprite sheet, the font strip and the four
// sounds of Big Top Bounce from the art and tunes in this folder.
//
//   bigtop-assetgen OUTDIR            write sheet.bmp font.bmp tick.wav bounce.wav alarm.wav jingle.wav
//   bigtop-assetgen --preview OUTDIR  also write 1x PPM mock-ups of both playfields for eyeballing
//
// Output is byte-for-byte the same on every run: nothing depends on time or
// on the platform's random numbers.
//
// Where the art lives: acrobat.cpp (the posed acrobat: path poses, the
// sprawled faller, the miss marker), figures.cpp (clowns with springboard,
// dust puffs), scenery.cpp (tower, wagon, valance), backdrop.cpp (the colour
// scene's tiles), lettering.cpp + glyphs.cpp (digits, labels, font, title),
// the game's own src/audio/synth.cpp (the four sounds and the start-up
// waltz, which the browser page makes at start-up too).
#include "assetgen.h"
#include "audio/synth.h"
#include "preview.h"

#include <cstdio>
#include <string>

namespace assetgen {

void drawSheet(Image& sheet)
{
    // scenery first: the figures are placed clear of it
    drawScenery(sheet);
    drawAcrobats(sheet);
    drawFigures(sheet);
    drawLettering(sheet);
    drawBackdrop(sheet);
    drawTitle(sheet, 0, 447);
}

} // namespace assetgen

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "bigtop-assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::fprintf(stderr, "bigtop-assetgen: error writing %s\n", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace assetgen;
    bool preview = false;
    std::string outDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--preview")
            preview = true;
        else if (outDir.empty())
            outDir = a;
        else
            outDir.clear(), i = argc;
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: bigtop-assetgen [--preview] OUTDIR\n");
        return 2;
    }
    Image sheet(320, 509), font(1240, 27);
    drawSheet(sheet);
    drawFont(font);
    const std::string d = outDir + "/";
    bool ok = writeFile(d + "sheet.bmp", bmpFile(sheet)) && writeFile(d + "font.bmp", bmpFile(font)) &&
              writeFile(d + "tick.wav", synth::wavFile(synth::tickSound())) &&
              writeFile(d + "bounce.wav", synth::wavFile(synth::bounceSound())) &&
              writeFile(d + "alarm.wav", synth::wavFile(synth::alarmSound())) &&
              writeFile(d + "jingle.wav", synth::wavFile(synth::jingleSound()));
    if (ok && preview) {
        ok = writeFile(d + "mono.ppm", ppmFile(composeMono(sheet, true))) &&
             writeFile(d + "colour.ppm", ppmFile(composeColour(sheet, true))) &&
             writeFile(d + "colour-bare.ppm", ppmFile(composeColour(sheet, false))) &&
             writeFile(d + "sheet.ppm", ppmFile(sheet)) && writeFile(d + "font.ppm", ppmFile(font));
    }
    return ok ? 0 : 1;
}
