// Part two's tune: A major, 132 beats per minute, breakbeats and bright strings. The hook
// ("C# A E A B C#", a falling-and-rising figure over A E F#m D) opens the plane flight, comes back
// with the car, the twin rings and the credits; the skull's playbacks stutter in chord stabs, and
// the tune ends on a long A major chord.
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
constexpr int BaseBpm = 132;

enum : int8_t { Chorus, Lift, Bridge, Glow, Close, Stabs };
constexpr Passage Passages[] = {
    {"A E F#m D A E F#m D",
     "C#6 - A5 - E5 - A5 - B5 - C#6 - - - B5 A5 | B5 - - - G#5 - E5 - - - . . E5 - F#5 G#5 |"
     "A5 - - - C#6 - - - B5 - A5 - F#5 - E5 - | F#5 - - - - - - - . . A5 - B5 - C#6 - |"
     "C#6 - A5 - E5 - A5 - B5 - C#6 - - - E6 - | D6 - - - B5 - G#5 - E5 - - - G#5 - B5 - |"
     "C#6 - - - A5 - - - F#5 - A5 - C#6 - B5 - | B5 - - - ~A5 - - - - - - - . . . .",
     ". . . . E5 - C#5 - | B4 - - - G#4 - B4 - | C#5 - - - A4 - C#5 - | D5 - - - F#5 - E5 - |"
     "E5 - - - C#5 - E5 - | G#5 - - - E5 - B4 - | A4 - - - C#5 - F#5 - | F#5 - - - E5 - D5 -"},
    {"D E C#m F#m D E A A",
     "F#5 - A5 - D6 - C#6 - | B5 - - - E5 - G#5 - | C#6 - B5 - G#5 - E5 - | F#5 - - - - - . . |"
     "A5 - F#5 - A5 - D6 - | E6 - D6 - C#6 - B5 - | C#6 - - - - - - - | - - - - E5 - A5 -",
     "A4 - - - F#4 - - - | G#4 - - - B4 - - - | E4 - - - G#4 - - - | A4 - - - C#5 - - - |"
     "D5 - - - A4 - - - | B4 - - - G#4 - - - | A4 - - - E5 - - - | C#5 - - - - - . ."},
    {"F#m D A E",
     "C#6 . C#6 . B5 - A5 - | F#5 - A5 - B5 - A5 - | E5 - - - C#5 - E5 - | G#5 - - - B5 - - -",
     "A4 - - - C#5 - - - | F#4 - - - A4 - - - | C#5 - - - A4 - - - | B4 - - - G#4 - - -"},
    {"A D F#m E", nullptr, nullptr},
    {"A", "A5 - - - - - - -", nullptr},
    {"F#m D E E A F#m D A E", nullptr, nullptr},
};

using D = Drums;
using B = BassLine;
using E = Ending;
using S = Second;
constexpr Arp NoArp = Arp::None;
// passage, bar, drums, bass, pad, arp, melody, second voice, crash, swell, stab, ending
constexpr OrderPlan Orders[] = {
    {Glow, 0, D::None, B::None, 30, Arp::Up16, false, S::None, false, true, false, E::Build},  // 0
    {Chorus, 0, D::Break, B::Pulse8, 24, Arp::Up16, false, S::None, true, false, false, E::Fill},  // 1 plane
    {Chorus, 0, D::Break, B::Drive, 22, Arp::Eighths, true, S::Counter, true, false, false, E::Toms},  // 2
    {Chorus, -1, D::Break, B::Drive, 22, Arp::Chip, true, S::Counter, false, false, false, E::Roll},  // 3
    {Bridge, 0, D::Four, B::Octaves, 24, Arp::Up16, true, S::None, true},  // 4
    {Bridge, -1, D::Four, B::Octaves, 24, Arp::Up16, true},  // 5
    {Bridge, -1, D::Four, B::Octaves, 24, Arp::Up16, true, S::Counter},  // 6
    {Bridge, -1, D::Four, B::Octaves, 24, Arp::Up16, true, S::Counter, false, false, false, E::Build},  // 7
    {Lift, 0, D::Break, B::Drive, 24, Arp::Up16, true, S::Echo, true},  // 8 road
    {Lift, -1, D::Break, B::Drive, 24, Arp::Up16, true, S::Echo},  // 9
    {Lift, -1, D::Break, B::Drive, 24, Arp::Chip, true, S::Echo},  // 10
    {Lift, -1, D::Break, B::Drive, 24, Arp::Up16, true, S::Echo, false, false, false, E::Slide},  // 11
    {Chorus, 0, D::Four, B::Pulse8, 26, Arp::Up16, true, S::Counter, true},  // 12 car flight
    {Chorus, -1, D::Four, B::Pulse8, 26, Arp::Up16, true, S::Counter, false, false, false, E::Build},  // 13
    {Glow, 0, D::None, B::Long, 32, Arp::Bells, false, S::None, true, true},  // 14 ring zoom
    {Glow, -1, D::Pulse, B::Long, 32, Arp::Bells, false, S::None, false, false, false, E::Roll},  // 15
    {Lift, 0, D::Break, B::Drive, 24, Arp::Up16, true, S::Echo, true},  // 16 woman
    {Lift, -1, D::Break, B::Drive, 24, Arp::Up16, true, S::Echo, false, false, false, E::Drop},  // 17
    {Stabs, 0, D::None, B::Long, 0, NoArp, false, S::None, true, false, true},  // 18 skull waits
    {Stabs, 1, D::None, B::Long, 0, NoArp, false, S::None, false, false, true},  // 19
    {Stabs, 2, D::None, B::Long, 0, NoArp, false, S::None, false, false, true},  // 20
    {Stabs, 3, D::Pulse, B::Long, 0, NoArp, false, S::None, false, false, true, E::Fill},  // 21
    {Stabs, 4, D::Four, B::Pulse8, 0, NoArp, false, S::None, true, false, true, E::Toms},  // 22 playback 1
    {Stabs, 5, D::Break, B::Drive, 0, Arp::Up16, false, S::None, false, false, true, E::Roll},  // 23 playback 2
    {Stabs, 7, D::Break, B::Drive, 0, Arp::Chip, false, S::None, true, false, true, E::Fill},  // 24 playback 5
    {Bridge, 0, D::Break, B::Drive, 24, Arp::Up16, true, S::Counter, true, false, false, E::Build},  // 25
    {Chorus, 0, D::Four, B::Pulse8, 24, Arp::Up16, true, S::Counter, true},  // 26 playback 6
    {Chorus, -1, D::Four, B::Pulse8, 24, Arp::Up16, true, S::Counter},  // 27
    {Chorus, -1, D::Break, B::Octaves, 24, Arp::Chip, true, S::Counter},  // 28
    {Chorus, -1, D::Four, B::Pulse8, 24, Arp::Up16, true, S::Counter, false, false, false, E::Toms},  // 29
    {Lift, 0, D::Four, B::Pulse8, 0, Arp::Eighths, true, S::Echo, true},  // 30 voxel sea
    {Lift, -1, D::Four, B::Pulse8, 0, Arp::Eighths, true, S::Echo},  // 31
    {Lift, -1, D::Four, B::Pulse8, 20, Arp::Up16, true, S::Counter, false, true},  // 32
    {Lift, -1, D::Four, B::Pulse8, 24, Arp::Up16, true, S::Counter, false, false, false, E::Build},  // 33
    {Chorus, 0, D::Break, B::Drive, 26, Arp::Up16, true, S::Counter, true},  // 34 twin rings
    {Chorus, -1, D::Break, B::Drive, 26, Arp::Chip, true, S::Counter},  // 35
    {Chorus, -1, D::Break, B::Drive, 26, Arp::Up16, true, S::Counter, false, false, false, E::Slide},  // 36
    {Lift, 4, D::Four, B::Drive, 26, Arp::Up16, true, S::Counter, true},  // 37 both rings
    {Lift, -1, D::Four, B::Drive, 26, Arp::Up16, true, S::Counter},  // 38
    {Lift, -1, D::Four, B::Drive, 26, Arp::Up16, true, S::Counter, false, false, false, E::Build},  // 39
    {Chorus, 0, D::HalfTime, B::Long, 28, Arp::Bells, true, S::Counter, true, false, false, E::Fill},  // 40 credits
    {Close, 0, D::HalfTime, B::Long, 36, Arp::Bells, true, S::None, true, false, false, E::Tail},  // 41
};
static_assert(std::size(Orders) + 1 == std::size(Targets));

TuneSheet sheet() {
    TuneSheet s;
    s.title = "Kalmora - part two";
    s.targetsMs = Targets;
    s.baseBpm = BaseBpm;
    s.orders = Orders;
    s.passages = Passages;
    s.tone = synth::Tone::Bright;
    s.vibrato = 0x61;  // about 5 Hz, narrow
    return s;
}

}  // namespace

std::span<const int32_t> partTwoTargetsMs() { return Targets; }
std::vector<OrderTiming> planPartTwo() { return planOrders(Targets, BaseBpm); }
Song composePartTwo() { return composeTune(sheet()); }
Bytes makePartTwoModule() { return writeGdm(composePartTwo()); }

KALMORA_PACK_MODULE(pack::PackId::PartTwo, makePartTwoModule);

}  // namespace pack::music
