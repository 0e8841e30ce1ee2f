// scenes2/ring_zoom.h — Ring zoom: a 256 x 256 picture ("demo3.fgd") twisted into 100 concentric
// rings at 160 x 100 in the 100-row mode. Each ring shows the picture through its own rotated,
// stretched and shifted rectangle; all rings share an angle that swings back and forth, and the
// picture scrolls by five texture rows a frame. Runs at 30 Hz for 401 frames or until music
// order 14, then fades out and restores 60 Hz and the 200-row display.
#pragma once

#include <cstdint>

#include "scenes1/view_mapper.h"

namespace scenes2 {

int16_t ringZoomScene();

// The rectangle of ring m (0..99), the same in every frame.
struct RingShape {
    int32_t width = 0, height = 0;   // height < 0 (a mirrored rectangle) for the inner rings
    int16_t centreX = 0, centreY = 0;
};
RingShape ringShape(int32_t m);

// The angle all rings share in frame n, in degrees: 200 sin(3n / 100).
double ringAngle(int32_t n);

// Builds the 100 ring records of frame n and samples the 160 x 100 picture into rows 0..99 of
// `frame`, reading the texture block (64 KB) from the moving `base`.
void drawRingZoom(scenes1::ViewRecord* records, const scenes1::DistanceTable& table, const uint8_t* textureBlock,
                  int32_t n, uint16_t base, uint8_t* frame);

}  // namespace scenes2
