// The composer's machinery shared by both tunes: the chord and melody notation and the arranger
// that turns a sheet of order plans into the patterns of a Song.
//
// Music is written on one grid of sixteenth-note steps for the whole song (see planner.h): bars
// run on across orders, so drums, chords and melody continue where the previous order stopped.
// Orders of a section with up to four bars per order get one row per sixteenth at speed 6; longer
// ones one row per eighth at speed 12, where off-beat sixteenths become note delays, hat
// retriggers and the arpeggio effect.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tools/pack/music/gdm.h"
#include "tools/pack/music/planner.h"
#include "tools/pack/music/synth.h"

namespace pack::music {

// Notation. A chord is written "Dm", "Bb", "F#m", "A". A melody bar is eight eighth-note tokens or
// sixteen sixteenth-note tokens: a note ("A4", "C#5", "Bb4"), the same with "~" in front to glide
// into it from the note before ("~C6"), "-" to hold the note before, "." for silence; bars end with "|".
struct Chord {
    int root = 0;  // pitch class, 0 = C
    bool minor = false;
    bool operator==(const Chord&) const = default;
};
inline constexpr int Hold = -1, Rest = -2;
inline constexpr int Glide = 0x80;  // added to a note that glides in from the one before
std::vector<Chord> parseChords(std::string_view text);
int parseNote(std::string_view token);  // octave * 12 + pitch class (+ Glide), or Hold, Rest
using MelodyBar = std::array<int, StepsPerBar>;
std::vector<MelodyBar> parseMelody(std::string_view text);  // bars of sixteen steps

// The lowest note and the inversion of each chord's pad voicing: each chord takes the voicing whose
// notes move least from the previous one's, within the pads' range (the first starts near A3).
struct Voicing {
    int lowest = 0;     // note number of the lowest voice
    int inversion = 0;  // 0 root position, 1 first, 2 second inversion
    std::array<int, 4> notes{};
};
Voicing nearestVoicing(const Chord& chord, const Voicing* previous);
// Chord tones upward from the root: index 0 root, 1 third, 2 fifth, then the same an octave higher.
int chordTone(const Chord& chord, int index);

// Pulse: kick on every beat. HalfTime: snare on the third beat. Backbeat: snare on two and four
// with sixteenth hats. Break: a broken beat with ghost notes. Four: four to the floor, open off-beat hats.
enum class Drums : uint8_t { None, Pulse, HalfTime, Backbeat, Break, Four };
enum class BassLine : uint8_t { None, Long, Pulse8, Drive, Octaves };
// Up16: plucked sixteenths up and down the chord. Eighths: plucked eighths. Bells: three bell
// notes a bar. Chip: a held square note with the tracker's arpeggio effect, a chord in one voice.
enum class Arp : uint8_t { None, Up16, Eighths, Bells, Chip };
// How the order hands over to the next. Fill: a snare run. Toms: a falling tom run. Build: a
// riser and a snare roll that speeds up. Roll: a retriggered snare roll. Drop: everything but the
// pad stops for the last beat. Slide: the bass slides down under toms. Tail: the song's end, a
// held chord that fades out.
enum class Ending : uint8_t { None, Fill, Toms, Build, Roll, Drop, Slide, Tail };

// The second voice: silent, the passage's counter-melody, or a quiet echo of the lead a dotted
// eighth later on the other side.
enum class Second : uint8_t { None, Counter, Echo };

// A stretch of harmony, one chord per bar, with the melody and the counter-melody that may play
// over it (each as many bars as chords, or none). Its phrases are `phrase` bars long (0: the whole
// passage is one phrase); the last bar of each phrase is a cadence, where a section may end.
struct Passage {
    const char* chords = "";
    const char* melody = nullptr;
    const char* counter = nullptr;
    uint8_t phrase = 0;
};

// What an order is in the tune's form. The levels go with the roles: a chorus stands 2-3 LU above
// the verses, a breakdown at least 4 LU below them, and a build leads into something louder.
enum class Role : uint8_t { Intro, Verse, Chorus, Breakdown, Build, Bridge, Outro };

// What one order plays. Bars follow the passage from `bar` on (wrapping at its end); -1 goes on
// from where the previous order stopped.
struct OrderPlan {
    Role role = Role::Verse;
    int8_t passage = 0;
    int8_t bar = -1;
    uint8_t level = 64;        // the song's global volume while the order plays, 0..64
    int8_t transpose = 0;      // semitones added to the passage's chords and lines (a key lift)
    uint8_t share = 1;         // the order's share of its section's bars, against its neighbours'
    Drums drums = Drums::None;
    BassLine bass = BassLine::None;
    uint8_t pad = 0;           // chord pad volume, 0 = none
    Arp arp = Arp::None;
    bool melody = false;       // the lead plays the passage's melody
    Second second = Second::None;
    bool crash = false;        // a cymbal on the first beat
    bool swell = false;        // the pad rises from a quarter of its volume over the first bar
    bool stab = false;         // a chord stab on the first beat
    Ending ending = Ending::None;
};

struct TuneSheet {
    const char* title = "";
    std::span<const int32_t> targetsMs;  // order count + 1 entries (see planner.h)
    int baseBpm = 120;
    std::span<const OrderPlan> orders;
    std::span<const Passage> passages;
    synth::Tone tone = synth::Tone::Warm;
    uint8_t vibrato = 0x62;  // the lead's vibrato on held notes: speed x, depth y
    // The mix: every volume written on a channel, in percent (capped at the full volume, 64).
    std::array<uint16_t, ChannelCount> mixPercent{100, 100, 100, 100, 100, 100, 100, 100};
};

// The channels of both tunes, and where each sits between left (0) and right (15). Kick and bass
// take the two middle positions (the player has no exact centre: 7 and 8 are each about 1 dB to a
// side), one to each side; the rest spread out in pairs.
enum Channel : int { Kick, Snare, Hats, BassCh, PadCh, SecondCh, ArpCh, Lead };
inline constexpr std::array<uint8_t, ChannelCount> ChannelPans{8, 6, 10, 7, 4, 14, 12, 2};

// The sheet's order timing: planOrders with the orders' shares.
std::vector<OrderTiming> planTune(const TuneSheet& sheet);
Song composeTune(const TuneSheet& sheet);

// What a listener hears of the passages, order by order: the passage bar under each bar that
// starts in the order (its fill bar aside).
struct OrderScore {
    int passage = 0;
    std::vector<int> bars;
};
std::vector<OrderScore> scoreTune(const TuneSheet& sheet);

}  // namespace pack::music
