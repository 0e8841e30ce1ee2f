// The content registry of the pack builder: each generator registers the resource it makes
// (pack, size-table index) or the music module of a pack. The assembler asks the registry for
// every slot and falls back to a placeholder of the exact size where nothing is registered yet.
#pragma once

#include <cstdint>
#include <vector>

namespace pack {

using Bytes = std::vector<uint8_t>;

enum class PackId { PartOne = 1, PartTwo = 2 };

using ResourceMaker = Bytes (*)();

// Registers at static-initialisation time; use through KALMORA_PACK_RESOURCE / KALMORA_PACK_MODULE.
struct ResourceRegistration {
    ResourceRegistration(PackId pack, int index, const char* name, ResourceMaker make);
};
struct ModuleRegistration {
    ModuleRegistration(PackId pack, ResourceMaker make);
};

// The maker registered for a slot, or nullptr.
ResourceMaker findResourceMaker(PackId pack, int index);
// The music module maker of a pack, or nullptr.
ResourceMaker findModuleMaker(PackId pack);
// The name a generator registered for a slot (nullptr when none is registered), so the assembler
// can check it against the size table.
const char* findResourceName(PackId pack, int index);

}  // namespace pack

#define KALMORA_PACK_CONCAT2(a, b) a##b
#define KALMORA_PACK_CONCAT(a, b) KALMORA_PACK_CONCAT2(a, b)
#define KALMORA_PACK_RESOURCE(packId, index, name, maker) \
    static const ::pack::ResourceRegistration KALMORA_PACK_CONCAT(kalmoraPackResource, __LINE__){packId, index, name, maker}
#define KALMORA_PACK_MODULE(packId, maker) \
    static const ::pack::ModuleRegistration KALMORA_PACK_CONCAT(kalmoraPackModule, __LINE__){packId, maker}
