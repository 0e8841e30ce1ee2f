// Small sound fixtures for the tests: GDM modules made to measure, and program files laid out as
// the packs are (resources, the six device descriptors, the module, a trailer) in a temporary folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_descriptor.h"
#include "resources/size_tables.h"

namespace soundtest {

using Bytes = std::vector<uint8_t>;

// One order of a test song: its own pattern, played at `speed` ticks per row and `bpm`, ended by a
// pattern break after `rows` rows (64: no break), or by a jump to order `jumpTo` in its last row.
struct TestOrder {
    uint8_t speed = 6;
    uint8_t bpm = 125;
    uint8_t rows = 64;
    int jumpTo = -1;
};

// Frames one order lasts at 48000 Hz: rows x speed x floor(48000 x 5 / (2 x BPM)).
inline uint64_t orderFrames(const TestOrder& o) { return uint64_t(o.rows) * o.speed * (240000u / (2u * o.bpm)); }

inline void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A GDM module: `channels` channels (centre pan), one looped square-wave sample, one pattern per
// order with speed and BPM set on its first row and a note that sounds.
inline Bytes makeGdm(const std::vector<TestOrder>& orders, int channels = 8) {
    Bytes h(157, 0);
    const char magic[] = "GDM\xFE";
    for (int i = 0; i < 4; ++i) h[size_t(i)] = uint8_t(magic[i]);
    const char title[] = "sound test";
    for (size_t i = 0; i + 1 < sizeof title; ++i) h[4 + i] = uint8_t(title[i]);
    h[68] = 0x0D, h[69] = 0x0A, h[70] = 0x1A;
    h[71] = 'G', h[72] = 'M', h[73] = 'F', h[74] = 'S';
    h[75] = 1, h[76] = 0;
    for (int c = 0; c < 32; ++c) h[81 + size_t(c)] = c < channels ? 8 : 0xFF;
    h[113] = 64, h[114] = 6, h[115] = 125;
    put16(h, 116, 3);  // original format S3M

    Bytes orderList;
    for (size_t i = 0; i < orders.size(); ++i) orderList.push_back(uint8_t(i));

    Bytes sampleHeader(62, 0);
    const char name[] = "square";
    for (size_t i = 0; i + 1 < sizeof name; ++i) sampleHeader[i] = uint8_t(name[i]);
    put32(sampleHeader, 45, 256);  // length
    put32(sampleHeader, 49, 0);    // loop start
    put32(sampleHeader, 53, 257);  // loop end + 1, as the player counts it
    sampleHeader[57] = 0x01 | 0x04;
    put16(sampleHeader, 58, 8363);
    sampleHeader[60] = 48;
    sampleHeader[61] = 0xFF;

    Bytes patterns;
    for (const TestOrder& o : orders) {
        Bytes p = {0, 0};
        for (int row = 0; row < 64; ++row) {
            if (row == 0) {
                p.insert(p.end(), {0x40 | 0, 0x0F, o.speed, 0x40 | 1, 0x1F, o.bpm, 0x20 | 2, 0x41, 1});
            }
            if (o.jumpTo >= 0 && row == o.rows - 1) {
                p.insert(p.end(), {0x40 | 3, 0x0B, uint8_t(o.jumpTo)});
            } else if (o.rows < 64 && row == o.rows - 1) {
                p.insert(p.end(), {0x40 | 3, 0x0D, 0x00});
            }
            p.push_back(0);
        }
        put16(p, 0, uint32_t(p.size()));
        patterns.insert(patterns.end(), p.begin(), p.end());
    }

    Bytes samples(256);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 16) % 2 ? 0x80 + 40 : 0x80 - 40;

    const uint32_t orderAt = 157;
    const uint32_t sampleHeaderAt = orderAt + uint32_t(orderList.size());
    const uint32_t patternAt = sampleHeaderAt + 62;
    const uint32_t sampleDataAt = patternAt + uint32_t(patterns.size());
    put32(h, 118, orderAt);
    h[122] = uint8_t(orders.size() - 1);
    put32(h, 123, patternAt);
    h[127] = uint8_t(orders.size() - 1);
    put32(h, 128, sampleHeaderAt);
    put32(h, 132, sampleDataAt);
    h[136] = 0;

    Bytes out;
    out.reserve(sampleDataAt + samples.size());
    for (const Bytes* part : {&h, &orderList, &sampleHeader, &patterns, &samples})
        out.insert(out.end(), part->begin(), part->end());
    return out;
}

// A song of four short orders (about a quarter second each).
inline std::vector<TestOrder> shortSong() { return {{3, 125, 4}, {3, 150, 4}, {2, 125, 6}, {3, 125, 4}}; }

// A program file as the packs lay it out. Regions can be replaced and the file cut short.
struct PackLayout {
    resources::ProgramId program = resources::ProgramId::PartOne;
    Bytes module = makeGdm(shortSong());
    std::map<int, Bytes> driverRegions;         // device -> region bytes instead of its descriptor
    std::map<int, platform::DeviceDescriptor> descriptors;  // device -> descriptor instead of the built-in one
    std::optional<size_t> cutAt;                // keep only this many bytes
    // The resources (pictures, meshes, tables) of the built packs instead of zeros, so that the
    // scenes can play; the sound data stays as laid out here.
    bool builtResources = false;
};

inline int32_t resourceTotalOf(resources::ProgramId program) {
    return resources::sumSizeTable(resources::rawSizeTable(program));
}

inline Bytes buildProgramFile(const PackLayout& layout) {
    Bytes file(size_t(resourceTotalOf(layout.program)), 0);
    if (layout.builtResources) {
        const std::string built =
            std::string(KALMORA_BINARY_DIR) + "/" + std::string(resources::programFileName(layout.program));
        std::ifstream in(built, std::ios::binary);
        in.read(reinterpret_cast<char*>(file.data()), std::streamsize(file.size()));
        if (in.gcount() != std::streamsize(file.size())) file.assign(file.size(), 0);  // no built pack: zeros
    } else if (layout.program == resources::ProgramId::PartOne) {
        // The first picture the show loads after the setup (the opening's first strip) claims
        // 65535 x 65535 pixels: part one ends there with "The files are corrupted", so a whole run
        // of this fixture is the setup screen and that message.
        const auto table = resources::rawSizeTable(layout.program);
        size_t at = 0;
        for (size_t k = 0; k < 3; ++k) at += size_t(table[k]);
        for (size_t k = 768; k < 772; ++k) file[at + k] = 0xFF;
    }
    for (int device = 1; device <= platform::DeviceCount; ++device) {
        Bytes region;
        if (auto it = layout.driverRegions.find(device); it != layout.driverRegions.end()) {
            region = it->second;
        } else if (auto d = layout.descriptors.find(device); d != layout.descriptors.end()) {
            region = platform::serialize(d->second);
        } else {
            region = platform::serialize(*platform::builtInDescriptor(device));
        }
        region.resize(size_t(platform::DescriptorRegionSizes[size_t(device - 1)]), 0);
        file.insert(file.end(), region.begin(), region.end());
    }
    file.insert(file.end(), layout.module.begin(), layout.module.end());
    Bytes trailer(35, 0);
    const std::string name = layout.program == resources::ProgramId::PartOne ? "KALMORA1.RAW" : "KALMORA2.RAW";
    for (size_t i = 0; i < name.size(); ++i) trailer[i] = uint8_t(name[i]);
    file.insert(file.end(), trailer.begin(), trailer.end());
    if (layout.cutAt && *layout.cutAt < file.size()) file.resize(*layout.cutAt);
    return file;
}

// A temporary folder that removes itself.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kalmora-sound-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes kalmora.exe and kalmora.dat into `folder`; `layout.program` chooses which one it describes,
// the other is written with the defaults.
inline void writePacks(const std::filesystem::path& folder, const PackLayout& layout) {
    PackLayout other;
    other.program = layout.program == resources::ProgramId::PartOne ? resources::ProgramId::PartTwo
                                                                    : resources::ProgramId::PartOne;
    other.builtResources = layout.builtResources;
    for (const PackLayout* l : {&layout, const_cast<const PackLayout*>(&other)}) {
        writeFile(folder / std::string(resources::programFileName(l->program)), buildProgramFile(*l));
    }
}

}  // namespace soundtest
