// The packs the build wrote: offsets, sound data, trailer, and every resource valid for its slot.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <sys/wait.h>

#include "platform/device_descriptor.h"
#include "pack_test_support.h"
#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/mesh_format.h"
#include "tools/pack/pack_check.h"

namespace {

using pack::PackId;

TEST(PackLayout, OffsetsOfTheSizeTables) {
    struct Case { PackId pack; int index; int32_t offset; };
    // Entries 24 and 25 of part two share offset 654088, because entry 24 takes up no bytes.
    const Case cases[] = {{PackId::PartOne, 1, 85418}, {PackId::PartTwo, 1, 78902}, {PackId::PartTwo, 25, 654088},
                          {PackId::PartTwo, 24, 654088}, {PackId::PartOne, 28, 617831}};
    for (const Case& c : cases) EXPECT_EQ(pack::slot(c.pack, c.index).offset, c.offset) << c.index;
    EXPECT_EQ(pack::resourceTotal(PackId::PartOne), 667816);
    EXPECT_EQ(pack::resourceTotal(PackId::PartTwo), 870366);
    // The sound data follows the resources directly, so the same relative offsets serve both
    // parts: the module of part one starts at 667816 + 67274 = 735090.
    EXPECT_EQ(pack::moduleOffset(PackId::PartOne), 667816 + 67274);
    EXPECT_EQ(pack::driverOffset(PackId::PartTwo, 6), 870366 + 56138);
}

// Holds in both directions: a picture without dimensions fails, and so does another kind of slot
// that has them.
TEST(PackLayout, EveryPictureSlotHasDimensions) {
    for (PackId pack : {PackId::PartOne, PackId::PartTwo})
        for (int index = 1; index < pack::slotCount(pack); ++index)
            EXPECT_EQ(pack::slot(pack, index).kind == pack::ResourceKind::Picture, pack::pictureSize(pack, index).has_value())
                << int(pack) << " " << index;
}

// Walks a built pack from front to back: entry 0, descriptors, module, trailer, and last the sine
// table it shares with the other part.
TEST(PackLayout, BuiltPacksAreLaidOutExactly) {
    for (PackId pack : {PackId::PartOne, PackId::PartTwo}) {
        SCOPED_TRACE(pack::packFileName(pack));
        const pack::Bytes file = packtest::builtPack(pack);
        const size_t total = size_t(pack::resourceTotal(pack));
        // Makes sure the file reaches beyond the module offset and has room for the 35-byte
        // trailer before fixed positions are read.
        ASSERT_GT(file.size(), total + 67274 + 157 + 35);
        // Entry 0: the identification header, then zeros.
        const std::string header = pack::programImageText(pack);
        EXPECT_EQ(std::memcmp(file.data(), header.data(), header.size()), 0);
        for (size_t i = header.size(); i < size_t(pack::slot(pack, 0).size); ++i) ASSERT_EQ(file[i], 0) << i;
        // The six descriptors at the driver offsets, filling their regions.
        for (int device = 1; device <= 6; ++device) {
            const size_t at = total + size_t(resources::DriverOffsets[device - 1]);
            // The span runs on to the end of the file, as parse needs only the header at its start
            // and takes the region size from the descriptor, which is compared below.
            const auto d = platform::parse(std::span(file).subspan(at));
            ASSERT_TRUE(d) << device;
            EXPECT_EQ(d->device, device);
            EXPECT_EQ(d->regionSize, uint32_t(platform::DescriptorRegionSizes[size_t(device - 1)]));
        }
        // The module at +67274, the trailer last.
        EXPECT_EQ(std::memcmp(file.data() + total + 67274, "GDM\xFE", 4), 0);
        const std::string name = std::string(pack::blockName(pack));
        // The block name opens the trailer, 35 bytes before the end of the file.
        EXPECT_EQ(std::memcmp(file.data() + file.size() - 35, name.data(), name.size()), 0);
        EXPECT_EQ(name, pack == PackId::PartOne ? "KALMORA1.RAW" : "KALMORA2.RAW");
        const auto trailer = pack::parseTrailer(file);
        ASSERT_TRUE(trailer);
        EXPECT_EQ(trailer->resourceTotal, total);
        // The block must end exactly where the trailer begins, leaving no gap and no extra bytes.
        EXPECT_EQ(trailer->blockOffset + trailer->blockLength + 35, file.size());
        // Both sine tables are the same bytes.
        const auto sine = std::span(file).subspan(size_t(pack::slot(pack, pack == PackId::PartOne ? 2 : 30).offset), 2048);
        // The table is resource 2 in part one and resource 30 in part two, so the index has to be
        // swapped along with the pack.
        const pack::Bytes other = packtest::builtPack(pack == PackId::PartOne ? PackId::PartTwo : PackId::PartOne);
        const auto otherSine = std::span(other).subspan(size_t(pack::slot(pack == PackId::PartOne ? PackId::PartTwo : PackId::PartOne,
                                                                          pack == PackId::PartOne ? 30 : 2).offset), 2048);
        EXPECT_TRUE(std::equal(sine.begin(), sine.end(), otherSine.begin()));
    }
}

TEST(PackLayout, EveryResourceOfTheBuiltPacksIsValid) {
    for (PackId pack : {PackId::PartOne, PackId::PartTwo}) {
        const pack::Bytes file = packtest::builtPack(pack);
        for (int index = 1; index < pack::slotCount(pack); ++index) {
            const pack::Slot s = pack::slot(pack, index);
            SCOPED_TRACE(std::string(pack::packFileName(pack)) + " " + std::to_string(index) + " " + std::string(s.name));
            const auto bytes = std::span(file).subspan(size_t(s.offset), size_t(s.size));
            // checkResource returns the problem as text, or nothing when the bytes suit the slot.
            EXPECT_EQ(pack::checkResource(pack, index, bytes), std::nullopt);
            if (s.kind == pack::ResourceKind::Picture) {
                // Decodes to exactly its pixels and ends exactly after its last run.
                const auto inspection = pack::art::inspectFgd(bytes);
                ASSERT_TRUE(inspection);
                EXPECT_FALSE(inspection->truncated);
                EXPECT_FALSE(inspection->runOvershoots);
                // Dimensions alone would not reveal spare bytes after the last run; the decoder
                // must have used up the whole slot.
                EXPECT_EQ(inspection->consumed, bytes.size());
                EXPECT_EQ(inspection->image.width, pack::pictureSize(pack, index)->width);
                EXPECT_EQ(inspection->image.height, pack::pictureSize(pack, index)->height);
            }
            if (s.kind == pack::ResourceKind::Mesh) {
                const auto mesh = pack::parseMesh(bytes);
                ASSERT_TRUE(mesh);
                // Recomputes the size from the parsed counts, so a mesh that parses but leaves
                // unused bytes in its slot is caught. The cube's 9 vertices and 12 faces give 208.
                EXPECT_EQ(pack::meshFileSize(mesh->vertices.size(), mesh->faces.size()), bytes.size());
            }
        }
        // The checks above look at resources one by one; this adds the checks on the pack as a
        // whole, such as the trailer checksum.
        EXPECT_TRUE(pack::checkPack(pack, file).problems.empty());
    }
}

// Runs the command twice into separate folders, so that output depending on the run or the folder
// shows up as a difference.
TEST(PackBuild, TwoBuildsGiveTheSameBytes) {
    packtest::TempDir a("det-a"), b("det-b");
    for (const auto& dir : {a.path, b.path}) {
        const auto r = packtest::run("build " + dir.string());
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    for (PackId pack : {PackId::PartOne, PackId::PartTwo}) {
        const pack::Bytes first = pack::readFile(a.path / pack::packFileName(pack));
        EXPECT_EQ(first, pack::readFile(b.path / pack::packFileName(pack))) << pack::packFileName(pack);
        // Also ties the fresh build to the pack in the build folder, which the other tests read; a
        // stale pack there fails here.
        EXPECT_EQ(first, packtest::builtPack(pack)) << "the build folder's pack differs from a fresh build";
    }
    // Nothing but the two packs is left behind (no temporary files).
    size_t files = 0;
    // Adds 1 for a regular file and 0 for other entries.
    for (const auto& entry : std::filesystem::directory_iterator(a.path)) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST(PackBuild, ResourcesComeFromTheRegistryFirst) {
    for (PackId pack : {PackId::PartOne, PackId::PartTwo})
        for (int index = 1; index < pack::slotCount(pack); ++index) {
            // Empty slots have no content to build, so they are left out of the comparison.
            if (pack::slot(pack, index).kind == pack::ResourceKind::Empty) continue;
            const pack::BuiltResource r = pack::buildResource(pack, index);
            // A placeholder may appear only where no maker is registered, and a registered maker
            // must not be passed over for one.
            EXPECT_EQ(r.placeholder, pack::findResourceMaker(pack, index) == nullptr) << int(pack) << " " << index;
        }
    // Names one slot outright, because the loop above would also hold if the registry were empty.
    const pack::BuiltResource sine = pack::buildResource(PackId::PartTwo, 30);
    EXPECT_FALSE(sine.placeholder);
}

// Hands faulty bytes straight to checkBuiltResource and expects a BuildError whose text names the
// pack, the index and the resource.
TEST(PackBuild, AResourceOfTheWrongSizeOrFormatFailsNamingItsSlot) {
    struct Case { const char* what; PackId pack; int index; pack::Bytes bytes; const char* message; };
    pack::Bytes longCube = pack::buildResource(PackId::PartOne, 11).bytes;
    // One byte over: the cube fills its 208-byte slot exactly, so 209 must be refused.
    longCube.push_back(0);
    pack::Bytes badRuns = pack::buildResource(PackId::PartOne, 18).bytes;
    // Byte 772 is the first run code. Picking 0xC6 when it already is 0xC5 makes sure the byte
    // really changes, while the length stays right, so only the check of the format can object.
    badRuns[772] = uint8_t(badRuns[772] == 0xC5 ? 0xC6 : 0xC5);  // the first code yields other pixels
    const Case cases[] = {
        {"too long", PackId::PartOne, 11, longCube, "kalmora.exe resource 11 (cubo.gop): the generator made 209 bytes, the slot holds 208"},
        {"too short", PackId::PartTwo, 30, pack::Bytes(2047), "kalmora.dat resource 30 (sincos.tbl): the generator made 2047 bytes"},
        {"broken runs", PackId::PartOne, 18, badRuns, "kalmora.exe resource 18 (bolacri1.fgd): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            pack::checkBuiltResource(c.pack, c.index, c.bytes);
            // Reached only when nothing was thrown. Without it, a check that accepts the faulty
            // bytes would let the case pass unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const pack::BuildError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(PackBuild, CommandLine) {
    struct Case { const char* arguments; int exitCode; const char* output; };
    // Exit code 2 marks wrong usage, such as a missing or unknown command, and 1 a well-formed
    // command that could not do its work.
    const Case cases[] = {
        {"", 2, "usage: kalmora-pack COMMAND"},
        {"--help", 0, "kalmora-pack extract PACK INDEX FILE.png"},
        {"frobnicate", 2, "unknown command 'frobnicate'"},
        {"build", 2, "usage: kalmora-pack build"},
        {"list /nonexistent/kalmora.exe", 1, "cannot open /nonexistent/kalmora.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto r = packtest::run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        // Looks for a part of the output, so other wording around it can change without breaking
        // the case.
        EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
    }
}

}  // namespace
