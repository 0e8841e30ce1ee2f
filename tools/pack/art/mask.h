// Coverage masks for painting shapes: one byte per pixel, filled from polygons and circles (a pixel
// is inside when its centre is), with chamfer distances to the edge and the bevel light those
// give a shape lit from the upper left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace pack::art {

// A coverage mask: one byte per pixel, 0 outside, non-zero inside.
struct Mask {
    int width = 0, height = 0;
    std::vector<uint8_t> bits;
    Mask() = default;
    Mask(int w, int h) : width(w), height(h), bits(size_t(w) * size_t(h), 0) {}
    bool inside(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && bits[size_t(y) * size_t(width) + size_t(x)] != 0;
    }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) bits[size_t(y) * size_t(width) + size_t(x)] = 1;
    }
};

// Fills a polygon given by corner points x0, y0, x1, y1, ... into the mask: the pixels whose
// centres (x + 0.5, y + 0.5) lie inside, by the even-odd rule.
void fillPolygon(Mask& mask, std::initializer_list<double> xy);
void fillPolygon(Mask& mask, const std::vector<double>& xy);
void fillCircle(Mask& mask, double cx, double cy, double radius);

// Chamfer distance (in pixels x 3, the 3-4 metric) from every inside pixel to the nearest outside
// pixel; 0 outside. Pixels beyond the mask border count as outside.
std::vector<int> insideDistance(const Mask& mask);
// Chamfer distance (x 3) from every pixel outside the mask to the nearest inside pixel; 0 inside.
// The picture beyond the mask border counts as outside, so edges of the picture get no outline.
std::vector<int> outsideDistance(const Mask& mask);

// Bevel light of a mask pixel near the edge, from its insideDistance: positive where the edge faces
// up-left (lit), negative where it faces down-right, 0 on the flat face further than `width`
// pixels inside. Range -1 .. 1.
double bevelLight(const Mask& mask, const std::vector<int>& distance, int x, int y, int width);

}  // namespace pack::art
