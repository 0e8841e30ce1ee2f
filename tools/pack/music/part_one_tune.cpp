// Part one's tune: D minor, about 84 beats per minute, half-time and backbeat drums under broad pads.
// An ambient opening grows for six orders under the scroller, the main theme arrives with the
// cloud flight, and each scene change brings a fill or a build-up and a new section.
#include "tools/pack/music/arranger.h"
#include "tools/pack/music/tunes.h"
#include "tools/pack/registry.h"

namespace pack::music {
namespace {

// When each order starts (ms), as the scenes need it, and the earliest end of the song.
constexpr auto Targets = resolveTargets(std::array<int32_t, 30>{
    0, Between, Between, Between, Between, Between,  // opening scroller
    34500, Between,                                  // cloud flight
    53200,                                           // vivid
    55500,                                           // marble melt
    61300, Between,                                  // donuts, rising rings
    72500, Between,                                  // donuts, rings and cube
    85100, Between,                                  // man, goblet path
    95100, Between, Between, Between,                // goblet morph
    120400, Between,                                 // sculpture
    132100, Between,                                 // crystal balls
    143800, Between, Between, Between,               // helicopter
    195600,                                          // textured rings
    201500,                                          // end: the final picture and the wait
});

enum : int8_t { Main, Lament, Dark, Opening, Close };
constexpr Section Sections[] = {
    {"Dm Bb F C Dm Bb Gm A",
     "A4 - D5 - E5 - F5 - | F5 - - - - - E5 D5 | C5 - - - F5 - A5 - | G5 - - - - - - - |"
     "A5 - G5 - F5 - E5 - | F5 - - - D5 - - - | Bb5 - - - A5 - G5 - | A5 - - - E5 - C#5 -"},
    {"Dm C Bb A Dm C Bb A",
     "D6 - C6 - A5 - - - | G5 - - - E5 - - - | F5 - G5 - A5 - D5 - | E5 - - - C#5 - - - |"
     "F5 - A5 - D6 - E6 - | F6 - E6 - C6 - - - | D6 - - - Bb5 - A5 - | A5 - - - - - - -"},
    {"Gm Eb Bb A Gm Eb Bb A",
     "G5 - - - Bb5 - D6 - | Eb6 - - - D6 - Bb5 - | D6 - - - F5 - Bb5 - | A5 - - - E5 - C#5 - |"
     "Bb5 - A5 - G5 - D5 - | Eb5 - - - G5 - Bb5 - | F5 - - - D6 - C6 - | C#6 - - - - - - -"},
    {"Dm Bb Gm A", nullptr},
    {"Dm", "D5 - - - - - - -"},
};

using D = Drums;
using B = BassLine;
using E = Ending;
constexpr OrderPlan Orders[] = {
    // section, bar, drums, bass, pad, arp, melody, echo, crash, stab, ending
    {Opening, 0, D::None, B::None, 26, Arp::None},                                    // 0 the scroller
    {Opening, -1, D::None, B::None, 28, Arp::Bells},                                  // 1
    {Opening, -1, D::None, B::Long, 30, Arp::Bells},                                  // 2
    {Opening, -1, D::None, B::Long, 30, Arp::Eighths},                                // 3
    {Opening, -1, D::Pulse, B::Long, 30, Arp::Up16},                                  // 4
    {Opening, -1, D::Pulse, B::Pulse8, 30, Arp::Up16, false, false, false, false, E::Build},  // 5
    {Main, 0, D::HalfTime, B::Pulse8, 28, Arp::Eighths, true, true, true},            // 6 cloud flight
    {Main, -1, D::HalfTime, B::Pulse8, 28, Arp::Eighths, true, true, false, false, E::Fill},  // 7
    {Opening, 3, D::HalfTime, B::Long, 30, Arp::None, false, false, false, false, E::Toms},  // 8 vivid
    {Lament, 0, D::None, B::None, 32, Arp::Bells, false, false, true, false, E::Build},  // 9 marble
    {Lament, 0, D::Backbeat, B::Drive, 24, Arp::Up16, false, false, true},        // 10 donuts
    {Lament, -1, D::Backbeat, B::Drive, 24, Arp::Up16, false, false, false, false, E::Fill},  // 11
    {Lament, 0, D::Backbeat, B::Drive, 24, Arp::Up16, true, true, true},          // 12 rings and cube
    {Lament, -1, D::Backbeat, B::Drive, 24, Arp::Up16, true, true, false, false, E::Build},  // 13
    {Dark, 0, D::HalfTime, B::Long, 32, Arp::Bells, true, true, true},                // 14 man
    {Dark, -1, D::HalfTime, B::Long, 32, Arp::Bells, true, true, false, false, E::Fill},  // 15
    {Main, 0, D::Backbeat, B::Pulse8, 28, Arp::Up16, true, true, true},           // 16 goblet morph
    {Main, -1, D::Backbeat, B::Pulse8, 28, Arp::Up16, true, true},                // 17
    {Main, -1, D::Backbeat, B::Pulse8, 28, Arp::Up16, true, true},                // 18
    {Main, -1, D::Backbeat, B::Pulse8, 28, Arp::Up16, true, true, false, false, E::Build},  // 19
    {Dark, 0, D::None, B::Long, 34, Arp::Bells, false, false, true},                  // 20 sculpture
    {Dark, -1, D::Pulse, B::Long, 34, Arp::Eighths, false, false, false, false, E::Build},  // 21
    {Lament, 0, D::HalfTime, B::Drive, 26, Arp::Eighths, true, true, true},           // 22 crystal balls
    {Lament, -1, D::HalfTime, B::Drive, 26, Arp::Eighths, true, true, false, false, E::Toms},  // 23
    {Main, 0, D::Backbeat, B::Pulse8, 30, Arp::Up16, true, true, true},           // 24 helicopter
    {Dark, 0, D::Backbeat, B::Drive, 30, Arp::Up16, true, true, true},            // 25
    {Lament, 0, D::Backbeat, B::Drive, 28, Arp::Up16, true, true, true},          // 26
    {Main, 4, D::Backbeat, B::Pulse8, 30, Arp::Up16, true, true, true, false, E::Build},  // 27
    {Close, 0, D::HalfTime, B::Long, 36, Arp::Bells, true, false, true, false, E::Tail},  // 28 textured rings
};
static_assert(std::size(Orders) + 1 == Targets.size());

}  // namespace

std::span<const int32_t> partOneTargetsMs() { return Targets; }

Song composePartOne() {
    TuneSheet sheet;
    sheet.title = "Kalmora - part one";
    sheet.targetsMs = Targets;
    sheet.baseBpm = 84;
    sheet.orders = Orders;
    sheet.sections = Sections;
    sheet.tone = synth::Tone::Warm;
    sheet.vibrato = 0x82;  // about 4 Hz, a quarter tone either way
    return composeTune(sheet);
}

Bytes makePartOneModule() { return writeGdm(composePartOne()); }

KALMORA_PACK_MODULE(pack::PackId::PartOne, makePartOneModule);

}  // namespace pack::music
