/*
 * Validates pack contents and reports mismatches as text instead of throwing or stopping.
 * checkResource and checkModule each return the first problem they meet, or nullopt; checkPack
 * cuts the file into pieces at the offsets the layout gives, passes them to those two, and gathers
 * listing lines and problems into a PackReport. Because it goes on after a failure, its steps test
 * the file size before they take a subspan. identifyPack stands apart: it tells a caller which
 * PackId to check against.
 */
#include "tools/pack/pack_check.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/device_descriptor.h"
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/assembler.h"
#include "tools/pack/mesh_format.h"
#include "tools/pack/sha256.h"
#include "tools/pack/sine_table.h"

namespace pack {
namespace {

// Reads a little-endian value byte by byte, so neither alignment nor the host's byte order
// matters: 10 02 00 00 gives 0x210. There is no bounds check; the caller must ensure that at + 3
// is inside b.
uint32_t get32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Arguments go straight to snprintf, so strings must be passed as c_str() and types must match the
// format. Text beyond 511 characters is cut off, not overrun.
std::string format(const char* fmt, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace

// The size test comes first because the cases below rely on it. checkPack cuts its spans to the
// slot size, so there the test holds already; it matters to callers that bring their own bytes.
std::optional<std::string> checkResource(PackId pack, int index, std::span<const uint8_t> bytes) {
    const Slot s = slot(pack, index);
    if (bytes.size() != size_t(s.size))
        return format("%zu bytes, the slot holds %d", bytes.size(), int(s.size));
    switch (s.kind) {
        case ResourceKind::Picture: {
            const auto dims = pictureSize(pack, index);
            // With no prescribed dimensions for the slot, -1 is passed for both width and height.
            return art::checkFgd(bytes, dims ? dims->width : -1, dims ? dims->height : -1);
        }
        case ResourceKind::Mesh: {
            // Must run before parseMesh below, whose result is dereferenced without a test.
            if (auto problem = checkMesh(bytes)) return problem;
            if (const auto required = requiredMeshCounts(pack, index)) {
                const auto mesh = parseMesh(bytes);
                if (int(mesh->vertices.size()) != required->vertices || int(mesh->faces.size()) != required->faces)
                    return format("%zu vertices and %zu faces, the scenes need %d and %d", mesh->vertices.size(),
                                  mesh->faces.size(), required->vertices, required->faces);
            }
            return std::nullopt;
        }
        case ResourceKind::SineTable: {
            const Bytes expected = makeSineTable();
            // The length comes from bytes alone, so the computed table must be at least as long as
            // the slot.
            if (!std::equal(bytes.begin(), bytes.end(), expected.begin())) return "differs from the computed sine table";
            return std::nullopt;
        }
        case ResourceKind::HeightMap:
            for (size_t i = 0; i < bytes.size(); ++i)
                if (bytes[i] < 2 || bytes[i] > 250) return format("height %d at offset %zu is outside 2..250", bytes[i], i);
            return std::nullopt;
        case ResourceKind::ProgramImage:
        case ResourceKind::Empty:
        case ResourceKind::ShadeTable:
        case ResourceKind::VertexOffsets:
        case ResourceKind::WarpFrames: return std::nullopt;  // any bytes of the right size
    }
    return std::nullopt;
}

// Tests the header fields in order and stops at the first mismatch. The 157-byte minimum covers
// every fixed index read below, the highest being 135, the last byte of the field at 132.
std::optional<std::string> checkModule(std::span<const uint8_t> bytes) {
    if (bytes.size() < 157) return format("%zu bytes, shorter than a GDM header", bytes.size());
    if (std::memcmp(bytes.data(), "GDM\xFE", 4) != 0) return "no GDM signature";
    if (bytes[68] != 0x0D || bytes[69] != 0x0A || bytes[70] != 0x1A || std::memcmp(bytes.data() + 71, "GMFS", 4) != 0)
        return "no GMFS signature";
    if (bytes[75] != 1 || bytes[76] != 0) return format("format version %d.%d, not 1.0", bytes[75], bytes[76]);
    // Two bytes, low one first: 04 00 gives 4.
    const int original = bytes[116] | bytes[117] << 8;
    if (original < 1 || original > 9) return format("original format %d outside 1..9", original);
    int channels = 0;
    // The 32 bytes from 81 to 112 hold one entry per channel, and 0xFF marks an unused one. Each
    // comparison adds 0 or 1, so 24 entries of 0xFF leave the required 8.
    for (int c = 0; c < 32; ++c) channels += bytes[81 + size_t(c)] != 0xFF;
    if (channels != 8) return format("%d channels, the show expects 8", channels);
    // An offset equal to the module size is rejected too, since no byte lies there.
    for (size_t field : {size_t{118}, size_t{123}, size_t{128}, size_t{132}})
        if (get32(bytes, field) >= bytes.size()) return format("a block offset (header byte %zu) lies outside the module", field);
    return std::nullopt;
}

// The trailer wins over the file name, so a renamed pack is still recognised. A trailer with an
// unknown name falls through to the name test, which ignores directories and needs an exact match.
std::optional<PackId> identifyPack(std::span<const uint8_t> file, const std::string& fileName) {
    if (const auto t = parseTrailer(file)) {
        if (t->name == blockName(PackId::PartOne)) return PackId::PartOne;
        if (t->name == blockName(PackId::PartTwo)) return PackId::PartTwo;
    }
    const std::string base = std::filesystem::path(fileName).filename().string();
    if (base == packFileName(PackId::PartOne)) return PackId::PartOne;
    if (base == packFileName(PackId::PartTwo)) return PackId::PartTwo;
    return std::nullopt;
}

PackReport checkPack(PackId pack, std::span<const uint8_t> file) {
    PackReport r;
    const auto problem = [&](std::string text) { r.problems.push_back(std::move(text)); };
    const int32_t total = resourceTotal(pack);
    const size_t minimum = size_t(moduleOffset(pack)) + 157 + size_t(TrailerSize);
    r.lines.push_back(format("%s: %zu bytes", std::string(packFileName(pack)).c_str(), file.size()));
    // Records the problem but does not return, so a truncated file still gets its listing.
    if (file.size() < minimum)
        problem(format("the file has %zu bytes, a pack needs at least %zu (sound data at %d, module at %d, trailer)",
                       file.size(), minimum, int(total), int(moduleOffset(pack))));

    r.lines.push_back(format("%5s  %-14s %8s %7s  %s", "index", "name", "offset", "size", "kind"));
    for (int index = 0; index < slotCount(pack); ++index) {
        const Slot s = slot(pack, index);
        r.lines.push_back(format("%5d  %-14s %8d %7d  %s", index, std::string(s.name).c_str(), int(s.offset), int(s.size),
                                 std::string(kindName(s.kind)).c_str()));
        // Both values are widened before the addition. Skipping the slot is required, as subspan
        // past the end is undefined.
        if (size_t(s.offset) + size_t(s.size) > file.size()) {
            problem(format("resource %d (%s) lies past the end of the file", index, std::string(s.name).c_str()));
            continue;
        }
        const auto bytes = file.subspan(size_t(s.offset), size_t(s.size));
        // Entry 0 is compared only over the length of the identification text; the bytes after it
        // are free. The slot must be at least as long as that text.
        if (index == 0) {
            const std::string text = programImageText(pack);
            if (!std::equal(text.begin(), text.end(), bytes.begin(), [](char c, uint8_t b) { return uint8_t(c) == b; }))
                problem("entry 0 does not start with the pack's identification header");
        } else if (const auto p = checkResource(pack, index, bytes)) {
            problem(format("resource %d (%s): %s", index, std::string(s.name).c_str(), p->c_str()));
        }
    }
    r.lines.push_back(format("resource total %d", int(total)));

    for (int device = 1; device <= platform::DeviceCount; ++device) {
        const size_t at = size_t(driverOffset(pack, device));
        // Devices count from 1, the size table from 0.
        const size_t region = size_t(platform::DescriptorRegionSizes[size_t(device - 1)]);
        if (at + region > file.size()) {
            problem(format("descriptor %d lies past the end of the file", device));
            continue;
        }
        const auto bytes = file.subspan(at, region);
        const auto d = platform::parse(bytes);
        if (!d) {
            problem(format("descriptor %d at %zu: no valid identification", device, at));
            continue;
        }
        r.lines.push_back(format("device %d at %8zu (+%5d, %5zu bytes): %-20s port %Xh  IRQ %d  DMA %d", device, at,
                                 int(at - size_t(total)), region, d->name.c_str(), unsigned(uint16_t(d->port)), d->irq, d->dma));
        if (d->device != device) problem(format("descriptor %d carries device number %d", device, d->device));
        if (d->regionSize != region) problem(format("descriptor %d says its region is %u bytes, not %zu", device, d->regionSize, region));
        // Past its header a descriptor region must be zero; stopping at the first other byte keeps
        // a damaged region to one problem.
        for (size_t i = platform::DescriptorHeaderSize; i < region; ++i)
            if (bytes[i] != 0) {
                problem(format("descriptor %d: byte %zu of its zero fill is %d", device, i, bytes[i]));
                break;
            }
    }

    const size_t moduleAt = size_t(moduleOffset(pack));
    // Keeps the unsigned subtraction below from wrapping round. The module has no stored length
    // here: it is whatever lies between its offset and the trailer.
    if (file.size() >= moduleAt + size_t(TrailerSize)) {
        const size_t moduleSize = file.size() - size_t(TrailerSize) - moduleAt;
        r.lines.push_back(format("module at %8zu (+%5d), %zu bytes", moduleAt, int(resources::ModuleOffset), moduleSize));
        if (const auto p = checkModule(file.subspan(moduleAt, moduleSize))) problem("music module: " + *p);
    }

    if (const auto t = parseTrailer(file); t && file.size() >= minimum) {
        r.lines.push_back(format("trailer at %8zu: \"%s\", block %u + %u bytes, checksum %08x", file.size() - size_t(TrailerSize),
                                 t->name.c_str(), t->blockOffset, t->blockLength, t->checksum));
        if (t->name != blockName(pack))
            problem(format("trailer names \"%s\", expected \"%s\"", t->name.c_str(), std::string(blockName(pack)).c_str()));
        // Rebuilds the trailer from everything before it and compares fields. Checksums are
        // compared only when the offsets and lengths agree, so one wrong layout is not reported
        // twice.
        const Bytes expected = makeTrailer(pack, file.first(file.size() - size_t(TrailerSize)));
        const auto expectedTrailer = parseTrailer(expected);
        if (t->blockOffset != expectedTrailer->blockOffset || t->blockLength != expectedTrailer->blockLength ||
            t->resourceTotal != expectedTrailer->resourceTotal || t->moduleOffset != expectedTrailer->moduleOffset)
            problem("trailer's offsets and lengths do not match the file");
        else if (t->checksum != expectedTrailer->checksum)
            problem(format("trailer checksum %08x, the data gives %08x", t->checksum, expectedTrailer->checksum));
    }
    return r;
}

}  // namespace pack
