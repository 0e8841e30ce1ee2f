/*
 * Shapes are filled into a Mask, insideDistance or outsideDistance measures it, and bevelLight
 * shades from the slope of the inside distances, so these calls go in that order on one mask.
 * drawLogoText builds each glyph with fillPolygon from a constant table, and logoTextWidth walks
 * the same table so a caller can place the text first. Noise runs from tileFbm through tileNoise
 * down to hash3 and keeps no state, so equal arguments give equal pixels. The mask painters add
 * coverage and clear none, which lets several calls build up one shape.
 */
#include "tools/pack/art/part1/paint.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>

namespace pack::art::part1 {

int floorInt(double v) {
    // The cast truncates toward zero, so a negative fraction lands one too high: -2.5 becomes -2
    // and is lowered to -3, while -2.0 stays.
    const int i = static_cast<int>(v);
    return (static_cast<double>(i) > v) ? i - 1 : i;
}

double dsin(double x) {
    // Reduce to -pi .. pi, then to -pi/2 .. pi/2 by symmetry; the series converges fast there.
    const double turns = x / (2.0 * Pi);
    // Takes off the nearest whole number of turns; the turn count has to fit an int.
    x -= static_cast<double>(floorInt(turns + 0.5)) * (2.0 * Pi);
    if (x > Pi / 2) x = Pi - x;
    if (x < -Pi / 2) x = -Pi - x;
    const double x2 = x * x;
    double term = x, sum = x;
    // The terms run up to x^19 / 19!. The first one left out is about 2.6e-16 at pi/2, close to
    // the rounding step of a double near 1.
    for (int n = 1; n <= 9; ++n) {
        // Each term comes from the one before: n = 1 divides by 6 and n = 2 by 20, which makes 3!
        // and then 5!.
        term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double dcos(double x) { return dsin(x + Pi / 2); }

namespace {
// atan for |z| <= 1: halve the argument twice (atan z = 2 atan(z / (1 + sqrt(1 + z^2)))), then
// the series.
double atanSmall(double z) {
    // For z = 1 the two halvings give 0.414 and then 0.199, small enough for a short series; the
    // factor 4 at the end undoes them.
    for (int i = 0; i < 2; ++i) z = z / (1.0 + std::sqrt(1.0 + z * z));
    const double z2 = z * z;
    double term = z, sum = z;
    for (int n = 1; n <= 12; ++n) {
        // The term keeps the bare signed power; its divisor goes into the sum alone, since here it
        // does not build up as a factorial does.
        term = -term * z2;
        sum += term / static_cast<double>(2 * n + 1);
    }
    return 4.0 * sum;
}
}  // namespace

double datan2(double y, double x) {
    if (x == 0.0 && y == 0.0) return 0.0;
    const double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    // Dividing the smaller magnitude by the larger keeps the argument in 0..1 and the divisor
    // non-zero, as the origin has already returned.
    double a = ay <= ax ? atanSmall(ay / ax) : Pi / 2 - atanSmall(ax / ay);
    // Unfolds the first-quadrant angle: for y = -1, x = -1, pi/4 becomes 3 pi/4 here and -3 pi/4
    // on return. A y of -0.0 counts as positive.
    if (x < 0) a = Pi - a;
    return y < 0 ? -a : a;
}

uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
    // Unsigned arithmetic wraps, so negative coordinates and large products are well defined and
    // the same everywhere.
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^ static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    // Multiplying carries changes toward the high bits only; the shifts between bring them back
    // down.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

namespace {
double lattice(int x, int y, int cells, uint32_t seed) {
    // The remainder keeps the sign of x, so -1 % 8 is -1 and the correction below makes it 7.
    // `cells` must be positive.
    x %= cells;
    y %= cells;
    if (x < 0) x += cells;
    if (y < 0) y += cells;
    // The top 24 bits over 2^24 give a value from 0 up to, but not including, 1.
    return static_cast<double>(hash3(x, y, seed) >> 8) / 16777216.0;
}
// Slope and curvature are zero at t = 0 and t = 1, so neighbouring cells join without a visible
// crease.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
}  // namespace

double tileNoise(double u, double v, int cells, uint32_t seed) {
    const int x0 = floorInt(u), y0 = floorInt(v);
    const double fx = fade(u - x0), fy = fade(v - y0);
    // x0 + 1 may equal `cells`; lattice wraps it to 0, which closes the tile. With 8 cells, u =
    // 7.5 blends columns 7 and 0.
    const double a = lattice(x0, y0, cells, seed), b = lattice(x0 + 1, y0, cells, seed);
    const double c = lattice(x0, y0 + 1, cells, seed), d = lattice(x0 + 1, y0 + 1, cells, seed);
    const double top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

double tileFbm(double x, double y, int size, int baseCells, int octaves, double gain, uint32_t seed) {
    double sum = 0.0, weight = 1.0, total = 0.0;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        // Converts pixels to cells: with size 256 and 8 cells, pixel 32 is at u = 1.
        const double scale = static_cast<double>(cells) / static_cast<double>(size);
        // The seed changes per octave so that the layers do not repeat one another's lattice
        // values.
        sum += weight * tileNoise(x * scale, y * scale, cells, seed + 101u * static_cast<uint32_t>(o));
        total += weight;
        weight *= gain;
        cells *= 2;
    }
    // Dividing by the summed weights keeps the result in 0..1 whatever the octave count; at least
    // one octave is needed, or this is 0 / 0.
    return sum / total;
}

void gradient(Image& image, int first, int count, std::initializer_list<Rgb> stops) {
    setGradient(image.palette, first, count, std::span<const Rgb>(stops.begin(), stops.size()));
}

// `xy` is a flat list of x, y pairs, closed from the last corner to the first. Fewer than three
// corners draw nothing.
void fillPolygon(Mask& mask, const std::vector<double>& xy) {
    const size_t n = xy.size() / 2;
    if (n < 3) return;
    double minY = xy[1], maxY = xy[1];
    for (size_t i = 0; i < n; ++i) {
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    const int y0 = std::max(0, floorInt(minY)), y1 = std::min(mask.height - 1, floorInt(maxY) + 1);
    std::vector<double> xs;
    for (int y = y0; y <= y1; ++y) {
        const double sy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < n; ++i) {
            const double ax = xy[2 * i], ay = xy[2 * i + 1];
            const double bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
            // The half-open test counts a corner lying on the sample line for one side only, so
            // crossings stay paired. Horizontal edges fail it, which keeps by - ay from being
            // zero.
            if ((ay <= sy && by > sy) || (by <= sy && ay > sy)) xs.push_back(ax + (sy - ay) * (bx - ax) / (by - ay));
        }
        std::sort(xs.begin(), xs.end());
        // A centre on the left crossing is left out and one on the right is kept, so shapes
        // sharing an edge neither overlap nor leave a gap. Crossings 1.5 and 4.5 fill pixels 2, 3
        // and 4.
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Pixels whose centre lies inside the span (even-odd rule).
            const int xa = std::max(0, floorInt(xs[k] - 0.5) + 1), xb = std::min(mask.width - 1, floorInt(xs[k + 1] - 0.5));
            for (int x = xa; x <= xb; ++x) mask.set(x, y);
        }
    }
}

// Naming the vector type selects the other overload; passing the list on would call this one
// again.
void fillPolygon(Mask& mask, std::initializer_list<double> xy) { fillPolygon(mask, std::vector<double>(xy)); }

void fillCircle(Mask& mask, double cx, double cy, double radius) {
    const int y0 = std::max(0, floorInt(cy - radius)), y1 = std::min(mask.height - 1, floorInt(cy + radius) + 1);
    const int x0 = std::max(0, floorInt(cx - radius)), x1 = std::min(mask.width - 1, floorInt(cx + radius) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Tests the pixel's centre, so a tiny circle can set nothing: radius 0.5 around (5, 5)
            // misses the nearest centres, 0.71 away.
            if (dx * dx + dy * dy <= radius * radius) mask.set(x, y);
        }
}

namespace {
// Chamfer distance (3-4 metric) to the nearest pixel where `target` is false; pixels beyond the
// border count as target pixels when `borderIsTarget`, else as non-target ones.
template <typename Target>
std::vector<int> chamfer(const Mask& mask, Target target, bool borderIsTarget) {
    const int w = mask.width, h = mask.height;
    // Large enough to mean unreached, yet leaves room to add a step of 3 or 4 without overflow.
    const int far = 1 << 28;
    std::vector<int> d(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) d[size_t(y) * w + x] = target(x, y) ? far : 0;
    const int border = borderIsTarget ? far : 0;
    auto at = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? border : d[size_t(y) * w + x]; };
    // The first pass carries distances right and down from neighbours already visited, the second
    // left and up. One diagonal and one straight step make 7, or 2.33 pixels against a true 2.24.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int& v = d[size_t(y) * w + x];
            if (!v) continue;
            v = std::min({v, at(x - 1, y) + 3, at(x, y - 1) + 3, at(x - 1, y - 1) + 4, at(x + 1, y - 1) + 4});
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int& v = d[size_t(y) * w + x];
            if (!v) continue;
            v = std::min({v, at(x + 1, y) + 3, at(x, y + 1) + 3, at(x + 1, y + 1) + 4, at(x - 1, y + 1) + 4});
        }
    return d;
}
}  // namespace

std::vector<int> outsideDistance(const Mask& mask) {
    // With the border as far, an empty mask yields the huge value throughout, so tests for a small
    // distance fail.
    return chamfer(mask, [&](int x, int y) { return !mask.inside(x, y); }, true);
}

std::vector<int> insideDistance(const Mask& mask) {
    // A border of 0 gives a shape touching the picture's edge a distance of 3 there, and so a
    // bevel.
    return chamfer(mask, [&](int x, int y) { return mask.inside(x, y); }, false);
}

double bevelLight(const Mask& mask, const std::vector<int>& distance, int x, int y, int width) {
    const int w = mask.width, h = mask.height;
    // Capping levels the field beyond the rim, so the flat face adds no slope of its own.
    // `distance` must come from insideDistance on this same mask.
    const int cap = width * 3;
    auto at = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= w || py >= h) return 0;
        return std::min(distance[size_t(py) * w + px], cap);
    };
    const int c = at(x, y);
    if (c == 0 || c >= cap) return 0.0;
    // The distance rises away from the edge: its gradient points inward. An edge on the top-left
    // has its gradient pointing down-right, which is where the light comes from the viewer's side.
    const double gx = at(x + 1, y) - at(x - 1, y), gy = at(x, y + 1) - at(x, y - 1);
    const double len = std::sqrt(gx * gx + gy * gy);
    // In a stroke one pixel wide the neighbours on both sides are 0 and cancel; this avoids
    // dividing by zero.
    if (len == 0.0) return 0.0;
    // Projects the unit gradient on the down-right diagonal: a straight left edge with gx = 6, gy
    // = 0 gives 0.71, a right edge -0.71, and a top-right corner about 0.
    return (gx + gy) / (len * 1.41421356237309505);
}

namespace {

// One glyph: a width in cell units and shapes in a 7-unit-high box, each added or cut out.
struct Shape {
    bool cut;
    // Flat x, y pairs in cell units, with y running down from 0 at the top to 7 at the baseline.
    std::vector<double> xy;
};
struct Glyph {
    // This is the pen advance, not a clip: K reaches 6.2 in a width of 6.
    double width;
    std::vector<Shape> shapes;
};

std::vector<double> rect(double x0, double y0, double x1, double y1) { return {x0, y0, x1, y0, x1, y1, x0, y1}; }
// `c` is the length trimmed off each corner; above half the shorter side the outline would cross
// itself.
std::vector<double> octagon(double x0, double y0, double x1, double y1, double c) {
    return {x0 + c, y0, x1 - c, y0, x1, y0 + c, x1, y1 - c, x1 - c, y1, x0 + c, y1, x0, y1 - c, x0, y0 + c};
}

// Built on the first call and constant afterwards. Characters without an entry are skipped by both
// text functions, taking neither width nor spacing.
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

int logoTextWidth(std::string_view text, int cell, int spacing) {
    double units = 0;
    int count = 0;
    for (char c : text) {
        auto it = glyphs().find(c);
        if (it == glyphs().end()) continue;
        units += it->second.width;
        ++count;
    }
    // Gaps count between glyphs only. "NORVA" at cell 2, spacing 3 is 30 * 2 + 4 * 3 = 72. The
    // lean of slanted text is not included.
    return roundInt(units * cell) + (count > 0 ? (count - 1) * spacing : 0);
}

void drawLogoText(Mask& mask, std::string_view text, int x, int y, int cell, int spacing, double slant) {
    // The pen stays fractional and is rounded per glyph, so rounding errors do not add up along
    // the text.
    double penX = x;
    const double baseY = y + 7.0 * cell;
    for (char c : text) {
        auto it = glyphs().find(c);
        if (it == glyphs().end()) continue;
        const Glyph& glyph = it->second;
        // Draw the glyph into its own mask so cut-outs remove only its own ink.
        const int gw = static_cast<int>(glyph.width * cell + 7.0 * cell * (slant < 0 ? -slant : slant)) + 4;
        // The two extra rows are a one-pixel margin above and below, matched by the 1.0 added to
        // the points and the 1 taken off ox and oy.
        const int gh = 7 * cell + 2;
        Mask ink(gw, gh), cut(gw, gh);
        for (const Shape& s : glyph.shapes) {
            std::vector<double> pts(s.xy.size());
            for (size_t i = 0; i + 1 < s.xy.size(); i += 2) {
                const double py = s.xy[i + 1] * cell;
                // The lean is zero at the baseline and greatest at the top: cell 6 with slant 0.15
                // moves the top by 6.3 pixels.
                pts[i] = 1.0 + s.xy[i] * cell + (7.0 * cell - py) * slant;
                pts[i + 1] = 1.0 + py;
            }
            // Cuts gather in a mask of their own, so their order among the glyph's shapes does not
            // matter.
            fillPolygon(s.cut ? cut : ink, pts);
        }
        const int ox = roundInt(penX) - 1, oy = static_cast<int>(baseY) - 7 * cell - 1;
        // Mask::set ignores positions outside the picture, so text running over an edge is
        // clipped.
        for (int gy = 0; gy < gh; ++gy)
            for (int gx = 0; gx < gw; ++gx)
                if (ink.inside(gx, gy) && !cut.inside(gx, gy)) mask.set(ox + gx, oy + gy);
        penX += glyph.width * cell + spacing;
    }
}

}  // namespace pack::art::part1
