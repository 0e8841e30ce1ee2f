/*
 * Letters are stored as polygons in cell units and stamped into the caller's mask. For each
 * character drawLogoText looks up the glyph, scales and shears its shapes, fills them into two
 * scratch masks, one for ink and one for cut-outs, and sets the pixels that have ink and no cut.
 * logoTextWidth walks the same table and skips the same unknown characters, so its result matches
 * the pen advance for unslanted text.
 */
#include "tools/pack/art/logo_lettering.h"

#include <map>
#include <vector>

#include "tools/pack/art/paint.h"

namespace pack::art {

namespace {

// One glyph: a width in cell units and shapes in a 7-unit-high box, each added or cut out.
struct Shape {
    // Cuts apply to the whole glyph whatever their place in the list, because they are gathered in
    // a mask of their own.
    bool cut;
    // Alternating x and y, with y running down from the cap line (0) to the baseline (7); the last
    // point joins the first.
    std::vector<double> xy;
};
struct Glyph {
    double width;
    std::vector<Shape> shapes;
};

std::vector<double> rect(double x0, double y0, double x1, double y1) { return {x0, y0, x1, y0, x1, y1, x0, y1}; }
std::vector<double> octagon(double x0, double y0, double x1, double y1, double c) {
    return {x0 + c, y0, x1 - c, y0, x1, y0 + c, x1, y1 - c, x1 - c, y1, x0 + c, y1, x0, y1 - c, x0, y0 + c};
}

// Overlapping strokes are separate shapes because each polygon is filled on its own: inside a
// single polygon the even-odd rule would turn the overlap into a hole. Some cuts run slightly past
// the box (-0.1, 6.1, 7.1) so that no sliver of ink closes the opening.
const std::map<char, Glyph>& glyphs() {
    // Strokes are 2 units wide; bars 1.6 units high at 0, 2.7 and 5.4, leaving counters of 1.1.
    static const std::map<char, Glyph> table = {
        {'A', {6, {{false, {0, 7, 0, 1.6, 1.6, 0, 4.4, 0, 6, 1.6, 6, 7}}, {true, rect(2, 1.6, 4, 2.7)}, {true, rect(2, 4.3, 4, 7.1)}}}},
        {'E', {6, {{false, rect(0, 0, 6, 7)}, {true, rect(2, 1.6, 6, 2.7)}, {true, rect(2, 4.3, 6, 5.4)}, {true, rect(4.6, 2.7, 6, 4.3)}}}},
        {'K', {6, {{false, rect(0, 0, 2, 7)}, {false, {2, 2.5, 4.1, 0, 6.2, 0, 3.4, 3.5, 2, 4.3}}, {false, {2.9, 3.2, 3.6, 2.7, 6.1, 7, 4, 7}}}}},
        {'L', {6, {{false, rect(0, 0, 2, 7)}, {false, rect(0, 5.4, 6, 7)}}}},
        {'M', {7.6, {{false, rect(0, 0, 2, 7)}, {false, rect(5.6, 0, 7.6, 7)}, {false, {0.2, 0, 2.4, 0, 3.8, 2.4, 5.2, 0, 7.4, 0, 4.9, 4.9, 2.7, 4.9}}}}},
        {'N', {6, {{false, rect(0, 0, 2, 7)}, {false, rect(4, 0, 6, 7)}, {false, {0.1, 0, 2.4, 0, 5.9, 7, 3.6, 7}}}}},
        {'O', {6, {{false, octagon(0, 0, 6, 7, 1.6)}, {true, rect(2, 1.6, 4, 5.4)}}}},
        {'P', {6, {{false, {0, 0, 4.5, 0, 6, 1.5, 6, 2.8, 4.5, 4.3, 2, 4.3, 2, 7, 0, 7}}, {true, rect(2, 1.6, 4, 2.7)}}}},
        {'R', {6, {{false, {0, 0, 4.5, 0, 6, 1.5, 6, 2.8, 5.0, 3.6, 6, 4.4, 6, 7, 4, 7, 4, 4.3, 2, 4.3, 2, 7, 0, 7}}, {true, rect(2, 1.6, 4, 2.7)}}}},
        {'S', {6, {{false, octagon(0, 0, 6, 7, 1.6)}, {true, rect(2, 1.6, 6.1, 2.7)}, {true, rect(-0.1, 4.3, 4, 5.4)}}}},
        {'T', {6, {{false, rect(0, 0, 6, 1.6)}, {false, rect(2, 1.6, 4, 7)}}}},
        {'V', {6, {{false, {0, 0, 2, 0, 3, 4.4, 4, 0, 6, 0, 4.3, 7, 1.7, 7}}}}},
        {'1', {4, {{false, rect(2, 0, 4, 7)}, {false, {0, 1.6, 1.6, 0, 2, 0, 2, 1.8, 0.4, 2.6, 0, 2.6}}}}},
        {'9', {6, {{false, octagon(0, 0, 6, 7, 1.6)}, {true, rect(2, 1.6, 4, 2.7)}, {true, rect(-0.1, 4.3, 4, 5.4)}}}},
        {'5', {6, {{false, {0, 0, 6, 0, 6, 1.6, 2, 1.6, 2, 2.7, 4.4, 2.7, 6, 4.3, 6, 5.4, 4.4, 7, 0, 7, 0, 5.4, 4, 5.4, 4, 4.3, 0, 4.3}}}}},
        {'.', {2, {{false, rect(0, 5.2, 2, 7)}}}},
        {'-', {4, {{false, rect(0, 2.7, 4, 4.3)}}}},
        {' ', {3, {}}},
    };
    return table;
}

}  // namespace

// Skipped characters add neither width nor spacing, and the overhang of a slant is not counted.
// "NO" at cell 10 and spacing 3 gives 12 * 10 + 3 = 123.
int logoTextWidth(std::string_view text, int cell, int spacing) {
    double units = 0;
    int count = 0;
    for (char c : text) {
        auto it = glyphs().find(c);
        if (it == glyphs().end()) continue;
        units += it->second.width;
        ++count;
    }
    return roundInt(units * cell) + (count > 0 ? (count - 1) * spacing : 0);
}

void drawLogoText(Mask& mask, std::string_view text, int x, int y, int cell, int spacing, double slant) {
    // Kept fractional, since an M is 7.6 cells wide; rounding happens per glyph at the stamp, so
    // errors do not add up along the line.
    double penX = x;
    const double baseY = y + 7.0 * cell;
    for (char c : text) {
        auto it = glyphs().find(c);
        if (it == glyphs().end()) continue;
        const Glyph& glyph = it->second;
        // Draw the glyph into its own mask so cut-outs remove only its own ink.
        const int gw = static_cast<int>(glyph.width * cell + 7.0 * cell * (slant < 0 ? -slant : slant)) + 4;
        const int gh = 7 * cell + 2;
        Mask ink(gw, gh), cut(gw, gh);
        for (const Shape& s : glyph.shapes) {
            std::vector<double> pts(s.xy.size());
            for (size_t i = 0; i + 1 < s.xy.size(); i += 2) {
                const double py = s.xy[i + 1] * cell;
                // The shift is zero at the baseline and largest at the top row. The added 1 is a
                // margin that the stamp offset takes back.
                pts[i] = 1.0 + s.xy[i] * cell + (7.0 * cell - py) * slant;
                pts[i + 1] = 1.0 + py;
            }
            fillPolygon(s.cut ? cut : ink, pts);
        }
        const int ox = roundInt(penX) - 1, oy = static_cast<int>(baseY) - 7 * cell - 1;
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx)
                if (ink.inside(gx, gy) && !cut.inside(gx, gy)) mask.set(ox + gx, oy + gy);
        penX += glyph.width * cell + spacing;
    }
}

}  // namespace pack::art
