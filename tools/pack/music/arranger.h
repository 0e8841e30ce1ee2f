// The composer's machinery shared by both tunes: the order-timing planner, the chord and melody
// notation, and the arranger that turns a sheet of order plans into the patterns of a Song.
//
// Music is written on a grid of sixteenth-note steps. An order holds a whole number of beats;
// the planner picks the beat count and the tempo of each order so that every order starts on
// its target time. Orders of up to 16 beats use one row per step (speed 6, so the tracker tempo
// is the musical tempo); longer ones use one row per eighth (speed 12) and delay off-beat notes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tools/pack/music/gdm.h"
#include "tools/pack/music/synth.h"

namespace pack::music {

// Order start times are planned in frames of 48 kHz output, where libopenmpt renders a tick as
// floor(120000 / tempo) frames.
inline constexpr int64_t PlanRate = 48000;

struct OrderTiming {
    int beats = 0;
    bool coarse = false;   // one row per eighth note
    uint8_t speed = 6;
    uint8_t tempo = 125;
    int rows = 0;
    int64_t startFrame = 0;
    int64_t frames = 0;
    int64_t stepFrames() const { return (coarse ? speed / 2 : speed) * (PlanRate * 5 / (2 * tempo)); }
};

// Order targets in milliseconds: entry k is when order k should start; the last entry is the
// earliest end of the song. An entry of `Between` lies evenly between its known neighbours.
inline constexpr int32_t Between = -1;

template <size_t N>
constexpr std::array<int32_t, N> resolveTargets(std::array<int32_t, N> t) {
    for (size_t k = 0; k < N; ++k) {
        if (t[k] != Between) continue;
        size_t next = k;
        while (t[next] == Between) ++next;
        const int32_t from = t[k - 1], to = t[next];
        const int32_t gaps = int32_t(next - k + 1);
        for (size_t j = k; j < next; ++j) t[j] = from + (to - from) * int32_t(j - k + 1) / gaps;
    }
    return t;
}

// Beat counts and tempi: each order ends as close as possible to the next target, with tempi near
// baseBpm and whole bars preferred; the last order lasts at least until the end target.
std::vector<OrderTiming> planOrders(std::span<const int32_t> targetsMs, int baseBpm);

// Notation. A chord is written "Dm", "Bb", "F#m", "A"; a melody bar is eight eighth-note tokens:
// a note ("A4", "C#5", "Bb4"), "-" to hold the note before, "." for silence; bars end with "|".
struct Chord {
    int root = 0;  // pitch class, 0 = C
    bool minor = false;
};
std::vector<Chord> parseChords(std::string_view text);
int parseNote(std::string_view token);  // octave * 12 + pitch class; -1 = hold, -2 = silence
std::vector<std::vector<int>> parseMelody(std::string_view text);  // bars of eight tokens

// Pulse: kick on every beat. HalfTime: snare on the third beat. Backbeat: snare on two and four
// with sixteenth hats. Break: a broken beat with ghost notes. Four: four to the floor, open off-beat hats.
enum class Drums : uint8_t { None, Pulse, HalfTime, Backbeat, Break, Four };
enum class BassLine : uint8_t { None, Long, Pulse8, Drive };
enum class Arp : uint8_t { None, Up16, Eighths, Bells };
enum class Ending : uint8_t { None, Fill, Toms, Build, Tail };

// A stretch of harmony, one chord per bar, with the melody the lead may play over it (as many
// bars as chords, or none).
struct Section {
    const char* chords = "";
    const char* melody = nullptr;
};

// What one order plays. Bars follow the section from `bar` on (wrapping at its end); an order of
// a part bar continues the section at the next whole bar.
struct OrderPlan {
    int8_t section = 0;
    int8_t bar = -1;           // first bar of the section; -1 = where the previous order stopped
    Drums drums = Drums::None;
    BassLine bass = BassLine::None;
    uint8_t pad = 0;           // chord pad volume, 0 = none
    Arp arp = Arp::None;
    bool melody = false;       // the lead plays the section's melody
    bool echo = false;         // a quieter copy of the lead a dotted eighth later
    bool crash = false;        // a cymbal on the first beat
    bool stab = false;         // a chord stab on the first beat
    Ending ending = Ending::None;
};

struct TuneSheet {
    const char* title = "";
    std::span<const int32_t> targetsMs;  // order count + 1 entries
    int baseBpm = 120;
    std::span<const OrderPlan> orders;
    std::span<const Section> sections;
    synth::Tone tone = synth::Tone::Warm;
    uint8_t vibrato = 0x62;  // the lead's vibrato on held notes: speed x, depth y
};

// The channels of both tunes.
enum Channel : int { Kick, Snare, Hats, BassCh, PadCh, Fx, ArpCh, Lead };

Song composeTune(const TuneSheet& sheet);

}  // namespace pack::music
