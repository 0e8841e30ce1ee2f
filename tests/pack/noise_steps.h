// How smoothly a tiling noise runs: the largest step between horizontally or vertically
// neighbouring samples inside one period, and across the seams where the noise wraps. A seam much
// steeper than the inside shows where a texture repeats.
#pragma once

#include <algorithm>
#include <cstdlib>

namespace noisetest {

struct Steps { int inside = 0, seam = 0; };

template <typename F>
Steps steps(F noise, int period) {
    Steps s;
    for (int y = 0; y < period; ++y)
        for (int x = 0; x < period; ++x) {
            const int v = noise(x, y);
            const int right = noise((x + 1) % period, y), down = noise(x, (y + 1) % period);
            const int d = std::max(std::abs(v - right), std::abs(v - down));
            if (x == period - 1 || y == period - 1) s.seam = std::max(s.seam, d);
            else s.inside = std::max(s.inside, d);
        }
    return s;
}

}  // namespace noisetest
