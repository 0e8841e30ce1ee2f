// The sound cards: in virtual time the order position and the mix depend only on show time; in real
// time SDL audio plays the music and the order position moves on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sound_player.h"
#include "show/pacing.h"
#include "show/timer.h"
#include "sound/sound_kit.h"
#include "tests/sound/sound_harness.h"

namespace soundtest {
namespace {

struct OrderChange {
    uint32_t timeMs;
    uint8_t order;
    bool operator==(const OrderChange&) const = default;
};

// Takes the mix as the card makes it and checks that it comes in order without gaps.
struct CollectingSink : platform::MixSink {
    std::vector<int16_t> samples;
    uint64_t start = 0;
    void mixed(uint64_t firstFrame, std::span<const int16_t> piece) override {
        if (samples.empty()) start = firstFrame;
        EXPECT_EQ(firstFrame, start + samples.size() / 2);
        samples.insert(samples.end(), piece.begin(), piece.end());
    }
};

// Plays part two's start-up with `device` and notes every change of the order position up to
// `untilMs` of show time; with `sink` the mix goes there (and is made in full, not as a draft).
std::vector<OrderChange> orderChanges(int16_t d, uint32_t untilMs, platform::MixSink* sink = nullptr) {
    Harness h({.program = resources::ProgramId::PartTwo});
    h.machine->soundCard()->setMixSink(sink);
    EXPECT_FALSE(h.startup(sound::StartupGivenSettings, device(d)).has_value());
    std::vector<OrderChange> changes;
    uint8_t last = sound::currentMusicOrder();
    while (h.machine->showTimeMs() < untilMs) {
        h.machine->idle();
        const uint8_t now = sound::currentMusicOrder();
        if (now != last) changes.push_back({h.machine->showTimeMs(), now});
        last = now;
    }
    h.machine->soundCard()->setMixSink(nullptr);
    return changes;
}

TEST(SoundCardVirtualTime, OrdersChangeAtTheSameShowTimesInEveryRun) {
    const std::vector<OrderChange> first = orderChanges(1, 2000);
    EXPECT_EQ(orderChanges(1, 2000), first);
    CollectingSink heard;
    EXPECT_EQ(orderChanges(1, 2000, &heard), first) << "a mix that is heard keeps the same time";
    EXPECT_FALSE(heard.samples.empty());

    // The song's own timing: each order starts when the frames of the ones before it are played,
    // and after the last the song starts again.
    const std::vector<TestOrder> song = shortSong();
    std::vector<OrderChange> expected;
    uint64_t frame = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t k = 0; k < song.size(); ++k) {
            if (frame > 0 && frame * 1000 / platform::SoundOutputRate < 2000) {
                expected.push_back({uint32_t(frame * 1000 / platform::SoundOutputRate), uint8_t(k)});
            }
            frame += orderFrames(song[k]);
        }
    }
    ASSERT_EQ(first.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first[i].order, expected[i].order);
        // Seen at the first millisecond step after the order's first frame.
        EXPECT_NEAR(double(first[i].timeMs), double(expected[i].timeMs), 2.0);
    }
}

TEST(SoundCardVirtualTime, TheMixGoesToItsSinkAndIsTheSameInEveryRun) {
    auto render = [](int16_t d) {
        Harness h({.program = resources::ProgramId::PartTwo});
        CollectingSink sink;
        h.machine->soundCard()->setMixSink(&sink);
        EXPECT_FALSE(h.startup(sound::StartupGivenSettings, device(d)).has_value());
        while (h.machine->showTimeMs() < 500) h.machine->idle();
        h.machine->soundCard()->setMixSink(nullptr);
        EXPECT_EQ(sink.start, 0u);
        return sink.samples;
    };
    const std::vector<int16_t> mix = render(1);
    // Half a second of stereo frames, from the start of the run (the device opened at time 0).
    EXPECT_NEAR(double(mix.size()), 2.0 * platform::SoundOutputRate / 2, 2.0 * 256);
    int peak = 0;
    for (int16_t v : mix) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 1000) << "the music is heard";
    EXPECT_EQ(render(1), mix);
    EXPECT_TRUE(render(0).empty()) << "no device, nothing mixed";
}

// The mix nobody hears is played over only when the position is asked for or the playback moves:
// a card left alone for a while hands over the same position as one that mixed at every step.
TEST(SoundCardVirtualTime, APlaybackLeftAloneHandsOverWhereTimeReached) {
    struct Position {
        uint8_t order, row;
        bool operator==(const Position&) const = default;
    };
    auto handOver = [](uint32_t atMs, platform::MixSink* sink) {
        Harness h({.program = resources::ProgramId::PartTwo});
        h.machine->soundCard()->setMixSink(sink);
        EXPECT_FALSE(h.startup(sound::StartupGivenSettings, device(1)).has_value());
        while (h.machine->showTimeMs() < atMs) h.machine->idle();  // no position asked for
        platform::ModulePlayer player;
        const platform::PlaybackSwitches switches = h.machine->soundCard()->releasePlayback(player);
        EXPECT_TRUE(switches.music);
        return Position{player.order(), player.row()};
    };
    for (const uint32_t ms : {300u, 1234u, 1800u}) {
        SCOPED_TRACE(ms);
        CollectingSink heard;
        const Position alone = handOver(ms, nullptr);
        EXPECT_EQ(alone, handOver(ms, &heard));
        EXPECT_NE(alone, (Position{0, 0})) << "the music moved on";
    }
}

// A display that notes a hash of video memory and colours at every refresh.
struct HashingDisplay : platform::Display {
    std::vector<std::pair<uint64_t, uint64_t>>* frames;
    explicit HashingDisplay(std::vector<std::pair<uint64_t, uint64_t>>* out) : frames(out) {}
    void refresh(const platform::Video& video, uint64_t cycles) override {
        uint64_t hash = 1469598103934665603ull;
        for (size_t i = 0; i < 64000; ++i) hash = (hash ^ video.memory()[i]) * 1099511628211ull;
        for (const auto& c : video.colours()) hash = (hash ^ uint64_t(c.r << 16 | c.g << 8 | c.b)) * 1099511628211ull;
        frames->push_back({cycles, hash});
    }
};

TEST(SoundCardVirtualTime, SilentAndMusicRunsShowTheSameFrames) {
    auto run = [](int16_t d) {
        std::vector<std::pair<uint64_t, uint64_t>> frames;
        Harness h({.program = resources::ProgramId::PartTwo});
        h.machine->addDisplay(std::make_unique<HashingDisplay>(&frames));
        EXPECT_FALSE(h.startup(sound::StartupGivenSettings, device(d)).has_value());
        h.machine->setVideoMode(platform::VideoMode::Graphics13h);
        show::startTimer(60);
        // A frame loop of the show's kind: wait for a new tick, then draw from the elapsed ticks.
        uint32_t lastTick = 0;
        while (frames.size() < 70) {
            const uint32_t tick = h.vars().TickCounter.load();
            if (tick == lastTick) {
                h.machine->idle();
                continue;
            }
            lastTick = tick;
            uint8_t* vram = h.machine->video().memory();
            for (int i = 0; i < 64000; ++i) vram[i] = uint8_t(i / 320 + tick * 3);
        }
        show::stopTimer();
        return frames;
    };
    const auto silent = run(0);
    EXPECT_EQ(run(1), silent);
    EXPECT_EQ(run(5), silent);
}

TEST(SoundCardRealTime, MusicPlaysAndTheOrderMovesOn) {
    Harness h({.program = resources::ProgramId::PartTwo}, true, platform::TimeMode::Real);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_FALSE(h.startup(sound::StartupGivenSettings, device(1)).has_value());
    // Order 2 starts 440 ms into the song; it is heard no earlier than that.
    while (sound::currentMusicOrder() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        h.machine->idle();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(sound::currentMusicOrder(), 2);
    EXPECT_GE(elapsed, std::chrono::milliseconds(440)) << "reported before it could be heard";
    sound::soundShutdown();
}

// The player notes the song's end, where it would start again: after its last order, or at a jump
// back to a row it has played. It plays on from the loop start either way.
TEST(SoundPlayer, NotesTheSongsEndAndPlaysOn) {
    struct Case {
        const char* what;
        std::vector<TestOrder> song;
        size_t ordersBeforeTheEnd;
        uint8_t highestOrder;
    };
    std::vector<TestOrder> jumpingBack = shortSong();
    jumpingBack[2].jumpTo = 1;
    const Case cases[] = {
        {"past the last order", shortSong(), 4, 3},
        {"a jump back from order 2 to order 1", jumpingBack, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ModulePlayer player;
        ASSERT_EQ(player.load(makeGdm(c.song)), 0);
        uint64_t endFrame = 0;
        for (size_t k = 0; k < c.ordersBeforeTheEnd; ++k) endFrame += orderFrames(c.song[k]);
        constexpr size_t Chunk = 480;
        std::vector<int16_t> out(2 * Chunk);
        uint8_t highest = 0;
        int peakAfterTheEnd = 0;
        for (uint64_t frame = 0; frame < 3 * endFrame; frame += Chunk) {
            player.render(out.data(), Chunk, platform::SoundOutputRate);
            highest = std::max(highest, player.order());
            if (frame + Chunk <= endFrame) {
                EXPECT_FALSE(player.ended()) << "at frame " << frame;
            }
            if (frame >= endFrame) {
                EXPECT_TRUE(player.ended()) << "at frame " << frame;
                for (int16_t v : out) peakAfterTheEnd = std::max(peakAfterTheEnd, std::abs(int(v)));
            }
        }
        EXPECT_EQ(highest, c.highestOrder);
        EXPECT_GT(peakAfterTheEnd, 1000) << "the music goes on";
        player.load(makeGdm(c.song));
        EXPECT_FALSE(player.ended()) << "a module loaded anew starts again";
    }
}

// A scene's wait for an order the damaged tune never reaches (it jumps back from order 2 to
// order 1) ends where the song comes to its end, and the music goes on.
TEST(SoundCardVirtualTime, AWaitForAnOrderTheSongCannotReachEndsAtTheSongsEnd) {
    std::vector<TestOrder> song = shortSong();
    song[2].jumpTo = 1;
    Harness h({.program = resources::ProgramId::PartTwo, .module = makeGdm(song)});
    ASSERT_FALSE(h.startup(sound::StartupGivenSettings, device(1)).has_value());
    show::waitForMusicOrder(3);
    const uint64_t endFrame = orderFrames(song[0]) + orderFrames(song[1]) + orderFrames(song[2]);
    EXPECT_NEAR(double(h.machine->showTimeMs()), double(endFrame * 1000 / platform::SoundOutputRate), 2.0);
    EXPECT_TRUE(sound::musicEnded());
    EXPECT_EQ(sound::currentMusicOrder(), 1);
    EXPECT_TRUE(h.machine->soundCard()->musicPlaying());
    sound::soundShutdown();
}

TEST(SoundPlayer, ChecksTheModulesOwnStructure) {
    const Bytes good = makeGdm(shortSong());
    EXPECT_EQ(platform::checkGdmImage(good), 0);
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        int expected;
    };
    const std::vector<Case> cases = {
        {"magic", 0, 'X', platform::ModuleUnknownType},
        {"end-of-text bytes", 70, 0, platform::ModuleBadFormatId},
        {"minor version", 76, 1, platform::ModuleBadFormatId},
        {"order list beyond the end", 121, 0x40, platform::ModuleCorrupt},
        {"pattern beyond the end", 126, 0x40, platform::ModuleCorrupt},
        {"more patterns than stored", 127, 9, platform::ModuleCorrupt},
        {"sample data beyond the end", 135, 0x40, platform::ModuleCorrupt},
        {"more samples than stored", 136, 200, platform::ModuleCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        b[c.at] = c.value;
        EXPECT_EQ(platform::checkGdmImage(b), c.expected);
    }
    EXPECT_EQ(platform::checkGdmImage(std::span(good).first(156)), platform::ModuleCorrupt);
    EXPECT_EQ(platform::checkGdmImage(std::span(good).first(good.size() - 1)), platform::ModuleCorrupt);
}

}  // namespace
}  // namespace soundtest
