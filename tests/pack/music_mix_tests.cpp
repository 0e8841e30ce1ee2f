// How the two tunes sound as a whole, measured as a listener's meter would on a libopenmpt render:
// a clean, wide mix with the low end in the middle, levels that follow the form of the tune
// (choruses above verses, breakdowns well below, builds that land), and the loudness, loudness
// range and true peak that ffmpeg's EBU R 128 meter reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/pack/music_listening.h"
#include "tests/pack/music_tunes.h"

namespace {

using namespace pack::music;
using namespace music_listening;
using music_tests::Tune;

// The whole mix of a tune, rendered once for all the tests that listen to it.
const Render& mixOf(const Tune& t) {
    static std::map<int, Render> cache;
    auto it = cache.find(int(t.pack));
    if (it == cache.end()) it = cache.emplace(int(t.pack), render(t.make())).first;
    return it->second;
}
Render soloOf(const Tune& t, std::vector<int> sounding) { return render(t.make(), sounding); }

double powerToDb(double power) { return 10 * std::log10(power); }
double dbToPower(double db) { return std::pow(10.0, db / 10); }

class MusicMix : public ::testing::TestWithParam<Tune> {};

TEST_P(MusicMix, IsCleanAndWideWithTheLowEndInTheMiddle) {
    const Tune& t = GetParam();
    const Render& mix = mixOf(t);
    int peak = 0, clipped = 0;
    for (int16_t v : mix.pcm) peak = std::max(peak, std::abs(int(v))), clipped += std::abs(int(v)) >= 32767;
    EXPECT_EQ(clipped, 0);
    EXPECT_LE(20 * std::log10(peak / 32768.0), -1.0) << "peak " << peak;
    for (int ch = 0; ch < 8; ++ch) EXPECT_GT(mix.channelVu[size_t(ch)], 0.1f) << "channel " << ch << " stays quiet";

    // Above the bass the two sides differ enough to sound wide, and not so much that they part.
    const std::vector<Biquad> aboveBass{butterworth(250, true), butterworth(250, true)};
    const double correlation = balance(mix, aboveBass).correlation();
    EXPECT_LT(correlation, 0.6) << "left and right are too much alike";
    EXPECT_GT(correlation, 0.2) << "left and right fall apart";

    // Kick and bass take the player's two middle positions (about 1.1 dB to either side; there is
    // no exact centre), one each way, so together they are centred. The pad leans to one side only.
    const double kick = balance(soloOf(t, {Kick})).leftOverRightDb();
    const double bass = balance(soloOf(t, {BassCh})).leftOverRightDb();
    EXPECT_LE(std::abs(kick), 1.1);
    EXPECT_LE(std::abs(bass), 1.1);
    EXPECT_LE(std::abs(balance(soloOf(t, {Kick, BassCh})).leftOverRightDb()), 0.5);
    EXPECT_LE(std::abs(balance(soloOf(t, {PadCh})).leftOverRightDb()), 10.0);
}

TEST_P(MusicMix, TheSnareCarriesAndTheHatsSitUnderTheLead) {
    const Tune& t = GetParam();
    const std::vector<OrderTiming> plan = planTune(t.sheet());
    const Render snare = soloOf(t, {Snare}), lead = soloOf(t, {Lead}), hats = soloOf(t, {Hats});
    const Render& mix = mixOf(t);
    const Loudness hatsLoudness(hats), leadLoudness(lead);
    // Where drums play under the lead, the snare is within 6 dB of the lead's power, section by
    // section, and the hats are 4-6 LU under the lead over the whole tune.
    std::map<int, std::pair<double, double>> snareAndLead;
    double hatsEnergy = 0, leadEnergy = 0;
    for (size_t k = 0; k < plan.size(); ++k) {
        const int64_t from = mix.orderStarts[k], to = mix.orderEnd(k);
        const Balance s = balance(snare, {}, from, to), l = balance(lead, {}, from, to);
        const double frames = double(to - from);
        if (powerToDb((s.left + s.right) / frames) > -40 && powerToDb((l.left + l.right) / frames) > -40) {
            snareAndLead[plan[k].section].first += s.left + s.right;
            snareAndLead[plan[k].section].second += l.left + l.right;
        }
        const double h = hatsLoudness.lufs(from, to), m = leadLoudness.lufs(from, to);
        if (h > -60 && m > -60) hatsEnergy += dbToPower(h) * frames, leadEnergy += dbToPower(m) * frames;
    }
    EXPECT_GE(snareAndLead.size(), 5u);
    for (const auto& [section, energy] : snareAndLead) {
        const double difference = powerToDb(energy.first / energy.second);
        EXPECT_GT(difference, -6.0) << "section " << section;
        EXPECT_LT(difference, 6.0) << "section " << section;
    }
    const double hatsUnderLead = powerToDb(leadEnergy / hatsEnergy);
    EXPECT_GE(hatsUnderLead, 4.0);
    EXPECT_LE(hatsUnderLead, 6.0);
}

TEST_P(MusicMix, LevelsFollowTheForm) {
    const Tune& t = GetParam();
    const TuneSheet& sheet = t.sheet();
    const Render& mix = mixOf(t);
    const Loudness loudness(mix);
    ASSERT_EQ(mix.orderStarts.size(), sheet.orders.size());
    std::vector<double> level;
    std::map<Role, std::pair<double, double>> energy;  // per role: energy, frames
    for (size_t k = 0; k < sheet.orders.size(); ++k) {
        const int64_t from = mix.orderStarts[k], to = mix.orderEnd(k);
        level.push_back(loudness.lufs(from, to));
        energy[sheet.orders[k].role].first += dbToPower(level.back()) * double(to - from);
        energy[sheet.orders[k].role].second += double(to - from);
    }
    const auto mean = [&](Role r) { return powerToDb(energy[r].first / energy[r].second); };
    const double verses = mean(Role::Verse), choruses = mean(Role::Chorus);
    EXPECT_GE(choruses - verses, 2.0);
    EXPECT_LE(choruses - verses, 3.0);
    int breakdowns = 0, builds = 0;
    for (size_t k = 0; k < sheet.orders.size(); ++k) {
        SCOPED_TRACE("order " + std::to_string(k));
        if (sheet.orders[k].role == Role::Breakdown) {
            ++breakdowns;
            EXPECT_LE(level[k], verses - 4.0) << "a breakdown not far enough below the verses";
        }
        if (sheet.orders[k].role == Role::Build) {
            // A build lands on something louder: what follows it is 1.5-3 LU above it.
            ++builds;
            ASSERT_LT(k + 1, level.size());
            EXPECT_GE(level[k + 1] - level[k], 1.5);
            EXPECT_LE(level[k + 1] - level[k], 3.0);
        }
    }
    EXPECT_GE(breakdowns, 2);
    EXPECT_GE(builds, 3);
}

TEST_P(MusicMix, LoudnessRangeAndTruePeakAsEbur128MeasuresThem) {
    const Tune& t = GetParam();
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string wav = std::string(KALMORA_BINARY_DIR) + "/music-loudness-" + std::to_string(int(t.pack)) + ".wav";
    const Ebur128 meter = ebur128(mixOf(t), wav);
    ASSERT_TRUE(meter.measured) << "ffmpeg gave no EBU R 128 summary";
    EXPECT_NEAR(meter.integrated, -16.0, 1.0);
    EXPECT_GE(meter.range, 6.0);
    EXPECT_LE(meter.truePeak, -1.0);
}

INSTANTIATE_TEST_SUITE_P(BothParts, MusicMix, ::testing::ValuesIn(music_tests::Tunes), music_tests::tuneTestName);

}  // namespace
