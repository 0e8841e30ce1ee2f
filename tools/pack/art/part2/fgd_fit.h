// Run-length pictures of exact size for part two's pack: encoding, padding to the size-table
// length, decoding (for checks) and the fitting step that simplifies a picture until it fits.
//
// Encoding: a byte with both top bits set (C0h..FFh) is a run "count, value" (count 0..63); any
// other byte is one pixel. Padding never adds trailing bytes: zero-length runs (2 bytes each) and
// at most one literal pixel re-coded as a run of one (1 byte) go before the last pixel token, so
// a loader that reads width x height pixels ends exactly at the end of the resource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/pack/art/image.h"

namespace pack::art::part2 {

using ByteVector = std::vector<uint8_t>;

// The shortest run-length stream of the pixels (no header).
ByteVector encodeRuns(const std::vector<uint8_t>& pixels);

// The whole resource: palette, width, height, runs; brought to exactly `size` bytes.
// nullopt when the picture encodes larger than `size` or the gap cannot be filled.
std::optional<ByteVector> encodePictureToSize(const Image& image, size_t size);

// The decoded picture and how many bytes the decoder consumed (header included).
struct DecodedPicture {
    Image image;
    size_t bytesRead = 0;
    bool complete = false;  // false when the data ended before width x height pixels
};
DecodedPicture decodePicture(const ByteVector& data);

// Paints detail levels 0, 1, 2, ... (higher = simpler) and returns the first level, found by a
// doubling then halving search that assumes simpler levels encode smaller, that fits `size`.
// Throws std::runtime_error naming the picture when even the simplest level is too large.
// `chosenLevel`, when given, receives the detail level that was used.
ByteVector fitPicture(const PictureRenderer& render, size_t size, const char* name, int* chosenLevel = nullptr);

}  // namespace pack::art::part2
