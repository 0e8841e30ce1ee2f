/*
 * Turns UTF-8 strings into palette pixels by way of a byte mask; measuring and drawing share the
 * same decoding, glyph lookup and scale rule, so the two agree on the width of a line. The
 * string-art glyphs are parsed once, on first use, into two read-only tables, one plain and one
 * bold. Drawing stamps the letters into a mask, grows a second mask from it for the outline, then
 * plots shadow, outline and letters in that order, each covering what came before. The picture is
 * touched only in that last stage, through a clipping helper.
 */
#include "tools/pack/art/font.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace pack::art {
namespace {

// Glyphs as rows separated by '|', '#' set; rows not given are empty. All rows of a glyph have
// the glyph's width.
struct GlyphSource {
    char32_t code;
    const char* rows;
};

// The first row of an entry sets its width; later rows are cut to it, and rows past FontRows are
// dropped. A descender, as in 'g', therefore needs its eighth and ninth rows written out. Keep the
// '?' entry, because lookups of unknown characters land on it.
constexpr GlyphSource GlyphSources[] = {
    {U'A', "#####|#...#|#...#|#####|#...#|#...#|#...#"},
    {U'B', "####.|#..#.|#..#.|#####|#...#|#...#|#####"},
    {U'C', "#####|#....|#....|#....|#....|#....|#####"},
    {U'D', "####.|#...#|#...#|#...#|#...#|#...#|####."},
    {U'E', "#####|#....|#....|####.|#....|#....|#####"},
    {U'F', "#####|#....|#....|####.|#....|#....|#...."},
    {U'G', "#####|#....|#....|#.###|#...#|#...#|#####"},
    {U'H', "#...#|#...#|#...#|#####|#...#|#...#|#...#"},
    {U'I', "###|.#.|.#.|.#.|.#.|.#.|###"},
    {U'J', "....#|....#|....#|....#|#...#|#...#|#####"},
    {U'K', "#...#|#..#.|#.#..|###..|#..#.|#...#|#...#"},
    {U'L', "#....|#....|#....|#....|#....|#....|#####"},
    {U'M', "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#"},
    {U'N', "#...#|##..#|#.#.#|#..##|#...#|#...#|#...#"},
    {U'O', "#####|#...#|#...#|#...#|#...#|#...#|#####"},
    {U'P', "#####|#...#|#...#|#####|#....|#....|#...."},
    {U'Q', "#####|#...#|#...#|#...#|#.#.#|#..#.|###.#"},
    {U'R', "#####|#...#|#...#|#####|#..#.|#...#|#...#"},
    {U'S', "#####|#....|#....|#####|....#|....#|#####"},
    {U'T', "#####|..#..|..#..|..#..|..#..|..#..|..#.."},
    {U'U', "#...#|#...#|#...#|#...#|#...#|#...#|#####"},
    {U'V', "#...#|#...#|#...#|#...#|.#.#.|.#.#.|..#.."},
    {U'W', "#...#|#...#|#...#|#.#.#|#.#.#|##.##|#...#"},
    {U'X', "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#"},
    {U'Y', "#...#|#...#|.#.#.|..#..|..#..|..#..|..#.."},
    {U'Z', "#####|....#|...#.|..#..|.#...|#....|#####"},

    {U'a', ".....|.....|####.|....#|#####|#...#|#####"},
    {U'b', "#....|#....|####.|#...#|#...#|#...#|####."},
    {U'c', ".....|.....|#####|#....|#....|#....|#####"},
    {U'd', "....#|....#|.####|#...#|#...#|#...#|.####"},
    {U'e', ".....|.....|#####|#...#|#####|#....|#####"},
    {U'f', ".###|.#..|####|.#..|.#..|.#..|.#.."},
    {U'g', ".....|.....|#####|#...#|#...#|#...#|#####|....#|#####"},
    {U'h', "#....|#....|####.|#...#|#...#|#...#|#...#"},
    {U'i', "#|.|#|#|#|#|#"},
    {U'j', "..#|...|..#|..#|..#|..#|..#|..#|##."},
    {U'k', "#...|#...|#..#|#.#.|##..|#.#.|#..#"},
    {U'l', "#|#|#|#|#|#|#"},
    {U'm', ".....|.....|####.|#.#.#|#.#.#|#.#.#|#.#.#"},
    {U'n', ".....|.....|####.|#...#|#...#|#...#|#...#"},
    {U'o', ".....|.....|#####|#...#|#...#|#...#|#####"},
    {U'p', ".....|.....|####.|#...#|#...#|#...#|####.|#....|#...."},
    {U'q', ".....|.....|.####|#...#|#...#|#...#|.####|....#|....#"},
    {U'r', "....|....|#.##|##..|#...|#...|#..."},
    {U's', ".....|.....|#####|#....|#####|....#|#####"},
    {U't', ".#..|.#..|####|.#..|.#..|.#..|..##"},
    {U'u', ".....|.....|#...#|#...#|#...#|#...#|#####"},
    {U'v', ".....|.....|#...#|#...#|#...#|.#.#.|..#.."},
    {U'w', ".....|.....|#...#|#.#.#|#.#.#|#.#.#|.#.#."},
    {U'x', ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#"},
    {U'y', ".....|.....|#...#|#...#|#...#|#...#|#####|....#|#####"},
    {U'z', ".....|.....|#####|...#.|..#..|.#...|#####"},

    {U'0', "#####|#...#|#..##|#.#.#|##..#|#...#|#####"},
    {U'1', ".#.|##.|.#.|.#.|.#.|.#.|###"},
    {U'2', "#####|....#|....#|#####|#....|#....|#####"},
    {U'3', "#####|....#|....#|.####|....#|....#|#####"},
    {U'4', "#...#|#...#|#...#|#####|....#|....#|....#"},
    {U'5', "#####|#....|#....|####.|....#|....#|####."},
    {U'6', "#####|#....|#....|#####|#...#|#...#|#####"},
    {U'7', "#####|....#|....#|...#.|..#..|..#..|..#.."},
    {U'8', "#####|#...#|#...#|#####|#...#|#...#|#####"},
    {U'9', "#####|#...#|#...#|#####|....#|....#|#####"},

    {U' ', "...|...|...|...|...|...|..."},
    {U'.', ".|.|.|.|.|.|#"},
    {U',', "..|..|..|..|..|.#|.#|#."},
    {U'-', "....|....|....|####|....|....|...."},
    {U':', ".|.|#|.|.|#|."},
    {U';', "..|..|.#|..|..|.#|.#|#."},
    {U'\'', "#|#|.|.|.|.|."},
    {U'\u00B4', ".#|#.|..|..|..|..|.."},
    {U'!', "#|#|#|#|#|.|#"},
    {U'?', "#####|....#|....#|..###|..#..|.....|..#.."},
    {U'@', ".#####.|#.....#|#.###.#|#.#.#.#|#.####.|#......|.######"},
    {U'(', ".#|#.|#.|#.|#.|#.|.#"},
    {U')', "#.|.#|.#|.#|.#|.#|#."},
    {U'/', "....#|...#.|...#.|..#..|.#...|.#...|#...."},
    {U'+', "...|...|.#.|###|.#.|...|..."},
    {U'=', "....|....|####|....|####|....|...."},
    {U'"', "#.#|#.#|...|...|...|...|..."},
    {U'_', "....|....|....|....|....|....|....|####"},
};

struct Glyph {
    int width = 0;
    std::vector<uint8_t> bits;  // FontRows x width
    // Anything outside the grid reads as unset, so callers may probe one column beyond either side
    // without a check of their own.
    bool at(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < FontRows && bits[size_t(y * width + x)]; }
};

// Splits the row string at '|' first and fills the bit grid afterwards, because the width is known
// only once the first row is complete.
Glyph parse(const char* rows) {
    Glyph g;
    std::vector<std::string> lines;
    std::string cur;
    for (const char* p = rows;; ++p) {
        if (*p == '|' || *p == 0) {
            // The row is stored before the test for the terminator, since the last row ends at the
            // zero byte and has no '|' after it.
            lines.push_back(cur);
            cur.clear();
            if (*p == 0) break;
        } else {
            cur += *p;
        }
    }
    g.width = int(lines[0].size());
    // The grid starts cleared at full height, so a capital with seven rows gets two empty ones
    // below and all glyphs share one baseline.
    g.bits.assign(size_t(FontRows * g.width), 0);
    for (size_t y = 0; y < lines.size() && y < FontRows; ++y)
        for (size_t x = 0; x < lines[y].size() && int(x) < g.width; ++x)
            g.bits[y * size_t(g.width) + x] = lines[y][x] == '#';
    return g;
}

// The bold cut: every set pixel also sets its right neighbour (one column wider).
Glyph embolden(const Glyph& g) {
    Glyph b;
    b.width = g.width + 1;
    b.bits.assign(size_t(FontRows * b.width), 0);
    // Reads at x = -1 and x = g.width occur here and count as unset. A row "#...#" becomes
    // "##..##": five columns grow to six, and the last one is set only by its left neighbour.
    for (int y = 0; y < FontRows; ++y)
        for (int x = 0; x < b.width; ++x)
            b.bits[size_t(y * b.width + x)] = g.at(x, y) || g.at(x - 1, y);
    return b;
}

struct FontTables {
    std::vector<std::pair<char32_t, Glyph>> regular, title;
};

// Built on the first call and unchanged afterwards, which is why glyphFor can hand out references
// into these vectors.
const FontTables& tables() {
    static const FontTables t = [] {
        FontTables f;
        for (const GlyphSource& s : GlyphSources) {
            Glyph g = parse(s.rows);
            // The bold cut has to be made before the plain glyph is moved into its own list on the
            // next line.
            f.title.emplace_back(s.code, embolden(g));
            f.regular.emplace_back(s.code, std::move(g));
        }
        return f;
    }();
    return t;
}

// A linear search for the code point, then one for '?', then the first entry, so there is a glyph
// to return for any input.
const Glyph& glyphFor(char32_t code, FontVariant variant) {
    const auto& list = variant == FontVariant::Title ? tables().title : tables().regular;
    for (const auto& [c, g] : list)
        if (c == code) return g;
    for (const auto& [c, g] : list)
        if (c == U'?') return g;
    return list.front().second;
}

// UTF-8 to code points; a stray byte stands for itself (Latin-1).
std::u32string decode(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        // Taken only when a continuation byte follows. C2 B4 gives (2 << 6) | 34h = B4h, the acute
        // accent; a lone B4 byte reaches the last branch and gives the same code point.
        if (b >= 0xC0 && b < 0xE0 && i + 1 < text.size() && (uint8_t(text[i + 1]) & 0xC0) == 0x80) {
            out.push_back(char32_t(((b & 0x1F) << 6) | (uint8_t(text[i + 1]) & 0x3F)));
            i += 2;
        } else if (b >= 0xE0 && b < 0xF0 && i + 2 < text.size()) {
            out.push_back(char32_t(((b & 0x0F) << 12) | ((uint8_t(text[i + 1]) & 0x3F) << 6) |
                                   (uint8_t(text[i + 2]) & 0x3F)));
            i += 3;
        } else {
            out.push_back(char32_t(b));
            i += 1;
        }
    }
    return out;
}

// A scale of zero or less counts as 1. Measuring and drawing both go through here, so the mask
// size and the stamped letters cannot disagree.
int scaleOf(const TextStyle& style) { return std::max(1, style.scale); }

}  // namespace

// Works in font pixels and scales once at the end. "Hi" in the regular cut is 5 + 1 + 1 = 7 with
// the default spacing, so 14 at scale 2. Empty text gives 0.
int textWidth(std::string_view text, const TextStyle& style) {
    const std::u32string codes = decode(text);
    int width = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        width += glyphFor(codes[i], style.variant).width;
        // Spacing goes between letters only; adding it after the last one would push centred text
        // off to the left.
        if (i + 1 < codes.size()) width += style.spacing;
    }
    return width * scaleOf(style);
}

int textHeight(const TextStyle& style) { return FontRows * scaleOf(style); }

void drawText(Image& image, int x, int y, std::string_view text, const TextStyle& style) {
    const int s = scaleOf(style);
    const int w = textWidth(text, style), h = textHeight(style);
    // Empty text has no width and leaves the picture as it was, before any mask is allocated.
    if (w <= 0) return;
    // The letters as a mask, with a margin for the outline.
    const int margin = style.outline ? std::max(0, style.outlineWidth) : 0;
    // The margin on all four sides gives the outline room to grow without being cut off at the
    // mask edge.
    const int mw = w + 2 * margin, mh = h + 2 * margin;
    std::vector<uint8_t> mask(size_t(mw) * size_t(mh), 0);
    // Counted in unscaled font pixels; the scale is applied when a pixel is stamped. The advance
    // must follow the same rule as textWidth, because the mask was sized from it.
    int pen = 0;
    for (char32_t c : decode(text)) {
        const Glyph& g = glyphFor(c, style.variant);
        for (int gy = 0; gy < FontRows; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.at(gx, gy))
                    for (int dy = 0; dy < s; ++dy)
                        for (int dx = 0; dx < s; ++dx)
                            mask[size_t(margin + gy * s + dy) * size_t(mw) + size_t(margin + (pen + gx) * s + dx)] = 1;
        pen += g.width + style.spacing;
    }
    // The outline: every pixel within outlineWidth (square neighbourhood) of a letter pixel.
    std::vector<uint8_t> outer = mask;
    // Without an outline the second mask stays a plain copy of the letters, and the shadow then
    // takes the shape of the bare letters.
    if (margin > 0) {
        for (int my = 0; my < mh; ++my)
            for (int mx = 0; mx < mw; ++mx) {
                // The test reads the letter mask and not the one being written. Testing the latter
                // would let freshly set outline pixels spread again, and the outline would run
                // across the mask.
                if (!mask[size_t(my) * size_t(mw) + size_t(mx)]) continue;
                for (int dy = -margin; dy <= margin; ++dy)
                    for (int dx = -margin; dx <= margin; ++dx) {
                        const int ox = mx + dx, oy = my + dy;
                        if (ox >= 0 && oy >= 0 && ox < mw && oy < mh) outer[size_t(oy) * size_t(mw) + size_t(ox)] = 1;
                    }
            }
    }
    const auto plot = [&](int px, int py, uint8_t colour) {
        if (px >= 0 && py >= 0 && px < image.width && py < image.height) image.at(px, py) = colour;
    };
    // Shifts the mask origin up and left by the margin, so that the letters themselves still start
    // at (x, y).
    const int ox = x - margin, oy = y - margin;
    // The shadow is cast by the outlined shape, not just the letters, and goes first so that the
    // outline and letters cover it where they overlap.
    if (style.shadow)
        for (int my = 0; my < mh; ++my)
            for (int mx = 0; mx < mw; ++mx)
                if (outer[size_t(my) * size_t(mw) + size_t(mx)])
                    plot(ox + mx + style.shadowDx, oy + my + style.shadowDy, style.shadowColour);
    // This also paints beneath the letters; the final pass puts the ramp colours back on top.
    if (style.outline)
        for (int my = 0; my < mh; ++my)
            for (int mx = 0; mx < mw; ++mx)
                if (outer[size_t(my) * size_t(mw) + size_t(mx)]) plot(ox + mx, oy + my, style.outlineColour);
    // The letters, one ramp step per screen row over the height of the capitals.
    const int capH = FontCapRows * s;
    for (int my = 0; my < mh; ++my) {
        // Rows below the capitals are clamped to the last capital row, so descenders keep the
        // bottom colour.
        const int row = std::clamp(my - margin, 0, capH - 1);
        // Computed in signed ints so a ramp may also run downwards. With scale 1, top 100 and
        // bottom 112, row 3 gives 100 + 12 * 3 / 6 = 106, and row 6 gives exactly 112.
        const int colour = capH <= 1 ? style.rampTop
                                     : int(style.rampTop) + (int(style.rampBottom) - int(style.rampTop)) * row / (capH - 1);
        for (int mx = 0; mx < mw; ++mx)
            if (mask[size_t(my) * size_t(mw) + size_t(mx)]) plot(ox + mx, oy + my, uint8_t(colour));
    }
}

// Searches the table directly instead of calling glyphFor, whose '?' substitute would hide that a
// character is absent.
std::vector<std::string> glyphBitmap(char32_t code, FontVariant variant) {
    const auto& list = variant == FontVariant::Title ? tables().title : tables().regular;
    for (const auto& [c, g] : list) {
        if (c != code) continue;
        std::vector<std::string> rows;
        for (int y = 0; y < FontRows; ++y) {
            std::string row;
            for (int x = 0; x < g.width; ++x) row += g.at(x, y) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    return {};
}

// Half the width is rounded down: a 7-pixel text centred on 160 starts at 157 and ends at 163.
// Outline and margin are left out, which keeps the letters centred with or without them.
void drawTextCentred(Image& image, int centreX, int y, std::string_view text, const TextStyle& style) {
    drawText(image, centreX - textWidth(text, style) / 2, y, text, style);
}

}  // namespace pack::art
