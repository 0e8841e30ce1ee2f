// The packs' fingerprints: the build's packs against the hashes recorded in pack_hashes.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "pack_test_support.h"
#include "tools/pack/sha256.h"

namespace {

// Views the characters as bytes without copying them; the view lasts only for the call.
std::string sha(std::string_view text) {
    return pack::sha256Hex(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The lengths exercise the padding: 56 bytes leave no room in a 64-byte block for the end mark and
// length, so a second block is needed, and a million bytes fill exactly 15625 blocks.
TEST(PackHash, Sha256OfKnownMessages) {
    EXPECT_EQ(sha(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(PackHash, PacksMatchTheRecordedHashes) {
    const std::filesystem::path recorded = std::filesystem::path(KALMORA_SOURCE_DIR) / "tests" / "pack" / "pack_hashes.txt";
    std::ifstream in(recorded);
    ASSERT_TRUE(in) << "missing " << recorded;
    std::map<std::string, std::string> hashes;
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with # carry no hash.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string hash, name;
        words >> hash >> name;
        // Lines hold the hash first and the file name second; if a name is repeated, the later
        // line wins.
        hashes[name] = hash;
    }
    for (pack::PackId pack : {pack::PackId::PartOne, pack::PackId::PartTwo}) {
        const std::string name(pack::packFileName(pack));
        // A pack with no recorded line yields an empty string from the map, which cannot equal a
        // 64-digit hash, so a missing entry fails too.
        EXPECT_EQ(pack::sha256Hex(packtest::builtPack(pack)), hashes[name])
            << name << " is not the recorded pack. If its content changed on purpose, record the new hashes with\n"
            << "    cmake --build build --target update-pack-hashes\n"
            << "and commit tests/pack/pack_hashes.txt. Otherwise the builder lost its determinism.";
    }
}

}  // namespace
