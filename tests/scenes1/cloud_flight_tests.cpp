#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "scenes1/cloud_flight.h"
#include "scenes1/cloud_flight_texture.h"
#include "scenes1/cloud_flight_tunnel.h"
#include "show/random.h"
#include "tests/support/scene_fixture.h"

namespace {

using namespace scenes1;
using testing_support::SceneTest;
using testing_support::fatalMessageOf;
using testing_support::TestProgram;

TEST(CloudDisplace, SpreadsBySizeAndClampsTo2Through250) {
    struct Case { int32_t sum; int16_t n; uint16_t size; int16_t random; uint8_t expected; };
    const Case cases[] = {
        {256, 2, 512, 0, 250},     // (256 + 1024) / 2 = 640, limited
        {256, 2, 512, 32767, 2},   // v = 32767 x 2560 / 32768 = 2559: (1280 - 2559) / 2 = -639
        {300, 2, 2, 16384, 149},   // v = 5: (300 + 4 - 5) / 2
        {400, 4, 4, 32767, 97},    // v = 19: (400 + 8 - 19) / 4
        {300, 2, 16, 20000, 142},  // v = 1600000 / 32768 = 48: (300 + 32 - 48) / 2
        {1000, 4, 2, 0, 250},      // (1000 + 4) / 4 = 251, limited
        {8, 4, 2, 32767, 2},       // v = 9: (8 + 4 - 9) / 4 = 0, limited
        {9, 4, 2, 0, 3},           // (9 + 4) / 4 truncates to 3
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cloudDisplace(c.sum, c.n, c.size, c.random), c.expected)
            << "sum " << c.sum << " n " << c.n << " size " << c.size << " random " << c.random;
    }
}

TEST(SixStepRoot, WorkedValues) {
    struct Case { int32_t a; int32_t root; };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {39056, 197}, {160 * 160, 160}, {4, 2}};
    for (const Case& c : cases) EXPECT_EQ(sixStepRoot(c.a), c.root) << c.a;
}

TEST(TunnelEntry, DepthIsNineAtTheCornersAndWrapsNearTheCentre) {
    struct Case { int16_t column, row; uint8_t angle; uint16_t expected; };
    const Case cases[] = {
        {0, 0, 5, 9 * 256 + 5},        // b = -116, d = 197, u = 256: 2500 / 256 = 9
        {319, 199, 200, 9 * 256 + 200},  // b = 115, d = 196, u = 254: 9
        {160, 100, 77, 0xC400 + 77},   // d = 1, u = 1: 2500 << 8 keeps its low 16 bits
        {160, 0, 0, 16 * 256},         // b = -116, d = 116, u = 150: 2500 / 150 = 16
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tunnelEntry(c.column, c.row, c.angle), c.expected) << c.column << "," << c.row;
    }
}

// The texture grown in a zeroed 64 KB block of a fresh program.
struct GrownTexture {
    TestProgram program;
    uint8_t* texels = show::allocBlock(65536);
    int32_t calls = growCloudTexture(texels);
};

TEST(CloudTexture, EveryTexelGrowsIntoTheSkyRamp) {
    GrownTexture t;
    EXPECT_EQ(t.calls, 87381);
    const auto [lo, hi] = std::minmax_element(t.texels, t.texels + 65536);
    EXPECT_GE(*lo, 2);
    EXPECT_LE(*hi, 250);
}

TEST(CloudTexture, FirstSquareWrapsAndSkipsEdgesAlreadySet) {
    GrownTexture t;
    // The first square's corners: (0, 0) = 128; (256, 0) and (256, 256) wrap to offset 256 and
    // (0, 256) to offset 0, so c10 = c11 = 0 and c01 = 128. Its edge point (128, 256) wraps onto
    // (128, 0), set just before, so it takes no draw; (256, 128) lands on (0, 129).
    uint32_t state = 1;
    const uint8_t top = cloudDisplace(128 + 0, 2, 512, show::nextRandom(state));
    const uint8_t left = cloudDisplace(128 + 128, 2, 512, show::nextRandom(state));
    const uint8_t right = cloudDisplace(0 + 0, 2, 512, show::nextRandom(state));
    const uint8_t centre = cloudDisplace(128 + 128 + 0 + 0, 4, 512, show::nextRandom(state));
    EXPECT_EQ(t.texels[128], top);
    EXPECT_EQ(t.texels[128 * 256], left);
    EXPECT_EQ(t.texels[129 * 256], right);
    EXPECT_EQ(t.texels[128 * 256 + 128], centre);
}

TEST(CloudTexture, OneDrawPerTexelAndTheSameTextureEveryRun) {
    GrownTexture t;
    // Every texel but the seed is written by exactly one draw; the crystal balls and the textured
    // rings draw on from there.
    uint32_t state = 1;
    for (int i = 0; i < 65535; ++i) show::nextRandom(state);
    EXPECT_EQ(show::program().randomState, state);
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < 65536; ++i) hash = (hash ^ t.texels[i]) * 1099511628211ull;
    EXPECT_EQ(hash, 0xdd7fcaefca0568d8u) << std::hex << hash;
}

class CloudFlight : public SceneTest {
protected:
    // Runs the set-up and the flight as the main routine does (the wheel's gaps show colour 0).
    uint64_t runScene() {
        cloudFlight(1);
        gfx::clearTarget(0);
        const uint32_t start = vars().TickCounter.load();
        machine().beginScene(1, 2, "clouds");
        cloudFlight(0);
        machine().endScene();
        return vars().TickCounter.load() - start;
    }
    uint32_t framesShown() { return machine().sceneLog().scenes().back().frames; }
};

TEST_F(CloudFlight, WheelColoursTurnClockwiseFromPointingRight) {
    gfx::clearTarget(0);
    drawColourWheel();
    struct Case { int column, row; uint8_t colour; const char* what; };
    const Case cases[] = {
        {300, 101, 63, "just below pointing right: wedge 0"},
        {159, 190, 127, "straight down: wedge 128"},
        {10, 99, 191, "pointing left: wedge 256"},
        {161, 5, 255, "straight up: wedge 384 is colour 255"},
        {300, 98, 62, "just above pointing right: wedge 511 wraps to 62"},
    };
    for (const Case& c : cases) EXPECT_EQ(vars().FrameBuffer.pixels[c.row * 320 + c.column], c.colour) << c.what;
    EXPECT_EQ(vars().currentColour, 62);  // the last wedge's colour, within a byte
}

TEST_F(CloudFlight, SilentFlightLasts400TicksThenFades40) {
    const size_t blocksBefore = machine().memory().liveBlocks();
    const uint64_t ticks = runScene();
    EXPECT_GE(ticks, 441u);
    EXPECT_LE(ticks, 442u);
    EXPECT_EQ(framesShown(), 441u);  // one frame per tick: each new tick gives a new offset
    // Texture and tables are freed; the screen is black and the target cleared.
    EXPECT_EQ(machine().memory().liveBlocks(), blocksBefore);
    EXPECT_EQ(vars().cloudTexture.pixels, nullptr);
    for (const auto& c : machine().video().colours()) EXPECT_EQ(c.r | c.g | c.b, 0);
    EXPECT_TRUE(std::all_of(vars().FrameBuffer.pixels, vars().FrameBuffer.pixels + 64000, [](uint8_t b) { return b == 0; }));
}

TEST_F(CloudFlight, TheFlightWithoutItsSetUpIsAnInternalError) {
    EXPECT_EQ(fatalMessageOf([] { cloudFlight(0); }), show::MsgInternalError);
    EXPECT_EQ(machine().video().mode(), platform::VideoMode::Text);
}

TEST_F(CloudFlight, MusicOrderSixEndsTheFlightThenTheFadeRuns) {
    playMusic().scheduleByTick({{0, 5}, {120, 6}});
    const uint64_t ticks = runScene();
    EXPECT_GE(ticks, 159u);
    EXPECT_LE(ticks, 162u);
}

TEST_F(CloudFlight, FramesAtChosenTicks) {
    display().snapshotAtTicks({100, 300, 420});
    runScene();
    // Flying, flying, fading.
    const std::map<uint32_t, uint64_t> golden = {
        {100, 0xd86a94b41c6d3327ull}, {300, 0xd8ba9ae1f0f23c4aull}, {420, 0x7bf529c38cb881eaull}};
    EXPECT_EQ(display().tickHashes(), golden);
}

TEST_F(CloudFlight, NoRoomForTheTablesEndsWithTheMemoryMessage) {
    cloudFlight(1);
    platform::Memory& memory = machine().memory();
    memory.setCapParagraphs(memory.paragraphsInUse() + 4096 + 100);  // one table fits, not two
    EXPECT_EQ(fatalMessageOf([] { cloudFlight(0); }), std::string(show::MsgCantAllocMemory));
}

TEST(CloudFlightSetUp, MissingPackEndsWithTheFilesMessage) {
    TestProgram program(resources::ProgramId::PartOne, testing_support::makeTempDirectory());
    EXPECT_EQ(fatalMessageOf([] { cloudFlight(1); }), show::MsgFilesCorrupted);
}

}  // namespace
