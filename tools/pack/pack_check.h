// Checks of pack contents against the built-in layout: each resource's format for its slot, the
// music module's header, and a whole pack file (descriptors, module, trailer). The builder runs
// the resource checks on everything it writes; `kalmora-pack list` runs them on a pack file.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/pack/pack_layout.h"

namespace pack {

// nullopt when `bytes` is valid content for the slot (size, format, dimensions, counts).
std::optional<std::string> checkResource(PackId pack, int index, std::span<const uint8_t> bytes);
// nullopt when `bytes` starts like a GDM module of 8 channels whose blocks lie inside it.
std::optional<std::string> checkModule(std::span<const uint8_t> bytes);

struct PackReport {
    std::vector<std::string> lines;     // the listing, one line per part
    std::vector<std::string> problems;  // every mismatch found; empty for a good pack
};
PackReport checkPack(PackId pack, std::span<const uint8_t> file);

// Which pack a file is, from its trailer, else its file name; nullopt when neither tells.
std::optional<PackId> identifyPack(std::span<const uint8_t> file, const std::string& fileName);

}  // namespace pack
