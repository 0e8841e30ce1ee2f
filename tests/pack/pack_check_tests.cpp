// kalmora-pack list finds what does not match the built-in layout in a damaged pack.
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>
#include <sys/wait.h>

#include "pack_test_support.h"
#include "tools/pack/pack_check.h"

namespace {

using pack::PackId;

// Builds the pack once, on first use, and hands out the same bytes afterwards. Callers get a const
// reference, so a test that wants to damage the pack must take its own copy first.
const pack::Bytes& goodPartOne() {
    static const pack::Bytes file = pack::assemblePack(PackId::PartOne).file;
    return file;
}

// Start of a part one slot as a file position, so a case can write at(11) + 4 for the fifth byte
// of resource 11.
size_t at(int index) { return size_t(pack::slot(PackId::PartOne, index).offset); }

TEST(PackCheck, AGoodPackHasNoProblems) {
    const pack::PackReport report = pack::checkPack(PackId::PartOne, goodPartOne());
    // The message is evaluated only when the expectation fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    // The 29 stands for entries 0 to 28 of part one and the 6 for the device descriptors.
    EXPECT_EQ(report.lines.size(), 1 + 1 + 29 + 1 + 6 + 1 + 1u);
}

// Damages a fresh copy per case and looks for the expected text among the reported problems.
TEST(PackCheck, NamesEachDamage) {
    struct Case {
        const char* what;
        std::function<void(pack::Bytes&)> damage;
        const char* problem;  // a part of the problem reported
    };
    // End of the resources in part one. Sound data positions count from here: descriptor 3 lies at
    // 667816 + 22708 = 690524, the number its message quotes.
    const size_t total = 667816;
    // A picture's width sits at byte 768, low byte first, so writing 0xFF turns 256 (0x0100) into
    // 511 (0x01FF); its runs start at 772. A mesh takes 4 bytes, 12 per vertex and 8 per face: 9
    // vertices and 12 faces make 208, and a count of 10 asks for 220. With 9 vertices the highest
    // valid index is 8, so a face naming 9 is out of range.
    const Case cases[] = {
        {"file cut short", [&](pack::Bytes& f) { f.resize(total + 100); }, "the file has 667916 bytes"},
        {"picture stream broken", [](pack::Bytes& f) { f[at(3) + 772] = 0xFF; }, "resource 3 (a1.fgd)"},
        {"picture of the wrong width", [](pack::Bytes& f) { f[at(7) + 768] = 0xFF; }, "resource 7 (vivid735.fgd): is 511 x 256, expected 256 x 256"},
        {"mesh counts off", [](pack::Bytes& f) { f[at(11)] = 10; }, "resource 11 (cubo.gop): counts 10 vertices, 12 faces need 220 bytes"},
        {"mesh face index out of range", [](pack::Bytes& f) { f[at(11) + 4 + 9 * 12 + 2] = 9; }, "face 0 uses vertex 9"},
        {"sine table changed", [](pack::Bytes& f) { f[at(2) + 2] ^= 1; }, "differs from the computed sine table"},
        {"descriptor identification", [&](pack::Bytes& f) { f[total + 22708 + 2] = 'X'; }, "descriptor 3 at 690524: no valid identification"},
        {"descriptor zero fill", [&](pack::Bytes& f) { f[total + 12278 + 500] = 1; }, "descriptor 2: byte 500 of its zero fill"},
        {"module signature", [&](pack::Bytes& f) { f[total + 67274] = 'X'; }, "music module: no GDM signature"},
        {"trailer name", [](pack::Bytes& f) { f[f.size() - 35 + 7] = '2'; }, "trailer names \"KALMORA2.RAW\", expected \"KALMORA1.RAW\""},
        {"data changed under the checksum", [](pack::Bytes& f) { f[at(23) + 5000] ^= 0x40; }, "trailer checksum"},
        {"program image header", [](pack::Bytes& f) { f[3] = 0; }, "entry 0 does not start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pack::Bytes file = goodPartOne();
        c.damage(file);
        const pack::PackReport report = pack::checkPack(PackId::PartOne, file);
        ASSERT_FALSE(report.problems.empty());
        bool found = false;
        // Searches the whole list, not just the first entry, because one changed byte can also
        // upset the trailer checksum and add a second problem.
        for (const std::string& p : report.problems) found |= p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << "first problem: " << report.problems.front();
    }
}

TEST(PackCheck, ListExitsNonZeroOnADamagedPack) {
    packtest::TempDir dir("list");
    pack::Bytes file = goodPartOne();
    // The cube has 9 vertices, so this breaks its size rule and the checksum together, which gives
    // the two problems expected below.
    file[at(11)] = 10;
    pack::writeFileAtomically(dir.path / "kalmora.exe", file);
    const auto bad = packtest::run("list " + (dir.path / "kalmora.exe").string());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("2 problems:\n  resource 11 (cubo.gop)"), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("trailer checksum"), std::string::npos) << bad.output;
    const auto good = packtest::run("list " + (packtest::buildDir() / "kalmora.dat").string());
    EXPECT_EQ(good.exitCode, 0) << good.output;
    // 870366 + 56138 = 926504, and the region runs up to the module: 67274 - 56138 = 11136 bytes.
    EXPECT_NE(good.output.find("device 6 at   926504 (+56138, 11136 bytes): Pro AudioSpectrum"), std::string::npos) << good.output;
    EXPECT_NE(good.output.find("   25  kal1995.fgd      654088"), std::string::npos);
    // A file that is neither pack by trailer nor by name.
    pack::writeFileAtomically(dir.path / "other.bin", pack::Bytes(100, 0));
    EXPECT_EQ(packtest::run("list " + (dir.path / "other.bin").string()).exitCode, 1);
}

TEST(PackCheck, ExtractWritesPicturesAndRefusesMeshes) {
    packtest::TempDir dir("extract");
    const std::string pack = (packtest::buildDir() / "kalmora.exe").string();
    struct Case { const char* index; int exitCode; const char* output; };
    // Covers a picture, three kinds of table, and four refusals: a mesh, entry 0, an index one
    // past the last, and text that is no number.
    const Case cases[] = {
        {"3", 0, "wrote"}, {"23", 0, "shade table"}, {"2", 0, "sine table"}, {"17", 0, "vertex offsets"},
        {"11", 1, "kalmora-pack preview"}, {"0", 1, "nothing to show"}, {"29", 1, "resources 1..28"}, {"x", 1, "not x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string png = (dir.path / (std::string("r") + c.index + ".png")).string();
        const auto r = packtest::run("extract " + pack + " " + c.index + " " + png);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
        // A refused extract must leave no file behind, so the PNG exists exactly when the exit
        // code is 0.
        EXPECT_EQ(std::filesystem::exists(png), c.exitCode == 0);
    }
    const pack::Bytes png = pack::readFile(dir.path / "r3.png");
    // Stops here on a short file, since the checks below index up to byte 25.
    ASSERT_GT(png.size(), 30u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // IHDR: 1024 x 50, 8-bit palette (colour type 3).
    EXPECT_EQ((png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19]), 1024);
    // PNG stores its numbers high byte first, so width is bytes 16 to 19 and height bytes 20 to
    // 23.
    EXPECT_EQ((png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23]), 50);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 3);
}

}  // namespace
