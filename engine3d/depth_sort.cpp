// The depth-sort buffer and its quicksort.
#include "engine3d/depth_sort.h"

#include <algorithm>
#include <emmintrin.h>

#include <array>
#include <cstring>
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

// For each 8-bit mask, the bit numbers that are set, in rising order, one per byte, and how many.
struct SetBits {
    uint64_t bits = 0;
    int32_t count = 0;
};
inline constexpr auto SetBitsOf = [] {
    std::array<SetBits, 256> table{};
    for (int mask = 0; mask < 256; ++mask) {
        for (int bit = 0; bit < 8; ++bit) {
            if (mask & (1 << bit)) table[size_t(mask)].bits |= uint64_t(bit) << (8 * table[size_t(mask)].count++);
        }
    }
    return table;
}();
inline constexpr auto ReversedBits = [] {
    std::array<uint8_t, 256> table{};
    for (int mask = 0; mask < 256; ++mask) {
        for (int bit = 0; bit < 8; ++bit) {
            if (mask & (1 << bit)) table[size_t(mask)] |= uint8_t(1 << (7 - bit));
        }
    }
    return table;
}();

// Bit k set when entry k of the eight from `entry` has a key greater than the pivot (Greater) or
// less than it (SSE2: the keys are the low halves of the four-byte entries).
template <bool Greater>
inline int keysBeyond(const DepthEntry* entry, __m128i pivot) {
    static_assert(sizeof(DepthEntry) == 4);
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry + 4));
    const __m128i keys = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(first, 16), 16),
                                         _mm_srai_epi32(_mm_slli_epi32(second, 16), 16));
    const __m128i beyond = Greater ? _mm_cmpgt_epi16(keys, pivot) : _mm_cmpgt_epi16(pivot, keys);
    return _mm_movemask_epi8(_mm_packs_epi16(beyond, _mm_setzero_si128())) & 0xFF;
}

// The partition step of plainQuicksort (its do-while loop) with the same exchanges and the same
// final i and j, without a branch per key. Its k-th exchange pairs the k-th entry from the left
// whose key is <= pivot with the k-th from the right whose key is >= pivot, both as the range came
// (what lies between the last pair is untouched). Only where a scan would run into the last
// exchanged pair does it stop there instead, which ends the loop. The entries to exchange are
// found a block at a time, eight keys per step, and kept as offsets into the block.
inline void partition(DepthEntry* entry, int32_t lo, int32_t hi, int16_t pivot, int32_t& iEnd, int32_t& jEnd) {
    constexpr int32_t Block = 64;
    uint8_t leftAt[Block + 8], rightAt[Block + 8];
    int32_t leftCount = 0, leftNext = 0, rightCount = 0, rightNext = 0;
    int32_t leftBase = lo, rightBase = hi;           // position of offset 0 (rightwards / leftwards)
    int32_t leftScan = lo, rightScan = hi;           // next positions to look at
    int32_t lastLeft = lo - 1, lastRight = hi + 1;   // the last exchanged pair
    const __m128i pivots = _mm_set1_epi16(pivot);
    for (;;) {
        while (leftNext == leftCount && leftScan < lastRight) {
            const int32_t end = std::min(leftScan + Block, lastRight);
            leftBase = leftScan;
            leftCount = 0;
            leftNext = 0;
            int32_t p = leftScan;
            for (; p + 8 <= end; p += 8) {
                const SetBits& set = SetBitsOf[size_t(~keysBeyond<true>(entry + p, pivots) & 0xFF)];
                const uint64_t offsets = set.bits + 0x0101010101010101u * uint64_t(p - leftBase);  // bytes < 64
                std::memcpy(leftAt + leftCount, &offsets, 8);
                leftCount += set.count;
            }
            for (; p < end; ++p) {
                leftAt[leftCount] = uint8_t(p - leftBase);
                leftCount += entry[p].key <= pivot;
            }
            leftScan = end;
        }
        while (rightNext == rightCount && rightScan > lastLeft) {
            const int32_t end = std::max(rightScan - Block, lastLeft);
            rightBase = rightScan;
            rightCount = 0;
            rightNext = 0;
            int32_t p = rightScan;
            for (; p - 8 >= end; p -= 8) {
                // Entries p-7 .. p; reversed, bit k stands for position p - k.
                const int atLeast = ReversedBits[size_t(~keysBeyond<false>(entry + p - 7, pivots) & 0xFF)];
                const SetBits& set = SetBitsOf[size_t(atLeast)];
                const uint64_t offsets = set.bits + 0x0101010101010101u * uint64_t(rightBase - p);
                std::memcpy(rightAt + rightCount, &offsets, 8);
                rightCount += set.count;
            }
            for (; p > end; --p) {
                rightAt[rightCount] = uint8_t(rightBase - p);
                rightCount += entry[p].key >= pivot;
            }
            rightScan = end;
        }
        const int32_t i = leftNext < leftCount ? std::min(leftBase + leftAt[leftNext], lastRight) : lastRight;
        const int32_t j = rightNext < rightCount ? std::max(rightBase - rightAt[rightNext], lastLeft) : lastLeft;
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
