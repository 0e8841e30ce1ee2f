#include "scenes2/face_warp_credits.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "gfx/palette.h"
#include "gfx/picture.h"
#include "show/timer.h"
#include "resources/packed_file.h"
#include "scenes2/face_warp_credits_grid.h"
#include "tests/support/scene_fixture.h"

namespace {

using namespace scenes2;
using testing_support::fatalMessageOf;

// A part-two program as the main routine leaves it for the credits.
class CreditsSceneTest : public testing_support::SceneTest {
protected:
    CreditsSceneTest() : SceneTest({.program = resources::ProgramId::PartTwo, .textureEdgeTable = true}) {}
    const uint8_t* screen() { return machine().video().memory(); }
};

TEST(WarpGrids, BaseLatticeAndMorphArithmetic) {
    const WarpGrid lattice = baseLattice();
    EXPECT_EQ(lattice[1][1].y, 22);
    EXPECT_EQ(lattice[1][1].x, 35);
    EXPECT_EQ(lattice[9][9].y, 199);
    EXPECT_EQ(lattice[9][9].x, 319);
    EXPECT_EQ(lattice[4][0].y, 0);
    EXPECT_EQ(lattice[4][0].x, 141);

    struct Case {
        const char* what;
        int16_t source, target, t, n;
        int16_t expected;
    };
    const Case cases[] = {
        {"start", 100, 130, 0, 21, 100},
        {"end", 100, 130, 21, 21, 130},
        {"a third", 100, 130, 7, 21, 110},
        {"forward truncates down", 10, 20, 10, 21, 14},
        {"backward truncates toward zero, not down", 10, 0, 10, 21, 6},
        {"past the end is the target", 10, 0, 40, 21, 0},
        {"negative coordinates", -5, 5, 11, 21, 0},
        {"the product is cut to 16 bits", 0, 2000, 20, 21, -1216},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WarpGrid source{}, target{}, result{};
        for (auto& column : result)
            for (WarpPoint& p : column) p = {777, 777};
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                source[size_t(i)][size_t(j)] = {c.source, int16_t(-c.source)};
                target[size_t(i)][size_t(j)] = {c.target, int16_t(-c.target)};
            }
        morphGrid(source, target, result, c.t, c.n);
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                const WarpPoint& p = result[size_t(i)][size_t(j)];
                if (i < 8) {
                    ASSERT_EQ(p.y, c.expected) << i << "," << j;
                    ASSERT_EQ(p.x, int16_t(-c.expected)) << i << "," << j;
                } else {
                    // Columns 8 and 9 are never written.
                    ASSERT_EQ(p.y, 777);
                    ASSERT_EQ(p.x, 777);
                }
            }
    }
}

// A part-two pack in a folder of its own whose warp-frame resource holds `frames` (or is cut).
class WarpFrames : public ::testing::Test {
protected:
    WarpFrames() : dir_(testing_support::makeTempDirectory()) {}
    ~WarpFrames() override { std::filesystem::remove_all(dir_); }

    // Point (i, j) of frame f: y = 100 f + 10 j + i, x = -(100 f + 10 i + j).
    static std::vector<uint8_t> numberedFrames() {
        std::vector<uint8_t> bytes;
        for (int f = 0; f < WarpFrameCount; ++f)
            for (int j = 0; j < 10; ++j)
                for (int i = 0; i < 10; ++i)
                    for (const int v : {100 * f + 10 * j + i, -(100 * f + 10 * i + j)}) {
                        bytes.push_back(uint8_t(uint16_t(v) & 0xFF));
                        bytes.push_back(uint8_t(uint16_t(v) >> 8));
                    }
        return bytes;
    }

    std::string dir_;
};

TEST_F(WarpFrames, FramesAreReadRowByRowYThenX) {
    testing_support::writeTestPack(dir_, resources::ProgramId::PartTwo, {{WarpFrameIndex, numberedFrames()}});
    testing_support::TestProgram program(resources::ProgramId::PartTwo, dir_);
    for (const int16_t f : {0, 7, 18}) {
        WarpGrid grid{};
        readWarpFrame(grid, "OOPSUCKS.WAR", f);
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                ASSERT_EQ(grid[size_t(i)][size_t(j)].y, 100 * f + 10 * j + i) << f << ": " << i << "," << j;
                ASSERT_EQ(grid[size_t(i)][size_t(j)].x, -(100 * f + 10 * i + j)) << f << ": " << i << "," << j;
            }
    }
}

TEST_F(WarpFrames, MissingOrShortResourceIsCorrupted) {
    {
        testing_support::TestProgram program(resources::ProgramId::PartTwo, dir_);  // no pack at all
        WarpGrid grid{};
        EXPECT_EQ(fatalMessageOf([&] { readWarpFrame(grid, "OOPSUCKS.WAR", 0); }), show::MsgFilesCorrupted);
    }
    {
        // The file ends inside frame 18.
        testing_support::TestProgram program(resources::ProgramId::PartTwo, dir_);
        const long cut = long(resources::resourceOffset(WarpFrameIndex)) + 18 * 400 + 100;
        testing_support::writeTestPack(dir_, resources::ProgramId::PartTwo, {{WarpFrameIndex, numberedFrames()}}, cut);
        WarpGrid grid{};
        EXPECT_EQ(fatalMessageOf([&] { readWarpFrame(grid, "OOPSUCKS.WAR", 17); }), "");
        EXPECT_EQ(fatalMessageOf([&] { readWarpFrame(grid, "OOPSUCKS.WAR", 18); }), show::MsgFilesCorrupted);
    }
}

// Drawing through the grid with a texture whose texels name their cell (1 + j * 9 + i).
class WarpDrawing : public CreditsSceneTest {
protected:
    static constexpr uint8_t Poison = 0xEE;
    WarpDrawing() {
        gfx::allocPicture(texture, 320, 200);
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c) {
                const int j = std::min(r * 9 / 200, 8), i = c * 9 / 320;
                texture.pixels[r * 256 + c] = uint8_t(1 + j * 9 + i);
            }
        std::fill(fb(), fb() + 64000, Poison);
    }
    uint8_t* fb() { return vars().FrameBuffer.pixels; }
    // The pixel at the middle of cell (i, j) of `grid`.
    uint8_t cellMiddle(const WarpGrid& g, int i, int j) {
        const int y = (g[i][j].y + g[i + 1][j].y + g[i + 1][j + 1].y + g[i][j + 1].y) / 4;
        const int x = (g[i][j].x + g[i + 1][j].x + g[i + 1][j + 1].x + g[i][j + 1].x) / 4;
        return fb()[y * 320 + x];
    }
    gfx::Picture texture;
};

TEST_F(WarpDrawing, FirstDrawingCoversTheLeftTwoThirdsOnly) {
    WarpGrid drawn{};
    const WarpGrid lattice = baseLattice();
    drawWarp(texture, drawn, lattice);
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 6; ++i) EXPECT_EQ(cellMiddle(lattice, i, j), 1 + j * 9 + i) << i << "," << j;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 212; ++x) ASSERT_NE(fb()[y * 320 + x], Poison) << x << "," << y;
        for (int x = 214; x < 320; ++x) ASSERT_EQ(fb()[y * 320 + x], Poison) << x << "," << y;
    }
    EXPECT_EQ(drawn, lattice);
    EXPECT_TRUE(std::equal(fb(), fb() + 64000, screen()));  // presented
}

TEST_F(WarpDrawing, OnlyCellsWithMovedCornersAreRedrawn) {
    struct Case {
        const char* what;
        int i, j;                                 // the point moved by (+4, +5)
        std::vector<std::pair<int, int>> cells;   // the cells drawn again
    };
    const Case cases[] = {
        {"inner point: four cells", 3, 4, {{2, 3}, {3, 3}, {2, 4}, {3, 4}}},
        {"corner of the picture", 0, 0, {{0, 0}}},
        {"right edge of the drawn part", 6, 3, {{5, 2}, {5, 3}}},
        {"bottom row", 3, 9, {{2, 8}, {3, 8}}},
        {"a column never drawn", 8, 3, {}},
        {"nothing moved", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WarpGrid drawn = baseLattice();
        WarpGrid grid = baseLattice();
        if (!c.cells.empty() || c.i == 8) {
            grid[size_t(c.i)][size_t(c.j)].y = int16_t(grid[size_t(c.i)][size_t(c.j)].y + (c.j == 9 ? -4 : 4));
            grid[size_t(c.i)][size_t(c.j)].x = int16_t(grid[size_t(c.i)][size_t(c.j)].x + 5);
        }
        std::fill(fb(), fb() + 64000, Poison);
        drawWarp(texture, drawn, grid);
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 6; ++i) {
                const bool redrawn = std::find(c.cells.begin(), c.cells.end(), std::pair{i, j}) != c.cells.end();
                EXPECT_EQ(cellMiddle(grid, i, j), redrawn ? 1 + j * 9 + i : Poison) << i << "," << j;
            }
        EXPECT_EQ(drawn, grid);
    }
}

TEST_F(WarpDrawing, TextureReadsStayInsideTheFaceBlock) {
    // A grid pulled far out of shape still reads the 256 x 256 texture inside its 64 KB block.
    WarpGrid drawn{};
    WarpGrid grid = baseLattice();
    grid[3][8] = {-300, 900};
    grid[5][2] = {500, -400};
    drawWarp(texture, drawn, grid);
    EXPECT_EQ(drawn, grid);
}

// The face as the main routine hands it over.
class FaceWarpScene : public CreditsSceneTest {
protected:
    FaceWarpScene() {
        gfx::loadPicture(face, "pic5.fgd", 17);
        gfx::setPalette(face.palette);
        original.assign(face.pixels, face.pixels + 64000);
        gfx::loadPicture(lastCredit, "cr3.fgd", 23);
        gfx::loadPicture(title, "kal1995.fgd", 25);
    }
    // Columns 220..319 of the FrameBuffer show the last credit's first 100 columns.
    bool lastCreditShown() {
        for (int y = 0; y < 200; ++y)
            if (!std::equal(lastCredit.pixels + y * 320, lastCredit.pixels + y * 320 + 100,
                            vars().FrameBuffer.pixels + y * 320 + 220))
                return false;
        return true;
    }
    bool titleShown() {
        for (int k = 0; k < 256; ++k) {
            const platform::Rgb666 c = machine().video().colours()[size_t(k)];
            if (c.r != title.palette[3 * k] >> 2 || c.g != title.palette[3 * k + 1] >> 2 ||
                c.b != title.palette[3 * k + 2] >> 2)
                return false;
        }
        return std::equal(title.pixels, title.pixels + 64000, screen());
    }
    gfx::Picture face, lastCredit, title;
    std::vector<uint8_t> original;
};

TEST_F(FaceWarpScene, SilentRunMorphsNineteenStepsThenHoldsTheTitle) {
    const size_t blocksBefore = machine().memory().liveBlocks();
    const uint32_t startMs = machine().showTimeMs();
    // The undistorted face with the first credit (tick 10), mid-morph with the second (tick 158, during step 8),
    // the third credit (tick 350), the last shape (tick 410).
    display().snapshotAtTicks({10, 158, 350, 410});
    const uint32_t frames = framesPresented([&] { faceWarpCreditsScene(face); });
    // 19 steps of 21 ticks (6.65 s), the fades (75 retraces), 9 s and 4 s.
    const uint32_t ms = machine().showTimeMs() - startMs;
    EXPECT_GE(ms, 20650u);
    EXPECT_LE(ms, 20850u);
    // The background, the undistorted face, 22 drawings per step (ticks 0 .. 21), the title.
    EXPECT_EQ(frames, 1u + 1u + 19u * 22u + 1u);
    EXPECT_EQ(machine().memory().liveBlocks(), blocksBefore);  // only the face is left for the caller
    EXPECT_TRUE(lastCreditShown());
    EXPECT_TRUE(titleShown());

    // The face's block is now the texture: 256-byte rows, then rows 200 .. 249 of colour 254.
    for (int r = 0; r < 200; ++r)
        ASSERT_TRUE(std::equal(original.begin() + r * 320, original.begin() + r * 320 + 256, face.pixels + r * 256)) << r;
    EXPECT_EQ(std::count(face.pixels + 51200, face.pixels + 64000, uint8_t(254)), 12800);

    const std::map<uint32_t, uint64_t> expected = {{10, 0x46230d58d74670faull},
                                                         {158, 0x4c6e87f6e9c40985ull},
                                                         {350, 0x993433d0d9577e0aull},
                                                         {410, 0x1369a3fc468ac423ull}};
    EXPECT_EQ(display().tickHashes(), expected);
}

TEST_F(FaceWarpScene, MusicEndsTheMorphAndTheTitle) {
    struct Case {
        const char* what;
        testing_support::OrderSchedule music;
        uint32_t frames;   // frames presented
        uint32_t endTick;  // 4 s after order 41
    };
    const Case cases[] = {
        // The background, the undistorted face and the title: the steps draw the credits into
        // the FrameBuffer only. No 9-second hold with music.
        {"order 40 already there", {{0, 40}, {300, 41}}, 3, 300 + 240},
        // Seven whole steps, step 8 from its tick 0 to tick 12.
        {"order 40 during step 8", {{160, 40}, {400, 41}}, 2 + 7 * 22 + 13 + 1, 400 + 240},
        {"order 41 during the title's fade", {{160, 40}, {170, 41}}, 2 + 7 * 22 + 13 + 1, 160 + 75 * 60 / 70 + 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show::startTimer(60);
        playMusic().scheduleByTick(c.music);
        gfx::freePicture(face);
        gfx::loadPicture(face, "pic5.fgd", 17);
        const uint32_t frames = framesPresented([&] { faceWarpCreditsScene(face); });
        EXPECT_EQ(frames, c.frames);
        const uint32_t end = vars().TickCounter.load();
        EXPECT_GE(end + 2, c.endTick);  // 4000 ms on the millisecond clock, about 240 ticks
        EXPECT_LE(end, c.endTick + 3);
        EXPECT_TRUE(lastCreditShown());
        EXPECT_TRUE(titleShown());
    }
}

TEST_F(FaceWarpScene, NoFrameBufferOrNoFacePixelsIsAnInternalError) {
    gfx::Picture noPixels = face;
    noPixels.pixels = nullptr;
    EXPECT_EQ(fatalMessageOf([&] { faceWarpCreditsScene(noPixels); }), show::MsgInternalError);
    gfx::freePicture(vars().FrameBuffer);
    EXPECT_EQ(fatalMessageOf([&] { faceWarpCreditsScene(face); }), show::MsgInternalError);
}

}  // namespace
