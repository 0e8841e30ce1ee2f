// The built-in size tables of the two program files. Entry 0 is the program image, entry k the
// length of resource k; -1 ends each table. The programs locate every resource by adding up these
// entries, so the pack builder lays the files out from exactly these values.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace resources {

enum class ProgramId { PartOne = 1, PartTwo = 2 };

struct SizeTableEntry {
    int32_t size;
    std::string_view name;  // the name the program passes with the index; "-" for the image and empty slots
};

// Entries 0..N-1, without the -1 terminator.
std::span<const SizeTableEntry> sizeTable(ProgramId program);

// The raw table as the programs hold it: N entries followed by -1.
std::span<const int32_t> rawSizeTable(ProgramId program);

// Signed 32-bit sum of all entries before the terminator: the file offset of the sound data.
int32_t sumSizeTable(std::span<const int32_t> table);

// The program's own file name: "kalmora.exe" or "kalmora.dat".
std::string_view programFileName(ProgramId program);

// File offsets of the sound data, relative to the resource total.
inline constexpr int32_t DriverOffsets[6] = {0, 12278, 22708, 33155, 44722, 56138};
inline constexpr int32_t ModuleOffset = 67274;

}  // namespace resources
