/*
 * Loads a sound driver and a music module from data files and passes playback requests to the
 * machine's sound card. Loading a driver reads its region, settles port, IRQ and DMA, takes two
 * memory blocks and opens the device. What it leaves in the program's sound state decides whether
 * the order and end queries ask the card at all. The module, output and music calls go straight to
 * the card, so they need a machine that has one.
 */
#include "sound/sound_kit.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/device_descriptor.h"
#include "platform/regular_file.h"
#include "platform/sound_card.h"
#include "show/fatal.h"
#include "show/program.h"

namespace sound {
namespace {

constexpr size_t GdmFixedHeaderSize = 157;

SoundKitState& kit() { return show::program().soundKit; }

platform::SoundCard* card() { return show::machine().soundCard(); }

// Shared by the failed-load paths and freeDriver. Clearing both pointers makes a second call do
// nothing, and a block that was never taken is skipped.
void releaseDriverMemory() {
    SoundKitState& k = kit();
    platform::Memory& memory = show::machine().memory();
    // The blocks may already be gone when the program's memory was returned as a whole.
    if (k.mixingBlock) memory.free(k.mixingBlock);
    if (k.driverBlock) memory.free(k.driverBlock);
    k.mixingBlock = k.driverBlock = nullptr;
}

// Reads the driver's region; 0 or a driver error code.
uint16_t readDriver(std::string_view fileName, int32_t offset, std::vector<uint8_t>& region,
                    platform::DeviceDescriptor& descriptor) {
    std::FILE* f = platform::openRegularFile(pathInDataFolder(fileName));
    if (!f) return DriverReadFailure;
    uint8_t header[platform::DescriptorHeaderSize] = {};
    const bool headerRead = offset >= 0 && std::fseek(f, long(offset), SEEK_SET) == 0 &&
                            std::fread(header, 1, sizeof header, f) == sizeof header;
    if (!headerRead) {
        std::fclose(f);
        return DriverReadFailure;
    }
    const auto parsed = platform::parse(header);
    // A region smaller than its own header would make the unsigned `rest` below wrap round to a
    // huge size.
    if (!parsed || parsed->regionSize < platform::DescriptorHeaderSize) {
        std::fclose(f);
        return DriverInvalidId;
    }
    descriptor = *parsed;
    // The whole region is the driver: a region that runs past the end of the file (a pack cut
    // inside it, or a damaged length) cannot be read, and is refused before memory is taken for it.
    const long regionEnd = long(offset) + long(descriptor.regionSize);
    // With offset 1000 and a region of 500 bytes the file must hold at least 1500. The last seek
    // returns to just after the header, where the remaining bytes are read.
    const bool fitsInFile = std::fseek(f, 0, SEEK_END) == 0 && regionEnd <= std::ftell(f) &&
                            std::fseek(f, long(offset) + long(sizeof header), SEEK_SET) == 0;
    if (!fitsInFile) {
        std::fclose(f);
        return DriverReadFailure;
    }
    region.assign(header, header + sizeof header);
    region.resize(descriptor.regionSize);
    const size_t rest = region.size() - sizeof header;
    const bool restRead = std::fread(region.data() + sizeof header, 1, rest, f) == rest;
    std::fclose(f);
    return restRead ? 0 : DriverReadFailure;
}

}  // namespace

std::string pathInDataFolder(std::string_view fileName) {
    const std::string& folder = show::machine().options().dataDirectory;
    // An empty folder becomes "./", and "data" becomes "data/", so the name can be appended
    // directly.
    std::string path = folder.empty() ? std::string("./") : folder;
    if (path.back() != '/') path += '/';
    path += fileName;
    return path;
}

// Returns 0 or an error code. The caller's port, IRQ and DMA are written only on success, so after
// a failure they still hold the request, detection markers included.
uint16_t loadDriver(std::string_view fileName, int32_t offset, int16_t /*rateParameter*/, int16_t bufferParameter,
                    int16_t* port, int16_t* irq, int16_t* dma) {
    // An earlier driver is freed first, because its block pointers are overwritten below.
    if (kit().driverLoaded) freeDriver();
    if (!card()) return platform::DriverNoResponse;
    std::vector<uint8_t> region;
    platform::DeviceDescriptor descriptor;
    if (const uint16_t r = readDriver(fileName, offset, region, descriptor)) return r;

    // Values left to detection are what the device reports; a device that reports none fails there.
    const int16_t usePort = *port == -1 ? descriptor.port : *port;
    // 255 asks for detection here, as -1 does for the port. The same value coming back from the
    // descriptor means that nothing was found.
    const int16_t useIrq = *irq == 255 ? descriptor.irq : *irq;
    const int16_t useDma = *dma == 255 ? descriptor.dma : *dma;
    if (usePort == -1) return DriverPortDetectFailed;
    if (useIrq == 255) return DriverIrqDetectFailed;
    if (useDma == 255) return DriverDmaDetectFailed;
    if (useDma < 0 || useDma > 7) return DriverDmaNotSupported;  // a PC has DMA channels 0..7

    SoundKitState& k = kit();
    k.driverBlock = show::allocBlock(int32_t(descriptor.regionSize));
    if (!k.driverBlock) return DriverNoMemory;
    // The copy stops at the block's room, however long the region is.
    std::memcpy(k.driverBlock, region.data(), region.size() < platform::BlockRoom ? region.size() : platform::BlockRoom);
    k.mixingBlock = show::allocBlock(bufferParameter);
    if (!k.mixingBlock) {
        releaseDriverMemory();
        return DriverNoMixingMemory;
    }
    // A non-zero result is the card's error code; both blocks go back before it is passed on.
    if (const int r = card()->openDevice()) {
        releaseDriverMemory();
        return uint16_t(r);
    }
    k.driverLoaded = true;
    k.deviceName = descriptor.name;
    *port = usePort;
    *irq = useIrq;
    *dma = useDma;
    return 0;
}

std::string deviceName() { return kit().driverLoaded ? kit().deviceName : std::string(); }

int16_t expandedMemoryPresent() { return show::machine().options().expandedMemory ? 1 : 0; }

// `flags` comes back as 0 on success or the card's error code. A bad offset or failed seek leaves
// `bytes` empty, and the card's answer decides the result.
void loadModule(resources::ResourceStream& file, int32_t offset, uint16_t& flags, uint8_t* header) {
    std::memset(header, 0, ModuleHeaderSize);
    std::vector<uint8_t> bytes;
    if (offset >= 0 && file.seek(offset)) {
        uint8_t chunk[16384];
        for (size_t n; (n = file.read(chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // Where the samples go (the in-flag) makes no difference to this player.
    const int e = card()->loadModule(bytes);
    flags = uint16_t(e);
    if (e != 0) return;
    // A module shorter than the fixed header leaves the remaining header bytes at the zeros set
    // above.
    std::memcpy(header, bytes.data(), bytes.size() < GdmFixedHeaderSize ? bytes.size() : GdmFixedHeaderSize);
    kit().moduleLoaded = true;
}

void startOutput(uint8_t channels, uint8_t) { card()->startOutput(channels); }

void startMusic() { card()->startMusic(); }

uint8_t currentMusicOrder() {
    // The running check comes first because kit() reads the program record, which exists only
    // while a program runs.
    if (!show::programRunning() || !kit().driverLoaded) return 0;
    return card()->currentOrder();
}

bool musicEnded() {
    if (!show::programRunning() || !kit().driverLoaded) return false;
    return card()->musicEnded();
}

void stopMusic() { card()->stopMusic(); }

void stopOutput() { card()->stopOutput(); }

void freeModule() {
    card()->freeModule();
    kit().moduleLoaded = false;
}

void freeDriver() {
    card()->closeDevice();
    releaseDriverMemory();
    kit().driverLoaded = false;
    kit().deviceName.clear();
}

}  // namespace sound
