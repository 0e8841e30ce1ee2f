// scenes1/view_mapper.h — the low-resolution view mapper shared by the twirl effects of both
// programs (vivid, ring zoom). The display shows every row on four scan lines, so only rows 0..99
// of the 320 x 200 mode are seen; an effect computes 160 x 100 samples and writes each twice.
// Each sample takes one of up to 100 view records, picked by its distance from the middle of the
// low-resolution screen; a view record is a rotated, scaled rectangle of a 256 x 256 texture with
// its corners and steps in texture units x 128 (a value's texel coordinate is its bits 8..15).
// View records are computed in double precision; sampling is 32-bit integer arithmetic.
#pragma once

#include <cstdint>

namespace scenes1 {

inline constexpr int LowResColumns = 160;
inline constexpr int LowResRows = 100;
inline constexpr int DistanceTableBytes = LowResColumns * LowResRows;  // 16000
inline constexpr int ViewRecordCount = 100;                             // records a scene uses
inline constexpr int LowResScreenBytes = 320 * LowResRows;              // 32000: the rows shown

// 100 rows of 160 distances (row-major), each the low byte of intSqrt of the squared distance.
struct DistanceTable {
    uint8_t distance[DistanceTableBytes] = {};
};

// One rotated rectangle of the texture; corners and steps in texture units x 128.
struct ViewRecord {
    int32_t x1 = 0, y1 = 0;    // corner 1
    int32_t x2 = 0, y2 = 0;    // corner 2: corner 1 plus the 160 column steps
    int32_t x3 = 0, y3 = 0;    // corner 3: corner 1 minus the 100 row steps
    int16_t sux = 0, suy = 0;  // step per low-resolution column
    int16_t svx = 0, svy = 0;  // step per low-resolution row
};
static_assert(sizeof(ViewRecord) == 32, "view records are 32 bytes each");

// The CRT controller's maximum-scan-line register (index 9): 3 shows each row on four scan lines
// (rows 0..99 visible), 1 is the standard doubling of mode 13h.
void setMaxScanLine(uint8_t value);

// Fills the table for the middle (centreX, centreY) of the 160 x 100 screen (the effects use
// 80, 50): entry (row j, column k) = low byte of intSqrt((k - centreX)^2 + (j - centreY)^2).
void buildDistanceTable(DistanceTable& table, int16_t centreX, int16_t centreY);

// The direction from (x1, y1) to (x2, y2): pi/2 for a vertical edge (x2 = x1, either way up),
// otherwise atan2(y2 - y1, x2 - x1).
double edgeAngle(double x1, double y1, double x2, double y2);

// The rectangle width x height (either may be 0 or negative) turned by `angleDegrees` about the
// texture point (centreX, centreY).
void buildViewRecord(ViewRecord& record, double angleDegrees, int32_t width, int32_t height, int16_t centreX,
                     int16_t centreY);

// Converts a double to a 32-bit integer by truncation toward zero; a value outside the 32-bit range
// (or not a number) gives INT32_MIN, the x87's "integer indefinite", instead of undefined behaviour.
int32_t truncateToInt32(double value);

// Samples rows 0..99 of `frame` (320 bytes per row, each sample written to two neighbouring bytes)
// from the 256 x 256 texture; `records` holds one record per distance in the table (95 for the
// middle 80, 50). Vivid variant: U = row x svx, V = row x svy + column x suy + y3.
void sampleVivid(const ViewRecord* records, const DistanceTable& table, const uint8_t* texture, uint8_t* frame);

// Part-two variant: U = row x svx + column x sux + x3, V = row x svy + column x suy + y3; the texel
// is read at byte (base + v x 256 + u) mod 65536 of the 64 KB texture block, so a moving base
// wraps within the block.
void samplePartTwo(const ViewRecord* records, const DistanceTable& table, const uint8_t* textureBlock, uint16_t base,
                 uint8_t* frame);

}  // namespace scenes1
