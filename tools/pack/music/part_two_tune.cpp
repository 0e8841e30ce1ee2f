// Part two's tune: A major, about 132 beats per minute, breakbeats and bright strings. It drives
// through the plane and road scenes, stutters in short chord stabs while the skull plays back,
// and ends on a long A major chord over the credits.
#include "tools/pack/music/arranger.h"
#include "tools/pack/music/tunes.h"
#include "tools/pack/registry.h"

namespace pack::music {
namespace {

// When each order starts (ms), as the scenes need it, and the earliest end of the song.
constexpr auto Targets = resolveTargets(std::array<int32_t, 43>{
    0,                                 // fade-out of part one's picture
    5100, 11800, 18500, 25100,         // plane phases 1-4
    Between, Between, Between,
    39200, Between, Between, Between,  // road
    52500, Between,                    // car flight
    65900, Between,                    // ring zoom
    77200, Between,                    // woman
    87200, Between, Between, Between,  // the skull waits; short orders
    90500, 92200, 95600, 98900,        // skull playbacks 1, 2, 3 and 4, 5
    105800, Between, Between, Between, // playback 6
    118400, Between, Between, Between, // voxel sea
    127300, Between, Between,          // twin rings
    137300, Between, Between,          // both rings
    144000,                            // face warp credits
    154100,                            // closing picture
    159500,                            // end: held without music, then the pause
});

enum : int8_t { Chorus, Lift, Bridge, Glow, Close, Stabs };
constexpr Section Sections[] = {
    {"A E F#m D A E F#m D",
     "E5 - A5 - B5 - C#6 - | B5 - - - G#5 - E5 - | A5 - - - C#6 - B5 A5 | F#5 - - - - - - - |"
     "E5 - A5 - B5 - C#6 E6 | D6 - C#6 - B5 - G#5 - | A5 - B5 - C#6 - A5 - | B5 - - - - - - -"},
    {"D E C#m F#m D E A A",
     "F#5 - A5 - D6 - C#6 - | B5 - - - E5 - G#5 - | C#6 - B5 - G#5 - E5 - | F#5 - - - - - . . |"
     "A5 - F#5 - A5 - D6 - | E6 - D6 - C#6 - B5 - | C#6 - - - - - - - | - - - - E5 - A5 -"},
    {"F#m D A E",
     "C#6 . C#6 . B5 - A5 - | F#5 - A5 - B5 - A5 - | E5 - - - C#5 - E5 - | G#5 - - - B5 - - -"},
    {"A D F#m E", nullptr},
    {"A", "A5 - - - - - - -"},
    {"F#m D E E A F#m D A E", nullptr},
};

using D = Drums;
using B = BassLine;
using E = Ending;
constexpr OrderPlan Orders[] = {
    // section, bar, drums, bass, pad, arp, melody, echo, crash, stab, ending
    {Glow, 0, D::None, B::None, 30, Arp::Up16, false, false, false, false, E::Build},  // 0
    {Chorus, 0, D::Break, B::Pulse8, 26, Arp::Up16, false, false, true, false, E::Fill},  // 1 plane
    {Chorus, 0, D::Break, B::Drive, 24, Arp::Eighths, true, true, true, false, E::Toms},  // 2
    {Chorus, -1, D::Break, B::Drive, 24, Arp::Eighths, true, true, false, false, E::Fill},  // 3
    {Bridge, 0, D::Four, B::Pulse8, 26, Arp::Up16, true, false, true},                 // 4
    {Bridge, -1, D::Four, B::Pulse8, 26, Arp::Up16, true},                             // 5
    {Bridge, -1, D::Four, B::Pulse8, 26, Arp::Up16, true, true},                       // 6
    {Bridge, -1, D::Four, B::Pulse8, 26, Arp::Up16, true, true, false, false, E::Build},  // 7
    {Lift, 0, D::Break, B::Drive, 26, Arp::Up16, true, true, true},                    // 8 road
    {Lift, -1, D::Break, B::Drive, 26, Arp::Up16, true, true},                         // 9
    {Lift, -1, D::Break, B::Drive, 26, Arp::Up16, true, true},                         // 10
    {Lift, -1, D::Break, B::Drive, 26, Arp::Up16, true, true, false, false, E::Fill},  // 11
    {Chorus, 0, D::Four, B::Pulse8, 28, Arp::Up16, true, true, true},                  // 12 car flight
    {Chorus, -1, D::Four, B::Pulse8, 28, Arp::Up16, true, true, false, false, E::Build},  // 13
    {Glow, 0, D::None, B::Long, 34, Arp::Bells, false, false, true},                   // 14 ring zoom
    {Glow, -1, D::Pulse, B::Long, 34, Arp::Bells, false, false, false, false, E::Build},  // 15
    {Lift, 0, D::Break, B::Drive, 26, Arp::Up16, true, true, true},                    // 16 woman
    {Lift, -1, D::Break, B::Drive, 26, Arp::Up16, true, true, false, false, E::Fill},  // 17
    {Stabs, 0, D::None, B::Long, 0, Arp::None, false, false, true, true, E::Fill},     // 18 skull waits
    {Stabs, 1, D::None, B::Long, 0, Arp::None, false, false, false, true, E::Fill},    // 19
    {Stabs, 2, D::None, B::Long, 0, Arp::None, false, false, false, true, E::Fill},    // 20
    {Stabs, 3, D::None, B::Long, 0, Arp::None, false, false, false, true, E::Toms},    // 21
    {Stabs, 4, D::Four, B::Pulse8, 0, Arp::None, false, false, true, true},            // 22 playback 1
    {Stabs, 5, D::Break, B::Drive, 0, Arp::Up16, false, false, false, true},           // 23
    {Stabs, 7, D::Break, B::Drive, 0, Arp::Up16, false, false, false, true, E::Fill},  // 24
    {Bridge, 0, D::Break, B::Drive, 26, Arp::Up16, true, true, true, false, E::Build},  // 25
    {Chorus, 0, D::Four, B::Pulse8, 26, Arp::Up16, true, true, true},                  // 26 playback 6
    {Chorus, -1, D::Four, B::Pulse8, 26, Arp::Up16, true, true},                       // 27
    {Chorus, -1, D::Four, B::Pulse8, 26, Arp::Up16, true, true},                       // 28
    {Chorus, -1, D::Four, B::Pulse8, 26, Arp::Up16, true, true, false, false, E::Fill},  // 29
    {Lift, 0, D::Four, B::Pulse8, 0, Arp::Eighths, true, true, true},                  // 30 voxel sea
    {Lift, -1, D::Four, B::Pulse8, 0, Arp::Eighths, true, true},                       // 31
    {Lift, -1, D::Four, B::Pulse8, 20, Arp::Up16, true, true},                         // 32
    {Lift, -1, D::Four, B::Pulse8, 24, Arp::Up16, true, true, false, false, E::Build},  // 33
    {Chorus, 0, D::Break, B::Drive, 28, Arp::Up16, true, true, true},                  // 34 twin rings
    {Chorus, -1, D::Break, B::Drive, 28, Arp::Up16, true, true},                       // 35
    {Chorus, -1, D::Break, B::Drive, 28, Arp::Up16, true, true, false, false, E::Fill},  // 36
    {Lift, 4, D::Four, B::Drive, 28, Arp::Up16, true, true, true},                     // 37 both rings
    {Lift, -1, D::Four, B::Drive, 28, Arp::Up16, true, true},                          // 38
    {Lift, -1, D::Four, B::Drive, 28, Arp::Up16, true, true, false, false, E::Build},  // 39
    {Lift, 0, D::HalfTime, B::Long, 30, Arp::Bells, true, true, true, false, E::Fill},  // 40 credits
    {Close, 0, D::HalfTime, B::Long, 36, Arp::Bells, true, false, true, false, E::Tail},  // 41
};
static_assert(std::size(Orders) + 1 == Targets.size());

}  // namespace

std::span<const int32_t> partTwoTargetsMs() { return Targets; }

Song composePartTwo() {
    TuneSheet sheet;
    sheet.title = "Kalmora - part two";
    sheet.targetsMs = Targets;
    sheet.baseBpm = 132;
    sheet.orders = Orders;
    sheet.sections = Sections;
    sheet.tone = synth::Tone::Bright;
    sheet.vibrato = 0x61;  // about 5 Hz, narrow
    return composeTune(sheet);
}

Bytes makePartTwoModule() { return writeGdm(composePartTwo()); }

KALMORA_PACK_MODULE(pack::PackId::PartTwo, makePartTwoModule);

}  // namespace pack::music
