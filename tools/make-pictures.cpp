// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the game's two pictures, the fly and the splat, and writes them as
// 79 x 90 pixel, 24-bit uncompressed bitmaps. Run it to remake the files:
//     thok-make-pictures window/pictures
// and add --shares to print each colour's share of the pixels, to check a
// change against the shares the pictures keep.
// Every shape is made of a few primitives on a pixel grid, so a change to
// the drawing is a change to a number here.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int width = 79;
constexpr int height = 90;

struct Colour {
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
    friend bool operator==(const Colour &, const Colour &) = default;
};

constexpr Colour white { 255, 255, 255 };
constexpr Colour black { 0, 0, 0 };
constexpr Colour crimson { 215, 1, 56 };

class Canvas {
public:
    Colour at(int x, int y) const { return inside(x, y) ? pixels_[index(x, y)] : white; }
    void set(int x, int y, Colour colour)
    {
        if (inside(x, y))
            pixels_[index(x, y)] = colour;
    }
    static bool inside(int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; }

    // Every pixel whose centre lies within the ellipse.
    void ellipse(double cx, double cy, double rx, double ry, Colour colour)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double dx = (x - cx) / rx;
                const double dy = (y - cy) / ry;
                if (dx * dx + dy * dy <= 1.0)
                    set(x, y, colour);
            }
    }

    // A straight stroke with round ends.
    void line(double x0, double y0, double x1, double y1, double thickness, Colour colour)
    {
        const double length2 = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
        const double radius = thickness / 2.0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double t = length2 > 0 ? ((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) / length2 : 0.0;
                t = std::fmax(0.0, std::fmin(1.0, t));
                const double px = x0 + t * (x1 - x0) - x;
                const double py = y0 + t * (y1 - y0) - y;
                if (px * px + py * py <= radius * radius)
                    set(x, y, colour);
            }
    }

    // Columns [left, right] of one row.
    void span(int y, int left, int right, Colour colour)
    {
        for (int x = left; x <= right; ++x)
            set(x, y, colour);
    }

    // Copies the left half onto the right one, about the line between
    // columns 39 and 40.
    void mirrorLeftHalf()
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 40; ++x)
                set(width - x, y, at(x, y));
    }

    std::vector<std::uint8_t> bitmap() const;

private:
    static std::size_t index(int x, int y) { return static_cast<std::size_t>(y * width + x); }
    std::array<Colour, width * height> pixels_ {};
};

void put16(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::vector<std::uint8_t> Canvas::bitmap() const
{
    constexpr std::uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    constexpr std::uint32_t imageBytes = rowBytes * height;
    constexpr std::uint32_t offset = 14 + 40;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + imageBytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, width);
    put32(out, height);  // positive: bottom row first
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);  // no compression
    put32(out, imageBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Colour c = at(x, y);
            out.push_back(c.blue);
            out.push_back(c.green);
            out.push_back(c.red);
        }
        for (std::uint32_t pad = width * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

// ---------------------------------------------------------------------------
// The fly, seen from above, head up. The left half is drawn and mirrored;
// a few strokes of the right half differ, as a hand-drawn fly would.

void drawFlyLeftHalf(Canvas &fly)
{
    // Antenna: from the top of the head up and out to its tip at row 1.
    fly.line(38.5, 11, 33, 2.5, 1.6, black);

    // Head: bands across its top and bottom, a ring eye at the side, white between.
    fly.span(12, 33, 39, black);
    fly.span(13, 31, 39, black);
    fly.span(21, 31, 39, black);
    fly.span(22, 33, 39, black);
    fly.ellipse(33.0, 17.0, 4.3, 3.7, black);
    fly.set(32, 17, white);
    fly.set(33, 17, white);
    fly.line(29.5, 15, 29.5, 19, 1.2, black);

    // Thorax: a thick ring with white inside, crossed by two bands.
    fly.ellipse(40.0, 30.5, 12.4, 8.3, black);
    fly.ellipse(40.0, 31.0, 9.3, 5.3, white);
    fly.span(29, 33, 39, black);
    fly.span(33, 33, 39, black);

    // Front leg: from the thorax's upper corner up and out to row 8.
    fly.line(30, 25, 22, 15, 3.0, black);
    fly.line(22, 15, 16.5, 8.5, 2.8, black);

    // Middle leg: from the lower thorax out, then up to a flat foot.
    fly.line(29, 33, 19, 30, 3.0, black);
    fly.line(19, 30, 15.5, 24.5, 3.0, black);
    fly.line(8, 23.5, 15, 23.5, 2.0, black);

    // Wing: the outer edge runs from the thorax down and out, and splits;
    // the inner branch bends back to the abdomen, the outer one is the hind leg.
    fly.line(32, 36, 17, 62, 3.8, black);
    fly.line(17, 62, 15.5, 70, 3.8, black);
    fly.line(15.5, 70, 22, 77, 3.8, black);
    fly.line(22, 77, 32, 77, 3.8, black);
    fly.line(17, 62, 6, 73, 3.4, black);
    fly.line(6, 73, 3.5, 76.5, 3.0, black);
    fly.span(77, 1, 4, black);
    fly.span(78, 1, 3, black);
}

void drawAbdomen(Canvas &fly)
{
    // Half-widths at given rows, joined by straight lines: 16 pixels wide
    // under the thorax, 30 at row 74, 18 where the wings meet it, 4 at the tip.
    struct Width {
        int row;
        double half;
    };
    constexpr std::array<Width, 5> outline { { { 39, 8 }, { 74, 15 }, { 75, 9 }, { 79, 9 }, { 88, 2 } } };
    for (std::size_t i = 1; i < outline.size(); ++i) {
        const Width a = outline[i - 1];
        const Width b = outline[i];
        for (int y = a.row; y <= b.row; ++y) {
            const double half = a.half + (b.half - a.half) * (y - a.row) / double(b.row - a.row);
            fly.span(y, static_cast<int>(std::lround(39.5 - half + 0.5)),
                static_cast<int>(std::lround(39.5 + half - 0.5)), black);
        }
    }
}

Canvas drawFly()
{
    Canvas fly;
    drawFlyLeftHalf(fly);
    fly.mirrorLeftHalf();
    drawAbdomen(fly);
    // The right antenna and front leg reach one column further out.
    fly.line(41, 11, 47, 2.5, 1.6, black);
    // The antennae end in single pixels at row 1.
    fly.span(1, 0, width - 1, white);
    fly.set(32, 1, black);
    fly.set(48, 1, black);
    fly.line(57, 15, 63.5, 8.5, 2.8, black);
    // Only the right hind foot touches the edge: two pixels of column 78.
    for (int y = 0; y < height; ++y)
        fly.set(78, y, y == 77 || y == 78 ? black : white);
    for (int x = 0; x < width; ++x) {
        fly.set(x, 0, white);
        fly.set(x, 89, white);
    }
    for (int y = 0; y < height; ++y)
        fly.set(0, y, white);
    return fly;
}

// ---------------------------------------------------------------------------
// The splat: the fly squashed flat into one crimson blot with ragged lobes,
// black spots with dark rims, a soft grey edge and two antenna hooks.

// A repeatable value in [0, 1) for a pixel, for ragged edges.
double grain(int x, int y, int salt)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u
        + static_cast<std::uint32_t>(salt) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65536.0;
}

struct Lobe {
    double x0, y0, x1, y1;  // from the middle to the tip
    double base, tip;  // thickness at each end
};

// Thickness along a lobe shrinks from its base to its tip.
void drawLobe(Canvas &canvas, const Lobe &lobe)
{
    constexpr int steps = 60;
    for (int i = 0; i <= steps; ++i) {
        const double t = i / double(steps);
        const double x = lobe.x0 + (lobe.x1 - lobe.x0) * t;
        const double y = lobe.y0 + (lobe.y1 - lobe.y0) * t;
        const double thickness = lobe.base + (lobe.tip - lobe.base) * t;
        canvas.line(x, y, x, y, thickness, crimson);
    }
}

struct Spot {
    double cx, cy, rx, ry;
};

constexpr Colour rimCrimson { 149, 0, 38 };
constexpr int rimShades = 17;

Colour darkCrimson(int shade)
{
    // The rim's lightest colour darkened in even steps toward black, red and
    // blue together, so that every shade keeps its quarter of blue.
    const auto darkened = [shade](std::uint8_t level) {
        return static_cast<std::uint8_t>(std::lround(double(level) * (rimShades - shade) / rimShades));
    };
    return { darkened(rimCrimson.red), 0, darkened(rimCrimson.blue) };
}

Colour grey(int shade)
{
    // Eight shades from 177 down to 28.
    const auto level = static_cast<std::uint8_t>(std::lround(177 - shade * (177 - 28) / 7.0));
    return { level, level, level };
}

// Crimson left apart from the blot by the ragged edge or a spot turns white:
// the blot is all of one piece.
void keepLargestCrimsonPiece(Canvas &splat)
{
    std::array<int, width * height> piece {};
    std::vector<int> sizes { 0 };
    for (int start = 0; start < width * height; ++start) {
        if (piece[start] || splat.at(start % width, start / width) != crimson)
            continue;
        const int label = static_cast<int>(sizes.size());
        sizes.push_back(0);
        std::vector<int> todo { start };
        piece[start] = label;
        while (!todo.empty()) {
            const int at = todo.back();
            todo.pop_back();
            ++sizes[label];
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = at % width + dx;
                    const int y = at / width + dy;
                    if (Canvas::inside(x, y) && !piece[y * width + x] && splat.at(x, y) == crimson) {
                        piece[y * width + x] = label;
                        todo.push_back(y * width + x);
                    }
                }
        }
    }
    const auto largest = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    for (int at = 0; at < width * height; ++at)
        if (piece[at] && piece[at] != largest)
            splat.set(at % width, at / width, white);
}

// Crimson pixels in the 3 x 3 square around a pixel, the pixel included.
int crimsonAround(const Canvas &canvas, int x, int y)
{
    int around = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            around += canvas.at(x + dx, y + dy) == crimson;
    return around;
}

// A round blot with lobes spread out from its middle in every direction.
void drawBlot(Canvas &splat)
{
    splat.ellipse(40, 47, 30, 30, crimson);
    constexpr std::array<Lobe, 9> lobes { {
        { 39.5, 40, 39.5, -4, 16, 8 },  // straight up, through the top edge
        { 47, 55, 48, 96, 26, 24 },  // the longest, through the bottom edge
        { 34, 55, 22, 86, 22, 10 },  // down and left
        { 28, 50, 4, 68, 19, 9 },  // left and down
        { 28, 42, 2, 36, 18, 8 },  // left
        { 32, 36, 14, 12, 19, 8 },  // up and left
        { 48, 36, 64, 10, 19, 8 },  // up and right
        { 52, 42, 76, 36, 18, 8 },  // right
        { 54, 52, 72, 62, 19, 9 },  // right and down
    } };
    for (const Lobe &lobe : lobes)
        drawLobe(splat, lobe);
}

// Nibbles the outline and lets a little grow out.
void raggedEdge(Canvas &splat)
{
    for (int pass = 0; pass < 2; ++pass) {
        const Canvas before = splat;
        for (int y = 1; y < height - 1; ++y)
            for (int x = 1; x < width - 1; ++x) {
                const int around = crimsonAround(before, x, y);
                const double g = grain(x, y, pass);
                if (before.at(x, y) == crimson && around <= 6 && g < 0.22)
                    splat.set(x, y, white);
                else if (before.at(x, y) == white && around >= 4 && g < 0.35)
                    splat.set(x, y, crimson);
            }
    }
}

// Two thin tendrils at the lower right, drawn after the edge is made ragged
// so that they stay whole; the second reaches the right edge.
void drawTendrils(Canvas &splat)
{
    drawLobe(splat, { 55, 60, 70, 76, 5, 2.6 });
    drawLobe(splat, { 56, 62, 79.5, 77.5, 4, 2.6 });
}

// A few white holes between lobes.
void punchHoles(Canvas &splat)
{
    for (const auto &[x, y] : std::array<std::pair<int, int>, 5> {
             { { 30, 59 }, { 50, 33 }, { 57, 50 }, { 25, 45 }, { 44, 68 } } }) {
        splat.set(x, y, white);
        splat.set(x + 1, y, white);
        splat.set(x, y + 1, white);
    }
}

// The picture's edges: the blot touches them only here.
void setExactEdges(Canvas &splat)
{
    for (int x = 0; x < width; ++x) {
        splat.set(x, 0, x >= 36 && x <= 43 ? crimson : white);
        splat.set(x, 89, x >= 36 && x <= 59 ? crimson : white);
    }
    for (int y = 0; y < height; ++y) {
        splat.set(0, y, white);
        splat.set(78, y, y == 77 || y == 78 ? crimson : white);
    }
}

// A soft grey edge along much of the outline, next to the white.
void greyEdge(Canvas &splat)
{
    Canvas outlined = splat;
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < 78; ++x) {
            if (splat.at(x, y) != crimson)
                continue;
            const bool edge = splat.at(x - 1, y) == white || splat.at(x + 1, y) == white
                || splat.at(x, y - 1) == white || splat.at(x, y + 1) == white;
            // Thin tips and tendrils keep their crimson.
            if (edge && crimsonAround(splat, x, y) >= 5 && grain(x, y, 7) < 0.66)
                outlined.set(x, y, grey(static_cast<int>(grain(x, y, 8) * 8)));
        }
    splat = outlined;
}

constexpr double rimWidth = 1.4;

// The rim's shade at a depth into it, from 0 at the black to 1 at the crimson:
// deeper is darker, and the grain spreads the shades out.
Colour rimShade(double depth, int x, int y)
{
    const double s = (1.0 - depth) * 14.0 + grain(x, y, 11) * 3.0;
    return darkCrimson(std::min(rimShades - 1, std::max(0, static_cast<int>(s))));
}

// Eleven round or oval spots, each black with a dark crimson rim.
void drawSpots(Canvas &splat)
{
    constexpr std::array<Spot, 11> spots { {
        { 33, 30, 2.4, 2.2 },
        { 47, 27, 2.2, 2.2 },
        { 40, 18, 2.1, 2.0 },
        { 53, 46, 4.0, 3.0 },
        { 29, 47, 2.8, 2.4 },
        { 45, 57, 3.0, 2.6 },
        { 56, 65, 2.4, 2.2 },
        { 37, 70, 2.8, 2.4 },
        { 50, 79, 3.2, 2.6 },
        { 21, 38, 2.1, 2.0 },
        { 61, 37, 2.1, 2.0 },
    } };
    for (const Spot &spot : spots) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double dx = (x - spot.cx) / spot.rx;
                const double dy = (y - spot.cy) / spot.ry;
                const double d = std::sqrt(dx * dx + dy * dy);
                const double outer = 1.0 + rimWidth / std::min(spot.rx, spot.ry);
                if (d <= 1.0)
                    splat.set(x, y, black);
                else if (d <= outer)
                    splat.set(x, y, rimShade((d - 1.0) / (outer - 1.0), x, y));
            }
    }
}

// The twelfth spot, a streak from the lower left up to the middle of the
// blot, thickest halfway along.
void drawStreak(Canvas &splat)
{
    constexpr double sx0 = 12, sy0 = 58, sx1 = 41, sy1 = 43;
    const double length = std::hypot(sx1 - sx0, sy1 - sy0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double t = ((x - sx0) * (sx1 - sx0) + (y - sy0) * (sy1 - sy0)) / (length * length);
            t = std::fmax(0.0, std::fmin(1.0, t));
            const double half = 0.8 + 2.7 * std::sin(t * std::numbers::pi);  // up to 9 thick
            const double d = std::hypot(sx0 + t * (sx1 - sx0) - x, sy0 + t * (sy1 - sy0) - y);
            if (d <= half)
                splat.set(x, y, black);
            else if (d <= half + rimWidth)
                splat.set(x, y, rimShade((d - half) / rimWidth, x, y));
        }
}

// The antenna hooks at the top, either side of the top lobe.
void drawAntennaHooks(Canvas &splat)
{
    for (const int x : { 32, 47 }) {
        splat.set(x, 1, black);
        splat.set(x + 1, 1, black);
        splat.set(x == 32 ? x : x + 1, 2, black);
        splat.set(x == 32 ? x : x + 1, 3, black);
    }
}

Canvas drawSplat()
{
    Canvas splat;
    drawBlot(splat);
    raggedEdge(splat);
    drawTendrils(splat);
    punchHoles(splat);
    setExactEdges(splat);
    greyEdge(splat);
    drawSpots(splat);
    drawStreak(splat);
    keepLargestCrimsonPiece(splat);
    drawAntennaHooks(splat);
    return splat;
}

bool write(const std::string &path, const Canvas &canvas)
{
    const std::vector<std::uint8_t> bytes = canvas.bitmap();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void printShares(const char *name, const Canvas &canvas)
{
    std::vector<std::pair<Colour, int>> counts;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Colour c = canvas.at(x, y);
            bool found = false;
            for (auto &[colour, count] : counts)
                if (colour == c) {
                    ++count;
                    found = true;
                }
            if (!found)
                counts.push_back({ c, 1 });
        }
    std::printf("%s: %zu colours\n", name, counts.size());
    for (const auto &[colour, count] : counts)
        std::printf("  %3d %3d %3d  %5.1f%%\n", colour.red, colour.green, colour.blue,
            100.0 * count / (width * height));
}

}  // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool shares = arguments.size() == 2 && arguments[1] == "--shares";
    if (arguments.size() != (shares ? 2u : 1u)) {
        std::fprintf(stderr, "usage: thok-make-pictures <folder> [--shares]\n");
        return 2;
    }
    const std::string &folder = arguments[0];
    const Canvas fly = drawFly();
    const Canvas splat = drawSplat();
    if (shares) {
        printShares("fly", fly);
        printShares("splat", splat);
    }
    if (!write(folder + "/fly.bmp", fly) || !write(folder + "/splat.bmp", splat)) {
        std::fprintf(stderr, "cannot write the pictures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
