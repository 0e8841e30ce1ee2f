/*
 * Writes small packs holding one encoded picture, loads them through gfx::loadPicture and compares
 * the decoded pixels and palette. Loaded ties together the directory, the program and the picture
 * record, and its load() can be repeated once the record has been freed. Damaged packs, held
 * records and lack of memory all end in show::ProgramExit, told apart by the console text.
 */
#include <gtest/gtest.h>

#include "gfx/picture.h"
#include "show/fatal.h"
#include "tests/support/test_program.h"

namespace {

using resources::ProgramId;
using testing_support::TestProgram;

// Loads `encoded` as resource 1 of part one with the given size.
struct Loaded {
    std::string dir = testing_support::makeTempDirectory();
    // Held by pointer so that the constructor can write the pack before it builds the program on
    // it.
    std::unique_ptr<TestProgram> t;
    gfx::Picture picture;
    Loaded(uint16_t w, uint16_t h, const std::vector<uint8_t>& encoded, long truncateTo = -1) {
        std::vector<uint8_t> palette(768);
        // All three components of a colour equal its index, so byte 300 must read 100 and byte 767
        // must read 255.
        for (int i = 0; i < 768; ++i) palette[size_t(i)] = uint8_t(i / 3);
        testing_support::writeTestPack(dir, ProgramId::PartOne,
                                       {{1, testing_support::fgdBytes(palette, w, h, encoded)}, {2, {0x5A}}},
                                       truncateTo);
        t = std::make_unique<TestProgram>(ProgramId::PartOne, dir);
    }
    std::vector<uint8_t> load() {
        EXPECT_EQ(gfx::loadPicture(picture, "nubes.fgd", 1), 0);
        // A copy, so the result outlives a later freePicture.
        return std::vector<uint8_t>(picture.pixels, picture.pixels + picture.width * picture.height);
    }
};

TEST(LoadPicture, DecodesRunsAndLiterals) {
    // A byte from C0h up is a run: its low six bits are the count and the next byte is the value.
    // C4h 07h gives four 7s, while a pixel of FFh itself needs C1h FFh.
    struct Case { const char* what; uint16_t w, h; std::vector<uint8_t> encoded; std::vector<uint8_t> pixels; };
    const Case cases[] = {
        {"literal BFh and a run of one FFh", 2, 1, {0xBF, 0xC1, 0xFF}, {0xBF, 0xFF}},
        {"a run crosses into the next row", 3, 2, {1, 0xC4, 7, 2}, {1, 7, 7, 7, 7, 2}},
        {"zero-length runs yield nothing", 2, 1, {0xC0, 9, 3, 0xC0, 9, 0xC0, 9, 4}, {3, 4}},
        {"the longest run", 63, 1, {0xFF, 0xC8}, std::vector<uint8_t>(63, 0xC8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l(c.w, c.h, c.encoded);
        EXPECT_EQ(l.load(), c.pixels);
        EXPECT_EQ(l.picture.palette[300], 100);
        EXPECT_EQ(l.picture.palette[767], 255);
    }
}

TEST(LoadPicture, AFullSizeTextureFillsItsBlockExactly) {
    std::vector<uint8_t> encoded;
    for (int i = 0; i < 65536 / 63; ++i) encoded.insert(encoded.end(), {0xFF, uint8_t(i)});
    // The loop wrote 1040 runs of 63, or 65520 pixels; this run adds the remaining 16.
    encoded.insert(encoded.end(), {0xC0 | (65536 % 63), 0xEE});
    Loaded l(256, 256, encoded);
    const auto pixels = l.load();
    EXPECT_EQ(pixels.size(), 65536u);
    EXPECT_EQ(pixels.back(), 0xEE);
    EXPECT_EQ(pixels[63], 1);
}

TEST(LoadPicture, ATruncatedResourceStaysInsideItsBlock) {
    // The resource is cut after 3 pixel bytes; the rest reads as end-of-file bytes (FFh runs).
    Loaded l(64, 54, {1, 2, 3}, 85418 + 772 + 3);
    // Of 3456 pixels, 3453 are left after the literals. 54 runs of 63 cover 3402, so the next run
    // is longer than the 51 pixels remaining and has to be clipped.
    const auto pixels = l.load();
    EXPECT_EQ(pixels[2], 3);
    EXPECT_EQ(pixels[3], 0xFF);
    EXPECT_EQ(pixels.back(), 0xFF);
}

// A pack that ends inside a picture's header: the missing bytes of width and height read as FFh,
// which makes more pixels than a picture can hold, so the pack is reported as damaged.
TEST(LoadPicture, AHeaderCutShortIsACorruptedFile) {
    // Resource 0 comes first in the pack, so its size is the offset of resource 1.
    const long pictureAt = resources::sizeTable(ProgramId::PartOne)[0].size;
    // The palette takes 768 bytes and the two sizes 4 more. With 770 kept, one size is whole and
    // the other reads 65535; even 200 x 65535 is far over the limit.
    for (const long kept : {0L, 500L, 768L, 769L, 770L, 771L}) {
        SCOPED_TRACE(kept);
        Loaded l(320, 200, {}, pictureAt + kept);
        EXPECT_THROW(l.load(), show::ProgramExit);
        EXPECT_EQ(l.t->console().output(), "<cls>The files are corrupted\n");
        EXPECT_EQ(l.picture.pixels, nullptr);
    }
}

TEST(LoadPicture, RefusesWhatCannotBeLoaded) {
    {
        SCOPED_TRACE("more than 65536 pixels");
        // 65600 pixels, just over the limit that 256 x 256 meets exactly.
        Loaded l(320, 205, {});
        EXPECT_THROW(l.load(), show::ProgramExit);
        EXPECT_EQ(l.t->console().output(), "<cls>The files are corrupted\n");
    }
    {
        SCOPED_TRACE("a record that still holds a picture");
        Loaded l(2, 1, {1, 2});
        l.load();
        // Loading over a held record would overwrite its pointer to the block.
        EXPECT_THROW(gfx::loadPicture(l.picture, "nubes.fgd", 1), show::ProgramExit);
        EXPECT_EQ(l.t->console().output(), "<cls>Internal error\n");
    }
    {
        SCOPED_TRACE("no memory");
        Loaded l(320, 200, {});
        l.t->machine().memory().setCapParagraphs(100);
        EXPECT_THROW(l.load(), show::ProgramExit);
        EXPECT_EQ(l.t->console().output(), "<cls>Can\xEFt alloc memory\n");
    }
}

TEST(Picture, FreedRecordsLoadAgain) {
    Loaded l(2, 1, {5, 6});
    l.load();
    // Resetting both pointers is what lets the record be loaded again.
    gfx::freePicture(l.picture);
    EXPECT_EQ(l.picture.pixels, nullptr);
    EXPECT_EQ(l.picture.palette, nullptr);
    gfx::freePicture(l.picture);  // an empty record: nothing happens
    EXPECT_EQ(l.load(), (std::vector<uint8_t>{5, 6}));
}

TEST(Picture, AllocationRefusesAHeldRecord) {
    TestProgram t;
    gfx::Picture p;
    // Success is 1 here, whereas loadPicture returns 0.
    ASSERT_EQ(gfx::allocPicture(p, 320, 200), 1);
    // With no palette held, the refusal below rests on the pixels alone.
    EXPECT_EQ(p.palette, nullptr);
    EXPECT_THROW(gfx::allocPictureWithPalette(p, 10, 10), show::ProgramExit);
    EXPECT_EQ(t.console().output(), "<cls>Internal error\n");
}

}  // namespace
