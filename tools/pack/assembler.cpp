/*
 * Puts a data pack together in memory: the resource slots in index order, the device descriptors,
 * the music module and a trailer that describes what comes before it. The slot table fixes where
 * each part starts, and assembly stops with an exception as soon as the growing file disagrees
 * with it. Resources come from registered makers or, where none exists, from placeholders, and one
 * cache per run lets a placeholder use other slots without making them twice. Separate helpers
 * read a trailer back and move whole files to and from disk.
 */
#include "tools/pack/assembler.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>

#include <unistd.h>

#include "platform/device_descriptor.h"
#include "tools/pack/pack_check.h"
#include "tools/pack/placeholders/placeholders.h"
#include "tools/pack/sha256.h"

namespace pack {
namespace {

std::string slotLabel(PackId pack, int index) {
    const Slot s = slot(pack, index);
    return std::string(packFileName(pack)) + " resource " + std::to_string(index) + " (" + std::string(s.name) + ")";
}

// Lowest byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02 01. get32
// reads the same order and needs four bytes from `at` on.
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

uint32_t get32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The cache is keyed by index alone, so one map must serve a single pack. A placeholder may call
// back in here for another slot; that chain must not lead back to this index, because the cache
// entry is written only once the bytes are finished and checked.
BuiltResource build(PackId pack, int index, std::map<int, Bytes>& cache) {
    if (auto it = cache.find(index); it != cache.end()) return {it->second, false};
    const Slot s = slot(pack, index);
    if (s.kind == ResourceKind::ProgramImage) return {programImage(pack), false};
    if (s.kind == ResourceKind::Empty) return {{}, false};
    BuiltResource r;
    const std::string label = slotLabel(pack, index);
    if (const ResourceMaker make = findResourceMaker(pack, index)) {
        const char* name = findResourceName(pack, index);
        // Compared before the maker runs, so a generator registered under the wrong index stops
        // here with both names in the message.
        if (name && std::string_view(name) != s.name)
            throw BuildError(label + ": its generator registered the name \"" + name + "\"");
        try {
            r.bytes = make();
        } catch (const std::exception& e) {
            throw BuildError(label + ": " + e.what());
        }
    } else {
        r.placeholder = true;
        try {
            r.bytes = placeholders::makePlaceholder(pack, index, [&](int other) { return build(pack, other, cache).bytes; });
        } catch (const std::exception& e) {
            throw BuildError(label + ": placeholder: " + e.what());
        }
    }
    checkBuiltResource(pack, index, r.bytes);
    cache[index] = r.bytes;
    return r;
}

}  // namespace

void checkBuiltResource(PackId pack, int index, std::span<const uint8_t> bytes) {
    const Slot s = slot(pack, index);
    const std::string label = slotLabel(pack, index);
    // The exact size matters because the slots lie end to end: one byte more or less would shift
    // every later offset.
    if (bytes.size() != size_t(s.size))
        throw BuildError(label + ": the generator made " + std::to_string(bytes.size()) + " bytes, the slot holds " +
                         std::to_string(s.size));
    if (const auto problem = checkResource(pack, index, bytes)) throw BuildError(label + ": " + *problem);
}

std::string_view blockName(PackId pack) { return pack == PackId::PartOne ? "KALMORA1.RAW" : "KALMORA2.RAW"; }

std::string programImageText(PackId pack) {
    // The closing 0x1A is the DOS end-of-text character, so typing the file at a DOS prompt stops
    // after this line.
    return "Kalmora data pack " + std::string(pack == PackId::PartOne ? "1" : "2") + " (" +
           std::string(packFileName(pack)) + "), made by kalmora-pack from code. No program image.\r\n\x1A";
}

Bytes programImage(PackId pack) {
    // The text is copied whole, so slot 0 must be at least that long; the rest of it stays zero.
    Bytes image(size_t(slot(pack, 0).size), 0);
    const std::string text = programImageText(pack);
    std::memcpy(image.data(), text.data(), text.size());
    return image;
}

BuiltResource buildResource(PackId pack, int index) {
    std::map<int, Bytes> cache;
    return build(pack, index, cache);
}

PackBuild assemblePack(PackId pack) {
    PackBuild out;
    std::map<int, Bytes> cache;
    for (int index = 0; index < slotCount(pack); ++index) {
        BuiltResource r = build(pack, index, cache);
        if (r.placeholder) out.placeholderSlots.push_back(index);
        // Tested before appending, so a mismatch points to the slots before this one.
        if (out.file.size() != size_t(slot(pack, index).offset)) throw std::logic_error("assembler lost its place");
        out.file.insert(out.file.end(), r.bytes.begin(), r.bytes.end());
    }
    if (out.file.size() != size_t(resourceTotal(pack))) throw std::logic_error("resource total mismatch");
    for (int device = 1; device <= platform::DeviceCount; ++device) {
        const std::vector<uint8_t> d = platform::serialize(*platform::builtInDescriptor(device));
        if (out.file.size() != size_t(driverOffset(pack, device))) throw std::logic_error("descriptor offset mismatch");
        out.file.insert(out.file.end(), d.begin(), d.end());
    }
    if (out.file.size() != size_t(moduleOffset(pack))) throw std::logic_error("module offset mismatch");
    Bytes module;
    if (const ResourceMaker make = findModuleMaker(pack)) {
        try {
            module = make();
        } catch (const std::exception& e) {
            throw BuildError(std::string(packFileName(pack)) + " music module: " + e.what());
        }
    } else {
        out.placeholderModule = true;
        module = placeholders::placeholderModule(pack);
    }
    if (const auto problem = checkModule(module))
        throw BuildError(std::string(packFileName(pack)) + " music module: " + *problem);
    out.file.insert(out.file.end(), module.begin(), module.end());
    // Made before it is appended, so its length and checksum fields cover none of its own bytes.
    const Bytes trailer = makeTrailer(pack, out.file);
    out.file.insert(out.file.end(), trailer.begin(), trailer.end());
    return out;
}

// Layout: 13 name bytes padded with zeros, five 32-bit values, then slot count and version, 13 +
// 20 + 2 = 35 bytes. parseTrailer uses these positions as fixed numbers, so both must change
// together.
Bytes makeTrailer(PackId pack, std::span<const uint8_t> fileBeforeTrailer) {
    Bytes t;
    const std::string_view name = blockName(pack);
    for (size_t i = 0; i < 13; ++i) t.push_back(i < name.size() ? uint8_t(name[i]) : 0);
    const uint32_t blockOffset = uint32_t(slot(pack, 0).size);
    // The block starts after slot 0 and runs to the end of the module; the checksum below covers
    // the same range.
    const uint32_t blockLength = uint32_t(fileBeforeTrailer.size()) - blockOffset;
    put32(t, blockOffset);
    put32(t, blockLength);
    put32(t, uint32_t(resourceTotal(pack)));
    put32(t, uint32_t(moduleOffset(pack)));
    put32(t, fnv1a32(fileBeforeTrailer.subspan(blockOffset)));
    t.push_back(uint8_t(slotCount(pack)));
    t.push_back(1);
    if (t.size() != size_t(TrailerSize)) throw std::logic_error("trailer size");
    return t;
}

// Fails only when the file is shorter than a trailer. The fields are returned as stored, without
// comparing the checksum, name or version.
std::optional<Trailer> parseTrailer(std::span<const uint8_t> file) {
    if (file.size() < size_t(TrailerSize)) return std::nullopt;
    const auto t = file.subspan(file.size() - size_t(TrailerSize));
    Trailer out;
    size_t n = 0;
    while (n < 13 && t[n] != 0) ++n;
    out.name.assign(reinterpret_cast<const char*>(t.data()), n);
    out.blockOffset = get32(t, 13);
    out.blockLength = get32(t, 17);
    out.resourceTotal = get32(t, 21);
    out.moduleOffset = get32(t, 25);
    out.checksum = get32(t, 29);
    out.slotCount = t[33];
    out.version = t[34];
    return out;
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::filesystem::path temp = path;
    // The temporary file sits beside the target, so the rename stays within one directory, and the
    // process id keeps two running processes from sharing it.
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) throw std::runtime_error("cannot write " + temp.string());
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Pushes buffered bytes out now, so that a full disk shows in the stream state before the
        // old file is replaced. The enclosing block then closes the stream ahead of the rename.
        f.flush();
        if (!f) {
            f.close();
            std::filesystem::remove(temp);
            throw std::runtime_error("cannot write " + temp.string());
        }
    }
    std::error_code ec;
    // The error-code form does not throw, which leaves the chance to delete the temporary file
    // first.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp);
        throw std::runtime_error("cannot write " + path.string() + ": " + ec.message());
    }
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open " + path.string());
    // Stream buffer iterators copy raw bytes without skipping whitespace; an empty file gives an
    // empty result.
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace pack
