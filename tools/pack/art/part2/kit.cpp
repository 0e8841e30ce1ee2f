/*
 * Builds pictures from fixed-point values in which 65536 stands for one. Noise flows upward:
 * hash32 gives values at lattice corners, tileNoise blends them with smoothStep and mix, and
 * tileFractal stacks several such layers. Text flows from the glyph table through findGlyph to
 * glyphDot, which the width functions and strokeDistance query dot by dot, so they agree on what a
 * character looks like. The sine table is the one piece of lasting state, built on the first sin16
 * call; no other call order is needed.
 */
#include "tools/pack/art/part2/kit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pack::art::part2 {
namespace {

// Quarter-wave sine by its Taylor series: only + - * /, so exactly reproducible.
std::array<int32_t, 4096> buildSineTable() {
    std::array<int32_t, 4096> table{};
    constexpr double Pi = 3.14159265358979323846;
    for (int a = 0; a < 4096; ++a) {
        int q = a & 1023;
        const int quadrant = a >> 10;
        // Odd quadrants run the quarter wave backwards. Entry 1024 gives q = 1024, not 0, so the
        // peak is exactly a quarter turn and stores 65536.
        if (quadrant & 1) q = 1024 - q;
        const double x = Pi / 2.0 * q / 1024.0;
        double term = x, sum = x;
        // Eleven more terms reach x^23 / 23!, far below the 1/65536 step even at x = Pi / 2.
        for (int n = 1; n < 12; ++n) {
            term = -term * x * x / double((2 * n) * (2 * n + 1));
            sum += term;
        }
        int32_t v = int32_t(std::floor(sum * 65536.0 + 0.5));
        // Negating after rounding makes the second half an exact mirror of the first; rounding a
        // negative sum could differ at ties.
        if (quadrant >= 2) v = -v;
        table[size_t(a)] = v;
    }
    return table;
}

// The first string of a row is its character, the other seven are dot rows from top to bottom.
// Each dot row needs five characters because glyphDot indexes columns 0 to 4 directly. Narrow
// glyphs must start at column 0, since glyphWidth counts any empty columns on the left as used.
constexpr const char* Glyphs[][8] = {
    {"A", ".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},
    {"B", "####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."},
    {"C", ".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."},
    {"D", "####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},
    {"E", "#####", "#....", "#....", "####.", "#....", "#....", "#####"},
    {"F", "#####", "#....", "#....", "####.", "#....", "#....", "#...."},
    {"G", ".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."},
    {"H", "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},
    {"I", "###..", ".#...", ".#...", ".#...", ".#...", ".#...", "###.."},
    {"J", "..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."},
    {"K", "#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},
    {"L", "#....", "#....", "#....", "#....", "#....", "#....", "#####"},
    {"M", "#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"},
    {"N", "#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"},
    {"O", ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"P", "####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},
    {"Q", ".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"},
    {"R", "####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},
    {"S", ".####", "#....", "#....", ".###.", "....#", "....#", "####."},
    {"T", "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},
    {"U", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"V", "#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."},
    {"W", "#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."},
    {"X", "#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"},
    {"Y", "#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},
    {"Z", "#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"},
    {"0", ".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"1", ".#...", "##...", ".#...", ".#...", ".#...", ".#...", "###.."},
    {"2", ".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"3", "####.", "....#", "....#", ".###.", "....#", "....#", "####."},
    {"4", "...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"5", "#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {"6", "..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},
    {"7", "#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {"8", ".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {"9", ".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},
    {"@", ".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".####"},
    {".", ".....", ".....", ".....", ".....", ".....", ".....", "#...."},
    {",", ".....", ".....", ".....", ".....", ".....", ".#...", "#...."},
    {"-", ".....", ".....", ".....", "###..", ".....", ".....", "....."},
    {":", ".....", ".....", "#....", ".....", ".....", "#....", "....."},
    {"!", "#....", "#....", "#....", "#....", "#....", ".....", "#...."},
    {"'", "#....", "#....", ".....", ".....", ".....", ".....", "....."},
    {"/", "....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."},
    {"&", ".##..", "#..#.", ".##..", ".#...", "#.#.#", "#..#.", ".##.#"},
    {"+", ".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."},
    {" ", ".....", ".....", ".....", ".....", ".....", ".....", "....."},
};

// The result skips the key string, so result[0] is the top dot row. A character without a glyph
// gives nullptr, which glyphDot turns into blank dots.
const char* const* findGlyph(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const auto& g : Glyphs)
        if (g[0][0] == c) return g + 1;
    return nullptr;
}

// Squared distance, in (1/16 pixel)^2, from p to the segment a-b (all in 1/16 pixel).
int64_t segmentDistance2(int64_t px, int64_t py, int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    const int64_t dx = bx - ax, dy = by - ay;
    const int64_t len2 = dx * dx + dy * dy;
    int64_t qx = ax, qy = ay;
    // A zero-length segment, used for lone dots, keeps a as its nearest point and avoids dividing
    // by zero.
    if (len2 > 0) {
        int64_t t = (px - ax) * dx + (py - ay) * dy;  // projection, scaled by len2
        // Clamping keeps the nearest point between the ends, which gives strokes round caps. For a
        // = (0, 0), b = (32, 0), p = (40, 8), t falls from 1280 to 1024, the nearest point is b
        // and the result is 64 + 64 = 128.
        t = std::clamp<int64_t>(t, 0, len2);
        qx = ax + dx * t / len2;
        qy = ay + dy * t / len2;
    }
    return (px - qx) * (px - qx) + (py - qy) * (py - qy);
}

}  // namespace

int32_t sin16(int32_t angle) {
    static const std::array<int32_t, 4096> table = buildSineTable();
    // The mask wraps negative angles too: -1024 becomes 3072, whose entry is -65536.
    return table[size_t(angle & 4095)];
}

uint32_t isqrt(uint64_t value) {
    // A double cannot hold every integer above 2^53, so the first guess may be slightly off. The
    // loops settle it provided (r + 1) squared fits in 64 bits.
    uint64_t r = uint64_t(std::sqrt(double(value)));  // correctly rounded, then made exact
    while (r * r > value) --r;
    while ((r + 1) * (r + 1) <= value) ++r;
    return uint32_t(r);
}

// Unsigned overflow is intended here. Changing a constant or shift changes all noise built on it.
// All-zero input hashes to 0.
uint32_t hash32(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

int32_t mix(int32_t a, int32_t b, int32_t t) {
    t = std::clamp(t, 0, 65536);
    // The product needs 64 bits. At t = 65536 the result is exactly b; in between, the division
    // truncates towards zero.
    return int32_t(a + (int64_t(b) - a) * t / 65536);
}

int32_t smoothStep(int32_t edge0, int32_t edge1, int32_t x) {
    if (x <= edge0) return 0;
    if (x >= edge1) return 65536;
    // Getting here means edge0 < x < edge1, so the divisor is positive; equal edges act as a hard
    // step. With edges 0 and 32 and x = 8, t is 16384 and the result 10240.
    const int64_t t = (int64_t(x) - edge0) * 65536 / (int64_t(edge1) - edge0);
    return int32_t(t * t / 65536 * (3 * 65536 - 2 * t) / 65536);
}

int32_t tileNoise(int32_t x, int32_t y, int32_t cell, int32_t period, uint32_t seed) {
    const int32_t span = cell * period;
    // The second remainder brings negative coordinates into 0..span - 1: with span 256, -1 becomes
    // 255. Both cell and period must be positive.
    x = ((x % span) + span) % span;
    y = ((y % span) + span) % span;
    const int32_t ix = x / cell, iy = y / cell;
    const int32_t fx = smoothStep(0, cell, x - ix * cell), fy = smoothStep(0, cell, y - iy * cell);
    auto at = [&](int32_t cx, int32_t cy) {
        // The corner after the last cell wraps to lattice index 0, which makes opposite edges of
        // the tile meet without a seam.
        return int32_t(hash32(uint32_t(cx % period), uint32_t(cy % period), seed) & 0xFFFF);
    };
    const int32_t top = mix(at(ix, iy), at(ix + 1, iy), fx);
    const int32_t bottom = mix(at(ix, iy + 1), at(ix + 1, iy + 1), fx);
    return mix(top, bottom, fy);
}

int32_t tileFractal(int32_t x, int32_t y, int32_t cell, int32_t period, int octaves, uint32_t seed) {
    int64_t sum = 0, weight = 0;
    int32_t w = 256;
    for (int o = 0; o < octaves && cell >= 1; ++o) {
        sum += int64_t(tileNoise(x, y, cell, period, seed + uint32_t(o) * 7919u)) * w;
        weight += w;
        w /= 2;
        cell /= 2;
        // Doubling the period offsets halving the cell, so the layers share one tile size: 32 x 8,
        // 16 x 16 and 8 x 32 all span 256. An odd cell loses its remainder when halved and breaks
        // this.
        period *= 2;
    }
    // Dividing by the summed weights keeps the result in the range of one layer. If no layer ran,
    // the middle value is returned.
    return weight ? int32_t(sum / weight) : 32768;
}

int bayer8(int x, int y) {
    static constexpr uint8_t M[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
        {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    // The masks repeat the matrix in both directions, negative coordinates included.
    return M[y & 7][x & 7];
}

void paletteGradient(Image& image, int first, int last, std::initializer_list<Rgb> stops) {
    const std::vector<Rgb> s(stops);
    const int segments = int(s.size()) - 1;
    for (int i = first; i <= last; ++i) {
        // A single stop or a one-entry range takes the first stop, which also avoids dividing by
        // zero below. The list must hold at least one stop.
        if (segments <= 0 || last == first) {
            image.setColour(i, uint8_t(s[0].r), uint8_t(s[0].g), uint8_t(s[0].b));
            continue;
        }
        const int64_t pos = int64_t(i - first) * segments * 65536 / (last - first);
        // At i == last, pos / 65536 equals segments; the limit keeps seg + 1 inside the list and
        // leaves t = 65536, so the last stop is hit exactly. With five stops over 0..63, entry 32
        // has pos 133152, giving seg 2 and t 2080.
        const int seg = std::min(int(pos / 65536), segments - 1);
        const int32_t t = int32_t(pos - int64_t(seg) * 65536);
        const Rgb& a = s[size_t(seg)];
        const Rgb& b = s[size_t(seg) + 1];
        image.setColour(i, uint8_t(std::clamp(mix(a.r, b.r, t), 0, 255)), uint8_t(std::clamp(mix(a.g, b.g, t), 0, 255)),
                        uint8_t(std::clamp(mix(a.b, b.b, t), 0, 255)));
    }
}

Rgb paletteColour(const Image& image, int index) {
    // The palette is read as three consecutive bytes per colour, and the index wraps at 256.
    const size_t i = size_t(index & 255) * 3;
    return {image.palette[i], image.palette[i + 1], image.palette[i + 2]};
}

bool glyphDot(char c, int column, int row) {
    const char* const* g = findGlyph(c);
    // Out-of-range positions count as empty, so strokeDistance can probe neighbours beyond the
    // glyph's edges without its own checks.
    if (!g || column < 0 || column >= 5 || row < 0 || row >= 7) return false;
    return g[row][column] == '#';
}

int glyphWidth(char c) {
    // A space has no dots to measure, so its width is fixed here.
    if (c == ' ') return 3;
    int used = 0;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (glyphDot(c, col, row)) used = std::max(used, col + 1);
    return used;
}

int textWidth(std::string_view text) {
    int w = 0;
    for (char c : text) w += glyphWidth(c) + 1;
    // Removes the gap added after the last glyph: "A1" is 5 + 1 + 3 + 1 - 1 = 9. An unknown
    // character still adds one column.
    return w > 0 ? w - 1 : 0;
}

int strokeTextWidth(std::string_view text, int pitch) {
    int w = 0;
    for (char c : text) w += glyphWidth(c) + 1;
    // Subtracts the trailing gap and one more, because n columns lie n - 1 pitches apart. "A1" at
    // pitch 32 gives 8 * 32 / 16 = 16 pixels. Slant is not included.
    return w > 1 ? (w - 2) * pitch / 16 : 0;
}

std::vector<int32_t> strokeDistance(int width, int height, std::string_view text, const StrokeLayout& layout,
                                    int32_t cap) {
    // Pixels that no stroke comes within cap of keep this starting value.
    std::vector<int32_t> dist(size_t(width) * height, cap);
    const int64_t cap2 = int64_t(cap) * cap;
    auto dotPos = [&](int pen, int col, int row, int64_t& x, int64_t& y) {
        // Row 6 is the baseline and stays unshifted; row 0 moves by six slants.
        x = int64_t(layout.x) * 16 + int64_t(pen + col) * layout.pitch + int64_t(6 - row) * layout.slant;
        y = int64_t(layout.y) * 16 + int64_t(row) * layout.pitch;
    };
    auto stroke = [&](int pen, int c0, int r0, int c1, int r1) {
        int64_t ax, ay, bx, by;
        dotPos(pen, c0, r0, ax, ay);
        dotPos(pen, c1, r1, bx, by);
        // The box covers the stroke plus cap, with a spare pixel for the rounding of the division,
        // and is clipped to the picture so the writes below stay in bounds.
        const int x0 = int(std::max<int64_t>(0, (std::min(ax, bx) - cap) / 16 - 1));
        const int x1 = int(std::min<int64_t>(width - 1, (std::max(ax, bx) + cap) / 16 + 1));
        const int y0 = int(std::max<int64_t>(0, (std::min(ay, by) - cap) / 16 - 1));
        const int y1 = int(std::min<int64_t>(height - 1, (std::max(ay, by) + cap) / 16 + 1));
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                // Adding 8 measures from the pixel's centre.
                const int64_t d2 = segmentDistance2(int64_t(px) * 16 + 8, int64_t(py) * 16 + 8, ax, ay, bx, by);
                if (d2 >= cap2) continue;
                int32_t& d = dist[size_t(py) * width + px];
                const int32_t dd = int32_t(isqrt(uint64_t(d2)));
                // Keeping the minimum merges overlapping strokes into one shape, whatever order
                // they are drawn in.
                if (dd < d) d = dd;
            }
    };
    int pen = 0;
    for (char c : text) {
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (!glyphDot(c, col, row)) continue;
                bool joined = false;
                // Links are drawn only rightwards and downwards, so each pair of dots is joined
                // once, from the dot scanned first.
                if (glyphDot(c, col + 1, row)) stroke(pen, col, row, col + 1, row), joined = true;
                if (glyphDot(c, col, row + 1)) stroke(pen, col, row, col, row + 1), joined = true;
                // Diagonals only where no square path joins the two dots.
                if (glyphDot(c, col + 1, row + 1) && !glyphDot(c, col + 1, row) && !glyphDot(c, col, row + 1))
                    stroke(pen, col, row, col + 1, row + 1), joined = true;
                if (glyphDot(c, col - 1, row + 1) && !glyphDot(c, col - 1, row) && !glyphDot(c, col, row + 1))
                    stroke(pen, col, row, col - 1, row + 1), joined = true;
                // Links from above or the left were drawn by earlier dots, so those neighbours
                // must be checked as well before this dot counts as lone.
                const bool hasNeighbour = joined || glyphDot(c, col - 1, row) || glyphDot(c, col, row - 1) ||
                                          glyphDot(c, col - 1, row - 1) || glyphDot(c, col + 1, row - 1);
                if (!hasNeighbour) stroke(pen, col, row, col, row);  // a lone dot
            }
        pen += glyphWidth(c) + 1;
    }
    return dist;
}

}  // namespace pack::art::part2
