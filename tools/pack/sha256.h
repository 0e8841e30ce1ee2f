// SHA-256 (FIPS 180-4) of a byte string, as lower-case hex: the packs' recorded fingerprints.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pack {

std::string sha256Hex(std::span<const uint8_t> bytes);
// FNV-1a, 32-bit: the trailer's check value.
uint32_t fnv1a32(std::span<const uint8_t> bytes);

}  // namespace pack
