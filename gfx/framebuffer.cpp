#include "gfx/framebuffer.h"

#include <cstring>

#include "show/program.h"

namespace gfx {
namespace {

void fillBytes(uint8_t* destination, uint8_t colour, uint32_t count) {
    std::memset(destination, colour, count);
}

}  // namespace

uint8_t* screenMemory() { return show::machine().video().memory(); }

void setGraphicsMode() {
    show::ProgramVars& p = show::program();
    show::machine().setVideoMode(platform::VideoMode::Graphics13h);
    p.DrawTarget = screenMemory();
    p.currentColour = static_cast<uint16_t>((p.currentColour & 0xFF00) | 255);
    p.penRow = 0;
    p.penColumn = 0;
    p.gouraudTwoSided = 0;
}

void setTextMode() { show::machine().setVideoMode(platform::VideoMode::Text); }

void setDrawTarget(uint8_t* target) { show::program().DrawTarget = target; }

void setDrawTargetScreen() { show::program().DrawTarget = screenMemory(); }

void waitRetrace() {
    // Retrace starts are counted rather than the retrace bit watched: the wait returns at the
    // first start after the call even when it wakes after the bit has fallen again, so no
    // refresh is missed and a retrace in progress is waited out.
    platform::Machine& m = show::machine();
    const uint64_t refresh = m.clock().refreshNumber();
    while (m.clock().refreshNumber() == refresh) m.idle();
}

void presentFrame(const uint8_t* pixels) {
    std::memcpy(screenMemory(), pixels, ScreenBytes);
    show::machine().sceneLog().notePresent();
}

void copyRect(uint8_t* destination, const uint8_t* source, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    if (x1 <= x0) return;
    uint32_t offset = uint32_t(y0 * ScreenWidth + x0);
    for (int y = y0; y < y1; ++y, offset += ScreenWidth) {
        std::memcpy(destination + uint16_t(offset), source + uint16_t(offset), size_t(x1 - x0));
    }
}

void presentRect(const uint8_t* buffer, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    copyRect(screenMemory(), buffer, x0, y0, x1, y1);
    show::machine().sceneLog().notePresent();
}

void copyBytes(uint8_t* destination, const uint8_t* source, uint16_t count) {
    if (destination > source && destination < source + count) {
        // An overlapping copy forward repeats bytes, as an ascending copy does.
        for (uint32_t i = 0; i < count; ++i) destination[i] = source[i];
        return;
    }
    std::memmove(destination, source, count);
}

void clearTarget(uint8_t colour) {
    show::ProgramVars& p = show::program();
    p.currentColour = static_cast<uint16_t>((p.currentColour & 0xFF00) | colour);
    fillBytes(p.DrawTarget, colour, ScreenBytes);
}

void fillRect(uint8_t colour, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    show::ProgramVars& p = show::program();
    p.currentColour = static_cast<uint16_t>((p.currentColour & 0xFF00) | colour);
    if (x1 <= x0) return;
    for (int y = y0; y < y1; ++y) fillBytes(p.DrawTarget + uint16_t(y * ScreenWidth + x0), colour, uint32_t(x1 - x0));
}

void fillDwords(uint8_t* destination, uint32_t pattern, int16_t count) {
    for (int i = 0; i < count; ++i) std::memcpy(destination + 4 * i, &pattern, 4);
}

}  // namespace gfx
