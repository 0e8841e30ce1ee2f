// The GDM 1.0 music module as the pack builder writes it: a small in-memory song model and a
// writer that lays it out byte for byte. Little-endian throughout; counts are stored minus one.
// The writer produces the subset that libopenmpt and libxmp read alike: original format S3M,
// channels contiguous from 0, 8-bit unsigned mono samples, at most one effect plus set-volume
// per cell, patterns of up to 64 rows ended early by a break to row 0, speed, tempo and global
// volume in free effect slots.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pack::music {

using Bytes = std::vector<uint8_t>;

// A violated writer rule (bad count, range or slot): a fault in the composer, never in input.
struct GdmError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// GDM effect numbers the composer uses (parameters as the tracker effects define them).
namespace fx {
inline constexpr uint8_t None = 0x00;
inline constexpr uint8_t PortaUp = 0x01;
inline constexpr uint8_t PortaDown = 0x02;
inline constexpr uint8_t TonePorta = 0x03;
inline constexpr uint8_t Vibrato = 0x04;
inline constexpr uint8_t SampleOffset = 0x09;  // start xx * 256 frames into the sample
inline constexpr uint8_t VolumeSlide = 0x0A;  // x0 up by x per tick, 0y down by y per tick
inline constexpr uint8_t PatternBreak = 0x0D;
inline constexpr uint8_t Extended = 0x0E;     // ECy note cut at tick y, EDy note delay y ticks
inline constexpr uint8_t SetSpeed = 0x0F;     // ticks per row
inline constexpr uint8_t Arpeggio = 0x10;     // xy: the note, +x and +y semitones, one per tick
inline constexpr uint8_t Retrigger = 0x12;    // xy: the note again every y ticks, volume changed by code x
inline constexpr uint8_t GlobalVolume = 0x13; // the whole song's volume, 0..64
inline constexpr uint8_t SetTempo = 0x1F;     // BPM 32..255
inline constexpr uint8_t SetVolume = 0x0C;    // written by the writer from Cell::volume only
}  // namespace fx

// One sample: 8-bit unsigned PCM (0x80 = silence), played at c4Rate Hz for note C-4.
struct Sample {
    std::string name;                   // up to 32 characters
    std::vector<uint8_t> data;          // unsigned 8-bit frames
    std::optional<uint32_t> loopStart;  // loops from here to the end of the data when set
    uint16_t c4Rate = 8363;
    uint8_t volume = 64;                // default volume 0..64
};

// Note numbers: octave * 12 + semitone, octave 0..7 (C-4 = 48).
inline constexpr int noteC4 = 48;

struct Cell {
    int8_t note = -1;        // -1 = none, else 0..95
    uint8_t sample = 0;      // 1-based sample number, 0 = none (required with a note)
    int8_t volume = -1;      // -1 = none, else 0..64 (set-volume)
    uint8_t effect = fx::None;
    uint8_t param = 0;

    bool empty() const { return note < 0 && sample == 0 && volume < 0 && effect == fx::None; }
};

inline constexpr int ChannelCount = 8;
inline constexpr int MaxRows = 64;

struct Pattern {
    int rowCount = MaxRows;  // 1..64; fewer than 64 rows end in a break to row 0 on the last row
    std::optional<uint8_t> speed;  // set at row 0 when given
    std::optional<uint8_t> tempo;  // set at row 0 when given (on another channel than the speed)
    std::optional<uint8_t> globalVolume;  // set at row 0 when given, 0..64
    std::vector<std::pair<uint8_t, uint8_t>> speedAt;  // (row, speed): later speed changes
    std::vector<std::array<Cell, ChannelCount>> rows = std::vector<std::array<Cell, ChannelCount>>(MaxRows);
};

struct Song {
    std::string title;     // up to 32 characters
    std::string musician;  // up to 32 characters
    uint8_t masterVolume = 64;  // 0..64
    uint8_t speed = 6;
    uint8_t tempo = 125;
    std::array<uint8_t, ChannelCount> pans{8, 8, 8, 8, 8, 8, 8, 8};  // 0 left .. 15 right, 16 surround
    std::vector<Sample> samples;   // 1..255
    std::vector<Pattern> patterns; // 1..256
    std::vector<uint8_t> orders;   // 1..256 pattern numbers
};

// The GDM image of the song. Throws GdmError when the song breaks a rule above.
Bytes writeGdm(const Song& song);

// Header layout the programs and tests rely on.
inline constexpr size_t HeaderSize = 157;
inline constexpr size_t PanMapOffset = 81;
inline constexpr size_t PanMapSize = 32;

}  // namespace pack::music
