// The voxel sea's renderer: one frame of 55 map rows projected front to back, and the span filler
// that joins two samples and fills the columns between them upwards.
#include <algorithm>

#include "gfx/framebuffer.h"
#include "scenes2/voxel_sea.h"
#include "show/program.h"

namespace scenes2 {
namespace {

constexpr int32_t CameraHeight = 280;
constexpr int32_t HorizonRow = 10;
constexpr int32_t RowSpread = 360;            // pixels between the outermost samples, times z
constexpr uint32_t ScreenStepNumerator = 46080;  // 360 * 128: sample spacing in 9.7 fixed point, times z

// The sea height at map offset o: the map averaged with its two drifting copies.
inline int32_t seaHeight(const uint8_t* hm, uint16_t offA, uint16_t offB, uint16_t o) {
    const int32_t moving = (int32_t(hm[uint16_t(offA + o)]) + int32_t(hm[uint16_t(offB + o)])) >> 1;
    return (moving + int32_t(hm[o])) >> 1;
}

// Fills column c from row `fromRow` up to row `toRow` + 1 with a gradient in 8.8 fixed point from
// colour `startColour` towards `endColour`; each pixel takes the high byte.
inline void fillColumnGradient(uint8_t* target, int c, int16_t fromRow, int16_t toRow, int16_t startColour,
                               int32_t endColour) {
    const int32_t count = int32_t(fromRow) - toRow;
    uint16_t acc = uint16_t(startColour * 256 + 0x7F);
    const uint16_t step = uint16_t((endColour - startColour) * 256 / count);  // used as 16 bits
    uint8_t* pixel = target + int32_t(fromRow) * 320 + c;
    for (int32_t i = 0; i < count; ++i, pixel -= 320) {
        *pixel = uint8_t(acc >> 8);
        acc = uint16_t(acc + step);  // wraps as the 16-bit accumulator does
    }
}

}  // namespace

void seaSpan(SeaRenderState& s, int16_t x, int16_t y) {
    if (x < 0 || s.prevX >= SeaColumns) return;  // the sample is ignored; the previous point stays
    if (y < 0) y = 0;
    const int32_t d = int32_t(x) - s.prevX;
    if (d <= 0) return;  // no column lies between the points (samples of a row never get here)
    const int32_t ySlope = (int32_t(y) - s.prevY) * 65536 / d;
    const int32_t cSlope = ((int32_t(s.colour) - s.prevColour) * 65536) / d;
    int32_t cc = s.prevColour * 65536;
    int32_t yy = int32_t(s.prevY) * 65536 + 0x7FFF;
    const int16_t end = std::min<int16_t>(x, SeaColumns);
    uint8_t* target = show::program().DrawTarget;
    for (int16_t c = s.prevX; c < end; ++c) {
        s.prevY = int16_t(yy >> 16);
        if (c >= 0) {
            // Columns left of the screen are stepped through without touching either buffer.
            const int16_t colourHere = int16_t(cc >> 16);
            if (s.prevY < s.colTop[c]) {
                fillColumnGradient(target, c, s.colTop[c], s.prevY, s.colShade[c], colourHere);
                s.colTop[c] = s.prevY;
            }
            s.colShade[c] = colourHere;
        }
        s.prevX = int16_t(c + 1);
        yy += ySlope;
        cc += cSlope;
    }
}

void drawSeaFrame(SeaRenderState& s, int16_t centreColumn, int16_t f) {
    const resources::SineTable& table = show::program().sineTable;
    const size_t i = s.t % 512;
    const int32_t rowA = (table.sine[i] >> 2) + 128, columnA = (table.cosine[i] >> 3) + 128;
    const int32_t rowB = (table.sine[i] >> 3) + 78, columnB = (table.cosine[i] >> 2) + 78;
    const uint16_t offA = uint16_t(rowA * 256 + columnA);
    const uint16_t offB = uint16_t(rowB * 256 + columnB);

    for (int16_t n = 0; n < SeaRowsPerFrame; ++n) {
        const int16_t z = int16_t(2 * n + 1);
        const int32_t mapRow = (int32_t(f) + n) & 0xFF;
        const int32_t x0 = int32_t(int16_t(int16_t(-RowSpread * n) / z + 160)) * 128;
        const uint16_t step = uint16_t(ScreenStepNumerator / uint16_t(z));
        for (int16_t k = 0; k <= 2 * n; ++k) {
            const int32_t column = int32_t(centreColumn) - n + k;  // may reach into the previous map row
            uint16_t o = uint16_t(mapRow * 256 + column);
            if (o > 0xFFFD) o = 0xFFFD;
            const int32_t height = seaHeight(s.heights, offA, offB, o);
            const int16_t screenX = int16_t((x0 + int32_t(k) * step) >> 7);
            const int16_t screenY = int16_t(HorizonRow + int16_t((CameraHeight - height) * 32) / z);
            const int32_t colour = (height >> 1) + 100 + 2 * (int32_t(s.prevY) - screenY - n);
            s.colour = int16_t(std::clamp<int32_t>(colour, 1, 255));
            if (k == 0) {
                // The row's first point: only remembered.
                s.prevX = screenX;
                s.prevY = std::max<int16_t>(screenY, 0);
            } else {
                seaSpan(s, screenX, screenY);
            }
            s.prevColour = s.colour;
        }
    }
    gfx::presentFrame(show::program().FrameBuffer.pixels);
}

}  // namespace scenes2
