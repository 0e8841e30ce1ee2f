// gfx/picture.h — the picture record every scene passes around, its blocks, and the loader of the
// run-length picture resources (".fgd"): a 768-byte palette of 8-bit components, width and height
// (16-bit little-endian), then pixels where a code byte with both top bits set is a run
// (length = low six bits, the next byte the value) and any other byte one pixel. Runs flow across
// rows; a run of length 0 yields nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace gfx {

struct Picture {
    uint8_t* pixels = nullptr;   // width x height bytes, row-major; nullptr = none (the record is empty)
    uint8_t* palette = nullptr;  // 768 bytes, 8-bit components, or none
    uint16_t width = 0;
    uint16_t height = 0;
};

// 1 on success, 0 when memory is missing. Ends the program with "Internal error" when the record
// still holds pixels.
int allocPicture(Picture& picture, uint16_t width, uint16_t height);
int allocPictureWithPalette(Picture& picture, uint16_t width, uint16_t height);
void freePicture(Picture& picture);

// Reads resource `index` into the empty record, with its palette. Returns 0; every failure ends the
// program ("The files are corrupted", "Can´t alloc memory", "Internal error").
int loadPicture(Picture& picture, std::string_view name, int16_t index);

}  // namespace gfx
