// Crystal balls: the flights, the lens painter, the column wipe, and the scene run alone on the
// built packs (silent, with music, and under a budget of loop passes).
#include "scenes1/crystal_balls.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/picture.h"

#include "scenes1/crystal_balls_flight.h"
#include "scenes1/crystal_balls_lens.h"
#include "scenes1/crystal_balls_wipe.h"
#include "show/random.h"
#include "tests/support/scene_fixture.h"

namespace {

using scenes1::Ball;
using testing_support::SceneTest;

class BallFlight : public ::testing::Test {
protected:
    testing_support::TestProgram program_;
};

TEST_F(BallFlight, FallsBouncesAtTheFloorAndRisesWithLessSpeed) {
    // Before the first bounce the ball falls 1, 2, 3 ... quarter pixels per step from Y[0]; the
    // first step below the floor is put on it, and the next rises by the bounce speed plus one.
    for (uint32_t seed : {1u, 77u, 123456u}) {
        program_.vars().randomState = seed;
        Ball ball;
        scenes1::launchBall(ball);
        uint32_t copy = program_.vars().randomState;
        const int16_t y0 = int16_t(int32_t(show::nextRandom(copy)) * 150 / 32768 + 8);
        scenes1::computeFlight(ball);
        SCOPED_TRACE(seed);
        EXPECT_EQ(ball.X[0], -63);
        EXPECT_EQ(ball.Y[0], y0);
        int s = 1;
        while (y0 + s * (s + 1) / 2 <= 504) {
            EXPECT_EQ(ball.Y[size_t(s)], y0 + s * (s + 1) / 2) << s;
            ++s;
        }
        EXPECT_EQ(ball.Y[size_t(s)], 504);
        const int a = s * -62 / 67;  // the speed at the bounce was s
        EXPECT_EQ(ball.Y[size_t(s + 1)], 504 + a + 1);
        EXPECT_EQ(ball.step, 0);
        EXPECT_EQ(ball.lastDrawn, -1);
    }
}

TEST_F(BallFlight, EveryFlightStaysInsideItsBounds) {
    // Many flights from one generator: X climbs by vx (1..8) to 321 and stays; Y stays between
    // the top and the floor; each hop peaks lower than the one before.
    for (int flight = 0; flight < 300; ++flight) {
        Ball ball;
        scenes1::launchBall(ball);
        ASSERT_GE(ball.vx, 2);
        ASSERT_LE(ball.vx, 8);
        scenes1::computeFlight(ball);
        int lastPeak = 1 << 30;
        int peak = ball.Y[0];
        for (int s = 1; s < scenes1::BallSteps; ++s) {
            const int dx = ball.X[size_t(s)] - ball.X[size_t(s - 1)];
            ASSERT_LE(ball.X[size_t(s)], 321) << flight << " " << s;
            if (ball.X[size_t(s)] < 321) {
                ASSERT_TRUE(dx >= 1 && dx <= 8) << flight << " " << s;
            }
            ASSERT_GE(ball.Y[size_t(s)], 0) << flight << " " << s;
            ASSERT_LE(ball.Y[size_t(s)], 504) << flight << " " << s;
            peak = std::min<int>(peak, ball.Y[size_t(s)]);
            if (ball.Y[size_t(s)] == 504 && ball.Y[size_t(s - 1)] != 504) {
                // A bounce: the hop that ended peaked lower (greater Y) than the hop before it.
                ASSERT_GE(peak, lastPeak == (1 << 30) ? peak : lastPeak) << flight << " " << s;
                lastPeak = peak;
                peak = 504;
            }
        }
        ASSERT_GE(ball.vx, 1);
    }
}

TEST_F(BallFlight, RandomDrawsInTheShowsOrder) {
    // A throw: vx from one draw, then draws until r x 4 / 32768 - 2 is not 0.
    for (uint32_t seed : {1u, 5u, 999u, 31337u}) {
        program_.vars().randomState = seed;
        uint32_t copy = seed;
        const int16_t vx = int16_t(int32_t(show::nextRandom(copy)) * 7 / 32768 + 2);
        while (int32_t(show::nextRandom(copy)) * 4 / 32768 - 2 == 0) {
        }
        Ball ball;
        ball.a = 5;
        ball.t = 9;
        scenes1::launchBall(ball);
        EXPECT_EQ(ball.vx, vx) << seed;
        EXPECT_EQ(ball.a, 0);
        EXPECT_EQ(ball.t, 0);
        EXPECT_EQ(program_.vars().randomState, copy) << seed;
    }
    Ball ball;
    scenes1::retireBall(ball);
    EXPECT_TRUE(std::all_of(ball.X.begin(), ball.X.end(), [](int16_t x) { return x == -63; }));
    EXPECT_TRUE(std::all_of(ball.Y.begin(), ball.Y.end(), [](int16_t y) { return y == 100; }));
}

// Lens maps made in the test: one value everywhere, or a function of (row, column).
class LensPainter : public ::testing::Test {
protected:
    LensPainter() {
        for (gfx::Picture* p : {&maps.vertical, &maps.horizontal, &maps.brightness, &sprite}) {
            gfx::allocPicture(*p, 64, 54);
        }
        frame = show::allocBlock(64000);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) frame[y * 320 + x] = uint8_t(x + 3 * y);
        }
        std::fill(sprite.pixels, sprite.pixels + 64 * 54, uint8_t(0x77));
    }
    static void fill(gfx::Picture& map, uint8_t value) { std::fill(map.pixels, map.pixels + 64 * 54, value); }
    uint8_t at(int row, int column) const { return sprite.pixels[row * 64 + column]; }
    uint8_t framePixel(int x, int y) const { return frame[y * 320 + x]; }

    testing_support::TestProgram program_;
    scenes1::LensMaps maps;
    gfx::Picture sprite;
    uint8_t* frame = nullptr;
};

TEST_F(LensPainter, StoredBytesBecomeSignedOffsets) {
    struct Case {
        uint8_t stored, offset, brightness;
    };
    const Case cases[] = {
        {0x80, 0x00, 0x40},  // offset 0
        {0xFE, 0x3F, 0x7F},  // outside the ball
        {0xFF, 0x3F, 0x7F},
        {0x00, 0xC0, 0x00},  // -64
        {74, 0xE5, 37},      // 2 x (-27 + 64): -27
    };
    for (const Case& c : cases) {
        fill(maps.vertical, c.stored);
        fill(maps.horizontal, c.stored);
        fill(maps.brightness, c.stored);
        scenes1::rewriteLensMaps(maps);
        EXPECT_EQ(maps.vertical.pixels[64 * 54 - 1], c.offset) << int(c.stored);
        EXPECT_EQ(maps.horizontal.pixels[0], c.offset) << int(c.stored);
        EXPECT_EQ(maps.brightness.pixels[100], c.brightness) << int(c.stored);
    }
}

TEST_F(LensPainter, SamplesThroughTheMapsAndSeesThroughOutside) {
    // Left half outside the lens; right half samples 2 columns right in the ball's top row
    // (middle row 27 minus 27), brightened by 3.
    for (int i = 0; i < 54; ++i) {
        for (int j = 0; j < 64; ++j) maps.horizontal.pixels[i * 64 + j] = j < 32 ? 0x3F : 0x02;
    }
    fill(maps.vertical, uint8_t(-27));
    fill(maps.brightness, 3);
    scenes1::paintBall(frame, 100, 50, maps, sprite);
    EXPECT_EQ(at(10, 5), framePixel(105, 60));
    EXPECT_EQ(at(53, 31), framePixel(131, 103));
    EXPECT_EQ(at(0, 32), uint8_t(framePixel(134, 50) + 3));
    EXPECT_EQ(at(40, 63), uint8_t(framePixel(165, 50) + 3));
}

TEST_F(LensPainter, OutsideTheFrameSamplesColourZeroAndLeftColumnsAreSkipped) {
    fill(maps.horizontal, uint8_t(-3));
    fill(maps.vertical, 0);
    fill(maps.brightness, 9);
    // Ball from column -10: sprite columns 0-9 are skipped; columns 10-12 sample columns -3..-1.
    scenes1::paintBall(frame, -10, 20, maps, sprite);
    EXPECT_EQ(at(0, 9), 0x77);
    EXPECT_EQ(at(0, 10), 9);
    EXPECT_EQ(at(0, 12), 9);
    EXPECT_EQ(at(0, 13), uint8_t(framePixel(0, 47) + 9));
    // Source rows at or past 200 sample 0; the brightness wraps at 256.
    fill(maps.horizontal, 0);
    fill(maps.vertical, 63);
    fill(maps.brightness, 200);
    scenes1::paintBall(frame, 250, 120, maps, sprite);  // source row 120 + 27 + 63 = 210
    EXPECT_EQ(at(5, 5), 200);
    fill(maps.vertical, 0);
    scenes1::paintBall(frame, 250, 120, maps, sprite);  // source row 147
    EXPECT_EQ(at(5, 5), uint8_t(framePixel(255, 147) + 200));
    // A ball reaching past column 319 samples 0 there.
    fill(maps.horizontal, 5);
    scenes1::paintBall(frame, 300, 0, maps, sprite);
    EXPECT_EQ(at(0, 14), uint8_t(framePixel(319, 27) + 200));
    EXPECT_EQ(at(0, 15), 200);
}

TEST(ColumnWipe, DarkensABandOfFourteenColumnsAndEndsBlack) {
    testing_support::SceneProgram program;
    std::vector<std::vector<uint8_t>> rows;  // row 0 of every refresh
    program.display().watch([&rows](const platform::Video& video) { rows.emplace_back(video.memory(), video.memory() + 320); });
    uint8_t* screen = gfx::screenMemory();
    std::fill(screen, screen + 64000, uint8_t(255));
    const uint64_t refreshes = program.refreshNumber();

    scenes1::columnWipe();

    EXPECT_EQ(program.refreshNumber() - refreshes, 175u);
    EXPECT_TRUE(std::all_of(screen, screen + 64000, [](uint8_t p) { return p == 0; }));
    EXPECT_EQ(program.vars().DrawTarget, program.vars().FrameBuffer.pixels);
    // Mid-wipe: black, then 14 columns darkened 14, 13 ... 1 times by 4, then untouched.
    ASSERT_GT(rows.size(), 100u);
    const std::vector<uint8_t>& row = rows[rows.size() / 2];
    const auto band = size_t(std::find_if(row.begin(), row.end(), [](uint8_t p) { return p != 0; }) - row.begin());
    ASSERT_GT(band, 20u);
    ASSERT_LT(band, 280u);
    for (size_t k = 0; k < 14; ++k) EXPECT_EQ(row[band + k], 255 - 4 * (14 - k)) << k;
    EXPECT_EQ(row[band + 14], 255);
}

class CrystalBallsScene : public SceneTest {
protected:
    // The man scene leaves its last frame and the faded title palette; the balls start from them.
    CrystalBallsScene() : SceneTest({.depthSortEntries = 3000}) {
        gfx::loadPicture(vars().scenePicture, "titulo3.fgd", 12);
        gfx::presentFrame(vars().scenePicture.pixels);
    }
    bool screenBlack() {
        const uint8_t* screen = machine().video().memory();
        return std::all_of(screen, screen + 64000, [](uint8_t p) { return p == 0; });
    }
};

TEST_F(CrystalBallsScene, SilentRunLastsSevenHundredTicksThenWipes) {
    const uint32_t start = ticks();
    const std::vector<uint32_t> at = {60, 250, 450, 640};
    for (uint32_t t : at) display().snapshotAtTicks({start + t});
    const platform::ColourTable colours = machine().video().colours();
    const size_t blocks = machine().memory().liveBlocks();

    const uint32_t frames = framesPresented([&] { scenes1::crystalBallsScene(vars().scenePicture); });

    EXPECT_EQ(ticks() - start, 701u + 149);  // the loop's 701 ticks, then 175 retraces
    EXPECT_GE(frames, 701u);                 // every tick a frame; a re-throw adds one
    EXPECT_LE(frames, 760u);
    EXPECT_TRUE(screenBlack());
    EXPECT_EQ(machine().video().colours(), colours);  // the scene sets no palette
    EXPECT_EQ(machine().memory().liveBlocks(), blocks);
    EXPECT_EQ(vars().DrawTarget, vars().FrameBuffer.pixels);
    const std::map<uint32_t, uint64_t> golden = {
        {60, 0xdd01a0df6cd64ea6ull}, {250, 0x8bc0dd9473c0b405ull}, {450, 0x117831e56739cd8aull}, {640, 0xc4bbd9f6eec274ffull}};
    for (uint32_t t : at) EXPECT_EQ(display().atTick(start + t).hash, golden.at(t)) << "tick " << t;
}

TEST_F(CrystalBallsScene, EndsUnderABudgetOfLoopPasses) {
    // Every loop pass asks the music once: a loop that spun without letting virtual time pass
    // would use up the budget (and fail) instead of hanging. Order 22 arrives at `orderTick`.
    struct Case {
        const char* what;
        uint32_t orderTick;
        uint32_t loopTicks;  // the frame loop's length; then the wait for the order, the wipe
    };
    const Case cases[] = {{"to its own limit, then waiting for the order", 720, 701}, {"to music order 22", 400, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& card = playMusic();
        const uint32_t start = ticks();
        card.scheduleByTick({{0, 21}, {start + c.orderTick, 22}});
        constexpr uint64_t Budget = 20000;  // about one pass per millisecond of 700 ticks, and more
        card.onQuery = [&card] {
            if (card.queries() > Budget) throw std::runtime_error("the frame loop spins without idling");
        };
        uint32_t frames = 0;
        ASSERT_NO_THROW(frames = framesPresented([&] { scenes1::crystalBallsScene(vars().scenePicture); }));
        EXPECT_GE(frames, c.loopTicks);  // a frame per tick of the loop (a re-throw adds one), none in the wipe
        EXPECT_LE(frames, c.loopTicks + 60);
        EXPECT_NEAR(double(ticks() - start), double(c.orderTick + 150), 1.0);
        EXPECT_TRUE(screenBlack());
        gfx::presentFrame(vars().scenePicture.pixels);
    }
}

TEST_F(CrystalBallsScene, ASlowMachineSkipsStepsPastTheFlightsEnd) {
    // Steps that jump past 499 are caught before X or Y is read (the reads are checked).
    struct Case {
        const char* what;
        uint32_t ticksPerInterrupt;
        uint32_t stallAt, stallTicks;  // one interrupt that counts stallTicks more
        uint32_t minFrames, maxFrames;
    };
    const Case cases[] = {
        {"nine ticks per interrupt", 9, 0, 0, 701 / 9, 701 / 9 + 40},
        {"a stall of 450 ticks at tick 50", 1, 50, 450, 701 - 450, 701 - 450 + 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<uint32_t>* counter = &vars().TickCounter;
        const uint32_t start = ticks();
        machine().clock().setTickHandler([counter, c, start] {
            const uint32_t now = counter->load() - start;
            counter->fetch_add(c.ticksPerInterrupt + (c.stallTicks && now == c.stallAt ? c.stallTicks : 0));
        });
        const uint32_t frames = framesPresented([&] { scenes1::crystalBallsScene(vars().scenePicture); });
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
        EXPECT_GT(ticks() - start, 700u);
        EXPECT_TRUE(screenBlack());
        gfx::presentFrame(vars().scenePicture.pixels);
    }
}

TEST(CrystalBallsMaps, MissingOrMisshapenMapsAreCorrupted) {
    struct Case {
        const char* what;
        bool pack;
        uint16_t width;
    };
    const Case cases[] = {{"no pack", false, 64}, {"a map 32 wide", true, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = testing_support::makeTempDirectory();
        testing_support::TestProgram program(resources::ProgramId::PartOne, dir);
        if (c.pack) {
            const std::vector<uint8_t> map = testing_support::fgdBytes({}, c.width, 54, std::vector<uint8_t>(c.width * 54, 0x80));
            const std::vector<uint8_t> good = testing_support::fgdBytes({}, 64, 54, std::vector<uint8_t>(64 * 54, 0x80));
            testing_support::writeTestPack(dir, resources::ProgramId::PartOne, {{18, good}, {19, map}, {20, good}});
        }
        scenes1::LensMaps maps;
        EXPECT_EQ(testing_support::fatalMessageOf([&] { scenes1::loadLensMaps(maps); }), show::MsgFilesCorrupted);
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
