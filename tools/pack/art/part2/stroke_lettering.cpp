/*
 * Turns text into a distance field: each character is looked up in a dot table, neighbouring dots
 * are joined by line segments, and pixels near a segment keep the smallest distance found. Layout
 * happens on a grid of dot columns and rows, which becomes 1/16 pixel coordinates just before a
 * segment is measured. strokeTextWidth and strokeDistance must advance by the same number of
 * columns per character, or text centred with the first will be drawn off centre by the second.
 */
#include "tools/pack/art/part2/stroke_lettering.h"

#include <algorithm>

#include "tools/pack/art/paint.h"

namespace pack::art::part2 {
namespace {

// An entry is the character followed by seven rows, top to bottom. Each row needs five characters,
// because glyphDot indexes into it without checking its length. Shapes start at the left column,
// since glyphWidth trims blank columns on the right only.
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

const char* const* findGlyph(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const auto& g : Glyphs)
        if (g[0][0] == c) return g + 1;
    // An unknown character has no dots and so width 0, yet it still advances the pen by the
    // one-column gap.
    return nullptr;
}

// Squared distance, in (1/16 pixel)^2, from p to the segment a-b (all in 1/16 pixel).
int64_t segmentDistance2(int64_t px, int64_t py, int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    const int64_t dx = bx - ax, dy = by - ay;
    const int64_t len2 = dx * dx + dy * dy;
    int64_t qx = ax, qy = ay;
    if (len2 > 0) {
        int64_t t = (px - ax) * dx + (py - ay) * dy;  // projection, scaled by len2
        // Clamping keeps the nearest point between the ends, which gives strokes round caps. For a
        // = (0, 0), b = (112, 0) and p = (40, 30), t is 4480 of 12544, the nearest point is (40,
        // 0) and the result is 900.
        t = std::clamp<int64_t>(t, 0, len2);
        qx = ax + dx * t / len2;
        qy = ay + dy * t / len2;
    }
    return (px - qx) * (px - qx) + (py - qy) * (py - qy);
}

// Positions outside the 5 x 7 cell count as empty, so strokeDistance can probe all neighbours of a
// border dot without its own bounds checks.
bool glyphDot(char c, int column, int row) {
    const char* const* g = findGlyph(c);
    if (!g || column < 0 || column >= 5 || row < 0 || row >= 7) return false;
    return g[row][column] == '#';
}

int glyphWidth(char c) {
    // A space has no dots to measure and would otherwise collapse to the gap alone.
    if (c == ' ') return 3;
    int used = 0;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (glyphDot(c, col, row)) used = std::max(used, col + 1);
    return used;
}

}  // namespace

int strokeTextWidth(std::string_view text, int pitch) {
    int w = 0;
    for (char c : text) w += glyphWidth(c) + 1;
    // Takes off the gap after the last glyph and one more column, as n columns span n - 1 steps.
    // "1995" gives w = 4 + 6 + 6 + 6 = 22, so at pitch 64 it spans 20 * 64 / 16 = 80 pixels. Slant
    // is not included; empty text gives 0.
    return w > 1 ? (w - 2) * pitch / 16 : 0;
}

std::vector<int32_t> strokeDistance(int width, int height, std::string_view text, const StrokeLayout& layout,
                                    int32_t cap) {
    std::vector<int32_t> dist(size_t(width) * height, cap);
    const int64_t cap2 = int64_t(cap) * cap;
    auto dotPos = [&](int pen, int col, int row, int64_t& x, int64_t& y) {
        // Row 6 is the baseline and stays put; higher rows lean right. With x = 14 and slant 32,
        // the first column starts at pixel 14 in row 6 and at pixel 26 in row 0.
        x = int64_t(layout.x) * 16 + int64_t(pen + col) * layout.pitch + int64_t(6 - row) * layout.slant;
        y = int64_t(layout.y) * 16 + int64_t(row) * layout.pitch;
    };
    auto stroke = [&](int pen, int c0, int r0, int c1, int r1) {
        int64_t ax, ay, bx, by;
        dotPos(pen, c0, r0, ax, ay);
        dotPos(pen, c1, r1, bx, by);
        // Only pixels within cap of the segment can change, so the scan is limited to its box,
        // clipped to the picture. The extra pixel on each side covers the rounding of the
        // division; a stroke wholly outside leaves an empty range.
        const int x0 = int(std::max<int64_t>(0, (std::min(ax, bx) - cap) / 16 - 1));
        const int x1 = int(std::min<int64_t>(width - 1, (std::max(ax, bx) + cap) / 16 + 1));
        const int y0 = int(std::max<int64_t>(0, (std::min(ay, by) - cap) / 16 - 1));
        const int y1 = int(std::min<int64_t>(height - 1, (std::max(ay, by) + cap) / 16 + 1));
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                const int64_t d2 = segmentDistance2(int64_t(px) * 16 + 8, int64_t(py) * 16 + 8, ax, ay, bx, by);
                // Comparing squares first spares the root for pixels that would stay at cap.
                if (d2 >= cap2) continue;
                int32_t& d = dist[size_t(py) * width + px];
                const int32_t dd = int32_t(isqrt(uint64_t(d2)));
                // Keeping the minimum makes overlapping strokes merge without seams and their
                // order irrelevant.
                if (dd < d) d = dd;
            }
    };
    int pen = 0;
    for (char c : text) {
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (!glyphDot(c, col, row)) continue;
                bool joined = false;
                // Strokes run only right and downwards, so a pair of dots is joined once, from
                // whichever is met first in the scan.
                if (glyphDot(c, col + 1, row)) stroke(pen, col, row, col + 1, row), joined = true;
                if (glyphDot(c, col, row + 1)) stroke(pen, col, row, col, row + 1), joined = true;
                // Diagonals only where no square path joins the two dots.
                if (glyphDot(c, col + 1, row + 1) && !glyphDot(c, col + 1, row) && !glyphDot(c, col, row + 1))
                    stroke(pen, col, row, col + 1, row + 1), joined = true;
                // The mirrored diagonal. In "A" it rounds the top left corner, from (1, 0) to (0,
                // 1), as neither (0, 0) nor (1, 1) is set.
                if (glyphDot(c, col - 1, row + 1) && !glyphDot(c, col - 1, row) && !glyphDot(c, col, row + 1))
                    stroke(pen, col, row, col - 1, row + 1), joined = true;
                // Neighbours to the left and above have already drawn their stroke to this dot,
                // which joined does not record.
                const bool hasNeighbour = joined || glyphDot(c, col - 1, row) || glyphDot(c, col, row - 1) ||
                                          glyphDot(c, col - 1, row - 1) || glyphDot(c, col + 1, row - 1);
                // A segment of zero length yields a round dot, as for the full stop or the foot of
                // "!".
                if (!hasNeighbour) stroke(pen, col, row, col, row);  // a lone dot
            }
        pen += glyphWidth(c) + 1;
    }
    return dist;
}

}  // namespace pack::art::part2
