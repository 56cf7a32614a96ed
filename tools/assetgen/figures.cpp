// The catcher (two clowns with a springboard) and the dust puffs of a miss.
#include "assetgen.h"

namespace assetgen {

namespace {

// One clown at centre x cx, facing the springboard (dir +1 = facing right).
void drawClown(Image& img, int ox, int oy, double cx, int dir, uint8_t suit, uint8_t dots, uint8_t hat)
{
    auto X = [&](double x) { return ox + cx + dir * x; };
    auto Y = [&](double y) { return oy + y; };
    // big shoes and baggy trousers
    ellipse(img, X(2.5), Y(38.6), 6.2, 2.2, col::black);
    img.fill(int(X(0) - 4.5), int(Y(31)), 9, 6, suit);
    img.fill(int(X(0) - 0.5), int(Y(33)), 1, 4, col::black);
    // round tummy with polka dots
    ellipse(img, X(0), Y(25.5), 7.2, 7.0, suit);
    disc(img, X(-3), Y(23), 1.3, dots);
    disc(img, X(2.5), Y(28), 1.3, dots);
    disc(img, X(-2), Y(30), 1.0, dots);
    disc(img, X(3), Y(21.5), 1.0, dots);
    // arm reaching to the board edge, white glove
    thickLine(img, X(3), Y(20.5), X(9), Y(26.5), 1.6, suit);
    disc(img, X(9.8), Y(27), 2.0, col::white);
    // ruffled collar
    ellipse(img, X(0), Y(18), 7.0, 2.2, col::white);
    for (int i = -2; i <= 2; ++i) img.set(int(X(i * 3)), int(Y(19)), col::red);
    // white face, red tufts and nose, little hat
    disc(img, X(-5.4), Y(11.5), 2.4, col::red);
    disc(img, X(5.4), Y(11.5), 2.4, col::red);
    disc(img, X(0), Y(12), 4.9, col::white);
    img.set(int(X(-1.6)), int(Y(10.5)), col::black);
    img.set(int(X(2.4)), int(Y(10.5)), col::black);
    img.set(int(X(-1.6)), int(Y(9.5)), col::black);
    img.set(int(X(2.4)), int(Y(9.5)), col::black);
    disc(img, X(1.6), Y(13), 1.5, col::red);
    thickLine(img, X(-2.2), Y(14.8), X(3.5), Y(15.2), 0.6, col::red);
    polygon(img, {X(-4.5), Y(8), X(4.5), Y(8), X(1), Y(1.2)}, hat);
    disc(img, X(1), Y(1.6), 1.6, col::yellow);
}

void drawCatcher(Image& sheet, int x, int y, bool mono)
{
    Image fig(73, 41);
    // the springboard: a striped bed on a frame, held at both ends
    for (int i = 15; i < 58; ++i) {
        uint8_t c = ((i - 15) / 4) % 2 ? col::white : col::red;
        fig.set(i, 26, c);
        fig.set(i, 27, c);
        fig.set(i, 28, col::navy);
    }
    thickLine(fig, 20, 29, 18, 33, 0.9, col::darkGrey);
    thickLine(fig, 53, 29, 55, 33, 0.9, col::darkGrey);
    // red and blue suits: colours the backdrop round the ring does not use
    drawClown(fig, 0, 0, 8.5, +1, col::red, col::white, col::blue);
    drawClown(fig, 0, 0, 64.5, -1, col::blue, col::white, col::red);
    outline(fig, 0, 0, 73, 41, col::black);
    if (mono) {
        // An LCD clown is solid ink with the face left clear.
        for (int j = 0; j < 41; ++j)
            for (int i = 0; i < 73; ++i) {
                uint8_t& p = fig.px[size_t(j * 73 + i)];
                if (p != kKey) p = (p == col::white && j < 17) ? kKey : kBlack;
            }
    }
    sheet.blit(fig, 0, 0, 73, 41, x, y);
}

// A dust cloud kicked up beside a fallen acrobat; dir says which way it flies.
void drawDust(Image& sheet, int x, int y, int dir, bool mono)
{
    Image fig(21, 14);
    auto X = [&](double v) { return dir > 0 ? v : 21.0 - v; };
    const uint8_t puff = col::paleYellow, shade = col::tan;
    disc(fig, X(7), 9.5, 4.0, shade);
    disc(fig, X(12.5), 8.5, 3.4, shade);
    disc(fig, X(16.5), 10.5, 2.4, shade);
    disc(fig, X(6.5), 8.7, 3.3, puff);
    disc(fig, X(12), 7.8, 2.7, puff);
    disc(fig, X(16.2), 10, 1.7, puff);
    disc(fig, X(3), 4, 1.6, puff);
    disc(fig, X(9), 2.5, 1.4, puff);
    outline(fig, 0, 0, 21, 14, col::brown);
    if (mono) {
        // hollow rings, the way LCD puffs are printed
        Image ring(21, 14);
        for (int j = 0; j < 14; ++j)
            for (int i = 0; i < 21; ++i) {
                uint8_t p = fig.get(i, j);
                if (p == col::brown || p == col::tan) ring.set(i, j, kBlack);
            }
        fig = ring;
    }
    sheet.blit(fig, 0, 0, 21, 14, x, y);
}

} // namespace

void drawFigures(Image& sheet)
{
    for (int half = 0; half < 2; ++half) {
        bool mono = half == 0;
        int dy = mono ? 0 : 240;
        for (int lane = 0; lane < 3; ++lane) drawCatcher(sheet, 73 * lane, 84 + dy, mono);
        drawDust(sheet, 0, 151 + dy, -1, mono);
        drawDust(sheet, 21, 151 + dy, +1, mono);
    }
}

} // namespace assetgen
