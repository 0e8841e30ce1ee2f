// The two music modules as the packs carry them: what libopenmpt and xmp read from them, when
// each order starts and at what tempo, how the bars, fills and phrases fall, and that every build
// makes the same bytes.
#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/pack/music_listening.h"
#include "tests/pack/music_tunes.h"
#include "tests/pack/openmpt_module.h"

namespace {

using namespace pack::music;
using music_tests::Tune;

std::string metadata(openmpt_module* mod, const char* key) {
    // The library hands over a string that the caller must release, so the text is copied before
    // it is freed. A null result becomes an empty string.
    const char* text = openmpt_module_get_metadata(mod, key);
    std::string out = text ? text : "";
    openmpt_free_string(text);
    return out;
}

// Each test below runs once for every entry of the tune table.
class MusicModules : public ::testing::TestWithParam<Tune> {};

TEST_P(MusicModules, LoadAsEightChannelGdmWithTheIntendedOrders) {
    const Tune& t = GetParam();
    const Bytes image = t.make();
    const pack_tests::ModulePtr mod = pack_tests::loadModule(image);
    ASSERT_TRUE(mod);
    EXPECT_EQ(metadata(mod.get(), "type"), "gdm");
    EXPECT_EQ(metadata(mod.get(), "originaltype"), "s3m");
    EXPECT_EQ(openmpt_module_get_num_channels(mod.get()), 8);
    EXPECT_EQ(openmpt_module_get_num_orders(mod.get()), t.orders);
    EXPECT_EQ(int(t.sheet().targetsMs.size()), t.orders + 1);
    const double end = t.sheet().targetsMs.back() / 1000.0;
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
    const music_listening::Render p = music_listening::render(t.make());
    const std::span<const int32_t> targets = t.sheet().targetsMs;
    const std::vector<OrderTiming> plan = planTune(t.sheet());
    ASSERT_EQ(int(p.orderStarts.size()), t.orders);
    ASSERT_EQ(int(plan.size()), t.orders);
    for (int k = 0; k < t.orders; ++k) {
        SCOPED_TRACE("order " + std::to_string(k));
        // The scenes' pictures with music match the silent ones when their orders come within 15 ms.
        if (targets[size_t(k)] != Between) {
            EXPECT_NEAR(double(p.orderStarts[size_t(k)]) / 48000.0, targets[size_t(k)] / 1000.0, 0.015);
        }
        // The planner's frames are what the player does, to the block.
        EXPECT_LE(p.orderStarts[size_t(k)], plan[size_t(k)].startFrame);
        EXPECT_GT(p.orderStarts[size_t(k)] + int64_t(music_listening::Render::Block), plan[size_t(k)].startFrame);
    }
    // The last order plays on for the final picture.
    EXPECT_GE(double(p.frames()) / 48000.0, targets.back() / 1000.0);
    EXPECT_GE(double(p.frames() - p.orderStarts.back()) / 48000.0, 5.0);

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

TEST_P(MusicModules, OrdersBetweenFixedTargetsAreWholeBarsWithAtMostAWholeBeatFill) {
    const Tune& t = GetParam();
    const std::vector<OrderTiming> plan = planTune(t.sheet());
    for (const std::vector<size_t>& section : music_tests::sections(plan)) {
        const OrderTiming& last = plan[section.back()];
        SCOPED_TRACE("section of order " + std::to_string(section.front()));
        // Only the section's last order closes with the short bar, and it is whole beats.
        EXPECT_EQ(last.fillSteps % 4, 0);
        EXPECT_LT(last.fillSteps, StepsPerBar);
        // A section too short for a bar per order is cut at beats instead.
        const bool barPerOrder = last.sectionSteps / StepsPerBar >= int(section.size());
        for (size_t k : section) {
            const OrderTiming& o = plan[k];
            const bool closes = k == section.back();
            EXPECT_EQ(o.fillSteps, last.fillSteps);
            if (barPerOrder) {
                EXPECT_EQ(o.firstStep % StepsPerBar, 0) << "order " << k;
                EXPECT_EQ((o.steps - (closes ? o.fillSteps : 0)) % StepsPerBar, 0) << "order " << k;
            } else {
                EXPECT_EQ(o.firstStep % 4, 0) << "order " << k;
                EXPECT_EQ(o.steps % 4, 0) << "order " << k;
            }
        }
    }
}

// The drums of an order's rows [from, to): for each row, what the kick and snare channels strike.
std::vector<std::pair<int, int>> drumRows(const Pattern& p, int from, int to) {
    std::vector<std::pair<int, int>> out;
    for (int r = from; r < to; ++r) out.emplace_back(p.rows[size_t(r)][Kick].note, p.rows[size_t(r)][Snare].note);
    return out;
}

TEST_P(MusicModules, PhrasesCloseOnCadencesAndFillsLeadIntoTheNextBar) {
    const Tune& t = GetParam();
    const TuneSheet& sheet = t.sheet();
    const std::vector<OrderTiming> plan = planTune(sheet);
    const std::vector<OrderScore> score = scoreTune(sheet);
    const Song song = composeTune(sheet);
    ASSERT_EQ(score.size(), plan.size());
    for (const std::vector<size_t>& section : music_tests::sections(plan)) {
        const size_t last = section.back();
        const OrderTiming& o = plan[last];
        SCOPED_TRACE("section of order " + std::to_string(section.front()));
        // The last whole bar of a section is the end of one of its passage's phrases.
        if (o.sectionSteps / StepsPerBar >= int(section.size())) {
            ASSERT_FALSE(score[last].bars.empty());
            const Passage& passage = sheet.passages[size_t(score[last].passage)];
            const int bars = int(parseChords(passage.chords).size());
            const int phrase = passage.phrase ? passage.phrase : bars;
            EXPECT_EQ((score[last].bars.back() + 1) % phrase, 0) << "ends on bar " << score[last].bars.back();
        }
        // A fill bar with drums is a run into the next bar: it does not start the groove again,
        // and its last beat is struck.
        if (o.fillSteps == 0 || sheet.orders[last].drums == Drums::None) continue;
        const Pattern& p = song.patterns[last];
        const int fillRows = o.fillSteps / o.stepsPerRow(), beatRows = 4 / o.stepsPerRow();
        const int fillFrom = p.rowCount - fillRows;
        EXPECT_NE(drumRows(p, fillFrom, p.rowCount), drumRows(p, 0, fillRows)) << "the groove starts again in the fill";
        int struck = 0;
        for (int r = p.rowCount - beatRows; r < p.rowCount; ++r) struck += p.rows[size_t(r)][Snare].note >= 0;
        EXPECT_GE(struck, 1) << "the fill stops short of the next bar";
    }
}

// The lead's notes of an order, in order.
std::vector<int> leadNotes(const Pattern& p) {
    std::vector<int> notes;
    for (int r = 0; r < p.rowCount; ++r)
        if (p.rows[size_t(r)][Lead].note >= 0) notes.push_back(p.rows[size_t(r)][Lead].note);
    return notes;
}

TEST_P(MusicModules, TheHookReachesItsCadenceAndTheLastChorusIsVaried) {
    const Tune& t = GetParam();
    const TuneSheet& sheet = t.sheet();
    const std::vector<OrderScore> score = scoreTune(sheet);
    const Song song = composeTune(sheet);
    // Passage 0 is the hook: its last bar is heard with the melody in at least three statements.
    const int hookBars = int(parseChords(sheet.passages[0].chords).size());
    int cadences = 0;
    for (size_t k = 0; k < score.size(); ++k) {
        const std::vector<int>& bars = score[k].bars;
        cadences += score[k].passage == 0 && sheet.orders[k].melody && !bars.empty() && bars.back() == hookBars - 1;
    }
    EXPECT_GE(cadences, 3);
    // The last chorus is not heard before: its lead line does not occur within the earlier choruses.
    std::vector<size_t> choruses;
    for (size_t k = 0; k < sheet.orders.size(); ++k)
        if (sheet.orders[k].role == Role::Chorus) choruses.push_back(k);
    ASSERT_GE(choruses.size(), 2u);
    const std::vector<int> last = leadNotes(song.patterns[choruses.back()]);
    std::vector<int> before;
    for (size_t k : choruses) {
        if (k == choruses.back()) break;
        const std::vector<int> notes = leadNotes(song.patterns[k]);
        before.insert(before.end(), notes.begin(), notes.end());
    }
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(std::search(before.begin(), before.end(), last.begin(), last.end()), before.end());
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
    const OrderTiming last = planTune(t.sheet()).back();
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
    // Both calls run in one process, so the maker must not carry anything over from one call to
    // the next, such as the state of a random generator.
    EXPECT_EQ(t.make(), t.make());
}

INSTANTIATE_TEST_SUITE_P(BothParts, MusicModules, ::testing::ValuesIn(music_tests::Tunes), music_tests::tuneTestName);

}  // namespace
