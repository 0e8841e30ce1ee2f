// Sound start-up and shut-down: every failure message, the expanded-memory check, what each mode
// prints and starts, the channel count, soundActive, and the order of the shut-down.
#include <gtest/gtest.h>

#include <filesystem>

#include "sound/sound_kit.h"
#include "sound/sound_startup.h"
#include "tests/sound/sound_harness.h"

namespace soundtest {
namespace {

using sound::SoundSettings;
constexpr int16_t Given = sound::StartupGivenSettings;
constexpr int16_t Interactive = sound::StartupInteractive;

const int32_t PartOneTotal = resourceTotalOf(resources::ProgramId::PartOne);

platform::DeviceDescriptor descriptorWith(int device, int16_t port, int16_t irq, int16_t dma) {
    platform::DeviceDescriptor d = *platform::builtInDescriptor(device);
    d.port = port, d.irq = irq, d.dma = dma;
    return d;
}

// Failures the packs, the settings or the machine provoke, each with the message it must give.
TEST(SoundStartup, DriverFailuresGiveTheirMessages) {
    struct Case {
        const char* what;
        PackLayout layout;
        SoundSettings settings;
        uint64_t memoryCapParagraphs;  // 0: no cap
        const char* message;
    };
    auto withDescriptor = [](int device, platform::DeviceDescriptor d) {
        PackLayout l;
        l.descriptors[device] = d;
        return l;
    };
    auto withRegion = [](int device, Bytes region) {
        PackLayout l;
        l.driverRegions[device] = std::move(region);
        return l;
    };
    auto cutAt = [](size_t bytes) {
        PackLayout l;
        l.cutAt = bytes;
        return l;
    };
    const std::vector<Case> cases = {
        {"device reports no port", withDescriptor(4, descriptorWith(4, -1, 5, 1)), device(4), 0,
         "Base I/O address autodetection failure\n"},
        {"device reports no IRQ", withDescriptor(4, descriptorWith(4, 0x220, 255, 1)), device(4), 0,
         "IRQ level autodetection failure\n"},
        {"device reports no DMA", withDescriptor(4, descriptorWith(4, 0x220, 5, 255)), device(4), 0,
         "DMA channel autodetection failure\n"},
        {"typed DMA channel 9", {}, device(2, -1, 255, 9), 0, "DMA channel not supported\n"},
        {"typed DMA channel -2", {}, device(2, -1, 255, -2), 0, "DMA channel not supported\n"},
        {"no memory for the driver", {}, device(3), 100, "Insufficient memory for MSE file\n"},
        // The driver of device 3 takes 653 paragraphs, its 4096-byte mixing buffer 256 more.
        {"no memory for the mixing buffer", {}, device(3), 700, "Insufficient memory for mixing buffers\n"},
        {"region of zeros", withRegion(5, Bytes(100, 0)), device(5), 0,
         "MSE has invalid identification string (corrupt/non-existant)\n"},
        {"device 7 has no driver", {}, device(7), 0, "MSE has invalid identification string (corrupt/non-existant)\n"},
        {"device -3 has no driver", {}, device(-3), 0,
         "MSE has invalid identification string (corrupt/non-existant)\n"},
        {"pack ends before the drivers", cutAt(size_t(PartOneTotal) - 10), device(1), 0, "MSE disk read failure\n"},
        {"pack ends inside the region", cutAt(size_t(PartOneTotal) + 12278 + 2000), device(2), 0,
         "MSE disk read failure\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h(c.layout);
        if (c.memoryCapParagraphs) h.machine->memory().setCapParagraphs(c.memoryCapParagraphs);
        const auto message = h.startup(Given, c.settings);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(*message, c.message);
        EXPECT_EQ(h.vars().soundActive, 0);
        // The text mode of the fatal exit clears the screen; fatalError adds its own newline.
        EXPECT_EQ(h.console->output(), "<cls>" + std::string(c.message) + "\n");
    }
}

// The length of a driver's region is read from the pack: a region that ends exactly at the end of
// the file loads, one that runs a byte further cannot be read.
TEST(SoundStartup, ADriverRegionMustEndInsideTheFile) {
    // Device 6's region is the last one: the module and the trailer follow it to the end.
    const size_t regionToEnd = buildProgramFile({}).size() - size_t(PartOneTotal + resources::DriverOffsets[5]);
    for (const size_t length : {regionToEnd, regionToEnd + 1}) {
        SCOPED_TRACE(length);
        PackLayout layout;
        Bytes region = platform::serialize(*platform::builtInDescriptor(6));
        put32(region, 46, uint32_t(length));
        layout.driverRegions[6] = region;
        Harness h(layout);
        const auto message = h.startup(Given, device(6));
        if (length == regionToEnd) {
            EXPECT_FALSE(message.has_value()) << *message;
        } else {
            EXPECT_EQ(message, "MSE disk read failure\n");
        }
    }
}

TEST(SoundStartup, MissingProgramFileIsADiskReadFailure) {
    Harness h;
    std::filesystem::remove(h.folder.path / "kalmora.exe");
    EXPECT_EQ(h.startup(Given, device(1)), "MSE disk read failure\n");
}

// Results a real device of this machine never gives: the card answers them on purpose.
TEST(SoundStartup, DriverResultsFromTheCardGiveTheirMessages) {
    const std::vector<std::pair<int, std::string>> cases = {
        {5, "Unknown error on MSE startup 5\n"},
        {6, "Sound device does not respond\n"},
        {7, "Memory control blocks destroyed\n"},
        {12, "MVSOUND.SYS not loaded (required for PAS use)\n"},
        {13, "Unknown error on MSE startup 13\n"},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        Harness h;
        h.useRecordingCard().openResult = code;
        EXPECT_EQ(h.startup(Given, device(6)), text);
        EXPECT_EQ(h.console->output(), "<cls>" + text + "\n");
        EXPECT_EQ(h.vars().soundActive, 0);
    }
}

TEST(SoundStartup, ProgramFileGoneAfterTheDriverLoad) {
    Harness h;
    RecordingCard& card = h.useRecordingCard();
    card.onOpen = [&] { std::filesystem::remove(h.folder.path / "kalmora.exe"); };
    EXPECT_EQ(h.startup(Given, device(1)), "Can't find file kalmora.exe\n");
    EXPECT_EQ(h.vars().soundActive, 0);
}

TEST(SoundStartup, ExpandedMemoryIsNeededByEveryDeviceButTheUltraSound) {
    for (int16_t d = 1; d <= 6; ++d) {
        SCOPED_TRACE(d);
        Harness h({}, /*expandedMemory=*/false);
        const auto message = h.startup(Given, device(d));
        if (d == 1) {
            EXPECT_FALSE(message.has_value());
            EXPECT_EQ(h.vars().soundActive, 1);
        } else {
            EXPECT_EQ(message, std::string(sound::MsgNeedExpandedMemory));
            EXPECT_EQ(h.console->output(), "<cls>" + std::string(sound::MsgNeedExpandedMemory) + "\n");
            EXPECT_EQ(h.vars().soundActive, 0);
        }
    }
}

TEST(SoundStartup, ModuleFailuresGiveTheirMessages) {
    const Bytes good = makeGdm(shortSong());
    auto changed = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes lzw = good;
    lzw[157 + 4 + 57] |= 0x10;  // the sample header follows the four order bytes
    struct Case {
        const char* what;
        Bytes module;
        std::optional<size_t> cutInsideModule;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"cut inside the header", good, 100, "Module is corrupt\n"},
        {"cut inside the sample data", good, good.size() - 100, "Module is corrupt\n"},
        {"pan table without a channel", [&] {
             Bytes b = good;
             for (size_t i = 0; i < 32; ++i) b[81 + i] = 0xFF;
             return b;
         }(), std::nullopt, "Module is corrupt\n"},
        {"zeros", Bytes(4000, 0), std::nullopt, "Could not autodetect module type\n"},
        {"second ID wrong", changed(71, 'X'), std::nullopt, "Bad format ID\n"},
        {"version 2.0", changed(75, 2), std::nullopt, "Bad format ID\n"},
        {"packed samples", lzw, std::nullopt, "Cannot unpack samples\n"},
        // The player would end the song at order 1 (0FFh) or skip a pattern that is not there.
        {"end of song inside the order list", changed(157 + 1, 0xFF), std::nullopt, "Module is corrupt\n"},
        {"an order names a missing pattern", changed(157 + 2, 4), std::nullopt, "Module is corrupt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackLayout layout;
        layout.module = c.module;
        if (c.cutInsideModule) {
            // The trailer follows the module, so the cut is made inside the module itself.
            layout.cutAt = size_t(PartOneTotal) + size_t(resources::ModuleOffset) + *c.cutInsideModule;
        }
        Harness h(layout);
        EXPECT_EQ(h.startup(Given, device(1)), c.message);
        EXPECT_EQ(h.vars().soundActive, 0);
        EXPECT_EQ(h.console->output(), "<cls>" + std::string(c.message) + "\n");
    }
}

TEST(SoundStartup, ModuleResultsFromTheCardGiveTheirMessages) {
    const std::vector<std::pair<int, std::string>> cases = {
        {4, "Out of memory\n"}, {6, "AdLib samples not supported\n"}, {7, "Unknown load error: 7\n"}};
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        Harness h;
        h.useRecordingCard().loadResult = code;
        EXPECT_EQ(h.startup(Given, device(1)), text);
        EXPECT_EQ(h.vars().soundActive, 0);
    }
}

// A start-up that fails leaves soundActive clear, so the fatal exit calls nothing of the kit: the
// card hears only what came before the failure.
TEST(SoundStartup, AFailedStartupMakesNoFurtherKitCalls) {
    struct Case { const char* what; int openResult, loadResult; bool expandedMemory; std::vector<std::string> calls; };
    const std::vector<Case> cases = {
        {"the device does not respond", 6, 0, true, {"openDevice"}},
        {"no expanded memory", 0, 0, false, {"openDevice"}},
        {"the module cannot be loaded", 0, 1, true, {"openDevice", "loadModule"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h({}, c.expandedMemory);
        RecordingCard& card = h.useRecordingCard();
        card.openResult = c.openResult;
        card.loadResult = c.loadResult;
        EXPECT_TRUE(h.startup(Given, device(4)).has_value());
        EXPECT_EQ(h.vars().soundActive, 0);
        EXPECT_EQ(card.calls, c.calls);
    }
}

TEST(SoundStartup, DeviceZeroTouchesNothing) {
    Harness h;
    RecordingCard& card = h.useRecordingCard();
    std::filesystem::remove(h.folder.path / "kalmora.exe");  // not even opened
    EXPECT_FALSE(h.startup(Given, SoundSettings{0, 0x220, 5, 1, 3}).has_value());
    EXPECT_EQ(h.vars().soundActive, 0);
    EXPECT_TRUE(card.calls.empty());
    EXPECT_EQ(h.console->output(), "");
    const SoundSettings& s = h.vars().soundSettings;
    EXPECT_EQ(s.port, 0x220);  // copied as given and handed on unchanged
    EXPECT_EQ(s.quality, 3);
}

TEST(SoundStartup, GivenSettingsStartTheMusicSilently) {
    Harness h;
    RecordingCard& card = h.useRecordingCard();
    EXPECT_FALSE(h.startup(Given, SoundSettings{4, -1, 255, 255, 1}).has_value());
    EXPECT_EQ(h.console->output(), "");
    EXPECT_EQ(h.vars().soundActive, 1);
    EXPECT_EQ(card.calls, (std::vector<std::string>{"openDevice", "loadModule", "startOutput", "startMusic"}));
    const SoundSettings& s = h.vars().soundSettings;
    EXPECT_EQ(s.port, 0x220);  // the device's own values replace those left to detection
    EXPECT_EQ(s.irq, 5);
    EXPECT_EQ(s.dma, 1);
    EXPECT_EQ(s.quality, 1);
}

TEST(SoundStartup, InteractiveModePrintsTheValuesInUseAndWaitsWithTheMusic) {
    struct Case {
        const char* keys;
        const char* lines;
    };
    const std::vector<Case> cases = {
        {"4" "0" "\r\r\r", "Sound Device: Sound Blaster Pro\nAddr: 220h  IRQ: 5  DMA: 1\n"},
        {"4" "0" "240\r7\r3\r", "Sound Device: Sound Blaster Pro\nAddr: 240h  IRQ: 7  DMA: 3\n"},
        {"6" "2" "\r\r\r", "Sound Device: Pro AudioSpectrum\nAddr: 388h  IRQ: 10  DMA: 3\n"},
        {"1" "\r\r\r", "Sound Device: Gravis UltraSound\nAddr: 220h  IRQ: 11  DMA: 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        RecordingCard& card = h.useRecordingCard();
        h.console->addKeys(c.keys);
        EXPECT_FALSE(h.startup(Interactive).has_value());
        const std::string& out = h.console->output();
        ASSERT_GE(out.size(), std::string(c.lines).size());
        EXPECT_EQ(out.substr(out.size() - std::string(c.lines).size()), c.lines);
        EXPECT_EQ(card.calls, (std::vector<std::string>{"openDevice", "loadModule", "startOutput"}));
        EXPECT_EQ(h.vars().soundActive, 1);
    }
}

// A device's name comes from the pack: its control bytes (escape, bell, delete) show as "?" and
// never reach the terminal; code page 850 characters stay as they are.
TEST(SoundStartup, TheDeviceNameIsShownAsText) {
    PackLayout layout;
    platform::DeviceDescriptor d = *platform::builtInDescriptor(4);
    d.name = "\x1b[2J\aBlaster\x7f\x9b\x01";
    layout.descriptors[4] = d;
    Harness h(layout);
    h.useRecordingCard();
    h.console->addKeys("40\r\r\r");
    EXPECT_FALSE(h.startup(Interactive).has_value());
    EXPECT_NE(h.console->output().find("Sound Device: ?[2J?Blaster?\x9b?\nAddr: 220h"), std::string::npos)
        << h.console->output();
}

TEST(SoundStartup, ChannelsAreTheUsedEntriesOfThePanTable) {
    for (int channels : {8, 5, 32}) {
        SCOPED_TRACE(channels);
        PackLayout layout;
        layout.module = makeGdm(shortSong(), channels);
        Harness h(layout);
        EXPECT_FALSE(h.startup(Given, device(1)).has_value());
        // The header buffer holds the module's own header; the pan table gives the count.
        EXPECT_EQ(std::vector<uint8_t>(h.vars().moduleHeader.begin(), h.vars().moduleHeader.begin() + 157),
                  std::vector<uint8_t>(layout.module.begin(), layout.module.begin() + 157));
        RecordingCard& card = h.useRecordingCard();  // a second start-up, watched
        EXPECT_FALSE(h.startup(Given, device(1)).has_value());
        EXPECT_EQ(card.channels, channels);
    }
}

TEST(SoundShutdown, StopsAndFreesInOrderOnlyWhenActive) {
    Harness h;
    RecordingCard& card = h.useRecordingCard();
    sound::soundShutdown();
    EXPECT_TRUE(card.calls.empty());
    ASSERT_FALSE(h.startup(Given, device(2)).has_value());
    card.calls.clear();
    sound::soundShutdown();
    EXPECT_EQ(card.calls, (std::vector<std::string>{"stopMusic", "stopOutput", "freeModule", "closeDevice"}));
    EXPECT_EQ(h.vars().soundActive, 1);  // stays set until the program ends
    EXPECT_EQ(h.machine->memory().liveBlocks(), 0u);  // the driver's memory went back
}

TEST(SoundShutdown, TheFatalExitStopsActiveSoundFirst) {
    Harness h;
    RecordingCard& card = h.useRecordingCard();
    ASSERT_FALSE(h.startup(Given, device(3)).has_value());
    card.calls.clear();
    EXPECT_THROW(show::fatalError("Internal error"), show::ProgramExit);
    EXPECT_EQ(card.calls, (std::vector<std::string>{"stopMusic", "stopOutput", "freeModule", "closeDevice"}));
}

}  // namespace
}  // namespace soundtest

namespace soundtest {
namespace {

// The packs the build made: every device's descriptor loads in both programs, and their modules play.
TEST(SoundStartup, ShippedPacksStartEveryDeviceAndPlay) {
    for (const auto id : {resources::ProgramId::PartOne, resources::ProgramId::PartTwo}) {
        for (int16_t d = 1; d <= 6; ++d) {
            SCOPED_TRACE(std::string(resources::programFileName(id)) + " device " + std::to_string(d));
            platform::Machine machine(platform::headlessVirtualOptions(KALMORA_BINARY_DIR), std::make_unique<platform::ScriptedConsole>());
            show::ProgramRun run(machine, id);
            resources::computeResourceTotal();
            try {
                sound::soundStartup(resources::programFileName(id), sound::StartupGivenSettings, d, -1, 255, 255, 0);
            } catch (const show::ProgramExit& e) {
                FAIL() << e.printed;
            }
            EXPECT_EQ(sound::deviceName(), platform::builtInDescriptor(d)->name);
            EXPECT_EQ(run.vars().soundActive, 1);
            if (d == 1) {
                // The music moves on to its second order within a minute of show time.
                while (sound::currentMusicOrder() == 0 && machine.showTimeMs() < 60000) machine.idle();
                EXPECT_EQ(sound::currentMusicOrder(), 1);
            }
            sound::soundShutdown();
        }
    }
}

}  // namespace
}  // namespace soundtest
