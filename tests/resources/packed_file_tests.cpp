/*
 * Checks that a resource opens at its own offset in the pack file, and that the sine table and the
 * integer root give the expected numbers. TestProgram sets the program part and directory that the
 * resource calls work from, so it has to exist before them.
 */
#include <gtest/gtest.h>

#include "resources/packed_file.h"
#include "resources/sine_table.h"
#include "show/fatal.h"
#include "tests/support/test_program.h"

namespace {

using resources::ProgramId;
using testing_support::TestProgram;

TEST(OpenResource, OpensTheProgramFileAtTheResource) {
    const std::string dir = testing_support::makeTempDirectory();
    testing_support::writeTestPack(dir, ProgramId::PartTwo, {{1, {0xA1}}, {25, {0xB2}}, {26, {0xC3}}});
    TestProgram t(ProgramId::PartTwo, dir);
    struct Case { int16_t index; int32_t offset; int firstByte; };
    // Slot 24 is empty, so it shares the offset of 25 and reads that entry's byte; 26 starts 18679
    // bytes later, the size of entry 25.
    const Case cases[] = {{1, 78902, 0xA1}, {25, 654088, 0xB2}, {24, 654088, 0xB2}, {26, 654088 + 18679, 0xC3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        auto stream = resources::openResource("any name", c.index);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->tell(), c.offset);
        EXPECT_EQ(stream->readByte(), c.firstByte);
    }
    // Two opens are independent streams at the same place.
    auto a = resources::openResource("woman1.gop", 1);
    auto b = resources::openResource("woman1.gop", 1);
    EXPECT_EQ(a->readByte(), 0xA1);
    // The pack was given one byte for this resource; the rest of its slot reads as 0.
    EXPECT_EQ(a->readByte(), 0);
    EXPECT_EQ(b->tell(), 78902);
    resources::computeResourceTotal();
    EXPECT_EQ(t.vars().resourceTotal, 870366);
}

TEST(OpenResource, AMissingFileGivesNone) {
    TestProgram t(ProgramId::PartOne, testing_support::makeTempDirectory());
    // A missing file is only a null stream here, while loadSineTable ends the program, seen as a
    // thrown ProgramExit.
    EXPECT_EQ(resources::openResource("nubes.fgd", 1), nullptr);
    EXPECT_THROW(resources::loadSineTable(), show::ProgramExit);
    EXPECT_EQ(t.console().output(), "<cls>The files are corrupted\n");
}

TEST(SineTable, LoadsBothArraysFromTheirResource) {
    const std::string dir = testing_support::makeTempDirectory();
    testing_support::writeTestPack(dir, ProgramId::PartOne, {{2, testing_support::sineTableBytes()}});
    TestProgram t(ProgramId::PartOne, dir);
    resources::loadSineTable();
    const auto& s = t.vars().sineTable;
    EXPECT_EQ(s.sine[0], 0);
    EXPECT_EQ(s.sine[128], 256);
    EXPECT_EQ(s.sine[384], -256);
    EXPECT_EQ(s.cosine[0], 256);
    EXPECT_EQ(s.cosine[256], -256);
    EXPECT_EQ(s.sine[1], 3);
    EXPECT_EQ(s.cosine[1], 255);
    // A turn has 512 steps, so adding 384 goes back a quarter: sine[128] is cosine[512 & 511] =
    // cosine[0] = 256.
    for (int i = 0; i < 512; ++i) EXPECT_EQ(s.sine[size_t(i)], s.cosine[size_t((i + 384) & 511)]) << i;
}

TEST(IntSqrt, TwoNewtonStepsFromTheFixedGuess) {
    struct Case { int32_t value; uint16_t root; };
    // The roots are approximate at both ends: 0 gives 8, 100 gives 11 and 1000000 gives 1286, so
    // an exact root would fail here.
    const Case cases[] = {{0, 8},      {1, 8},     {4, 8},       {16, 8},     {100, 11},    {256, 16},
                          {1000, 31},  {4096, 64}, {10000, 100}, {35600, 188}, {65536, 256}, {100000, 316},
                          {1000000, 1286}, {8900, 94}};
    for (const Case& c : cases) EXPECT_EQ(resources::intSqrt(c.value), c.root) << c.value;
}

}  // namespace
