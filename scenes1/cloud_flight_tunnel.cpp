#include "scenes1/cloud_flight_tunnel.h"

#include <array>
#include <cstdlib>

#include "gfx/framebuffer.h"
#include "gfx/polygon_fill.h"
#include "show/program.h"

namespace scenes1 {
namespace {

// The distance from the centre to a corner, rows stretched by 7/6 (116 = 100 x 7 / 6) so the
// tunnel is round on the 4:3 screen.
constexpr int32_t CornerDistance = sixStepRoot(160 * 160 + 116 * 116);
static_assert(CornerDistance == 197);

}  // namespace

void drawColourWheel() {
    show::ProgramVars& p = show::program();
    const auto& sine = p.sineTable.sine;
    const auto& cosine = p.sineTable.cosine;
    for (int32_t i = 0; i < 512; ++i) {
        const int32_t next = (i + 1) & 511;
        // Wedges 0-385 get colours 63-255, wedges 386-511 wrap round to 0-62.
        p.currentColour = uint16_t(((256 * i) / 512 + 63) % 256);
        const gfx::FlatVertex wedge[4] = {
            {100, 160},
            {int16_t(100 + sine[size_t(i)]), int16_t(160 + cosine[size_t(i)])},
            {int16_t(100 + sine[size_t(next)]), int16_t(160 + cosine[size_t(next)])},
            {100, 160},
        };
        gfx::fillPolygon(4, wedge);
    }
}

uint16_t tunnelDepth(int16_t column, int16_t row) {
    const auto b = int16_t((row - 100) * 7 / 6);
    const int32_t dx = column - 160;
    const int32_t d = sixStepRoot(dx * dx + int32_t(b) * b);
    const int32_t u = 256 * d / CornerDistance;  // at least 1: the root of 0 is 1
    // Near the centre the depth outgrows a byte and wraps, as the 16-bit entry does.
    return uint16_t((2500 / u) << 8);
}

uint16_t tunnelEntry(int16_t column, int16_t row, uint8_t angle) {
    return uint16_t(tunnelDepth(column, row) + angle);
}

void buildTunnelTables(const TunnelTables& tables) {
    drawColourWheel();
    const uint8_t* wheel = show::program().FrameBuffer.pixels;
    auto fillRow = [&](int16_t row, const std::array<uint16_t, 161>& depthAt) {
        uint16_t* entries = (row < 100 ? tables.upper : tables.lower) + (row % 100) * gfx::ScreenWidth;
        const uint8_t* angles = wheel + row * gfx::ScreenWidth;
        for (int16_t column = 0; column < gfx::ScreenWidth; ++column) {
            entries[column] = uint16_t(depthAt[size_t(std::abs(column - 160))] + angles[column]);
        }
    };
    // The depth depends only on the distances from the middle column and row (the stretched row
    // offset truncates alike either way), so rows 100 - k and 100 + k share one computation.
    std::array<uint16_t, 161> depthAt{};
    for (int16_t row = 0; row <= 100; ++row) {
        for (int16_t dx = 0; dx <= 160; ++dx) depthAt[size_t(dx)] = tunnelDepth(int16_t(160 + dx), row);
        fillRow(row, depthAt);
        if (row > 0 && row < 100) fillRow(int16_t(200 - row), depthAt);
    }
}

uint16_t flightOffset(uint16_t t) {
    const int16_t swing = show::program().sineTable.sine[t & 511];
    return uint16_t(uint16_t(t << 9) + swing);
}

void renderTunnel(uint8_t* frame, const TunnelTables& tables, const uint8_t* texels, uint16_t offset) {
    for (int i = 0; i < TunnelHalfEntries; ++i) frame[i] = texels[uint16_t(tables.upper[i] + offset)];
    uint8_t* lowerFrame = frame + TunnelHalfEntries;
    for (int i = 0; i < TunnelHalfEntries; ++i) lowerFrame[i] = texels[uint16_t(tables.lower[i] + offset)];
}

}  // namespace scenes1
