// The ".fgd" picture format as the packs store it: 768 palette bytes (8-bit components), width and
// height (little-endian 16-bit), then run-length pixels in row-major order. A code byte with both
// top bits set is a run (length = low 6 bits, 0..63, then one value byte); any other byte is one
// literal pixel, so values C0h..FFh are always written as runs. Runs cross row ends freely.
//
// encodeFgd gives the shortest stream; fitFgd brings a picture to an exact resource size: it asks
// the renderer for simpler detail levels, then simplifies on its own, then pads with zero-length
// runs (C0h + value, two bytes, no pixel) and literals written as runs of one (one byte more each).
// The padded stream still ends exactly after its last run and yields exactly width x height pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/pack/art/image.h"
#include "tools/pack/registry.h"

namespace pack::art {

inline constexpr size_t FgdHeaderSize = 772;  // palette + width + height

// The shortest encoding of a picture.
Bytes encodeFgd(const Image& image);
// encodeFgd(image).size() without building the bytes.
size_t encodedFgdSize(const Image& image);

// Encodes exactly `size` bytes from the first detail level that fits (levels 0..MaxDetailLevel,
// found by a doubling-then-halving search, as simpler levels encode smaller); when none fits, the
// simplest level gets the generic simplification. `chosenLevel` receives the level used. Throws
// std::runtime_error naming `name` when even that does not fit, or when no padding reaches the size.
inline constexpr int MaxDetailLevel = 255;
Bytes fitFgd(const PictureRenderer& render, size_t size, std::string_view name = "picture",
             int* chosenLevel = nullptr);
// The same for a ready picture (the generic simplification only).
Bytes fitFgd(const Image& image, size_t size, std::string_view name = "picture");

// The generic simplification fitFgd falls back to: pixels within `threshold` (squared colour
// distance) of the run they follow join that run. 0 merges only exact colour matches.
Image flattenRuns(const Image& image, uint32_t threshold);

// What a decode of a resource found.
struct FgdInspection {
    Image image;               // the pixels decoded (a truncated stream leaves the rest 0)
    size_t consumed = 0;       // bytes read up to the last pixel
    bool truncated = false;    // the stream ended before width x height pixels
    bool runOvershoots = false;  // the last run is longer than the pixels it had left to fill
    bool tooLarge = false;     // more than 65536 pixels: not decoded (pixels left empty)
};
// Decodes as the loader does; never reads past `bytes`. nullopt when the header is incomplete.
std::optional<FgdInspection> inspectFgd(std::span<const uint8_t> bytes);
// nullopt when the resource is a well-formed picture of exactly its bytes (optionally of the
// given dimensions), otherwise a description of the first problem.
std::optional<std::string> checkFgd(std::span<const uint8_t> bytes, int expectedWidth = -1,
                                    int expectedHeight = -1);

// Decodes a well-formed picture; throws std::runtime_error on a truncated or malformed stream.
Image decodeFgd(std::span<const uint8_t> bytes);

}  // namespace pack::art
