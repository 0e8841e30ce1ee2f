// The sound-device descriptors stored in the packs' sound data, where each device's driver sits.
// A descriptor identifies itself, names the device as the setup screen prints it, and gives the
// port, IRQ and DMA channel the device reports when asked to detect them; the rest of its region is
// zero. Six descriptors fill the driver regions back to back (device 1 at the resource total).
//
// Layout (little-endian), 50 bytes then zeros to the end of the region:
//   0  16  identification "Kalmora MSE 1.0" followed by 1Ah
//  16   1  device number 1..6
//  17   1  layout version (1)
//  18  22  device name, at most 20 characters, NUL-padded
//  40   2  default port (signed 16-bit)
//  42   2  default IRQ (signed 16-bit)
//  44   2  default DMA channel (signed 16-bit)
//  46   4  length of the whole region in bytes
// Header only and free of OS calls, so the pack builder and the sound kit share it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::string_view DescriptorIdentification{"Kalmora MSE 1.0\x1A", 16};
inline constexpr uint8_t DescriptorVersion = 1;
inline constexpr size_t DescriptorHeaderSize = 50;
inline constexpr size_t DescriptorNameField = 22;
inline constexpr size_t DescriptorMaxNameLength = 20;
inline constexpr int DeviceCount = 6;

// The length of each device's region in the sound data, device 1 first.
inline constexpr std::array<int32_t, DeviceCount> DescriptorRegionSizes{12278, 10430, 10447, 11567, 11416, 11136};

struct DeviceDescriptor {
    uint8_t device = 0;  // 1..6
    std::string name;    // as the setup prints it, at most 20 characters
    int16_t port = 0;
    int16_t irq = 0;
    int16_t dma = 0;
    uint32_t regionSize = 0;
    friend bool operator==(const DeviceDescriptor&, const DeviceDescriptor&) = default;
};

// The descriptor the packs carry for device 1..6 (nullopt for any other number).
inline std::optional<DeviceDescriptor> builtInDescriptor(int device) {
    struct Entry { const char* name; int16_t port, irq, dma; };
    static constexpr Entry Entries[DeviceCount] = {
        {"Gravis UltraSound", 0x220, 11, 1}, {"Sound Blaster 1.xx", 0x220, 7, 1},
        {"Sound Blaster 2.xx", 0x220, 5, 1}, {"Sound Blaster Pro", 0x220, 5, 1},
        {"Sound Blaster 16", 0x220, 5, 1},   {"Pro AudioSpectrum", 0x388, 10, 3},
    };
    if (device < 1 || device > DeviceCount) return std::nullopt;
    const Entry& e = Entries[device - 1];
    return DeviceDescriptor{uint8_t(device), e.name, e.port, e.irq, e.dma,
                            uint32_t(DescriptorRegionSizes[size_t(device - 1)])};
}

// The descriptor's region: header then zeros, regionSize bytes (at least the header). A name
// longer than 20 characters is cut.
inline std::vector<uint8_t> serialize(const DeviceDescriptor& d) {
    std::vector<uint8_t> out(d.regionSize < DescriptorHeaderSize ? DescriptorHeaderSize : d.regionSize, 0);
    for (size_t i = 0; i < DescriptorIdentification.size(); ++i) out[i] = uint8_t(DescriptorIdentification[i]);
    out[16] = d.device;
    out[17] = DescriptorVersion;
    for (size_t i = 0; i < d.name.size() && i < DescriptorMaxNameLength; ++i) out[18 + i] = uint8_t(d.name[i]);
    const auto put16 = [&](size_t at, int16_t v) {
        out[at] = uint8_t(uint16_t(v) & 0xFF);
        out[at + 1] = uint8_t(uint16_t(v) >> 8);
    };
    put16(40, d.port);
    put16(42, d.irq);
    put16(44, d.dma);
    const uint32_t size = uint32_t(out.size());
    for (size_t i = 0; i < 4; ++i) out[46 + i] = uint8_t(size >> (8 * i));
    return out;
}

// Reads a descriptor from the bytes at its start (the rest of the region may follow or not).
// nullopt when the identification is missing, the bytes end inside the header, the version is
// unknown or the name is not NUL-terminated within its field.
inline std::optional<DeviceDescriptor> parse(std::span<const uint8_t> bytes) {
    if (bytes.size() < DescriptorHeaderSize) return std::nullopt;
    for (size_t i = 0; i < DescriptorIdentification.size(); ++i)
        if (bytes[i] != uint8_t(DescriptorIdentification[i])) return std::nullopt;
    if (bytes[17] != DescriptorVersion) return std::nullopt;
    DeviceDescriptor d;
    d.device = bytes[16];
    size_t length = 0;
    while (length < DescriptorNameField && bytes[18 + length] != 0) ++length;
    if (length > DescriptorMaxNameLength) return std::nullopt;
    d.name.assign(reinterpret_cast<const char*>(bytes.data() + 18), length);
    const auto get16 = [&](size_t at) { return int16_t(uint16_t(bytes[at] | (bytes[at + 1] << 8))); };
    d.port = get16(40);
    d.irq = get16(42);
    d.dma = get16(44);
    d.regionSize = uint32_t(bytes[46]) | (uint32_t(bytes[47]) << 8) | (uint32_t(bytes[48]) << 16) |
                   (uint32_t(bytes[49]) << 24);
    return d;
}

}  // namespace platform
