// Part one's tune: D minor, 84 beats per minute, half-time and backbeat drums under broad pads.
// An ambient opening grows under the scroller and builds into the hook ("D - A D E F - E", four
// bars that close on A, then four that close on A again by way of E), which carries the cloud
// flight, the man, the sculpture and the helicopter. Verses sing the lament over a backbeat;
// breakdowns leave the pads and bells alone; the last chorus lifts a tone into E minor and the
// tune fades out there.
#include "tools/pack/music/arranger.h"
#include "tools/pack/music/tunes.h"
#include "tools/pack/registry.h"

namespace pack::music {
namespace {

// ---- Order targets: when each fixed order starts (ms from the start of the music: the opening's
// step 50), Between for the orders the planner places, and the earliest end. The fixed ones are
// the moments a silent run of the show ends each scene. Retune here.
constexpr int32_t Targets[] = {
    0, Between, Between, Between, Between, Between,  // 0 opening scroller
    34491, Between,                                  // 6 cloud flight
    53190,                                           // 8 vivid
    55503,                                           // 9 marble melt
    61307, Between,                                  // 10 donuts, rising rings
    72457, Between,                                  // 12 donuts, rings and cube
    85040, Between,                                  // 14 man, goblet path
    95056, Between, Between, Between,                // 16 goblet morph
    120389, Between,                                 // 20 sculpture
    132072, Between,                                 // 22 crystal balls
    143722, Between, Between, Between,               // 24 helicopter
    195565,                                          // 28 textured rings
    201500,                                          // end: the final picture and the wait
};
constexpr int BaseBpm = 84;

enum : int8_t { Hook, Opening, Lament, Dark, Close };
constexpr Passage Passages[] = {
    {"Dm Bb Gm A Dm Bb E A",
     "D5 - A4 D5 E5 F5 - E5 | D5 - - - . . F5 G5 | Bb5 - A5 G5 - F5 G5 - | A5 - - - E5 - C#5 - |"
     "D5 - A4 D5 E5 F5 - G5 | F5 - - - D5 - F5 G5 | G#5 - - - B5 - D6 - | C#6 - - - - - - -",
     ". . . . A4 - - - | F4 - - - D4 - F4 - | D5 - - - Bb4 - - - | C#5 - - - E4 - G4 - |"
     "F4 - - - A4 - - - | D5 - - - Bb4 - D5 - | B4 - - - G#4 - D5 - | C#5 - - - E5 - - -",
     4},
    {"Dm Bb Gm A", nullptr, nullptr, 4},
    {"Dm C Bb A Dm C Bb A",
     "D6 - C6 - A5 - - - | G5 - - - E5 - - - | F5 - G5 - A5 - D5 - | E5 - - - C#5 - - - |"
     "F5 - A5 - D6 - E6 - | F6 - E6 - C6 - - - | D6 - - - Bb5 - A5 - | A5 - - - - - - -",
     "F4 - - - A4 - - - | E4 - - - G4 - - - | D4 - - - F4 - - - | C#4 - - - E4 - A4 - |"
     "A4 - - - F4 - - - | G4 - - - E4 - C5 - | Bb4 - - - D5 - - - | C#5 - - - E4 - - -",
     4},
    {"Gm Eb Bb A Gm Eb Bb Gm A",
     "G5 - - - Bb5 - D6 - | Eb6 - - - D6 - Bb5 - | D6 - - - F5 - Bb5 - | A5 - - - E5 - C#5 - |"
     "Bb5 - A5 - G5 - D5 - | Eb5 - - - G5 - Bb5 - | F5 - - - D6 - C6 - | Bb5 - - - G5 - Bb5 - | C#6 - - - - - - -",
     ". . . . D5 - - - | G4 - - - Bb4 - - - | F4 - - - D5 - - - | E4 - - - A4 - - - |"
     "D5 - - - Bb4 - - - | G4 - - - Eb5 - - - | D5 - - - F4 - - - | D5 - - - Bb4 - - - | C#5 - - - E4 - - -",
     9},
    {"Dm", "D5 - - - - - - -", nullptr, 1},
};

using R = Role;
using D = Drums;
using B = BassLine;
using A = Arp;
using E = Ending;
using S = Second;
constexpr OrderPlan Orders[] = {
    // 0-5 the scroller: the pads alone, then bells, bass and the plucked arpeggio; drums and a build.
    {.role = R::Intro, .passage = Opening, .bar = 0, .level = 44, .pad = 62, .swell = true},
    {.role = R::Intro, .passage = Opening, .level = 44, .pad = 62, .arp = A::Bells},
    {.role = R::Intro, .passage = Opening, .level = 46, .bass = B::Long, .pad = 62, .arp = A::Bells},
    {.role = R::Intro, .passage = Opening, .level = 48, .bass = B::Long, .pad = 62, .arp = A::Eighths},
    {.role = R::Verse, .passage = Opening, .level = 52, .drums = D::Pulse, .bass = B::Pulse8, .pad = 62, .arp = A::Up16},
    {.role = R::Build, .passage = Opening, .level = 60, .drums = D::Pulse, .bass = B::Pulse8, .pad = 62, .arp = A::Up16,
     .ending = E::Build},
    // 6-7 cloud flight: the hook's first phrase, then its closing bars and a fill into the vivid.
    {.role = R::Chorus, .passage = Hook, .bar = 0, .share = 2, .drums = D::HalfTime, .bass = B::Pulse8, .pad = 58,
     .arp = A::Eighths, .melody = true, .second = S::Counter, .crash = true},
    {.role = R::Chorus, .passage = Hook, .bar = 6, .drums = D::HalfTime, .bass = B::Pulse8, .pad = 58, .arp = A::Eighths,
     .melody = true, .second = S::Counter, .ending = E::Toms},
    // 8-9 vivid and marble melt: a breakdown, the chord resolved and left to ring.
    {.role = R::Breakdown, .passage = Close, .bar = 0, .level = 47, .pad = 64, .arp = A::Bells},
    {.role = R::Breakdown, .passage = Lament, .bar = 2, .level = 47, .pad = 64, .arp = A::Bells, .second = S::Counter,
     .swell = true},
    // 10-13 donuts: the lament as a verse, then again with the counter-melody and a build.
    {.role = R::Verse, .passage = Lament, .bar = 0, .level = 51, .drums = D::Backbeat, .bass = B::Drive, .pad = 54,
     .arp = A::Up16, .melody = true, .crash = true},
    {.role = R::Verse, .passage = Lament, .level = 51, .drums = D::Backbeat, .bass = B::Drive, .pad = 54, .arp = A::Up16,
     .melody = true, .ending = E::Fill},
    {.role = R::Verse, .passage = Lament, .bar = 4, .level = 51, .drums = D::Backbeat, .bass = B::Drive, .pad = 54,
     .arp = A::Up16, .melody = true, .second = S::Counter, .crash = true},
    {.role = R::Build, .passage = Lament, .level = 49, .drums = D::Backbeat, .bass = B::Drive, .pad = 54, .arp = A::Up16,
     .melody = true, .second = S::Counter, .ending = E::Build},
    // 14-15 man: the hook's first two bars and its half close.
    {.role = R::Chorus, .passage = Hook, .bar = 0, .share = 2, .drums = D::Backbeat, .bass = B::Pulse8, .pad = 58,
     .arp = A::Up16, .melody = true, .second = S::Counter, .crash = true},
    {.role = R::Chorus, .passage = Hook, .bar = 3, .drums = D::Backbeat, .bass = B::Pulse8, .pad = 58, .arp = A::Up16,
     .melody = true, .second = S::Counter, .ending = E::Toms},
    // 16-19 goblet morph: the dark passage from a breakdown through two verses into a build.
    {.role = R::Breakdown, .passage = Dark, .bar = 0, .level = 47, .share = 3, .pad = 64, .arp = A::Bells, .swell = true},
    {.role = R::Verse, .passage = Dark, .level = 51, .drums = D::HalfTime, .bass = B::Long, .pad = 62, .arp = A::Eighths,
     .melody = true, .second = S::Echo, .crash = true},
    {.role = R::Verse, .passage = Dark, .level = 51, .drums = D::Backbeat, .bass = B::Drive, .pad = 60, .arp = A::Up16,
     .melody = true, .second = S::Echo},
    {.role = R::Build, .passage = Dark, .level = 49, .drums = D::Backbeat, .bass = B::Drive, .pad = 60, .arp = A::Up16,
     .melody = true, .second = S::Counter, .ending = E::Build},
    // 20-21 sculpture: the hook's second phrase, the second half on the broken beat.
    {.role = R::Chorus, .passage = Hook, .bar = 4, .drums = D::Backbeat, .bass = B::Pulse8, .pad = 58, .arp = A::Up16,
     .melody = true, .second = S::Counter, .crash = true},
    {.role = R::Chorus, .passage = Hook, .drums = D::Break, .bass = B::Octaves, .pad = 58, .arp = A::Chip,
     .melody = true, .second = S::Counter, .ending = E::Slide},
    // 22-23 crystal balls: a breakdown on the lament, then a build back in.
    {.role = R::Breakdown, .passage = Lament, .bar = 0, .level = 47, .pad = 62, .arp = A::Bells, .second = S::Counter,
     .crash = true},
    {.role = R::Build, .passage = Lament, .level = 51, .drums = D::Pulse, .bass = B::Pulse8, .pad = 62, .arp = A::Eighths,
     .melody = true, .ending = E::Build},
    // 24-27 helicopter: the hook, a breakdown, a build on the dark passage and the hook lifted a tone.
    {.role = R::Chorus, .passage = Hook, .bar = 0, .share = 4, .drums = D::Backbeat, .bass = B::Pulse8, .pad = 60,
     .arp = A::Up16, .melody = true, .second = S::Counter, .crash = true},
    {.role = R::Breakdown, .passage = Lament, .bar = 0, .level = 47, .share = 4, .pad = 64, .arp = A::Bells,
     .second = S::Counter, .crash = true, .swell = true},
    {.role = R::Build, .passage = Dark, .bar = 0, .level = 49, .share = 4, .drums = D::HalfTime, .bass = B::Long,
     .pad = 62, .arp = A::Eighths, .melody = true, .ending = E::Build},
    {.role = R::Chorus, .passage = Hook, .bar = 3, .transpose = 2, .share = 5, .drums = D::Break, .bass = B::Octaves,
     .pad = 60, .arp = A::Up16, .melody = true, .second = S::Echo, .crash = true, .ending = E::Toms},
    // 28 textured rings: the last chord in E minor, fading out with the final picture.
    {.role = R::Outro, .passage = Close, .bar = 0, .level = 60, .transpose = 2, .drums = D::HalfTime, .bass = B::Long,
     .pad = 64, .arp = A::Bells, .melody = true, .crash = true, .ending = E::Tail},
};
static_assert(std::size(Orders) + 1 == std::size(Targets));

constexpr TuneSheet Sheet{
    .title = "Kalmora - part one",
    .targetsMs = Targets,
    .baseBpm = BaseBpm,
    .orders = Orders,
    .passages = Passages,
    .tone = synth::Tone::Warm,
    .vibrato = 0x62,  // about 4 Hz, narrow
    // kick, snare, hats, bass, pad, second voice, arpeggio, lead
    .mixPercent = {115, 127, 115, 180, 88, 190, 130, 195},
};

}  // namespace

const TuneSheet& partOneSheet() { return Sheet; }
Bytes makePartOneModule() { return writeGdm(composeTune(Sheet)); }

KALMORA_PACK_MODULE(pack::PackId::PartOne, makePartOneModule);

}  // namespace pack::music
