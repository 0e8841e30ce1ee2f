// scenes1/cloud_flight_tunnel.h — the tunnel of the cloud flight: a lookup table that gives every
// screen pixel a texel of the cloud texture (high byte: depth, the texture row; low byte: angle,
// the texture column), and the per-frame render that adds a moving offset to each lookup.
//
// The table is two blocks of 32000 16-bit entries: the upper for screen rows 0-99, the lower for
// rows 100-199, entry (row mod 100) x 320 + column.
#pragma once

#include <cstdint>

namespace scenes1 {

inline constexpr int TunnelHalfEntries = 32000;

struct TunnelTables {
    uint16_t* upper = nullptr;  // rows 0-99
    uint16_t* lower = nullptr;  // rows 100-199
};

// r = 64, then six times r = (r + a / r) >> 1 (32-bit signed, truncating division); r stays at
// least 1, since a step at most halves it.
constexpr int32_t sixStepRoot(int32_t a) {
    int32_t r = 64;
    for (int k = 0; k < 6; ++k) r = (r + a / r) >> 1;
    return r;
}

// Draws the colour wheel into the FrameBuffer (it must be the DrawTarget): 512 wedges around
// (160, 100), wedge i in colour (i / 2 + 63) mod 256. Pixels no wedge covers keep their colour.
void drawColourWheel();

// The depth part of pixel (column, row)'s entry: (2500 / u) << 8, u its distance from the middle
// scaled to 256 at the corners; the same for columns 160 - k and 160 + k.
uint16_t tunnelDepth(int16_t column, int16_t row);
// The lookup entry of pixel (column, row) whose wheel colour is `angle`.
uint16_t tunnelEntry(int16_t column, int16_t row, uint8_t angle);

// Draws the wheel, then fills both tables from it and the distance of each pixel to the centre.
void buildTunnelTables(const TunnelTables& tables);

// The lookup offset at `t` ticks into the flight: two texture rows forward per tick, and the angle
// swung by sine[t mod 512].
uint16_t flightOffset(uint16_t t);

// FrameBuffer byte i := texel (entry i + offset) mod 65536, for all 64000 pixels.
void renderTunnel(uint8_t* frame, const TunnelTables& tables, const uint8_t* texels, uint16_t offset);

}  // namespace scenes1
