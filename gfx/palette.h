// gfx/palette.h — palettes (768 bytes, 8-bit components) written to the colour table, fades, and the
// shade table of the lit texture fillers. Every write of the colour table waits for a retrace and
// converts each component c to c >> 2; a fade of n steps therefore lasts about n display refreshes.
#pragma once

#include <cstdint>
#include <string_view>

namespace gfx {

void writeDac(const uint8_t* dacValues);  // 768 six-bit values, after waitRetrace
void setPalette(const uint8_t* palette);
void setPaletteBlack();
void setPaletteLevel(const uint8_t* palette, int16_t level, int16_t max);
void fadeIn(const uint8_t* palette, int16_t steps);
void fadeOut(const uint8_t* palette, int16_t steps);
void fadeToWhite(const uint8_t* palette, int16_t steps);
void fadeFromWhite(const uint8_t* palette, int16_t steps);
// Fades the colours now on the screen to black, whoever set them.
void fadeScreenOut(int16_t steps);

void loadShadeTable(std::string_view name, int16_t index);
void freeShadeTable();

}  // namespace gfx
