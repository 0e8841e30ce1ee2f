// fuzz/fuzz_program.h — what every fuzz target stands on: one headless machine in virtual time for
// the whole fuzzing process, a fresh program for every input, and program files written into a
// private folder with the input at a resource's place.
//
// Inputs reach the loaders the way the show's data does: through the program file, opened by name
// and read as a stream, so a short input is a pack cut inside the resource (bytes past the end of
// the file read as end-of-file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <span>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "resources/size_tables.h"
#include "show/program.h"

namespace fuzzing {

platform::Machine& machine();
// The folder the fuzzed program files are written into (the machine's data folder).
const std::string& dataFolder();

// Writes the program file of `id`: each given resource at its size-table offset, in the order
// given (a later one may run over an earlier one), zeros elsewhere (a sparse file), ending after
// the last byte given; `tailBytes` more zero bytes follow when the
// file should not end right after the input.
void writeProgramFile(resources::ProgramId id, const std::vector<std::pair<int16_t, std::span<const uint8_t>>>& resources,
                      size_t tailBytes = 0);

// The standard sine table resource bytes (2048), as the packs hold it.
std::span<const uint8_t> sineTableBytes();

// Runs `body` as a fresh program of `id` on the machine; the fatal exit ends it as it would end
// the program (its message is returned, "" when the body returned). Every block is freed after.
std::string runProgram(resources::ProgramId id, const std::function<void()>& body);

// A program ready to draw: sine table, mode 13h, the frame buffer as the draw target.
void prepareDrawing();

// Reads little-endian values from the front of an input (zeros once it is used up).
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int16_t int16() {
        const uint8_t lo = byte();
        return static_cast<int16_t>(lo | (byte() << 8));
    }
    std::span<const uint8_t> rest() const { return {data_ + at_, size_ - at_}; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace fuzzing
