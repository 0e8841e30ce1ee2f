/*
 * Checks the resource size tables: their entry counts, their totals, and the offsets that come
 * from adding up the sizes before an entry.
 */
#include "resources/size_tables.h"

#include <gtest/gtest.h>

namespace {

using resources::ProgramId;

int32_t offsetOf(ProgramId program, int index) {
    int32_t offset = 0;
    // The entry at index is left out, so index 0 gives 0 and index 1 the size of entry 0.
    for (int k = 0; k < index; ++k) offset += resources::sizeTable(program)[size_t(k)].size;
    return offset;
}

TEST(SizeTables, TotalsAndOffsetsOfThePacks) {
    struct Case { ProgramId program; size_t entries; int32_t total; int index; int32_t offset; };
    const Case cases[] = {
        {ProgramId::PartOne, 29, 667816, 1, 85418},
        {ProgramId::PartTwo, 31, 870366, 1, 78902},
        {ProgramId::PartTwo, 31, 870366, 25, 654088},  // entry 24 is an empty slot
        {ProgramId::PartTwo, 31, 870366, 24, 654088},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(resources::sizeTable(c.program).size(), c.entries);
        EXPECT_EQ(resources::sumSizeTable(resources::rawSizeTable(c.program)), c.total);
        EXPECT_EQ(offsetOf(c.program, c.index), c.offset);
    }
}

TEST(SizeTables, SumStopsAtTheTerminator) {
    // A zero size does not end the sum but -1 does: 10 + 0 + 5 = 15, and 1000 is not reached.
    const int32_t table[] = {10, 0, 5, -1, 1000};
    EXPECT_EQ(resources::sumSizeTable(table), 15);
}

}  // namespace
