// The two music modules as the packs carry them: what libopenmpt and xmp read from them, when
// each order starts, how loud they are, and that every build makes the same bytes.
#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "tests/pack/openmpt_module.h"
#include "tools/pack/music/arranger.h"
#include "tools/pack/music/tunes.h"
#include "tools/pack/registry.h"

namespace {

using namespace pack::music;

using pack_tests::loadModule;
using pack_tests::ModulePtr;

std::string metadata(openmpt_module* mod, const char* key) {
    const char* text = openmpt_module_get_metadata(mod, key);
    std::string out = text ? text : "";
    openmpt_free_string(text);
    return out;
}

struct Tune {
    const char* name;
    pack::PackId pack;
    Bytes (*make)();
    std::span<const int32_t> (*targets)();
    int orders;
};
const Tune Tunes[] = {
    {"part one", pack::PackId::PartOne, makePartOneModule, partOneTargetsMs, 29},
    {"part two", pack::PackId::PartTwo, makePartTwoModule, partTwoTargetsMs, 42},
};

// One pass through a tune at 48 kHz: order starts, levels and the loudest moment of each channel.
struct Playback {
    std::vector<int64_t> orderStarts;  // first frame of each order, to within Block frames
    int64_t frames = 0;
    int32_t peak = 0;
    double rmsDb = 0;
    std::array<float, 8> channelVu{};
    static constexpr size_t Block = 64;
};

Playback play(openmpt_module* mod) {
    Playback p;
    std::vector<int16_t> buffer(2 * Playback::Block);
    double energy = 0;
    for (;;) {
        const size_t n = openmpt_module_read_interleaved_stereo(mod, 48000, Playback::Block, buffer.data());
        if (n == 0) break;
        for (size_t k = 0; k < 2 * n; ++k) {
            p.peak = std::max(p.peak, std::abs(int32_t(buffer[k])));
            energy += double(buffer[k]) * buffer[k];
        }
        const int order = openmpt_module_get_current_order(mod);
        while (int(p.orderStarts.size()) <= order) p.orderStarts.push_back(p.frames);
        for (int ch = 0; ch < 8; ++ch)
            p.channelVu[size_t(ch)] = std::max(p.channelVu[size_t(ch)], openmpt_module_get_current_channel_vu_mono(mod, ch));
        p.frames += int64_t(n);
    }
    p.rmsDb = 10 * std::log10(energy / double(2 * p.frames) / (32768.0 * 32768.0));
    return p;
}

class MusicModules : public ::testing::TestWithParam<Tune> {};

TEST_P(MusicModules, LoadAsEightChannelGdmWithTheIntendedOrders) {
    const Tune& t = GetParam();
    const Bytes image = t.make();
    const ModulePtr mod = loadModule(image);
    ASSERT_TRUE(mod);
    EXPECT_EQ(metadata(mod.get(), "type"), "gdm");
    EXPECT_EQ(metadata(mod.get(), "originaltype"), "s3m");
    EXPECT_EQ(openmpt_module_get_num_channels(mod.get()), 8);
    EXPECT_EQ(openmpt_module_get_num_orders(mod.get()), t.orders);
    EXPECT_EQ(int(t.targets().size()), t.orders + 1);
    const double end = t.targets().back() / 1000.0;
    EXPECT_GE(openmpt_module_get_duration_seconds(mod.get()), end);
    EXPECT_LE(openmpt_module_get_duration_seconds(mod.get()), end + 2.0);
    // The programs count the channels from the pan table of the header they are handed.
    int present = 0;
    for (size_t k = 0; k < PanMapSize; ++k) present += image[PanMapOffset + k] != 0xFF;
    EXPECT_EQ(present, 8);
    EXPECT_EQ(pack::findModuleMaker(t.pack), t.make);
}

TEST_P(MusicModules, EveryOrderStartsOnTimeAndEveryChannelSounds) {
    const Tune& t = GetParam();
    const ModulePtr mod = loadModule(t.make());
    ASSERT_TRUE(mod);
    const Playback p = play(mod.get());
    const std::span<const int32_t> targets = t.targets();
    ASSERT_EQ(int(p.orderStarts.size()), t.orders);
    for (int k = 0; k < t.orders; ++k)
        EXPECT_NEAR(double(p.orderStarts[size_t(k)]) / 48000.0, targets[size_t(k)] / 1000.0, 0.3) << "order " << k;
    // The last order plays on for the final picture.
    EXPECT_GE(double(p.frames) / 48000.0, targets.back() / 1000.0);
    EXPECT_GE(double(p.frames - p.orderStarts.back()) / 48000.0, 5.0);

    // The planner's frames are what the player does, to the block.
    const std::vector<OrderTiming> plan = planOrders(targets, t.orders == 29 ? 84 : 132);
    for (int k = 0; k < t.orders; ++k) {
        EXPECT_LE(p.orderStarts[size_t(k)], plan[size_t(k)].startFrame) << "order " << k;
        EXPECT_GT(p.orderStarts[size_t(k)] + int64_t(Playback::Block), plan[size_t(k)].startFrame) << "order " << k;
    }

    EXPECT_LT(p.peak, 32000) << "the mix reaches full scale";
    EXPECT_GT(p.peak, 16000);
    EXPECT_GT(p.rmsDb, -26.0);
    for (int ch = 0; ch < 8; ++ch) EXPECT_GT(p.channelVu[size_t(ch)], 0.1f) << "channel " << ch << " stays quiet";
}

TEST_P(MusicModules, XmpReadsTheSameSong) {
    const Tune& t = GetParam();
    if (std::system("command -v xmp >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmp is not installed";
    const std::string path = std::string(KALMORA_BINARY_DIR) + "/music-" + std::to_string(int(t.pack)) + ".gdm";
    const Bytes image = t.make();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    // xmp exits 0 whatever happens, so its report is what counts.
    std::FILE* pipe = popen(("xmp --load-only -v '" + path + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string report;
    char chunk[512];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) report.append(chunk, n);
    pclose(pipe);
    std::remove(path.c_str());
    EXPECT_NE(report.find("Module type  : GDM 1.00"), std::string::npos) << report;
    EXPECT_NE(report.find("Module length: " + std::to_string(t.orders) + " patterns"), std::string::npos) << report;
    EXPECT_NE(report.find("Channels     : 8 ["), std::string::npos) << report;
    const double end = t.targets().back() / 1000.0;
    const int minutes = int(end) / 60;
    const std::string duration = "Duration     : " + std::to_string(minutes) + "min";
    const size_t at = report.find(duration);
    ASSERT_NE(at, std::string::npos) << report;
    const int seconds = std::atoi(report.c_str() + at + duration.size());
    EXPECT_NEAR(minutes * 60 + seconds, end, 2.0) << report;
    for (const char* bad : {"arning", "rror", "nrecognized"}) EXPECT_EQ(report.find(bad), std::string::npos) << report;
}

TEST_P(MusicModules, GenerationIsDeterministic) {
    const Tune& t = GetParam();
    EXPECT_EQ(t.make(), t.make());
}

INSTANTIATE_TEST_SUITE_P(BothParts, MusicModules, ::testing::ValuesIn(Tunes),
                         [](const auto& info) { return std::string(info.param.pack == pack::PackId::PartOne ? "PartOne" : "PartTwo"); });

}  // namespace
