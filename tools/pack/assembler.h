// The pack assembler: lays out kalmora.exe and kalmora.dat exactly as the size tables say.
//   entry 0                  identification header, then zeros
//   resources 1 .. N-1       each exactly its size, from its registered generator or, where none
//                            is registered, from its placeholder
//   resource total + 0..     six sound-device descriptors filling their regions
//   resource total + 67274   the music module (registered or placeholder)
//   last 35 bytes            the trailer (below)
// Trailer, little-endian: 13 bytes block name "KALMORA1.RAW" / "KALMORA2.RAW" NUL-padded; u32
// offset of the appended block (the end of entry 0); u32 its length (up to the trailer); u32 the
// resource total; u32 the module offset; u32 FNV-1a of the appended block; u8 slot count; u8
// trailer version 1.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/pack/pack_layout.h"
#include "tools/pack/registry.h"

namespace pack {

// A build failure with a message that names the pack and slot.
struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct BuiltResource {
    Bytes bytes;
    bool placeholder = false;
};

struct PackBuild {
    Bytes file;
    std::vector<int> placeholderSlots;  // resource indices filled by placeholders
    bool placeholderModule = false;
};

// One resource of a pack (registered generator first, else its placeholder), checked for its size
// and format; throws BuildError naming the slot.
BuiltResource buildResource(PackId pack, int index);
// The check every built resource passes: exactly the slot's size, valid for its kind. Throws
// BuildError naming the pack, index and name.
void checkBuiltResource(PackId pack, int index, std::span<const uint8_t> bytes);
PackBuild assemblePack(PackId pack);

Bytes programImage(PackId pack);
std::string_view blockName(PackId pack);  // "KALMORA1.RAW" / "KALMORA2.RAW"
// The identification text at the start of entry 0.
std::string programImageText(PackId pack);

struct Trailer {
    std::string name;
    uint32_t blockOffset = 0, blockLength = 0, resourceTotal = 0, moduleOffset = 0, checksum = 0;
    uint8_t slotCount = 0, version = 0;
};
Bytes makeTrailer(PackId pack, std::span<const uint8_t> fileBeforeTrailer);
std::optional<Trailer> parseTrailer(std::span<const uint8_t> file);

// Writes through a temporary file in the same folder and a rename.
void writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
Bytes readFile(const std::filesystem::path& path);

}  // namespace pack
