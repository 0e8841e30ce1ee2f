#include "scenes1/view_mapper.h"

#include <numbers>

#include "resources/exact_math.h"
#include "resources/sine_table.h"
#include "show/program.h"

namespace scenes1 {
namespace {

// A 32-bit product or sum as the processor forms it: modulo 2^32, without signed overflow here.
constexpr int32_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// (to - from) x 2 / divisor in 32-bit arithmetic, truncating, kept in 16 bits.
int16_t stepBetween(int32_t from, int32_t to, int32_t divisor) {
    const int32_t twice = wrap32((int64_t(to) - from) * 2);
    return static_cast<int16_t>(twice / divisor);
}

// The texel of a 32-bit texture coordinate: its bits 8..15.
constexpr uint32_t texel(uint32_t value) { return (value >> 8) & 0xFF; }

}  // namespace

void setMaxScanLine(uint8_t value) {
    // CRT controller index 9 takes the whole byte; the display shows (value & 31) + 1 lines per
    // doubled row.
    show::machine().video().setMaxScanLine(value);
}

void buildDistanceTable(DistanceTable& table, int16_t centreX, int16_t centreY) {
    uint8_t* out = table.distance;
    for (int32_t j = 0; j < LowResRows; ++j) {
        const int32_t y = j - centreY;
        for (int32_t k = 0; k < LowResColumns; ++k) {
            const int32_t x = k - centreX;
            // The sum of squares is a 16-bit signed value (at most 8900 around the middle),
            // widened with its sign for the square root.
            const int16_t sum = static_cast<int16_t>(x * x + y * y);
            *out++ = static_cast<uint8_t>(resources::intSqrt(sum));
        }
    }
}

double edgeAngle(double x1, double y1, double x2, double y2) {
    if (x2 == x1) return std::numbers::pi / 2;
    return resources::exactAtan2(y2 - y1, x2 - x1);
}

int32_t truncateToInt32(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void buildViewRecord(ViewRecord& record, double angleDegrees, int32_t width, int32_t height, int16_t centreX,
                     int16_t centreY) {
    const double a = angleDegrees * std::numbers::pi / 180.0;
    const double w = width, h = height;
    const double hw = w / 2, hh = h / 2;
    const double radius = resources::exactHypot(w, h) / 2;
    // The corners as seen from the rectangle's middle, turned by the angle about the centre.
    const double t1 = edgeAngle(hw, hh, 0, h);
    const double t2 = edgeAngle(hw, hh, w, h);
    const double t3 = edgeAngle(hw, hh, 0, 0);
    auto cornerX = [&](double t) { return truncateToInt32((resources::exactCos(t - a) * radius + centreX) * 128); };
    auto cornerY = [&](double t) { return truncateToInt32((resources::exactSin(t - a) * radius + centreY) * 128); };
    record.x1 = cornerX(t1);
    record.y1 = cornerY(t1);
    record.x2 = cornerX(t2);
    record.y2 = cornerY(t2);
    record.x3 = cornerX(t3);
    record.y3 = cornerY(t3);
    record.sux = stepBetween(record.x1, record.x2, 320);
    record.suy = stepBetween(record.y1, record.y2, 320);
    record.svx = stepBetween(record.x3, record.x1, 200);
    record.svy = stepBetween(record.y3, record.y1, 200);
}

void sampleVivid(const ViewRecord* records, const DistanceTable& table, const uint8_t* texture, uint8_t* frame) {
    const uint8_t* distance = table.distance;
    for (int32_t k = 0; k < LowResRows; ++k) {
        uint8_t* row = frame + k * 320;
        for (int32_t l = 0; l < LowResColumns; ++l) {
            const ViewRecord& r = records[*distance++];
            // 32-bit products and sums, modulo 2^32; only bits 8..15 pick the texel.
            const uint32_t u = uint32_t(k) * uint32_t(int32_t(r.svx));
            const uint32_t v = uint32_t(k) * uint32_t(int32_t(r.svy)) + uint32_t(l) * uint32_t(int32_t(r.suy)) +
                               uint32_t(r.y3);
            const uint8_t t = texture[(texel(v) << 8) | texel(u)];
            row[2 * l] = t;
            row[2 * l + 1] = t;
        }
    }
}

void samplePartTwo(const ViewRecord* records, const DistanceTable& table, const uint8_t* textureBlock, uint16_t base,
                   uint8_t* frame) {
    const uint8_t* distance = table.distance;
    for (int32_t k = 0; k < LowResRows; ++k) {
        uint8_t* row = frame + k * 320;
        for (int32_t l = 0; l < LowResColumns; ++l) {
            const ViewRecord& r = records[*distance++];
            const uint32_t u = uint32_t(k) * uint32_t(int32_t(r.svx)) + uint32_t(l) * uint32_t(int32_t(r.sux)) +
                               uint32_t(r.x3);
            const uint32_t v = uint32_t(k) * uint32_t(int32_t(r.svy)) + uint32_t(l) * uint32_t(int32_t(r.suy)) +
                               uint32_t(r.y3);
            // A 16-bit offset: the moving base wraps within the 64 KB block.
            const uint16_t offset = static_cast<uint16_t>(base + ((texel(v) << 8) | texel(u)));
            const uint8_t t = textureBlock[offset];
            row[2 * l] = t;
            row[2 * l + 1] = t;
        }
    }
}

}  // namespace scenes1
