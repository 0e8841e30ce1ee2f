/*
 * Answers look-ups of sizes and file names by program id from tables fixed at compile time. The
 * named entries are the single source: the raw arrays are derived from them, so the two forms
 * cannot drift apart. Offsets of single resources come from the named form, while sumSizeTable
 * walks the raw form up to its terminator.
 */
#include "resources/size_tables.h"

#include <array>

namespace resources {
namespace {

// Position is the resource index, so inserting, removing or resizing an entry moves the start of
// every later resource; SineTableIndexPartOne counts on sincos.tbl staying at 2.
constexpr std::array<SizeTableEntry, 29> PartOneTable{{
    {85418, "-"},           {3332, "nubes.fgd"},    {2048, "sincos.tbl"},   {13248, "a1.fgd"},
    {17928, "a2.fgd"},      {15216, "a3.fgd"},      {9507, "a4.fgd"},       {47981, "vivid735.fgd"},
    {58683, "graymarb.fgd"}, {43602, "graymar2.fgd"}, {7184, "2donuts.gop"}, {208, "cubo.gop"},
    {32157, "titulo3.fgd"}, {25632, "man.gop"},     {13328, "copaex2.gop"}, {13328, "copaexp2.gop"},
    {18032, "3prtope1.gop"}, {15840, "dxs.dat"},    {2688, "bolacri1.fgd"}, {3961, "bolacri2.fgd"},
    {3145, "bolacri3.fgd"}, {35266, "heli.fgd"},    {65835, "textu3.fgd"},  {32768, "textu2.pal"},
    {8984, "hsh3g1la.gop"}, {8984, "hsh3g1lb.gop"}, {8984, "hsh3g1lc.gop"}, {24544, "hsh3g1l.gop"},
    {49985, "aragga4.fgd"},
}};

// The empty slot at index 24 adds nothing to the offsets, but it keeps kal1995.fgd at 25 and
// sincos.tbl at 30.
constexpr std::array<SizeTableEntry, 31> PartTwoTable{{
    {78902, "-"},          {10788, "woman1.gop"},   {21823, "oobw.fgd"},    {66787, "oo.fgd"},
    {40608, "puntos.fgd"}, {5028, "rosco3.gop"},    {61016, "gold3.fgd"},   {55140, "goldr.fgd"},
    {27540, "skull01.gop"}, {6660, "5.fgd"},        {11487, "1.fgd"},       {8258, "2.fgd"},
    {9243, "3.fgd"},       {11841, "4.fgd"},        {53109, "white2.fgd"},  {40852, "c911.gop"},
    {30312, "froad.fgd"},  {22811, "pic5.fgd"},     {65536, "mar.dat"},     {3172, "voxel.fgd"},
    {7600, "OOPSUCKS.WAR"}, {4641, "cr1.fgd"},      {5690, "cr2.fgd"},      {5244, "cr3.fgd"},
    {0, "-"},              {18679, "kal1995.fgd"},  {66051, "road.fgd"},    {32768, "road.pal"},
    {45149, "aragga4_.fgd"}, {51583, "demo3.fgd"},  {2048, "sincos.tbl"},
}};

// The extra element holds the terminator, so 29 entries give 30 values.
template <size_t N>
constexpr std::array<int32_t, N + 1> rawTable(const std::array<SizeTableEntry, N>& entries) {
    std::array<int32_t, N + 1> raw{};
    for (size_t i = 0; i < N; ++i) raw[i] = entries[i].size;
    raw[N] = -1;
    return raw;
}

constexpr auto PartOneRaw = rawTable(PartOneTable);
constexpr auto PartTwoRaw = rawTable(PartTwoTable);

}  // namespace

// The span views static storage and stays valid for the whole run.
std::span<const SizeTableEntry> sizeTable(ProgramId program) {
    if (program == ProgramId::PartOne) return PartOneTable;
    return PartTwoTable;
}

std::span<const int32_t> rawSizeTable(ProgramId program) {
    if (program == ProgramId::PartOne) return PartOneRaw;
    return PartTwoRaw;
}

int32_t sumSizeTable(std::span<const int32_t> table) {
    uint32_t total = 0;  // summed with 32-bit wrap-around, as the programs' signed sum
    for (int32_t entry : table) {
        // The terminator must not be added: {10, 20, -1} gives 30. A span without one is summed to
        // its end.
        if (entry == -1) break;
        total += static_cast<uint32_t>(entry);
    }
    return static_cast<int32_t>(total);
}

std::string_view programFileName(ProgramId program) {
    return program == ProgramId::PartOne ? "kalmora.exe" : "kalmora.dat";
}

}  // namespace resources
