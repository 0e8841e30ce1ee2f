/*
 * Unpacks the sine and cosine tables from their resource into the program record, and computes an
 * integer square root that needs no state.
 */
#include "resources/sine_table.h"

#include "resources/packed_file.h"
#include "show/fatal.h"
#include "show/program.h"

namespace resources {

void loadSineTable() {
    const int16_t index = show::isPartTwo() ? SineTableIndexPartTwo : SineTableIndexPartOne;
    ResourceStreamPtr stream = openResource("sincos.tbl", index);
    if (!stream) show::fatalError(show::MsgFilesCorrupted);
    SineTable& t = show::program().sineTable;
    uint8_t bytes[2048] = {};
    stream->read(bytes, sizeof bytes);  // a short file leaves the rest zero
    for (int i = 0; i < 512; ++i) {
        // The cast restores the sign: bytes 00 FF make 65280, stored as -256.
        t.sine[size_t(i)] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        t.cosine[size_t(i)] = static_cast<int16_t>(bytes[1024 + 2 * i] | (bytes[1024 + 2 * i + 1] << 8));
    }
}

uint16_t intSqrt(int32_t value) {
    // For 10000 the guess is 39 + 32 = 71, then (71 + 140) >> 1 = 105, then (105 + 95) >> 1 = 100.
    const uint16_t g0 = static_cast<uint16_t>((value >> 8) + 32);
    if (g0 == 0) return 0;  // only for values far outside the users' range; never divide by zero
    const uint16_t g1 = static_cast<uint16_t>((int32_t(g0) + value / int32_t(g0)) >> 1);
    if (g1 == 0) return 0;
    const uint16_t g2 = static_cast<uint16_t>((int32_t(g1) + value / int32_t(g1)) >> 1);
    return g2;
}

}  // namespace resources
