// Man and morphs run alone on the built packs, silent and with scheduled music orders, and the
// sculpture's offset table read from a pack fixture.
#include "scenes1/man_and_morphs.h"

#include <filesystem>
#include <map>
#include <vector>

#include "gfx/picture.h"
#include "resources/packed_file.h"

#include "scenes1/man_offsets.h"
#include "scenes1/man_sequences.h"
#include "tests/support/scene_fixture.h"

namespace {

using testing_support::fatalMessageOf;
using testing_support::SceneTest;

// Value j of array `axis` (0 x, 1 y, 2 z) of set k in the fixture's table: negative ones too.
int16_t tableValue(int k, int axis, int j) { return int16_t((k * 3 + axis) * 1000 + j - 6000); }

std::vector<uint8_t> offsetTableBytes() {
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 4; ++k) {
        for (int axis = 0; axis < 3; ++axis) {
            for (int j = 0; j < 660; ++j) {
                const uint16_t v = uint16_t(tableValue(k, axis, j));
                bytes.push_back(uint8_t(v & 0xFF));
                bytes.push_back(uint8_t(v >> 8));
            }
        }
    }
    return bytes;
}

TEST(SculptureOffsets, FourSetsOfXYZInTableOrder) {
    const std::string dir = testing_support::makeTempDirectory();
    testing_support::TestProgram program(resources::ProgramId::PartOne, dir);
    testing_support::writeTestPack(dir, resources::ProgramId::PartOne, {{17, offsetTableBytes()}});
    scenes1::SculptureOffsets sets;
    for (auto& set : sets) set = scenes1::allocMorphOffsets(scenes1::SculptureOffsetValues);
    scenes1::readSculptureOffsets(sets);
    for (int k = 0; k < 4; ++k) {
        for (int j : {0, 1, 333, 658, 659}) {
            EXPECT_EQ(sets[size_t(k)].x[j], tableValue(k, 0, j)) << k << " " << j;
            EXPECT_EQ(sets[size_t(k)].y[j], tableValue(k, 1, j)) << k << " " << j;
            EXPECT_EQ(sets[size_t(k)].z[j], tableValue(k, 2, j)) << k << " " << j;
        }
    }
    // Arrays too small for the table are refused.
    scenes1::SculptureOffsets small = sets;
    small[2].capacity = 659;
    EXPECT_EQ(fatalMessageOf([&] { scenes1::readSculptureOffsets(small); }), show::MsgInternalError);
    std::filesystem::remove_all(dir);
}

TEST(SculptureOffsets, MissingOrShortTableIsCorrupted) {
    const std::string dir = testing_support::makeTempDirectory();
    testing_support::TestProgram program(resources::ProgramId::PartOne, dir);
    scenes1::SculptureOffsets sets;
    for (auto& set : sets) set = scenes1::allocMorphOffsets(scenes1::SculptureOffsetValues);
    EXPECT_EQ(fatalMessageOf([&] { scenes1::readSculptureOffsets(sets); }), show::MsgFilesCorrupted);
    // The file ends inside the table.
    testing_support::writeTestPack(dir, resources::ProgramId::PartOne, {{17, offsetTableBytes()}},
                                   long(resources::resourceOffset(17) + 7001));
    EXPECT_EQ(fatalMessageOf([&] { scenes1::readSculptureOffsets(sets); }), show::MsgFilesCorrupted);
    std::filesystem::remove_all(dir);
}

// The title picture in scenePicture, as the main routine hands it over.
class ManScene : public SceneTest {
protected:
    ManScene() : SceneTest({.depthSortEntries = 3000}) { gfx::loadPicture(vars().scenePicture, "titulo3.fgd", 12); }
};

TEST_F(ManScene, SilentRunPlaysEveryFrameAndEndsUnderTheFadedTitle) {
    // Hashes of the screen (video memory and colour table) at ticks of the scene's own clock:
    // the man, the goblet rising, the burst, the sculpture at its second and fourth change.
    const uint32_t start = ticks();
    const std::vector<uint32_t> at = {300, 660, 1100, 1700, 2500};
    for (uint32_t t : at) display().snapshotAtTicks({start + t});
    const size_t blocks = machine().memory().liveBlocks();

    const uint32_t frames = framesPresented([&] { scenes1::manScene(vars().scenePicture); });

    // Opening frame, 520 man frames, 220 of path A, 601 of the burst (820 - 219), the bare
    // picture, then 200 + 4 x 300 + 120 sculpture frames.
    EXPECT_EQ(frames, 1u + 520 + 220 + 601 + 1 + 1520);
    EXPECT_EQ(ticks() - start, 2867u);
    EXPECT_EQ(machine().memory().liveBlocks(), blocks);  // every block is freed
    EXPECT_EQ(vars().gouraudLighting, 1);
    EXPECT_EQ(vars().DrawTarget, vars().FrameBuffer.pixels);
    // The fade's last step: nine tenths of the title palette and one tenth of white.
    const uint8_t* palette = vars().scenePicture.palette;
    for (int i = 0; i < 256; ++i) {
        const platform::Rgb666 c = machine().video().colours()[size_t(i)];
        EXPECT_EQ(c.r, ((palette[3 * i] * 9 + 255) / 10) >> 2) << i;
        EXPECT_EQ(c.b, ((palette[3 * i + 2] * 9 + 255) / 10) >> 2) << i;
    }
    const std::map<uint32_t, uint64_t> golden = {
        {300, 0x637a2f819cf4211aull}, {660, 0xa134a1a6d9f5745bull}, {1100, 0x130d12006e84f033ull},
        {1700, 0x7b939be0f7eaddf8ull}, {2500, 0xc197012938eb5854ull},
    };
    for (uint32_t t : at) EXPECT_EQ(display().atTick(start + t).hash, golden.at(t)) << "tick " << t;
}

TEST_F(ManScene, MusicOrdersEndEachSequence) {
    // Order 14 is already there when the man starts: neither he nor path A draws a frame, and the
    // burst runs over all 820 entries of path B; order 16 comes at tick 1000, 20 at tick 1500.
    const uint32_t start = ticks();
    playMusic().scheduleByTick({{0, 14}, {start + 1000, 16}, {start + 1500, 20}});
    const gfx::Picture& title = vars().scenePicture;
    EXPECT_EQ(framesPresented([&] { scenes1::manSequence(title); }), 0u);
    EXPECT_EQ(framesPresented([&] { scenes1::gobletSequence(title); }), 820u + 1);
    EXPECT_EQ(ticks() - start, 1000u);
    // 200 rising frames, 300 of the first change; the later players stop before any frame.
    EXPECT_EQ(framesPresented([&] { scenes1::sculptureSequence(title); }), 500u);
    EXPECT_EQ(ticks() - start, 1500u);
}

// The sculpture's last 120 frames (its ticks 1400 .. 1519) drop it out at the bottom, two rows a
// tick: where it differs from the title picture, at the drop's start, 60 ticks in and at its end.
TEST_F(ManScene, TheSculptureDropsOutAtTheBottom) {
    const uint32_t start = ticks();
    display().snapshotAtTicks({start + 1400, start + 1460, start + 1505});
    scenes1::sculptureSequence(vars().scenePicture);
    auto rowsShown = [&](uint32_t tick) {
        const std::vector<uint8_t>& shown = display().atTick(start + tick).pixels;
        std::pair<int, int> rows{200, -1};
        for (int i = 0; i < 64000; ++i) {
            if (shown[size_t(i)] != vars().scenePicture.pixels[i]) rows = {std::min(rows.first, i / 320), i / 320};
        }
        return rows;
    };
    const auto [top0, bottom0] = rowsShown(1400);
    const auto [top60, bottom60] = rowsShown(1460);
    EXPECT_LT(bottom0, 180) << "hovering, whole";
    EXPECT_NEAR(top60 - top0, 120, 3) << "60 ticks of the drop";
    EXPECT_GE(bottom60, 198) << "cut by the screen's bottom";
    EXPECT_EQ(rowsShown(1505).second, -1) << "gone";
}

// A scene environment of its own, for runs that end the program: the title picture handed over.
struct FreshTitleScene : testing_support::SceneProgram {
    FreshTitleScene() : SceneProgram({.depthSortEntries = 3000}) {
        gfx::loadPicture(vars().scenePicture, "titulo3.fgd", 12);
    }
};

TEST(ManSceneMemory, AWorkBufferThatCannotBeHadIsShortMemoryNotAnInternalError) {
    // The work buffer is the last block each shape-changing sequence asks for.
    const std::vector<std::pair<const char*, void (*)(const gfx::Picture&)>> sequences = {
        {"goblet", scenes1::gobletSequence}, {"sculpture", scenes1::sculptureSequence}};
    for (const auto& [name, sequence] : sequences) {
        uint64_t requests = 0;
        {
            FreshTitleScene whole;
            const uint64_t before = whole.machine().memory().requests();
            sequence(whole.vars().scenePicture);
            requests = whole.machine().memory().requests() - before;
        }
        FreshTitleScene env;
        env.machine().memory().failRequest(env.machine().memory().requests() + requests);
        EXPECT_EQ(fatalMessageOf([&] { sequence(env.vars().scenePicture); }), show::MsgCantAllocMemory)
            << name;
    }
}

}  // namespace
