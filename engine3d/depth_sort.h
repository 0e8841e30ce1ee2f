// engine3d/depth_sort.h — the depth-sort buffer shared by every mesh render and by scenes that
// order their own polygons: one array of (key, face index) entries allocated at program start-up,
// with a start position renders write from and sorts and redraws read from. Keys are signed 16-bit,
// larger = farther; entries are sorted back to front (painter's order).
#pragma once

#include <cstdint>

#include "engine3d/engine3d_vars.h"
#include "show/fatal.h"
#include "show/program.h"

namespace engine3d {

// Allocates `capacity` entries and puts the start position at their beginning. The out-of-memory
// message when it cannot; "Internal error" when a buffer is allocated already.
void allocDepthSortBuffer(int32_t capacity);
// Releases the buffer when one is allocated.
void freeDepthSortBuffer();

// The start position, in entries from the buffer's beginning. Moving it outside 0 .. capacity ends
// the program with "Internal error".
int32_t depthSortStart();
void setDepthSortStart(int32_t position);

// The entries from the start position on, and how many of them fit before the buffer ends.
DepthEntry* depthSortEntries();
int32_t depthSortRoom();

// Writes entry `count` (relative to the start position). A render whose entries would run past
// the end of the buffer ends the program with "Internal error" instead of writing there.
inline void appendDepthEntry(int32_t count, int16_t key, int16_t faceIndex) {
    Engine3dVars& e = show::program();
    const int32_t at = e.depthSortStart + count;
    if (at >= e.depthSortCapacity) show::fatalError(show::MsgInternalError);
    e.DepthSortBuffer[size_t(at)] = DepthEntry{key, faceIndex};
}

// Calls collect(append) with the cheapest append(count, key, faceIndex) that is safe for a render
// of up to `faces` entries: a plain store when they all fit before the buffer ends, otherwise
// appendDepthEntry with its check.
template <typename Collect>
inline auto withDepthAppend(int32_t faces, Collect&& collect) {
    Engine3dVars& e = show::program();
    DepthEntry* const entries = e.DepthSortBuffer.get() + e.depthSortStart;
    if (faces <= e.depthSortCapacity - e.depthSortStart) {
        return collect([entries](int32_t count, int16_t key, int16_t faceIndex) {
            entries[count] = DepthEntry{key, faceIndex};
        });
    }
    return collect([](int32_t count, int16_t key, int16_t faceIndex) { appendDepthEntry(count, key, faceIndex); });
}

// Sorts entries lo .. hi (relative to the start position) by descending key; nothing when hi <= lo.
// The order of equal keys is the one this quicksort gives (drawing order depends on it).
void sortDepthEntries(int32_t lo, int32_t hi);

}  // namespace engine3d
