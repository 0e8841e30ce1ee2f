// The packed resource file: the input is a whole program file (its first byte chooses the
// program); every resource is opened and read as the loaders read it, byte by byte, in 16-bit
// values and in blocks, past its end and past the end of the file.
#include <vector>

#include "fuzz/fuzz_program.h"
#include "resources/packed_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto id = (data[0] & 1) ? resources::ProgramId::PartTwo : resources::ProgramId::PartOne;
    fuzzing::writeProgramFile(id, {{0, std::span<const uint8_t>(data + 1, size - 1)}});
    fuzzing::runProgram(id, [&] {
        resources::computeResourceTotal();
        const auto table = resources::sizeTable(id);
        std::vector<uint8_t> block(4096);
        for (size_t k = 0; k < table.size(); ++k) {
            resources::ResourceStreamPtr a = resources::openResource("any", int16_t(k));
            resources::ResourceStreamPtr b = resources::openResource("other", int16_t(k));
            if (!a || !b) continue;
            if (a->tell() != resources::resourceOffset(int16_t(k))) __builtin_trap();
            int16_t value = 0;
            (void)a->readInt16(value);
            (void)a->readByte();
            (void)a->read(block.data(), block.size());
            // The second stream is independent of the first.
            if (b->tell() != resources::resourceOffset(int16_t(k))) __builtin_trap();
            (void)b->seek(b->tell() + table[k].size);
            (void)b->readByte();
        }
        if (resources::ResourceStreamPtr whole = resources::openProgramFile()) {
            while (whole->read(block.data(), block.size()) == block.size()) {}
        }
    });
    return 0;
}
