// Part two's tune: A major, 144 beats per minute, breakbeats and bright strings. The plane flight
// opens on a verse that builds into the hook ("C# A E A B C#", a falling-and-rising figure over
// A E F#m D, eight bars that close on E); the hook comes back with the car, after the skull's
// stabs, with the twin rings and, lifted a tone into B major, with the credits. The ring zoom and
// the voxel sea are breakdowns; the tune ends on a long B major chord.
#include "tools/pack/music/arranger.h"
#include "tools/pack/music/tunes.h"
#include "tools/pack/registry.h"

namespace pack::music {
namespace {

// ---- Order targets: when each fixed order starts (ms from the start of the music: part two's
// sound start-up), Between for the orders the planner places, and the earliest end. The fixed ones
// are the moments a silent run of the show ends each scene. Retune here.
constexpr int32_t Targets[] = {
    0,                                    // 0 fade-out of part one's picture
    5096, 11780, 18446, 25113,            // 1-4 plane phases 1-4
    Between, Between, Between,
    39179, Between, Between, Between,     // 8 road
    52496, Between,                       // 12 car flight
    65830, Between,                       // 14 ring zoom
    77096, Between,                       // 16 woman
    87096, Between, Between, Between,     // 18 the skull waits; short orders
    90413, 92079,                         // 22, 23 skull playbacks 1, 2
    97079,                                // 24 the end of playback 4 (3 and 4 both wait for it)
    100413,                               // 25 playback 5
    107246, Between, Between, Between,    // 26 playback 6
    119822, Between, Between, Between,    // 30 voxel sea
    128672, Between, Between,             // 34 twin rings
    138672, Between, Between,             // 37 both rings
    145339,                               // 40 face warp credits
    155424,                               // 41 closing picture
    160200,                               // end: the 4 s hold before the closing text, and some
};
constexpr int BaseBpm = 144;

enum : int8_t { Hook, Verse, Lift, Glow, Dawn, Rise, Stabs, Close };
constexpr Passage Passages[] = {
    {"A E F#m D A E D E",
     "C#6 - A5 - E5 - A5 - B5 - C#6 - - - B5 A5 | B5 - - - G#5 - E5 - - - . . E5 - F#5 G#5 |"
     "A5 - - - C#6 - - - B5 - A5 - F#5 - E5 - | F#5 - - - - - - - . . A5 - B5 - C#6 - |"
     "C#6 - A5 - E5 - A5 - B5 - C#6 - - - E6 - | D6 - - - B5 - G#5 - E5 - - - G#5 - B5 - |"
     "A5 - - - F#5 - A5 - D6 - - - C#6 - B5 - | B5 - - - G#5 - A5 - B5 - - - - - . .",
     ". . . . E5 - C#5 - | B4 - - - G#4 - B4 - | C#5 - - - A4 - C#5 - | D5 - - - F#5 - E5 - |"
     "E5 - - - C#5 - E5 - | G#5 - - - E5 - B4 - | F#4 - - - A4 - D5 - | E5 - - - G#4 - B4 -",
     4},
    {"F#m D A E",
     "C#6 . C#6 . B5 - A5 - | F#5 - A5 - B5 - A5 - | E5 - - - C#5 - E5 - | G#5 - - - B5 - - -",
     "A4 - - - C#5 - - - | F#4 - - - A4 - - - | C#5 - - - A4 - - - | B4 - - - G#4 - - -", 4},
    {"D E C#m F#m D E F#m E",
     "F#5 - A5 - D6 - C#6 - | B5 - - - E5 - G#5 - | C#6 - B5 - G#5 - E5 - | F#5 - - - - - . . |"
     "A5 - F#5 - A5 - D6 - | E6 - D6 - C#6 - B5 - | C#6 - - - A5 - F#5 - | G#5 - - - B5 - - -",
     "A4 - - - F#4 - - - | G#4 - - - B4 - - - | E4 - - - G#4 - - - | A4 - - - C#5 - - - |"
     "D5 - - - A4 - - - | B4 - - - G#4 - - - | A4 - - - C#5 - - - | B4 - - - E4 - - -",
     4},
    {"F#m D A E D E", nullptr,
     "A4 - - - C#5 - - - | F#4 - - - A4 - - - | E4 - - - A4 - C#5 - | B4 - - - G#4 - - - |"
     "A4 - - - F#4 - - - | G#4 - - - B4 - - -",
     6},
    {"A D E", nullptr, nullptr, 3},
    {"D E C#m F#",
     "F#5 - A5 - D6 - C#6 - | B5 - - - E5 - G#5 - | C#6 - B5 - G#5 - E5 - | A#5 - - - C#6 - - -",
     "A4 - - - D5 - - - | G#4 - - - B4 - - - | E4 - - - G#4 - - - | F#4 - - - A#4 - - -", 4},
    {"F#m D E C#m A E", nullptr, nullptr, 1},  // one stab a bar (or half bar) for the skull
    {"A", "A5 - - - - - - -", nullptr, 1},
};

using R = Role;
using D = Drums;
using B = BassLine;
using A = Arp;
using E = Ending;
using S = Second;
constexpr OrderPlan Orders[] = {
    // 0 the fade: strings and the arpeggio rise into the plane flight.
    {.role = R::Intro, .passage = Dawn, .bar = 0, .level = 48, .pad = 62, .arp = A::Up16, .swell = true, .ending = E::Build},
    // 1-3 plane phases 1-3: the verse, first without the lead, then sung, then building.
    {.role = R::Verse, .passage = Verse, .bar = 0, .level = 51, .drums = D::Break, .bass = B::Drive, .pad = 54,
     .arp = A::Up16, .second = S::Counter, .crash = true},
    {.role = R::Verse, .passage = Verse, .bar = 0, .level = 51, .drums = D::Break, .bass = B::Drive, .pad = 54,
     .arp = A::Eighths, .melody = true, .crash = true},
    {.role = R::Build, .passage = Verse, .bar = 0, .level = 51, .drums = D::Break, .bass = B::Drive, .pad = 54,
     .arp = A::Chip, .melody = true, .second = S::Counter, .crash = true, .ending = E::Build},
    // 4-7 plane phase 4: the hook, all eight bars.
    {.role = R::Chorus, .passage = Hook, .bar = 0, .drums = D::Four, .bass = B::Octaves, .pad = 54, .arp = A::Up16,
     .melody = true, .second = S::Counter, .crash = true},
    {.role = R::Chorus, .passage = Hook, .drums = D::Four, .bass = B::Octaves, .pad = 54, .arp = A::Up16, .melody = true,
     .second = S::Counter},
    {.role = R::Chorus, .passage = Hook, .drums = D::Four, .bass = B::Octaves, .pad = 54, .arp = A::Chip, .melody = true,
     .second = S::Counter, .crash = true},
    {.role = R::Chorus, .passage = Hook, .drums = D::Four, .bass = B::Octaves, .pad = 54, .arp = A::Up16, .melody = true,
     .second = S::Counter, .ending = E::Toms},
    // 8-11 road: the lift as a verse, with the echo, into a build.
    {.role = R::Verse, .passage = Lift, .bar = 0, .level = 51, .drums = D::Break, .bass = B::Drive, .pad = 54,
     .arp = A::Up16, .melody = true, .second = S::Echo, .crash = true},
    {.role = R::Verse, .passage = Lift, .level = 51, .drums = D::Break, .bass = B::Drive, .pad = 54, .arp = A::Up16,
     .melody = true, .second = S::Echo},
    {.role = R::Verse, .passage = Lift, .level = 51, .drums = D::Break, .bass = B::Drive, .pad = 54, .arp = A::Chip,
     .melody = true, .second = S::Echo},
    {.role = R::Build, .passage = Lift, .level = 49, .drums = D::Break, .bass = B::Drive, .pad = 54, .arp = A::Up16,
     .melody = true, .second = S::Echo, .ending = E::Build},
    // 12-13 car flight: the hook again.
    {.role = R::Chorus, .passage = Hook, .bar = 0, .drums = D::Four, .bass = B::Pulse8, .pad = 58, .arp = A::Up16,
     .melody = true, .second = S::Counter, .crash = true},
    {.role = R::Chorus, .passage = Hook, .drums = D::Break, .bass = B::Octaves, .pad = 58, .arp = A::Up16,
     .melody = true, .second = S::Counter, .crash = true},
    // 14-15 ring zoom: a breakdown, strings and bells, a soft pulse at the end.
    {.role = R::Breakdown, .passage = Glow, .bar = 0, .level = 35, .pad = 64, .arp = A::Bells, .second = S::Counter,
     .crash = true, .swell = true},
    {.role = R::Breakdown, .passage = Glow, .level = 31, .drums = D::Pulse, .bass = B::Long, .pad = 64, .arp = A::Bells,
     .second = S::Counter, .ending = E::Roll},
    // 16-17 woman: the lift's second half as a verse, dropping out for the skull.
    {.role = R::Verse, .passage = Lift, .bar = 2, .level = 51, .drums = D::Break, .bass = B::Drive, .pad = 54,
     .arp = A::Up16, .melody = true, .second = S::Echo, .crash = true},
    {.role = R::Verse, .passage = Lift, .level = 51, .drums = D::Break, .bass = B::Drive, .pad = 54, .arp = A::Up16,
     .melody = true, .second = S::Echo, .ending = E::Drop},
    // 18-22 the skull waits and its first playback: chord stabs over the bass.
    {.role = R::Bridge, .passage = Stabs, .bar = 0, .level = 50, .bass = B::Long, .crash = true, .stab = true},
    {.role = R::Bridge, .passage = Stabs, .bar = 1, .level = 50, .bass = B::Long, .stab = true},
    {.role = R::Bridge, .passage = Stabs, .bar = 2, .level = 50, .bass = B::Long, .stab = true},
    {.role = R::Bridge, .passage = Stabs, .bar = 3, .level = 50, .drums = D::Pulse, .bass = B::Long, .stab = true},
    {.role = R::Bridge, .passage = Stabs, .bar = 4, .level = 54, .drums = D::Four, .bass = B::Pulse8, .crash = true,
     .stab = true, .ending = E::Toms},
    // 23-25 playbacks 2-5: the verse's close, a build, and the hook's second phrase.
    {.role = R::Verse, .passage = Verse, .bar = 1, .level = 51, .drums = D::Break, .bass = B::Drive, .pad = 54,
     .arp = A::Up16, .melody = true, .crash = true},
    {.role = R::Build, .passage = Lift, .bar = 6, .level = 51, .drums = D::Break, .bass = B::Drive, .pad = 54,
     .arp = A::Chip, .melody = true, .second = S::Echo, .ending = E::Build},
    {.role = R::Chorus, .passage = Hook, .bar = 4, .drums = D::Four, .bass = B::Octaves, .pad = 54, .arp = A::Up16,
     .melody = true, .second = S::Counter, .crash = true},
    // 26-29 playback 6: the lift as a verse, dropping out for the sea.
    {.role = R::Verse, .passage = Lift, .bar = 1, .level = 51, .drums = D::Four, .bass = B::Pulse8, .pad = 54,
     .arp = A::Up16, .melody = true, .second = S::Counter, .crash = true},
    {.role = R::Verse, .passage = Lift, .level = 51, .drums = D::Four, .bass = B::Pulse8, .pad = 54, .arp = A::Up16,
     .melody = true, .second = S::Counter},
    {.role = R::Verse, .passage = Lift, .level = 51, .drums = D::Break, .bass = B::Octaves, .pad = 54, .arp = A::Chip,
     .melody = true, .second = S::Counter},
    {.role = R::Verse, .passage = Lift, .level = 51, .drums = D::Four, .bass = B::Pulse8, .pad = 54, .arp = A::Up16,
     .melody = true, .second = S::Counter, .ending = E::Drop},
    // 30-33 voxel sea: a breakdown on the glow.
    {.role = R::Breakdown, .passage = Glow, .bar = 1, .level = 35, .pad = 64, .arp = A::Bells, .second = S::Counter,
     .crash = true, .swell = true},
    {.role = R::Breakdown, .passage = Glow, .level = 35, .bass = B::Long, .pad = 64, .arp = A::Bells, .second = S::Counter},
    {.role = R::Breakdown, .passage = Glow, .level = 35, .bass = B::Long, .pad = 64, .arp = A::Eighths, .second = S::Counter},
    {.role = R::Breakdown, .passage = Glow, .level = 31, .drums = D::Pulse, .bass = B::Long, .pad = 64, .arp = A::Eighths,
     .second = S::Counter},
    // 34-36 twin rings: the hook's opening and its close.
    {.role = R::Chorus, .passage = Hook, .bar = 0, .drums = D::Break, .bass = B::Drive, .pad = 58, .arp = A::Up16,
     .melody = true, .second = S::Counter, .crash = true},
    {.role = R::Chorus, .passage = Hook, .drums = D::Break, .bass = B::Drive, .pad = 58, .arp = A::Chip, .melody = true,
     .second = S::Counter},
    {.role = R::Chorus, .passage = Hook, .bar = 6, .drums = D::Four, .bass = B::Octaves, .pad = 58, .arp = A::Up16,
     .melody = true, .second = S::Counter, .crash = true},
    // 37-39 both rings: a rising verse that turns to F sharp and builds.
    {.role = R::Verse, .passage = Rise, .bar = 0, .level = 51, .drums = D::Four, .bass = B::Drive, .pad = 58,
     .arp = A::Up16, .melody = true, .second = S::Counter, .crash = true},
    {.role = R::Verse, .passage = Rise, .level = 51, .drums = D::Four, .bass = B::Drive, .pad = 58, .arp = A::Up16,
     .melody = true, .second = S::Counter},
    {.role = R::Build, .passage = Rise, .level = 46, .drums = D::Four, .bass = B::Drive, .pad = 58, .arp = A::Up16,
     .melody = true, .second = S::Counter, .ending = E::Build},
    // 40 credits: the hook lifted into B major, from its third bar.
    {.role = R::Chorus, .passage = Hook, .bar = 2, .transpose = 2, .drums = D::Break, .bass = B::Octaves, .pad = 60,
     .arp = A::Up16, .melody = true, .second = S::Echo, .crash = true},
    // 41 closing picture: the long B major chord.
    {.role = R::Outro, .passage = Close, .bar = 0, .level = 60, .transpose = 2, .drums = D::HalfTime, .bass = B::Long,
     .pad = 64, .arp = A::Bells, .melody = true, .crash = true, .ending = E::Tail},
};
static_assert(std::size(Orders) + 1 == std::size(Targets));

constexpr TuneSheet Sheet{
    .title = "Kalmora - part two",
    .targetsMs = Targets,
    .baseBpm = BaseBpm,
    .orders = Orders,
    .passages = Passages,
    .tone = synth::Tone::Bright,
    .vibrato = 0x61,  // about 5 Hz, narrow
    // kick, snare, hats, bass, pad, second voice, arpeggio, lead
    .mixPercent = {112, 123, 71, 175, 88, 185, 126, 210},
};

}  // namespace

const TuneSheet& partTwoSheet() { return Sheet; }
Bytes makePartTwoModule() { return writeGdm(composeTune(Sheet)); }

KALMORA_PACK_MODULE(pack::PackId::PartTwo, makePartTwoModule);

}  // namespace pack::music
