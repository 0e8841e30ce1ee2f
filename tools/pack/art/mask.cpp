/*
 * Shapes are rasterised by testing pixel centres, and the resulting mask is then measured for
 * shading. The two distance functions share one two-pass chamfer transform and differ in which
 * pixels they measure and how they treat the picture border. Distances count 3 per straight pixel
 * step and 4 per diagonal one, a scale that bevelLight relies on when it turns a distance map of
 * the same mask into light and shade.
 */
#include "tools/pack/art/mask.h"

#include <algorithm>
#include <cmath>

#include "tools/pack/art/paint.h"

namespace pack::art {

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
            // The half-open test counts a vertex lying exactly on the scan line once where the
            // outline passes through and zero or two times at a tip, so crossings pair up.
            // Horizontal edges never match, which keeps the division by (by - ay) from being by
            // zero.
            if ((ay <= sy && by > sy) || (by <= sy && ay > sy)) xs.push_back(ax + (sy - ay) * (bx - ax) / (by - ay));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Pixels whose centre lies inside the span (even-odd rule).
            const int xa = std::max(0, floorInt(xs[k] - 0.5) + 1), xb = std::min(mask.width - 1, floorInt(xs[k + 1] - 0.5));
            // A span from 1.0 to 3.0 sets pixels 1 and 2. A centre exactly on the left end is left
            // out and one on the right end is taken, so spans that share an edge do not both claim
            // it.
            for (int x = xa; x <= xb; ++x) mask.set(x, y);
        }
    }
}

void fillPolygon(Mask& mask, std::initializer_list<double> xy) { fillPolygon(mask, std::vector<double>(xy)); }

void fillCircle(Mask& mask, double cx, double cy, double radius) {
    const int y0 = std::max(0, floorInt(cy - radius)), y1 = std::min(mask.height - 1, floorInt(cy + radius) + 1);
    const int x0 = std::max(0, floorInt(cx - radius)), x1 = std::min(mask.width - 1, floorInt(cx + radius) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= radius * radius) mask.set(x, y);
        }
}

namespace {
// Chamfer distance (3-4 metric) to the nearest pixel where `target` is false; pixels beyond the
// border count as target pixels when `borderIsTarget`, else as non-target ones.
template <typename Target>
std::vector<int> chamfer(const Mask& mask, Target target, bool borderIsTarget) {
    const int w = mask.width, h = mask.height;
    // Large enough to exceed real distances, yet adding 4 cannot overflow an int.
    const int far = 1 << 28;
    std::vector<int> d(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) d[size_t(y) * w + x] = target(x, y) ? far : 0;
    const int border = borderIsTarget ? far : 0;
    auto at = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? border : d[size_t(y) * w + x]; };
    // This pass carries distances from the left and above, the next one from the right and below;
    // each reads neighbours its own scan order has already settled, so the directions must stay
    // opposite.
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

// The border does not count as shape here, so an empty mask yields the huge start value
// everywhere.
std::vector<int> outsideDistance(const Mask& mask) {
    return chamfer(mask, [&](int x, int y) { return !mask.inside(x, y); }, true);
}

// The border counts as outside, so a shape touching the picture edge has distance 3 there and gets
// a bevel along it.
std::vector<int> insideDistance(const Mask& mask) {
    return chamfer(mask, [&](int x, int y) { return mask.inside(x, y); }, false);
}

double bevelLight(const Mask& mask, const std::vector<int>& distance, int x, int y, int width) {
    const int w = mask.width, h = mask.height;
    // Capping makes everything deeper than the bevel flat. With width 4 the cap is 12, so a
    // straight edge shades the pixels at 3, 6 and 9 and leaves the rest at 0.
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
    // On the ridge of a thin stroke the distances on both sides are equal, so no direction exists
    // and the pixel stays neutral.
    if (len == 0.0) return 0.0;
    // The result runs from -1 to 1: with inside distances a top-left edge gives 1, a straight top
    // edge about 0.71, a top-right one 0 and a bottom edge about -0.71.
    return (gx + gy) / (len * 1.41421356237309505);
}

}  // namespace pack::art
