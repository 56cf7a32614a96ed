// The tumbling acrobat: one small skeleton (head, torso, two arms, two legs)
// posed and turned a little further at each of the 23 path positions, so that
// lighting the positions one after another reads as one somersaulting flight.
#include "assetgen.h"
#include "preview.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Limb {
    double upper, lower; // directions in the body frame, degrees: 0 up, 90 right, 180 down
};

// The acrobat is seen from the front, like a cartwheeling figure on an LCD
// panel: arms and legs spread to both sides keep the silhouette readable.
struct Pose {
    double turn; // whole-body rotation, degrees clockwise (the way the flight turns)
    Limb armR, armL, legR, legL;
    bool standing; // feet rest on the cell's bottom edge instead of centring
};

// Body shapes that recur along the path, each turned further at every step.
struct Shape {
    Limb armR, armL, legR, legL;
};
constexpr Shape kReach{{38, 28}, {-38, -28}, {172, 176}, {188, 184}}; // stretched, arms up
constexpr Shape kStar{{62, 72}, {-62, -72}, {148, 152}, {212, 208}};  // spread-eagle
constexpr Shape kCross{{40, 45}, {-40, -45}, {160, 162}, {200, 198}}; // opening out
constexpr Shape kFrog{{55, 30}, {-55, -30}, {75, 175}, {-75, -175}};  // tucked: knees out, arms up
constexpr Shape kLand{{80, 60}, {-80, -60}, {140, 200}, {220, 160}};  // knees bent on the board

constexpr Pose pose(double turn, const Shape& s, bool standing = false)
{
    return {turn, s.armR, s.armL, s.legR, s.legL, standing};
}

// Index = path position. Rising after each bounce the body is stretched with
// the arms up; over the top it spreads or tucks and keeps turning clockwise;
// coming down it opens out feet first for the next bounce.
const Pose kPoses[23] = {
    {0, {45, 35}, {-45, -35}, {168, 170}, {192, 190}, true},   // 0 on the high deck, "ta-da"
    pose(45, kReach),                                          // 1 springs off, along the strut
    {0, {25, 15}, {-125, -235}, {165, 172}, {195, 188}, true}, // 2 on the low deck, waving
    pose(125, kFrog),                                          // 3 somersaults
    pose(300, kCross),                                         // 4 opens, feet first
    pose(0, kLand, true),                                      // 5 bounce, lane 0
    pose(8, kReach),                                           // 6 shoots up
    pose(35, kReach),                                          // 7 starts to turn
    pose(85, kStar),                                           // 8
    pose(170, kFrog),                                          // 9 over the top
    pose(240, kStar),                                          // 10
    pose(300, kCross),                                         // 11 opens
    pose(345, kReach),                                         // 12 feet first
    pose(0, kLand, true),                                      // 13 bounce, lane 1
    pose(10, kReach),                                          // 14 shoots up
    pose(80, kFrog),                                           // 15
    pose(180, kStar),                                          // 16 upside down at the top
    pose(260, kFrog),                                          // 17
    pose(330, kCross),                                         // 18 opens
    pose(0, kLand, true),                                      // 19 bounce, lane 2
    pose(15, kReach),                                          // 20 shoots up
    pose(100, {{50, 60}, {-50, -60}, {174, 176}, {186, 184}}), // 21 swoops over to the wagon
    {0, {40, 25}, {-40, -25}, {110, 190}, {250, 170}, true},   // 22 lands sitting, arms up
};

struct Pt {
    double x, y;
};

Pt along(Pt p, double deg, double len)
{
    double a = deg * kPi / 180.0;
    return {p.x + std::sin(a) * len, p.y - std::cos(a) * len};
}

double segDist(Pt p, Pt a, Pt b)
{
    double vx = b.x - a.x, vy = b.y - a.y;
    double wx = p.x - a.x, wy = p.y - a.y;
    double l2 = vx * vx + vy * vy;
    double t = l2 > 0 ? (wx * vx + wy * vy) / l2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    double dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
}

struct Part {
    Pt a, b;
    double radius;
    uint8_t colour;
};

// The posed body as stroked parts in body-frame units, before turning.
std::vector<Part> bodyParts(const Pose& p, bool mono)
{
    // Mono strokes are only a little heavier than colour ones, so that a
    // curled-up pose still shows gaps between head, arms and legs.
    const double limb = mono ? 1.15 : 1.05;
    const Pt hipR{1.3, 4}, hipL{-1.3, 4}, neck{0, -3}, pelvis{0, 4};
    const Pt shoulderR{2.0, -2.6}, shoulderL{-2.0, -2.6}, head{0, -8.4};
    std::vector<Part> parts;
    auto addLimb = [&](Pt root, Limb l, double len1, double len2, uint8_t c1, uint8_t c2) {
        Pt mid = along(root, l.upper, len1);
        Pt end = along(mid, l.lower, len2);
        parts.push_back({root, mid, limb, c1});
        parts.push_back({mid, end, limb, c2});
    };
    addLimb(hipR, p.legR, 6.0, 6.0, col::tights, col::tights);
    addLimb(hipL, p.legL, 6.0, 6.0, col::tights, col::tights);
    addLimb(shoulderR, p.armR, 4.8, 4.6, col::skin, col::skin);
    addLimb(shoulderL, p.armL, 4.8, 4.6, col::skin, col::skin);
    parts.push_back({neck, pelvis, mono ? 2.1 : 1.9, col::leotard});
    parts.push_back({head, head, mono ? 3.1 : 2.9, col::skin});
    return parts;
}

// Where a posed figure goes in its cell: how far its joints are drawn in and
// where its middle lies.
struct Placement {
    double scale, ox, oy;
};

// Pixels a figure must keep off, in cell coordinates: scenery ink and the
// pixels next to it. A standing figure may touch them with its lowest rows.
struct Keepout {
    std::vector<bool> near; // cellW * cellH
    bool standing = false;
};

constexpr int kContactRows = 3;

std::vector<Part> turned(const Pose& pose, bool mono, double scale)
{
    auto parts = bodyParts(pose, mono);
    const double a = pose.turn * kPi / 180.0, ca = std::cos(a), sa = std::sin(a);
    for (auto& part : parts) {
        part.a = {scale * (part.a.x * ca - part.a.y * sa), scale * (part.a.x * sa + part.a.y * ca)};
        part.b = {scale * (part.b.x * ca - part.b.y * sa), scale * (part.b.x * sa + part.b.y * ca)};
    }
    return parts;
}

struct Box {
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
};

Box boxOf(const std::vector<Part>& parts, double margin)
{
    Box b;
    for (const auto& part : parts)
        for (Pt q : {part.a, part.b}) {
            b.minX = std::fmin(b.minX, q.x - part.radius - margin);
            b.maxX = std::fmax(b.maxX, q.x + part.radius + margin);
            b.minY = std::fmin(b.minY, q.y - part.radius - margin);
            b.maxY = std::fmax(b.maxY, q.y + part.radius + margin);
        }
    return b;
}

// The figure's pixels at a placement (the key where it draws nothing).
Image rasterise(const Pose& pose, bool mono, const Placement& at, int cellW, int cellH)
{
    auto parts = turned(pose, mono, at.scale);
    const double a = pose.turn * kPi / 180.0;
    Image cell(cellW, cellH);
    for (int y = 0; y < cellH; ++y)
        for (int x = 0; x < cellW; ++x) {
            Pt p{x + 0.5 - at.ox, y + 0.5 - at.oy};
            uint8_t c = kKey;
            for (const auto& part : parts)
                if (segDist(p, part.a, part.b) <= part.radius) c = part.colour;
            if (c == kKey) continue;
            if (mono) c = kBlack;
            // hair on the top of the head (colour only)
            if (!mono) {
                const auto& headPart = parts.back();
                double hx = p.x - headPart.a.x, hy = p.y - headPart.a.y;
                double up = hx * std::sin(a) - hy * std::cos(a);
                if (hx * hx + hy * hy <= headPart.radius * headPart.radius && up > 0.6) c = col::hair;
            }
            cell.set(x, y, c);
        }
    if (!mono) outline(cell, 0, 0, cellW, cellH, col::black, false);
    return cell;
}

// True when the mono figure at `at`, moved by dx, dy, keeps off the keep-out.
bool keepsOff(const Image& mono, int dx, int dy, const Keepout& keep)
{
    int bottom = -1;
    for (int y = 0; y < mono.h; ++y)
        for (int x = 0; x < mono.w; ++x)
            if (mono.get(x, y) != kKey) bottom = y;
    for (int y = 0; y < mono.h; ++y)
        for (int x = 0; x < mono.w; ++x) {
            if (mono.get(x, y) == kKey) continue;
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= mono.w || ny >= mono.h) return false;
            if (!keep.near[size_t(ny * mono.w + nx)]) continue;
            if (!keep.standing || y <= bottom - kContactRows) return false;
        }
    return true;
}

// The largest placement (joints drawn in no more than needed) at which both
// the mono figure and the colour one with its outline fit the cell and the
// mono figure keeps off the scenery; as near the middle (or, standing, the
// cell's floor) as it can be.
Placement place(const Pose& pose, int cellW, int cellH, const Keepout* keep)
{
    Placement at{1.0, 0, 0};
    for (int tries = 0; tries < 40; ++tries, at.scale *= 0.97) {
        Box m = boxOf(turned(pose, true, at.scale), 0.0), c = boxOf(turned(pose, false, at.scale), 1.0);
        Box b{std::fmin(m.minX, c.minX), std::fmax(m.maxX, c.maxX), std::fmin(m.minY, c.minY),
              std::fmax(m.maxY, c.maxY)};
        if (b.maxX - b.minX > cellW || b.maxY - b.minY > cellH) continue;
        at.ox = cellW / 2.0 - (b.minX + b.maxX) / 2.0;
        at.oy = pose.standing ? cellH - b.maxY - 0.01 : cellH / 2.0 - (b.minY + b.maxY) / 2.0;
        if (!keep) return at;
        // whole-pixel moves that keep the figure in the cell, nearest first
        const int left = int(std::floor(b.minX + at.ox)), right = int(std::floor(cellW - (b.maxX + at.ox)));
        const int up = int(std::floor(b.minY + at.oy)), down = int(std::floor(cellH - (b.maxY + at.oy)));
        const Image mono = rasterise(pose, true, at, cellW, cellH);
        int best = -1, bestDx = 0, bestDy = 0;
        for (int dy = -up; dy <= (pose.standing ? 0 : down); ++dy)
            for (int dx = -left; dx <= right; ++dx) {
                const int cost = pose.standing ? dy * dy * 4 + dx * dx : dx * dx + dy * dy;
                if (best >= 0 && cost >= best) continue;
                if (keepsOff(mono, dx, dy, *keep)) best = cost, bestDx = dx, bestDy = dy;
            }
        if (best >= 0) {
            at.ox += bestDx;
            at.oy += bestDy;
            return at;
        }
    }
    std::fprintf(stderr, "assetgen: a pose does not fit its cell\n");
    std::exit(1);
}

void drawPose(Image& sheet, int cellX, int cellY, int cellW, int cellH, const Pose& pose, bool mono,
              const Keepout* keep = nullptr)
{
    const Image cell = rasterise(pose, mono, place(pose, cellW, cellH, keep), cellW, cellH);
    sheet.blit(cell, 0, 0, cellW, cellH, cellX, cellY);
}

// The keep-out of the path cell at screen position x, y: the mono scenery's
// ink, the black round the window included, and the pixels next to it.
Keepout keepoutAt(const Image& scenery, int x, int y, bool standing)
{
    Keepout k;
    k.standing = standing;
    k.near.assign(26 * 28, false);
    for (int j = 0; j < 28; ++j)
        for (int i = 0; i < 26; ++i)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (scenery.get(x + i + dx, y + j + dy) == kBlack) k.near[size_t(j * 26 + i)] = true;
    return k;
}

} // namespace

void drawAcrobats(Image& sheet)
{
    // Every pose keeps clear of the printed scenery round its place on the
    // screen; the decks and the wagon only touch the feet standing on them.
    const Image scenery = composeMono(sheet, false);
    for (int k = 0; k < 23; ++k) {
        int x = 26 * (k % 8), y = 28 * (k / 8);
        const Keepout keep = keepoutAt(scenery, kPathScreen[k][0], kPathScreen[k][1], kPoses[k].standing);
        drawPose(sheet, x, y, 26, 28, kPoses[k], true, &keep);
        drawPose(sheet, x, y + 240, 26, 28, kPoses[k], false, &keep);
    }
    // Sat down hard on the ring floor after a miss, seen from the front: legs
    // splayed out to both sides, hands propped on the floor, head tilted,
    // stars circling over it; one slightly different per lane.
    const Pose sprawl[3] = {
        {-8, {115, 160}, {-115, -160}, {125, 95}, {-125, -95}, true},
        {8, {60, 25}, {-115, -160}, {125, 95}, {-125, -95}, true},
        {-5, {115, 160}, {-60, -25}, {125, 95}, {-125, -95}, true},
    };
    const char* sparkle[5] = {"..#..", ".###.", "#####", ".###.", "..#.."};
    for (int lane = 0; lane < 3; ++lane)
        for (int half = 0; half < 2; ++half) {
            Image cell(25, 26);
            drawPose(cell, 0, 7, 25, 19, sprawl[lane], half == 0);
            // two sparkles over the head, placed a little differently per lane
            const int sx[2] = {3 + lane, 15 + lane}, sy[2] = {lane % 2, 1 - lane % 2};
            for (int k = 0; k < 2; ++k)
                for (int j = 0; j < 5; ++j)
                    for (int i = 0; i < 5; ++i)
                        if (sparkle[j][i] == '#') cell.set(sx[k] + i, sy[k] + j, half == 0 ? kBlack : col::yellow);
            if (half == 1) outline(cell, 0, 0, 25, 7, col::black, false);
            sheet.blit(cell, 0, 0, 25, 26, 25 * lane, 125 + 240 * half);
        }
    // The miss marker: a little acrobat standing dazed, arms hanging.
    const Pose dazed{0, {150, 175}, {-150, -175}, {170, 176}, {190, 184}, true};
    drawPose(sheet, 182, 56, 19, 25, dazed, true);
    drawPose(sheet, 182, 56 + 240, 19, 25, dazed, false);
}

} // namespace assetgen
