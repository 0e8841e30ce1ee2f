// The two music modules as the packs carry them: what libopenmpt and xmp read from them, when
// each order starts and at what tempo, how the mix sits, and that every build makes the same bytes.
#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

#include <gtest/gtest.h>

#include <algorithm>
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
    std::vector<OrderTiming> (*plan)();
    int orders;
};
const Tune Tunes[] = {
    {"part one", pack::PackId::PartOne, makePartOneModule, partOneTargetsMs, planPartOne, 29},
    {"part two", pack::PackId::PartTwo, makePartTwoModule, partTwoTargetsMs, planPartTwo, 42},
};

void PrintTo(const Tune& t, std::ostream* os) { *os << t.name; }

// One pass through a tune at 48 kHz, maybe with only some channels sounding.
struct Playback {
    std::vector<int64_t> orderStarts;  // first frame of each order, to within Block frames
    std::vector<int> orderTempi;       // every tempo heard in each order, in order, repeats merged
    std::vector<std::vector<int>> tempiByOrder;
    std::vector<double> orderEnergy;   // sum over the order's frames of (l^2 + r^2) / 2
    int64_t frames = 0;
    int32_t peak = 0;
    int64_t clipped = 0;               // frames at full scale
    double left = 0, right = 0, cross = 0;
    std::array<float, 8> channelVu{};
    static constexpr size_t Block = 64;
    double correlation() const { return cross / std::sqrt(left * right); }
    double rmsDb(size_t order) const {
        const int64_t end = order + 1 < orderStarts.size() ? orderStarts[order + 1] : frames;
        return 10 * std::log10(orderEnergy[order] / double(end - orderStarts[order]) / (32768.0 * 32768.0) + 1e-12);
    }
};

Playback play(std::span<const uint8_t> image, int solo = -1) {
    const openmpt_module_initial_ctl ctls[] = {{"play.at_end", "stop"}, {"dither", "0"}, {nullptr, nullptr}};
    std::unique_ptr<openmpt_module_ext, decltype(&openmpt_module_ext_destroy)> ext(
        openmpt_module_ext_create_from_memory(image.data(), image.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ctls),
        &openmpt_module_ext_destroy);
    Playback p;
    if (!ext) return p;
    openmpt_module* mod = openmpt_module_ext_get_module(ext.get());
    if (solo >= 0) {
        openmpt_module_ext_interface_interactive interactive{};
        openmpt_module_ext_get_interface(ext.get(), LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE, &interactive, sizeof interactive);
        for (int ch = 0; ch < 8; ++ch) interactive.set_channel_mute_status(ext.get(), ch, ch != solo);
    }
    std::vector<int16_t> buffer(2 * Playback::Block);
    for (;;) {
        const size_t n = openmpt_module_read_interleaved_stereo(mod, 48000, Playback::Block, buffer.data());
        if (n == 0) break;
        // The last block of the song already reports the restart position: it still belongs to the last order.
        const int order = std::max(openmpt_module_get_current_order(mod), int(p.orderStarts.size()) - 1);
        while (int(p.orderStarts.size()) <= order) {
            p.orderStarts.push_back(p.frames);
            p.orderEnergy.push_back(0);
            p.tempiByOrder.emplace_back();
        }
        std::vector<int>& tempi = p.tempiByOrder[size_t(order)];
        const int tempo = openmpt_module_get_current_tempo(mod);
        if (tempi.empty() || tempi.back() != tempo) tempi.push_back(tempo);
        for (size_t k = 0; k < n; ++k) {
            const int32_t l = buffer[2 * k], r = buffer[2 * k + 1];
            p.peak = std::max({p.peak, std::abs(l), std::abs(r)});
            p.clipped += std::max(std::abs(l), std::abs(r)) >= 32767;
            p.left += double(l) * l;
            p.right += double(r) * r;
            p.cross += double(l) * r;
            p.orderEnergy[size_t(order)] += (double(l) * l + double(r) * r) / 2;
        }
        for (int ch = 0; ch < 8; ++ch)
            p.channelVu[size_t(ch)] = std::max(p.channelVu[size_t(ch)], openmpt_module_get_current_channel_vu_mono(mod, ch));
        p.frames += int64_t(n);
    }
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
    EXPECT_LE(openmpt_module_get_duration_seconds(mod.get()), end + 3.0);
    // The programs count the channels from the pan table of the header they are handed.
    int present = 0;
    for (size_t k = 0; k < PanMapSize; ++k) present += image[PanMapOffset + k] != 0xFF;
    EXPECT_EQ(present, 8);
    EXPECT_EQ(pack::findModuleMaker(t.pack), t.make);
}

TEST_P(MusicModules, FixedOrdersStartOnTimeAtOneTempoASection) {
    const Tune& t = GetParam();
    const Playback p = play(t.make());
    const std::span<const int32_t> targets = t.targets();
    const std::vector<OrderTiming> plan = t.plan();
    ASSERT_EQ(int(p.orderStarts.size()), t.orders);
    ASSERT_EQ(int(plan.size()), t.orders);
    for (int k = 0; k < t.orders; ++k) {
        SCOPED_TRACE("order " + std::to_string(k));
        if (targets[size_t(k)] != Between) {
            EXPECT_NEAR(double(p.orderStarts[size_t(k)]) / 48000.0, targets[size_t(k)] / 1000.0, 0.1);
        }
        // The planner's frames are what the player does, to the block.
        EXPECT_LE(p.orderStarts[size_t(k)], plan[size_t(k)].startFrame);
        EXPECT_GT(p.orderStarts[size_t(k)] + int64_t(Playback::Block), plan[size_t(k)].startFrame);
    }
    // The last order plays on for the final picture.
    EXPECT_GE(double(p.frames) / 48000.0, targets.back() / 1000.0);
    EXPECT_GE(double(p.frames - p.orderStarts.back()) / 48000.0, 5.0);

    // The tempo the player reports changes at most once from one fixed order to the next.
    int tempo = p.tempiByOrder[0].front(), changes = 0;
    for (int k = 0; k < t.orders; ++k) {
        if (targets[size_t(k)] != Between) changes = 0;
        for (int heard : p.tempiByOrder[size_t(k)]) {
            if (heard == tempo) continue;
            tempo = heard;
            EXPECT_LE(++changes, 1) << "a second tempo change in the section of order " << k;
        }
        EXPECT_EQ(tempo, plan[size_t(k)].tempo) << "order " << k;
    }
}

TEST_P(MusicModules, OrdersBetweenFixedTargetsAreWholeBars) {
    const Tune& t = GetParam();
    const std::vector<OrderTiming> plan = t.plan();
    int shortBars = 0;
    for (size_t k = 0; k < plan.size(); ++k) {
        SCOPED_TRACE("order " + std::to_string(k));
        const OrderTiming& o = plan[k];
        const int orders = int(std::count_if(plan.begin(), plan.end(), [&](const OrderTiming& p) { return p.section == o.section; }));
        const bool closes = o.firstStep + o.steps == o.sectionSteps;
        if (o.sectionSteps / StepsPerBar >= orders) {
            EXPECT_EQ(o.firstStep % StepsPerBar, 0);
            EXPECT_EQ((o.steps - (closes ? o.fillSteps : 0)) % StepsPerBar, 0);
        } else {
            EXPECT_EQ(o.firstStep % 4, 0) << "orders shorter than a bar are cut at beats";
        }
        if (closes && o.fillSteps) ++shortBars;
    }
    // At most one short bar per section, and only where whole bars at one tempo do not reach.
    EXPECT_LE(shortBars, int(fixedOrders(t.targets()).size()));
}

TEST_P(MusicModules, TheMixIsCleanWideAndTheSnareCarries) {
    const Tune& t = GetParam();
    const Bytes image = t.make();
    const Playback mix = play(image);
    EXPECT_EQ(mix.clipped, 0);
    EXPECT_LE(20 * std::log10(mix.peak / 32768.0), -1.0) << "peak " << mix.peak;
    EXPECT_GT(mix.peak, 12000);
    EXPECT_LT(mix.correlation(), 0.6) << "left and right are too much alike";
    EXPECT_GT(mix.correlation(), 0.2) << "left and right fall apart";
    for (int ch = 0; ch < 8; ++ch) EXPECT_GT(mix.channelVu[size_t(ch)], 0.1f) << "channel " << ch << " stays quiet";

    // In every section where drums play under the lead, the snare is within 6 dB of the lead.
    const Playback snare = play(image, Snare), lead = play(image, Lead);
    const std::vector<OrderTiming> plan = t.plan();
    std::vector<double> snareEnergy(plan.back().section + 1), leadEnergy(snareEnergy.size());
    std::vector<int64_t> sectionFrames(snareEnergy.size());
    for (size_t k = 0; k < plan.size(); ++k) {
        const bool both = snare.rmsDb(k) > -60 && lead.rmsDb(k) > -60;
        if (!both) continue;
        const size_t s = size_t(plan[k].section);
        snareEnergy[s] += snare.orderEnergy[k];
        leadEnergy[s] += lead.orderEnergy[k];
    }
    int checked = 0;
    for (size_t s = 0; s < snareEnergy.size(); ++s) {
        if (snareEnergy[s] == 0) continue;
        ++checked;
        const double difference = 10 * std::log10(snareEnergy[s] / leadEnergy[s]);
        EXPECT_GT(difference, -6.0) << "section " << s;
        EXPECT_LT(difference, 6.0) << "section " << s;
    }
    EXPECT_GE(checked, 5);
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
    const OrderTiming last = t.plan().back();
    const double end = double(last.startFrame + last.frames) / 48000.0;  // xmp prints whole seconds
    const int minutes = int(end) / 60;
    const std::string duration = "Duration     : " + std::to_string(minutes) + "min";
    const size_t at = report.find(duration);
    ASSERT_NE(at, std::string::npos) << report;
    const int seconds = std::atoi(report.c_str() + at + duration.size());
    EXPECT_NEAR(minutes * 60 + seconds, end, 1.0) << report;
    for (const char* bad : {"arning", "rror", "nrecognized"}) EXPECT_EQ(report.find(bad), std::string::npos) << report;
}

TEST_P(MusicModules, GenerationIsDeterministic) {
    const Tune& t = GetParam();
    EXPECT_EQ(t.make(), t.make());
}

INSTANTIATE_TEST_SUITE_P(BothParts, MusicModules, ::testing::ValuesIn(Tunes),
                         [](const auto& info) { return std::string(info.param.pack == pack::PackId::PartOne ? "PartOne" : "PartTwo"); });

}  // namespace
