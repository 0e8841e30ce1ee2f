// The depth-sort buffer and its quicksort.
#include "engine3d/depth_sort.h"

#include <new>
#include <utility>

namespace engine3d {
namespace {

Engine3dVars& vars() { return show::program(); }

// Hoare-style partition around the middle entry's key. The loop condition (i < j) and the two
// recursive calls decide where equal keys end up; keep them as they are.
void quicksort(DepthEntry* entry, int32_t lo, int32_t hi) {
    const int16_t pivot = entry[(lo + hi) >> 1].key;
    int32_t i = lo, j = hi;
    do {
        while (entry[i].key > pivot) ++i;
        while (entry[j].key < pivot) --j;
        if (i <= j) {
            std::swap(entry[i], entry[j]);
            ++i;
            --j;
        }
    } while (i < j);
    if (lo < j) quicksort(entry, lo, j);
    if (i < hi) quicksort(entry, i, hi);
}

}  // namespace

void allocDepthSortBuffer(int32_t capacity) {
    Engine3dVars& e = vars();
    if (e.DepthSortBuffer) show::fatalError(show::MsgInternalError);
    if (capacity < 0) show::fatalError(show::MsgCantAllocMemory);
    e.DepthSortBuffer.reset(new (std::nothrow) DepthEntry[size_t(capacity) + 1]);
    if (!e.DepthSortBuffer) show::fatalError(show::MsgCantAllocMemory);
    e.depthSortCapacity = capacity;
    e.depthSortStart = 0;
}

void freeDepthSortBuffer() {
    Engine3dVars& e = vars();
    e.DepthSortBuffer.reset();
    e.depthSortCapacity = 0;
    e.depthSortStart = 0;
}

int32_t depthSortStart() { return vars().depthSortStart; }

void setDepthSortStart(int32_t position) {
    Engine3dVars& e = vars();
    if (position < 0 || position > e.depthSortCapacity) show::fatalError(show::MsgInternalError);
    e.depthSortStart = position;
}

DepthEntry* depthSortEntries() {
    Engine3dVars& e = vars();
    return e.DepthSortBuffer.get() + e.depthSortStart;
}

int32_t depthSortRoom() {
    const Engine3dVars& e = vars();
    return e.depthSortCapacity - e.depthSortStart;
}

void sortDepthEntries(int32_t lo, int32_t hi) {
    if (hi <= lo) return;
    if (lo < 0 || hi >= depthSortRoom()) show::fatalError(show::MsgInternalError);
    quicksort(depthSortEntries(), lo, hi);
}

}  // namespace engine3d
