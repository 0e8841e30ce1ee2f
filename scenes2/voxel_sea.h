// scenes2/voxel_sea.h — Voxel sea: a low flight over a moving height-field sea against a black sky,
// at its own 20 Hz tick rate. The surface is the average of the "mar.dat" height map and two copies
// of it drifting on circles; each frame draws 55 map rows front to back, one map row further on
// than the last, joining neighbouring samples and filling every screen column upwards with a colour
// gradient where the surface rises above what nearer rows covered. Ends after tick 250 or, with
// sound, at music order 30; leaves a black screen and the timer at 60 Hz.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace scenes2 {

inline constexpr int SeaColumns = 320;
inline constexpr int16_t SeaCentreColumn = 48;  // the map column straight ahead
inline constexpr int16_t SeaRowsPerFrame = 55;
// A column's lowest run starts its gradient from the colour the last span through that column left
// (spans below the screen count too, and the colours are kept from frame to frame); before the
// first span, from the sea's base colour, that of a sample of height 0 on a level surface.
inline constexpr int16_t SeaFirstColumnShade = 100;

// What the renderer keeps between calls: the map, the two column buffers, the frame counter and
// the span filler's previous point and colours.
struct SeaRenderState {
    const uint8_t* heights = nullptr;  // 256 x 256 heights; offset row * 256 + column, wrapping at 64 KB
    int16_t* colTop = nullptr;         // per column: the highest row drawn so far (199 before a frame)
    int16_t* colShade = nullptr;       // per column: the colour last passed through, kept across frames
    uint16_t t = 0;                    // frame counter: 3 per frame
    int16_t prevX = 0, prevY = 0;      // the previous point of the map row being joined
    int32_t prevColour = 0;            // colour of the previous sample
    int16_t colour = 0;                // colour of the current sample
};

// Draws frame f (map rows f .. f + 54, drift phase t) into the DrawTarget and presents the
// FrameBuffer. The caller clears the sky and sets colTop to 199 first.
void drawSeaFrame(SeaRenderState& s, int16_t centreColumn, int16_t f);

// Joins the previous point to screen (x, y): steps the row and colour across the columns in
// between (clipped at 320) and fills each column from its top upwards to the surface row. A point
// left of the screen, or a previous point at column 320 or beyond, is ignored.
void seaSpan(SeaRenderState& s, int16_t x, int16_t y);

// Reads the 65536 heights of "mar.dat" into `heightMap` (a new 256 x 256 picture with a palette
// block it never uses). The out-of-memory message when there is no room; "The files are corrupted"
// when the resource cannot be opened or ends early.
void loadSeaHeightMap(gfx::Picture& heightMap);

// The scene: loads, flies, fades out and frees everything it uses.
void voxelSeaScene();

}  // namespace scenes2
