// The depth-sort buffer and its quicksort.
#include "engine3d/depth_sort.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

namespace engine3d {
namespace {

Engine3dVars& vars() { return show::program(); }

// The quicksort as it is specified, one partition step and two recursive calls. It only ever
// compares keys with keys, so how it arranges a range depends on nothing but the pattern of those
// comparisons: the tables below are made by running it.
constexpr void plainQuicksort(DepthEntry* entry, int32_t lo, int32_t hi) {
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
    if (lo < j) plainQuicksort(entry, lo, j);
    if (i < hi) plainQuicksort(entry, i, hi);
}

// Ranges of up to SmallRange entries are arranged by table: the comparisons of every pair of keys
// (less, equal, greater: 0, 1, 2) make a base-3 number that picks where each entry ends up.
inline constexpr int SmallRange = 4;

constexpr int comparison(int16_t a, int16_t b) { return (a > b) - (a < b) + 1; }

template <int N>
constexpr int comparisonPattern(const DepthEntry* entry) {
    int pattern = 0;
    for (int a = 0; a < N; ++a) {
        for (int b = a + 1; b < N; ++b) pattern = pattern * 3 + comparison(entry[a].key, entry[b].key);
    }
    return pattern;
}

constexpr int power(int base, int n) { return n == 0 ? 1 : base * power(base, n - 1); }
constexpr int power3(int n) { return power(3, n); }

// Entry k of the arranged range is entry from[k] of the range as it came.
struct SmallArrangement {
    std::array<uint8_t, SmallRange> from{};
};

// Every pattern that N keys can show comes from some keys in 0 .. N-1; each is sorted once.
template <int N>
constexpr std::array<SmallArrangement, power3(N * (N - 1) / 2)> smallArrangements() {
    std::array<SmallArrangement, power3(N * (N - 1) / 2)> table{};
    for (int tuple = 0; tuple < power(N, N); ++tuple) {
        int rest = tuple;
        DepthEntry entry[N] = {};
        for (int k = 0; k < N; ++k) {
            entry[k] = DepthEntry{int16_t(rest % N), int16_t(k)};
            rest /= N;
        }
        const int pattern = comparisonPattern<N>(entry);
        plainQuicksort(entry, 0, N - 1);
        for (int k = 0; k < N; ++k) table[size_t(pattern)].from[size_t(k)] = uint8_t(entry[k].faceIndex);
    }
    return table;
}

inline constexpr auto Arrangements3 = smallArrangements<3>();
inline constexpr auto Arrangements4 = smallArrangements<4>();

template <int N, size_t Size>
inline void arrangeByTable(DepthEntry* entry, const std::array<SmallArrangement, Size>& table) {
    const SmallArrangement& a = table[size_t(comparisonPattern<N>(entry))];
    DepthEntry came[N];
    for (int k = 0; k < N; ++k) came[k] = entry[k];
    for (int k = 0; k < N; ++k) entry[k] = came[a.from[size_t(k)]];
}

// The partition step of plainQuicksort (its do-while loop) with the same exchanges and the same
// final i and j, without a branch per key. Its k-th exchange pairs the k-th entry from the left
// whose key is <= pivot with the k-th from the right whose key is >= pivot, both as the range came
// (what lies between the last pair is untouched). Only where a scan would run into the last
// exchanged pair does it stop there instead, which ends the loop. Positions of such entries are
// gathered a block at a time with branch-free counts.
inline void partition(DepthEntry* entry, int32_t lo, int32_t hi, int16_t pivot, int32_t& iEnd, int32_t& jEnd) {
    constexpr int32_t Block = 64;
    int32_t leftAt[Block], rightAt[Block];
    int32_t leftCount = 0, leftNext = 0, rightCount = 0, rightNext = 0;
    int32_t leftScan = lo, rightScan = hi;           // next positions to look at
    int32_t lastLeft = lo - 1, lastRight = hi + 1;   // the last exchanged pair
    for (;;) {
        while (leftNext == leftCount && leftScan < lastRight) {
            const int32_t end = std::min(leftScan + Block, lastRight);
            leftCount = 0;
            leftNext = 0;
            for (int32_t p = leftScan; p < end; ++p) {
                leftAt[leftCount] = p;
                leftCount += entry[p].key <= pivot;
            }
            leftScan = end;
        }
        while (rightNext == rightCount && rightScan > lastLeft) {
            const int32_t end = std::max(rightScan - Block, lastLeft);
            rightCount = 0;
            rightNext = 0;
            for (int32_t p = rightScan; p > end; --p) {
                rightAt[rightCount] = p;
                rightCount += entry[p].key >= pivot;
            }
            rightScan = end;
        }
        const int32_t i = leftNext < leftCount ? std::min(leftAt[leftNext], lastRight) : lastRight;
        const int32_t j = rightNext < rightCount ? std::max(rightAt[rightNext], lastLeft) : lastLeft;
        if (i > j) {
            iEnd = i;
            jEnd = j;
            return;
        }
        std::swap(entry[i], entry[j]);
        if (i + 1 >= j - 1) {
            iEnd = i + 1;
            jEnd = j - 1;
            return;
        }
        lastLeft = i;
        lastRight = j;
        ++leftNext;
        ++rightNext;
    }
}

// The same arrangement as plainQuicksort: the partition above, small ranges by table (two entries: the quicksort
// exchanges them unless the first key is the larger), the second recursive call as a loop.
void quicksort(DepthEntry* entry, int32_t lo, int32_t hi) {
    for (;;) {
        switch (hi - lo + 1) {
            case 2:
                if (entry[hi].key >= entry[lo].key) std::swap(entry[lo], entry[hi]);
                return;
            case 3:
                arrangeByTable<3>(entry + lo, Arrangements3);
                return;
            case 4:
                arrangeByTable<4>(entry + lo, Arrangements4);
                return;
            default:
                break;
        }
        int32_t i = lo, j = hi;
        partition(entry, lo, hi, entry[(lo + hi) >> 1].key, i, j);
        if (lo < j) quicksort(entry, lo, j);
        if (i >= hi) return;
        lo = i;
    }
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
