// The module player's timing twin on the show's own two tunes: a draft player that passes its
// frames through the twin reports every order and row when the module itself would; once it is
// heard the module plays on exactly as if it had passed every frame itself, and when it is no
// longer heard the twin takes up the time again where the module left it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/sound_card.h"
#include "platform/sound_player.h"
#include "tools/pack/music/tunes.h"

namespace {

struct Tune {
    const char* name;
    pack::music::Bytes (*make)();
    int seconds;  // a little more than one pass of the tune, so that its loop is crossed too
};

TEST(ModuleTimingTwin, PositionsAndTheHeardMixAreTheModulesOwn) {
    for (const Tune tune : {Tune{"part one", pack::music::makePartOneModule, 220},
                            Tune{"part two", pack::music::makePartTwoModule, 200}}) {
        SCOPED_TRACE(tune.name);
        const pack::music::Bytes gdm = tune.make();
        // `twin` passes through its timing twin; `own` catches its module up at every step (a
        // render of nothing), so its positions are the module's.
        platform::ModulePlayer twin, own;
        ASSERT_EQ(twin.load(gdm), 0);
        ASSERT_EQ(own.load(gdm), 0);
        twin.setDraft(true);
        own.setDraft(true);
        std::mt19937 random(3);
        std::array<int16_t, 2> none{};
        const uint64_t total = uint64_t(tune.seconds) * platform::SoundOutputRate;
        int changes = 0;
        uint8_t lastRow = 0;
        for (uint64_t played = 0; played < total;) {
            const size_t frames = 1 + random() % 3000;
            twin.pass(frames, platform::SoundOutputRate);
            own.pass(frames, platform::SoundOutputRate);
            own.render(none.data(), 0, platform::SoundOutputRate);
            played += frames;
            ASSERT_EQ(twin.order(), own.order()) << "after " << played << " frames";
            ASSERT_EQ(twin.row(), own.row()) << "after " << played << " frames";
            changes += twin.row() != lastRow;
            lastRow = twin.row();
        }
        EXPECT_GT(changes, 1000) << "the rows moved on";
        // Heard from here on: the twin's player catches its module up in one piece.
        twin.setDraft(false);
        own.setDraft(false);
        std::vector<int16_t> fromTwin(2 * 9600), fromOwn(2 * 9600);
        twin.render(fromTwin.data(), 9600, platform::SoundOutputRate);
        own.render(fromOwn.data(), 9600, platform::SoundOutputRate);
        EXPECT_EQ(fromTwin, fromOwn);
        EXPECT_NE(fromOwn, std::vector<int16_t>(fromOwn.size(), 0)) << "the music is heard";
        // Unheard again: the twin first plays the frames that were heard without it. Frame by frame
        // for two seconds, so that a row change one frame early or late shows.
        twin.setDraft(true);
        own.setDraft(true);
        int rowChanges = 0;
        for (int frame = 0; frame < 2 * platform::SoundOutputRate; ++frame) {
            twin.pass(1, platform::SoundOutputRate);
            own.pass(1, platform::SoundOutputRate);
            own.render(none.data(), 0, platform::SoundOutputRate);
            ASSERT_EQ(twin.order(), own.order()) << "frame " << frame;
            ASSERT_EQ(twin.row(), own.row()) << "frame " << frame;
            rowChanges += twin.row() != lastRow;
            lastRow = twin.row();
        }
        EXPECT_GE(rowChanges, 4);
    }
}

}  // namespace
