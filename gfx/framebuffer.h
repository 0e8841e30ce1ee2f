// gfx/framebuffer.h — mode 13h, the drawing target and the copy and fill primitives. All surfaces
// are 320 bytes per row; nothing here clips (callers pass 0..320 x 0..200).
#pragma once

#include <cstdint>

namespace gfx {

inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 200;
inline constexpr int ScreenBytes = ScreenWidth * ScreenHeight;

// Mode 13h; DrawTarget := video memory; low byte of currentColour := 255; the flat filler's pen
// := (0, 0); gouraudTwoSided := 0.
void setGraphicsMode();
// BIOS text mode 3 (the display leaves the window for the terminal).
void setTextMode();
void setDrawTarget(uint8_t* target);
void setDrawTargetScreen();
uint8_t* screenMemory();
// Returns at the beginning of a vertical retrace (waits out one that is in progress).
void waitRetrace();

void presentFrame(const uint8_t* pixels);  // 64000 bytes to video memory, no wait
void presentRect(const uint8_t* buffer, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void copyRect(uint8_t* destination, const uint8_t* source, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// Copies ascending: the odd byte first, then a 16-bit word, then 32-bit words.
void copyBytes(uint8_t* destination, const uint8_t* source, uint16_t count);
void clearTarget(uint8_t colour);
void fillRect(uint8_t colour, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// Stores the pattern `count` times (nothing when count <= 0).
void fillDwords(uint8_t* destination, uint32_t pattern, int16_t count);

}  // namespace gfx
