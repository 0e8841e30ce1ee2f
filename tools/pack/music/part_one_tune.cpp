// Part one's tune: D minor, 84 beats per minute, half-time and backbeat drums under broad pads.
// An ambient opening grows under the scroller with bells hinting at the hook; the hook itself
// ("D - A D E F - E") arrives with the cloud flight, returns for the goblet and carries the finale.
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

enum : int8_t { Main, Lament, Dark, Opening, Close };
constexpr Passage Passages[] = {
    {"Dm Bb F C Dm Bb Gm A",
     "D5 - A4 D5 E5 F5 - E5 | D5 - - - . . F5 G5 | A5 - G5 F5 - E5 F5 - | E5 - - - . C5 D5 E5 |"
     "D5 - A4 D5 E5 F5 - E5 | D5 - - - F5 - ~G5 - | Bb5 - A5 G5 - F5 G5 - | A5 - - - E5 - C#5 -",
     ". . . . A4 - - - | F4 - - - D4 - F4 - | C5 - - - A4 - - - | G4 - - - E4 - G4 - |"
     "F4 - - - A4 - - - | D5 - - - Bb4 - - - | D5 - - - Bb4 - D5 - | C#5 - - - E5 - - -"},
    {"Dm C Bb A Dm C Bb A",
     "D6 - C6 - A5 - - - | G5 - - - E5 - - - | F5 - G5 - A5 - D5 - | E5 - - - C#5 - - - |"
     "F5 - A5 - D6 - E6 - | F6 - E6 - C6 - - - | D6 - - - Bb5 - A5 - | A5 - - - - - - -",
     "F4 - - - A4 - - - | E4 - - - G4 - - - | D4 - - - F4 - - - | C#4 - - - E4 - A4 - |"
     "A4 - - - F4 - - - | G4 - - - E4 - C5 - | Bb4 - - - D5 - - - | C#5 - - - E4 - - -"},
    {"Gm Eb Bb A Gm Eb Bb A",
     "G5 - - - Bb5 - D6 - | Eb6 - - - D6 - Bb5 - | D6 - - - F5 - Bb5 - | A5 - - - E5 - C#5 - |"
     "Bb5 - A5 - G5 - D5 - | Eb5 - - - G5 - Bb5 - | F5 - - - D6 - C6 - | C#6 - - - - - - -",
     ". . . . D5 - - - | G4 - - - Bb4 - - - | F4 - - - D5 - - - | E4 - - - A4 - - - |"
     "D5 - - - Bb4 - - - | G4 - - - Eb5 - - - | D5 - - - F4 - - - | E4 - - - A4 - - -"},
    {"Dm Bb Gm A", nullptr, nullptr},
    {"Dm", "D5 - - - - - - -", nullptr},
};

using D = Drums;
using B = BassLine;
using E = Ending;
using S = Second;
constexpr Arp NoArp = Arp::None;
// passage, bar, drums, bass, pad, arp, melody, second voice, crash, swell, stab, ending
constexpr OrderPlan Orders[] = {
    {Opening, 0, D::None, B::None, 28, NoArp, false, S::None, false, true},  // 0 the scroller
    {Opening, -1, D::None, B::None, 28, Arp::Bells},  // 1
    {Opening, -1, D::None, B::Long, 30, Arp::Bells},  // 2
    {Opening, -1, D::None, B::Long, 30, Arp::Eighths},  // 3
    {Opening, -1, D::Pulse, B::Long, 30, Arp::Up16},  // 4
    {Opening, -1, D::Pulse, B::Pulse8, 30, Arp::Up16, false, S::None, false, false, false, E::Build},  // 5
    {Main, 0, D::HalfTime, B::Pulse8, 26, Arp::Eighths, true, S::Counter, true},  // 6 cloud flight
    {Main, -1, D::HalfTime, B::Pulse8, 26, Arp::Eighths, true, S::Counter, false, false, false, E::Toms},  // 7
    {Opening, 3, D::HalfTime, B::Long, 30, NoArp, false, S::None, false, false, false, E::Roll},  // 8 vivid
    {Lament, 0, D::None, B::None, 32, Arp::Bells, false, S::None, true, true, false, E::Build},  // 9 marble
    {Lament, 0, D::Backbeat, B::Drive, 24, Arp::Up16, false, S::None, true},  // 10 donuts
    {Lament, -1, D::Backbeat, B::Drive, 24, Arp::Up16, false, S::None, false, false, false, E::Slide},  // 11
    {Lament, 0, D::Backbeat, B::Drive, 24, Arp::Up16, true, S::Counter, true},  // 12 rings and cube
    {Lament, -1, D::Backbeat, B::Drive, 24, Arp::Up16, true, S::Counter, false, false, false, E::Build},  // 13
    {Dark, 0, D::HalfTime, B::Long, 30, Arp::Bells, true, S::Echo, true, true},  // 14 man
    {Dark, -1, D::HalfTime, B::Long, 30, Arp::Bells, true, S::Echo, false, false, false, E::Toms},  // 15
    {Main, 0, D::Backbeat, B::Pulse8, 26, Arp::Up16, true, S::Counter, true},  // 16 goblet morph
    {Main, -1, D::Backbeat, B::Pulse8, 26, Arp::Up16, true, S::Counter},  // 17
    {Main, -1, D::Break, B::Octaves, 26, Arp::Chip, true, S::Counter},  // 18
    {Main, -1, D::Backbeat, B::Pulse8, 26, Arp::Up16, true, S::Counter, false, false, false, E::Build},  // 19
    {Dark, 0, D::None, B::Long, 34, Arp::Bells, false, S::None, true, true},  // 20 sculpture
    {Dark, -1, D::Pulse, B::Long, 34, Arp::Eighths, false, S::None, false, false, false, E::Roll},  // 21
    {Lament, 0, D::HalfTime, B::Drive, 26, Arp::Chip, true, S::Echo, true},  // 22 crystal balls
    {Lament, -1, D::HalfTime, B::Drive, 26, Arp::Eighths, true, S::Echo, false, false, false, E::Drop},  // 23
    {Main, 0, D::Backbeat, B::Pulse8, 28, Arp::Up16, true, S::Counter, true},  // 24 helicopter
    {Dark, 0, D::Backbeat, B::Drive, 28, Arp::Up16, true, S::Counter, true},  // 25
    {Lament, 0, D::Break, B::Drive, 26, Arp::Up16, true, S::Counter, true, false, false, E::Fill},  // 26
    {Main, 0, D::Backbeat, B::Octaves, 28, Arp::Up16, true, S::Counter, true, false, false, E::Build},  // 27
    {Close, 0, D::HalfTime, B::Long, 36, Arp::Bells, true, S::None, true, false, false, E::Tail},  // 28 textured rings
};
static_assert(std::size(Orders) + 1 == std::size(Targets));

TuneSheet sheet() {
    TuneSheet s;
    s.title = "Kalmora - part one";
    s.targetsMs = Targets;
    s.baseBpm = BaseBpm;
    s.orders = Orders;
    s.passages = Passages;
    s.tone = synth::Tone::Warm;
    s.vibrato = 0x62;  // about 4 Hz, narrow
    return s;
}

}  // namespace

std::span<const int32_t> partOneTargetsMs() { return Targets; }
std::vector<OrderTiming> planPartOne() { return planOrders(Targets, BaseBpm); }
Song composePartOne() { return composeTune(sheet()); }
Bytes makePartOneModule() { return writeGdm(composePartOne()); }

KALMORA_PACK_MODULE(pack::PackId::PartOne, makePartOneModule);

}  // namespace pack::music
