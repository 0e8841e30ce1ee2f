#include "tools/pack/art/emblem.h"

#include <algorithm>
#include <cmath>

#include "tools/pack/art/logo_lettering.h"
#include "tools/pack/art/paint.h"

namespace pack::art {
namespace {

void put(Image& image, int x, int y, int value, bool wrap) {
    if (wrap) {
        x = ((x % image.width) + image.width) % image.width;
        y = ((y % image.height) + image.height) % image.height;
    } else if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return;
    }
    image.at(x, y) = static_cast<uint8_t>(value);
}

// Which side of the line from a to b the point p lies on (positive: left, looking from a to b).
double side(double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

}  // namespace

void applyNorvaEmblemPalette(Image& image) {
    gradient(image, EmblemBackground, 64, {{0, 0, 0}, {12, 6, 40}, {46, 18, 96}, {120, 60, 170}});
    gradient(image, EmblemSilver, 64, {{8, 10, 20}, {70, 80, 110}, {170, 180, 205}, {255, 255, 255}});
    gradient(image, EmblemGold, 64, {{30, 12, 0}, {130, 70, 10}, {230, 170, 50}, {255, 240, 180}});
    gradient(image, EmblemFire, 64, {{30, 0, 0}, {150, 20, 10}, {240, 110, 20}, {255, 220, 90}, {255, 255, 230}});
}

void drawNorvaEmblem(Image& image, int centreX, int centreY, int radius, bool wrap) {
    const double R = radius, ringInner = 0.78 * R, ringMiddle = 0.89 * R, ringHalf = 0.11 * R;
    const double longPoint = 0.74 * R, shortPoint = 0.46 * R, waist = 0.13 * R;
    for (int y = -radius; y <= radius; ++y) {
        for (int x = -radius; x <= radius; ++x) {
            const double px = x + 0.5, py = y + 0.5;  // relative to the centre
            const double r = std::sqrt(px * px + py * py);
            if (r > R) continue;
            const double angle = datan2(py, px);  // 0 = right, clockwise on the screen
            // Light from the upper left: +1 facing it, -1 away.
            const double facing = -(px + py) / (r * 1.41421356237309505 + 1e-9);
            int value;
            if (r >= ringInner) {
                // The ring: a rounded bar, brightest along its crest and on the lit side.
                const double t = (r - ringMiddle) / ringHalf;  // -1 .. 1 across the bar
                const double crest = 1.0 - t * t;
                double level = 4.0 + 50.0 * crest * crest + 12.0 * facing * (t < 0 ? -1.0 : 1.0) * (1.0 - crest) + 8.0 * facing;
                // Sixteen notches across the ring.
                const double step = Pi / 8.0;
                double k = angle / step;
                k -= floorInt(k + 0.5);
                if ((k < 0 ? -k : k) * step * r < 1.1) level = 6.0;
                value = EmblemSilver + std::clamp(roundInt(level), 0, 63);
            } else {
                // The field behind the star: deep indigo, lighter towards the ring.
                value = EmblemBackground + std::clamp(roundInt(10.0 + 18.0 * r / ringInner), 0, 63);
                // A thin dark groove along the inside of the ring.
                if (r > ringInner - 1.5) value = EmblemBackground + 2;
                // The star: eight kites, each split along its axis into a lit and a shaded facet.
                for (int p = 0; p < 8; ++p) {
                    const double a = p * Pi / 4.0 - Pi / 2.0;  // first point straight up
                    const double length = (p % 2 == 0) ? longPoint : shortPoint;
                    const double tipX = length * dcos(a), tipY = length * dsin(a);
                    const double wa = a + Pi / 2.0;
                    const double sideX = waist * dcos(wa) * (p % 2 == 0 ? 1.0 : 0.8), sideY = waist * dsin(wa) * (p % 2 == 0 ? 1.0 : 0.8);
                    // Facet 1: centre, tip, left corner; facet 2: centre, right corner, tip.
                    const double s1 = side(0, 0, tipX, tipY, px, py);
                    const double inLeft = side(tipX, tipY, sideX, sideY, px, py);
                    const double inRight = side(-sideX, -sideY, tipX, tipY, px, py);
                    const double back1 = side(sideX, sideY, 0, 0, px, py);
                    const double back2 = side(0, 0, -sideX, -sideY, px, py);
                    const double along = (px * tipX + py * tipY) / (length * length);  // 0 centre .. 1 tip
                    if (s1 >= 0 && inLeft >= 0 && back1 >= 0) {
                        value = EmblemGold + std::clamp(roundInt(52.0 - 16.0 * along), 0, 63);
                    } else if (s1 < 0 && inRight >= 0 && back2 >= 0) {
                        value = EmblemGold + std::clamp(roundInt(22.0 - 10.0 * along), 0, 63);
                    }
                }
                // The jewel.
                const double jewel = 0.12 * R;
                if (r < jewel) {
                    const double hx = px + jewel * 0.35, hy = py + jewel * 0.35;
                    const double spot = 1.0 - std::sqrt(hx * hx + hy * hy) / jewel;
                    value = EmblemFire + std::clamp(roundInt(18.0 + 44.0 * (spot > 0 ? spot : 0.0)), 0, 63);
                } else if (r < jewel + 1.2) {
                    value = EmblemGold + 8;
                }
            }
            put(image, centreX + x, centreY + y, value, wrap);
        }
    }
}

void drawNorvaWordmark(Image& image, int centreX, int top, int cell, bool wrap) {
    const int w = logoTextWidth("NORVA", cell, cell);
    const int margin = 4;
    Mask letters(w + 2 * margin + 7 * cell, 7 * cell + 2 * margin);
    drawLogoText(letters, "NORVA", margin, margin, cell, cell, 0.12);
    const std::vector<int> inDist = insideDistance(letters), outDist = outsideDistance(letters);
    const int left = centreX - w / 2 - margin;
    for (int y = 0; y < letters.height; ++y)
        for (int x = 0; x < letters.width; ++x) {
            const size_t i = size_t(y) * size_t(letters.width) + size_t(x);
            if (letters.bits[i]) {
                const int t = (y - margin) * 64 / (7 * cell);
                int v = t < 32 ? 60 - t : 14 + (t - 32);  // bright top, a dark horizon, fire below
                const double light = bevelLight(letters, inDist, x, y, 1 + cell / 4);
                if (light > 0.35) v = 62;
                else if (light < -0.35) v = 8;
                put(image, left + x, top - margin + y, EmblemFire + std::clamp(v, 0, 63), wrap);
            } else if (outDist[i] <= 6) {
                put(image, left + x, top - margin + y, EmblemBackground, wrap);
            }
        }
}

}  // namespace pack::art
