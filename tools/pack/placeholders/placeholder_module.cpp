// PLACEHOLDER music: a silent GDM module of 8 channels per pack. It plays no note, but its orders
// start at the moments the scenes wait for, so the show runs with sound as it would with music.
// Each order is one pattern at 125 BPM whose speed and length (pattern break) set its duration.
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/pack/placeholders/placeholders.h"

namespace pack::placeholders {
namespace {

struct Anchor { int order; double seconds; };

// Order start times; orders between two anchors start evenly in between.
constexpr Anchor PartOneAnchors[] = {{0, 0.0},    {6, 34.5},   {8, 53.2},   {9, 55.5},   {10, 61.3},
                                     {12, 72.5},  {14, 85.1},  {16, 95.1},  {20, 120.4}, {22, 132.1},
                                     {24, 143.8}, {28, 195.6}};
constexpr Anchor PartTwoAnchors[] = {{0, 0.0},    {1, 5.1},    {2, 11.8},   {3, 18.5},   {4, 25.1},
                                     {8, 39.2},   {12, 52.5},  {14, 65.9},  {16, 77.2},  {18, 87.2},
                                     {22, 90.5},  {23, 92.2},  {24, 95.6},  {25, 98.9},  {26, 105.8},
                                     {30, 118.4}, {34, 127.3}, {37, 137.3}, {40, 144.0}, {41, 154.1}};

constexpr int Bpm = 125;
constexpr double SecondsPerTick = 2.5 / Bpm;  // 0.02 s: 960 frames at 48 kHz, exactly

void put8(Bytes& b, int v) { b.push_back(uint8_t(v)); }
void put16(Bytes& b, uint32_t v) {
    put8(b, int(v & 0xFF));
    put8(b, int((v >> 8) & 0xFF));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putText(Bytes& b, const std::string& s, size_t field) {
    for (size_t i = 0; i < field; ++i) put8(b, i < s.size() ? s[i] : 0);
}
void set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

struct PatternTiming { int speed, rows; };

// A pattern of `rows` rows (1..64) at `speed` ticks per row: the speed on channel 0 of row 0, a
// break to the next order's row 0 on channel 1 of the last row, every other cell empty.
Bytes pattern(PatternTiming t) {
    Bytes rows{0, 0};  // the length, filled in below
    for (int row = 0; row < 64; ++row) {
        if (row == 0) {
            put8(rows, 0x40 | 0);  // channel 0, effects follow
            put8(rows, 0x0F);      // slot 0: set speed, no further effect
            put8(rows, t.speed);
            put8(rows, 7);  // channel 7 selected with nothing in it: readers that count used channels see 8
        }
        if (row == t.rows - 1 && t.rows < 64) {
            put8(rows, 0x40 | 1);  // channel 1
            put8(rows, 0x0D);      // pattern break
            put8(rows, 0);
        }
        put8(rows, 0);  // end of row
    }
    rows[0] = uint8_t(rows.size() & 0xFF);  // the length counts its own two bytes
    rows[1] = uint8_t(rows.size() >> 8);
    return rows;
}

}  // namespace

std::vector<double> moduleOrderTargets(PackId pack) {
    const auto anchors = pack == PackId::PartOne ? std::span<const Anchor>(PartOneAnchors)
                                                 : std::span<const Anchor>(PartTwoAnchors);
    std::vector<double> targets;
    for (size_t a = 0; a + 1 < anchors.size(); ++a) {
        const Anchor from = anchors[a], to = anchors[a + 1];
        for (int o = from.order; o < to.order; ++o)
            targets.push_back(from.seconds + (to.seconds - from.seconds) * (o - from.order) / (to.order - from.order));
    }
    targets.push_back(anchors.back().seconds);
    return targets;
}

Bytes placeholderModule(PackId pack) {
    const std::vector<double> starts = moduleOrderTargets(pack);
    const int orders = int(starts.size());
    // Durations in ticks, each chosen so that the next order starts as near its target as the
    // accumulated time allows.
    std::vector<PatternTiming> timings;
    int64_t ticks = 0;
    for (int o = 0; o < orders; ++o) {
        const double end = o + 1 < orders ? starts[size_t(o) + 1] : starts.back() + LastOrderSeconds;
        const int64_t wanted = std::llround(end / SecondsPerTick) - ticks;
        int speed = int((wanted + 63) / 64);
        if (speed < 1) speed = 1;
        if (speed > 31) throw std::logic_error("placeholder module: an order longer than 64 rows at speed 31");
        int rows = int((wanted + speed / 2) / speed);
        if (rows < 1) rows = 1;
        if (rows > 64) rows = 64;
        timings.push_back({speed, rows});
        ticks += int64_t(speed) * rows;
    }

    Bytes m;
    putText(m, "GDM\xFE", 4);
    putText(m, pack == PackId::PartOne ? "Kalmora part one (placeholder)" : "Kalmora part two (placeholder)", 32);
    putText(m, "kalmora-pack", 32);
    put8(m, 0x0D);
    put8(m, 0x0A);
    put8(m, 0x1A);
    putText(m, "GMFS", 4);
    put8(m, 1);  // format 1.0
    put8(m, 0);
    put16(m, 0);  // tracker: 2GDM
    put8(m, 1);
    put8(m, 0);
    const int pans[8] = {3, 12, 5, 10, 4, 11, 6, 9};
    for (int c = 0; c < 32; ++c) put8(m, c < 8 ? pans[c] : 0xFF);
    put8(m, 64);   // master volume
    put8(m, 6);    // initial speed
    put8(m, Bpm);  // initial BPM
    put16(m, 3);   // original format: S3M rules
    const size_t orderField = m.size();
    put32(m, 0);
    put8(m, orders - 1);
    const size_t patternField = m.size();
    put32(m, 0);
    put8(m, orders - 1);
    const size_t sampleHeaderField = m.size();
    put32(m, 0);
    const size_t sampleDataField = m.size();
    put32(m, 0);
    put8(m, 0);  // one sample
    put32(m, 0);  // no message
    put32(m, 0);
    put32(m, 0);  // scrolly script
    put16(m, 0);
    put32(m, 0);  // text graphic
    put16(m, 0);
    if (m.size() != 157) throw std::logic_error("GDM header is not 157 bytes");

    set32(m, orderField, uint32_t(m.size()));
    for (int o = 0; o < orders; ++o) put8(m, o);
    set32(m, sampleHeaderField, uint32_t(m.size()));
    putText(m, "silence", 32);
    putText(m, "SILENCE.RAW", 12);
    put8(m, 0);    // EMS handle
    put32(m, 32);  // length in bytes
    put32(m, 0);   // loop start
    put32(m, 0);   // loop end
    put8(m, 0x04);  // default volume used
    put16(m, 8363);
    put8(m, 0);     // volume 0
    put8(m, 0xFF);  // no default pan
    set32(m, patternField, uint32_t(m.size()));
    for (const PatternTiming& t : timings) {
        const Bytes p = pattern(t);
        m.insert(m.end(), p.begin(), p.end());
    }
    set32(m, sampleDataField, uint32_t(m.size()));
    m.insert(m.end(), 32, 0x80);  // unsigned 8-bit silence
    return m;
}

}  // namespace pack::placeholders
