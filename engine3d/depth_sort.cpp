// The depth-sort buffer and its quicksort.
#include "engine3d/depth_sort.h"

#include <emmintrin.h>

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

// The partition steps below keep, for a window of up to 64 entries, one bit per entry of the array
// as it is now: the entries whose key is <= pivot (where the i scan of plainQuicksort stops) and
// those whose key is >= pivot (where the j scan stops). Each scan is then a bit search, and every
// exchange makes the same moves as plainQuicksort: after exchanging entries i and j, entry i holds a
// key >= pivot and entry j a key <= pivot, which the masks record.

// Entries past the end of the buffer that the key scans may read: they load eight or sixteen keys at
// a time and drop the bits beyond the window. (sortIfDistinct also writes such entries back as they
// were.)
inline constexpr int32_t ScanSlack = 16;

// Eight keys, the low halves of eight four-byte entries.
inline __m128i eightKeys(const DepthEntry* entry) {
    static_assert(sizeof(DepthEntry) == 4);
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry + 4));
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(first, 16), 16), _mm_srai_epi32(_mm_slli_epi32(second, 16), 16));
}

inline uint64_t firstBits(int32_t count) { return count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1; }

// Bit k set when entry[k] has a key <= pivot (AtMost) or >= pivot (!AtMost), for k < count <= 64.
template <bool AtMost>
inline uint64_t keyMask(const DepthEntry* entry, int32_t count, __m128i pivots) {
    uint64_t beyond = 0;
    for (int32_t k = 0; k < count; k += 16) {
        const __m128i low = eightKeys(entry + k), high = eightKeys(entry + k + 8);
        const __m128i past = AtMost ? _mm_packs_epi16(_mm_cmpgt_epi16(low, pivots), _mm_cmpgt_epi16(high, pivots))
                                    : _mm_packs_epi16(_mm_cmpgt_epi16(pivots, low), _mm_cmpgt_epi16(pivots, high));
        beyond |= uint64_t(uint32_t(_mm_movemask_epi8(past))) << k;
    }
    return ~beyond & firstBits(count);
}

// Both masks at once, for a range that is one window.
inline void keyMasks(const DepthEntry* entry, int32_t count, __m128i pivots, uint64_t& atMost, uint64_t& atLeast) {
    uint64_t greater = 0, less = 0;
    for (int32_t k = 0; k < count; k += 8) {
        const __m128i keys = eightKeys(entry + k);
        const uint32_t bits = uint32_t(_mm_movemask_epi8(
            _mm_packs_epi16(_mm_cmpgt_epi16(keys, pivots), _mm_cmpgt_epi16(pivots, keys))));
        greater |= uint64_t(bits & 0xFF) << k;
        less |= uint64_t(bits >> 8) << k;
    }
    atMost = ~greater & firstBits(count);
    atLeast = ~less & firstBits(count);
}

inline int32_t lowestBit(uint64_t mask) { return __builtin_ctzll(mask); }
inline int32_t highestBit(uint64_t mask) { return 63 - __builtin_clzll(mask); }

// The partition step of plainQuicksort (its do-while loop) for a range of at most 64 entries, with
// its exchanges and its final i and j. The masks keep only the entries the scans have still to
// reach, so each scan takes the lowest (i) or highest (j) bit; the scans always stop inside the
// range, so the masks are never empty there.
inline void partitionWindow(DepthEntry* entry, int32_t lo, int32_t hi, int32_t& iEnd, int32_t& jEnd) {
    DepthEntry* const range = entry + lo;
    uint64_t atMost = 0, atLeast = 0;
    keyMasks(range, hi - lo + 1, _mm_set1_epi16(entry[(lo + hi) >> 1].key), atMost, atLeast);
    for (;;) {
        const int32_t i = lowestBit(atMost), j = highestBit(atLeast);
        if (i > j) {
            iEnd = lo + i;
            jEnd = lo + j;
            return;
        }
        std::swap(range[i], range[j]);
        if (i + 1 >= j - 1) {
            iEnd = lo + i + 1;
            jEnd = lo + j - 1;
            return;
        }
        atMost = (atMost & (atMost - 1)) | (uint64_t(1) << j);
        atLeast = (atLeast ^ (uint64_t(1) << j)) | (uint64_t(1) << i);
    }
}

// The same partition step for longer ranges, with a window of 64 entries for each scan. While the
// windows are far apart (no exchange can bring i and j within two entries of each other) their masks
// stay as read and the exchanges need no check. Near the crossing, a window is read again from the
// array when it runs out, only up to where its scan must stop (the last exchanged entry of the other
// side, or the pivot before any exchange), and each exchange updates both windows.
inline void partitionWide(DepthEntry* entry, int32_t lo, int32_t hi, int32_t& iEnd, int32_t& jEnd) {
    const int32_t middle = (lo + hi) >> 1;
    const __m128i pivots = _mm_set1_epi16(entry[middle].key);
    constexpr int32_t Window = 64;
    constexpr int32_t FarApart = Window + 2;  // between the windows' first entries
    int32_t stopLeft = middle, stopRight = middle;  // where the i and the j scan stop at the latest
    int32_t leftBase = lo, rightBase = 0, leftWidth = 0, rightWidth = 0;
    uint64_t left = 0, right = 0;  // bit k: entry leftBase + k / rightBase + k
    if (hi - (Window - 1) - lo >= FarApart) {
        leftWidth = rightWidth = Window;
        rightBase = hi - (Window - 1);
        left = keyMask<true>(entry + leftBase, Window, pivots);
        right = keyMask<false>(entry + rightBase, Window, pivots);
        int32_t lastI = -1, lastJ = -1;
        for (;;) {
            while (left != 0 && right != 0) {
                const int32_t i = leftBase + lowestBit(left);
                const int32_t jBit = highestBit(right);
                const int32_t j = rightBase + jBit;
                std::swap(entry[i], entry[j]);
                left &= left - 1;
                right ^= uint64_t(1) << jBit;
                lastI = i;
                lastJ = j;
            }
            if (left == 0) {
                if (rightBase - (leftBase + Window) < FarApart) break;
                leftBase += Window;
                left = keyMask<true>(entry + leftBase, Window, pivots);
            } else {
                if (rightBase - Window - leftBase < FarApart) break;
                rightBase -= Window;
                right = keyMask<false>(entry + rightBase, Window, pivots);
            }
        }
        if (lastI >= 0) {
            stopLeft = lastJ;
            stopRight = lastI;
        }
    } else {
        leftWidth = std::min(Window, stopLeft - lo + 1);
        rightWidth = std::min(Window, hi - stopRight + 1);
        rightBase = hi - rightWidth + 1;
        left = keyMask<true>(entry + leftBase, leftWidth, pivots);
        right = keyMask<false>(entry + rightBase, rightWidth, pivots);
    }
    for (;;) {
        while (left == 0) {
            leftBase += leftWidth;
            leftWidth = std::min(Window, stopLeft - leftBase + 1);
            left = keyMask<true>(entry + leftBase, leftWidth, pivots);
        }
        while (right == 0) {
            const int32_t top = rightBase - 1;
            rightWidth = std::min(Window, top - stopRight + 1);
            rightBase = top - rightWidth + 1;
            right = keyMask<false>(entry + rightBase, rightWidth, pivots);
        }
        int32_t i = leftBase + lowestBit(left);
        const int32_t jBit = highestBit(right);
        int32_t j = rightBase + jBit;
        if (i > j) {
            iEnd = i;
            jEnd = j;
            return;
        }
        std::swap(entry[i], entry[j]);
        left &= left - 1;
        right ^= uint64_t(1) << jBit;
        if (uint32_t(j - leftBase) < uint32_t(leftWidth)) left |= uint64_t(1) << (j - leftBase);
        if (uint32_t(i - rightBase) < uint32_t(rightWidth)) right |= uint64_t(1) << (i - rightBase);
        stopLeft = j;
        stopRight = i;
        ++i;
        --j;
        if (i >= j) {
            iEnd = i;
            jEnd = j;
            return;
        }
    }
}

// A range whose keys are all different has one descending order, whatever sort makes it: there
// each entry goes to the slot given by how many of the range's keys are greater than its own. For
// ranges of 5 .. 8 entries, the keys of one register compared with the register turned by 1 .. 7
// lanes find both the equal keys and those counts; lanes past the range take part in neither and
// their entries are written back unchanged.
struct DistinctLanes {
    alignas(16) std::array<std::array<int16_t, 8>, 8> pairs{};  // [turn][lane]: -1 where both lanes are in the range
    alignas(16) std::array<int16_t, 8> ownSlot{};                // a lane past the range keeps its slot
    uint32_t equalBits12 = 0, equalBits34 = 0;                    // in-range pairs of turns 1 and 2, 3 and 4
};
constexpr DistinctLanes distinctLanes(int count) {
    DistinctLanes d;
    for (int turn = 1; turn < 8; ++turn) {
        for (int lane = 0; lane < 8; ++lane) {
            const bool both = lane < count && (lane + turn) % 8 < count;
            d.pairs[size_t(turn)][size_t(lane)] = both ? int16_t(-1) : int16_t(0);
            if (both && turn <= 4) {
                (turn <= 2 ? d.equalBits12 : d.equalBits34) |= 1u << (lane + (turn % 2 == 0 ? 8 : 0));
            }
        }
    }
    for (int lane = count; lane < 8; ++lane) d.ownSlot[size_t(lane)] = int16_t(lane);
    return d;
}
inline constexpr std::array<DistinctLanes, 4> DistinctLanesOf = {distinctLanes(5), distinctLanes(6), distinctLanes(7), distinctLanes(8)};

template <int Turn>
inline __m128i turnLanes(__m128i keys) {
    return _mm_or_si128(_mm_srli_si128(keys, 2 * Turn), _mm_slli_si128(keys, 16 - 2 * Turn));
}

// Arranges the 5 .. 8 entries from `entry` and returns true when their keys are all different.
// (Turns 5 .. 7 pair the same lanes as turns 3 .. 1, so four turns find every equal pair.)
inline bool sortIfDistinct(DepthEntry* entry, int32_t count) {
    const DistinctLanes& d = DistinctLanesOf[size_t(count - 5)];
    const __m128i keys = eightKeys(entry);
    const __m128i turned1 = turnLanes<1>(keys), turned2 = turnLanes<2>(keys);
    const __m128i turned3 = turnLanes<3>(keys), turned4 = turnLanes<4>(keys);
    const uint32_t equal12 = uint32_t(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(keys, turned1), _mm_cmpeq_epi16(keys, turned2))));
    const uint32_t equal34 = uint32_t(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(keys, turned3), _mm_cmpeq_epi16(keys, turned4))));
    if (((equal12 & d.equalBits12) | (equal34 & d.equalBits34)) != 0) return false;
    const auto pairs = [&d](int turn) { return _mm_load_si128(reinterpret_cast<const __m128i*>(d.pairs[size_t(turn)].data())); };
    __m128i slot = _mm_load_si128(reinterpret_cast<const __m128i*>(d.ownSlot.data()));
    slot = _mm_sub_epi16(slot, _mm_and_si128(_mm_cmpgt_epi16(turned1, keys), pairs(1)));
    slot = _mm_sub_epi16(slot, _mm_and_si128(_mm_cmpgt_epi16(turned2, keys), pairs(2)));
    slot = _mm_sub_epi16(slot, _mm_and_si128(_mm_cmpgt_epi16(turned3, keys), pairs(3)));
    slot = _mm_sub_epi16(slot, _mm_and_si128(_mm_cmpgt_epi16(turned4, keys), pairs(4)));
    slot = _mm_sub_epi16(slot, _mm_and_si128(_mm_cmpgt_epi16(turnLanes<5>(keys), keys), pairs(5)));
    slot = _mm_sub_epi16(slot, _mm_and_si128(_mm_cmpgt_epi16(turnLanes<6>(keys), keys), pairs(6)));
    slot = _mm_sub_epi16(slot, _mm_and_si128(_mm_cmpgt_epi16(turnLanes<7>(keys), keys), pairs(7)));
    alignas(16) std::array<int16_t, 8> slots{};
    _mm_store_si128(reinterpret_cast<__m128i*>(slots.data()), slot);
    std::array<DepthEntry, 8> came{}, arranged{};
    std::copy(entry, entry + 8, came.begin());
    for (size_t k = 0; k < 8; ++k) arranged[size_t(slots[k])] = came[k];
    std::copy(arranged.begin(), arranged.end(), entry);
    return true;
}

// The same arrangement as plainQuicksort: the partitions above, small ranges by table (two entries:
// the quicksort exchanges them unless the first key is the larger) or, with no equal keys, by count,
// the second recursive call as a loop.
void quicksort(DepthEntry* entry, int32_t lo, int32_t hi) {
    for (;;) {
        const int32_t count = hi - lo + 1;
        switch (count) {
            case 2:
                if (entry[hi].key >= entry[lo].key) std::swap(entry[lo], entry[hi]);
                return;
            case 3:
                arrangeByTable<3>(entry + lo, Arrangements3);
                return;
            case 4:
                arrangeByTable<4>(entry + lo, Arrangements4);
                return;
            case 5:
            case 6:
            case 7:
            case 8:
                if (sortIfDistinct(entry + lo, count)) return;
                break;
            default:
                break;
        }
        int32_t i = lo, j = hi;
        if (count <= 64) {
            partitionWindow(entry, lo, hi, i, j);
        } else {
            partitionWide(entry, lo, hi, i, j);
        }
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
    e.DepthSortBuffer.reset(new (std::nothrow) DepthEntry[size_t(capacity) + size_t(ScanSlack)]);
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
