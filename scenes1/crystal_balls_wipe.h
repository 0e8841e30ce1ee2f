// scenes1/crystal_balls_wipe.h — the column wipe that closes the crystal balls, straight on the
// screen: a band of 14 columns moves from left to right, each step darkening every column of the
// band by 4 colour indices (not below 0) and turning the column just left of it black. It relies
// on a palette of ramps growing brighter with the index. One retrace is waited every other step
// (350 steps, 175 retraces); the whole screen ends at colour 0.
#pragma once

namespace scenes1 {

// Draws on the screen; the FrameBuffer is the DrawTarget again afterwards.
void columnWipe();

}  // namespace scenes1
