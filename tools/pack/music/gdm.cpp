/*
 * Serializes an in-memory song into a GDM image in one forward pass over a growing byte buffer.
 * The header goes out first with zeros where four section offsets belong, and each offset is
 * patched in once the buffer has reached its section: orders, sample headers, patterns, sample
 * data. Each pattern is encoded in a buffer of its own, where its cells are checked and the
 * pattern-wide settings become ordinary effects in free cells before any event is packed. A broken
 * rule throws GdmError, so the caller gets either a whole image or none.
 */
#include "tools/pack/music/gdm.h"

#include <cstdio>

namespace pack::music {
namespace {

void put8(Bytes& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
void put16(Bytes& out, uint32_t v) {
    put8(out, v & 0xFF);
    put8(out, (v >> 8) & 0xFF);
}
void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Overwrites four bytes already in the buffer, lowest byte first to match put32. The position must
// come from a placeholder written earlier, since nothing here grows the buffer or checks the
// range.
void patch32(Bytes& out, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + size_t(k)] = static_cast<uint8_t>(v >> (8 * k));
}
// Pads with zeros to exactly width bytes, which keeps all later fields at their fixed offsets.
// Text that fills the whole width gets no terminating zero.
void putText(Bytes& out, const std::string& text, size_t width, const char* what) {
    if (text.size() > width) throw GdmError(std::string(what) + " longer than " + std::to_string(width) + " characters: " + text);
    for (size_t k = 0; k < width; ++k) put8(out, k < text.size() ? uint8_t(text[k]) : 0);
}

std::string where(size_t pattern, int row, int channel) {
    return "pattern " + std::to_string(pattern) + " row " + std::to_string(row) + " channel " + std::to_string(channel);
}

// Rejects what the encoder could not write or would silently drop. It runs on the composer's cells
// only, before the writer adds its own effects.
void checkCell(const Cell& c, size_t sampleCount, const std::string& at) {
    if (c.note >= 96 || c.note < -1) throw GdmError("note out of range at " + at);
    if (c.note >= 0 && (c.sample == 0 || c.sample > sampleCount)) throw GdmError("note without a valid sample at " + at);
    // The encoder writes the sample byte only together with a note, so a lone sample number would
    // be lost.
    if (c.note < 0 && c.sample != 0) throw GdmError("sample change without a note at " + at);
    if (c.volume > 64 || c.volume < -1) throw GdmError("volume out of range at " + at);
    // Effect numbers must fit in five bits because the encoder puts flags in the bits above.
    // Set-volume has to come from the cell's volume field, which has its own slot.
    if (c.effect > 0x1F || c.effect == fx::SetVolume) throw GdmError("effect not writable at " + at);
    if (c.effect != fx::None && c.param == 0 && c.effect != fx::PatternBreak && c.effect != fx::Extended)
        throw GdmError("zero parameter (effect memory differs between players) at " + at);
    switch (c.effect) {
    case fx::PortaUp: case fx::PortaDown: case fx::TonePorta:
        if (c.param >= 0xE0) throw GdmError("portamento parameter too large at " + at);
        break;
    case fx::PatternBreak:
        if (c.param > 9) throw GdmError("pattern break beyond row 9 at " + at);
        break;
    // Speed ends at 31 and tempo starts at 32, so the two ranges never overlap. A speed of 0 has
    // already failed the zero parameter rule above.
    case fx::SetSpeed:
        if (c.param > 31) throw GdmError("speed above 31 at " + at);
        break;
    case fx::SetTempo:
        if (c.param < 32) throw GdmError("tempo below 32 at " + at);
        break;
    default:
        break;
    }
}

// Puts an effect into the first channel of the row that has none; the row's music stays as it is.
void placeEffect(std::array<Cell, ChannelCount>& row, uint8_t effect, uint8_t param, const std::string& at) {
    for (Cell& c : row) {
        if (c.effect == fx::None) {
            c.effect = effect;
            c.param = param;
            return;
        }
    }
    throw GdmError("no free effect slot for effect " + std::to_string(effect) + " at " + at);
}

// Returns one packed pattern, led by its 16-bit length. It works on a copy, so the effects it adds
// never reach the caller's song.
Bytes encodePattern(const Pattern& source, size_t index, size_t sampleCount) {
    const std::string at = "pattern " + std::to_string(index);
    if (source.rowCount < 1 || source.rowCount > MaxRows) throw GdmError("row count out of range in " + at);
    if (source.rows.size() != size_t(MaxRows)) throw GdmError("pattern does not hold 64 rows: " + at);
    Pattern p = source;
    for (int r = 0; r < MaxRows; ++r)
        for (int ch = 0; ch < ChannelCount; ++ch) {
            const Cell& c = p.rows[size_t(r)][size_t(ch)];
            // All 64 rows are written even for a shorter pattern, and the break skips the rest, so
            // an event down there would never be heard.
            if (r >= p.rowCount && !c.empty()) throw GdmError("event after the last row at " + where(index, r, ch));
            checkCell(c, sampleCount, where(index, r, ch));
        }
    // The settings from here on are placed after the cell check, so each needs its own range
    // check. Every placement uses up a free cell in its row: with speed and tempo both given, row
    // 0 needs two channels without an effect.
    if (p.speed) {
        if (*p.speed < 1 || *p.speed > 31) throw GdmError("speed out of range in " + at);
        placeEffect(p.rows[0], fx::SetSpeed, *p.speed, at);
    }
    // Row 0 is refused because the pattern's own speed field covers it.
    for (const auto& [row, speed] : p.speedAt) {
        if (row == 0 || row >= p.rowCount || speed < 1 || speed > 31) throw GdmError("speed change out of range in " + at);
        placeEffect(p.rows[row], fx::SetSpeed, speed, at);
    }
    if (p.tempo) {
        if (*p.tempo < 32) throw GdmError("tempo out of range in " + at);
        placeEffect(p.rows[0], fx::SetTempo, *p.tempo, at);
    }
    if (p.globalVolume) {
        if (*p.globalVolume > 64) throw GdmError("global volume above 64 in " + at);
        placeEffect(p.rows[0], fx::GlobalVolume, *p.globalVolume, at);
    }
    // The break sits on the last played row: with 48 rows it goes on row 47, with parameter 0 for
    // row 0 of the next order. A full pattern needs none and keeps that slot free.
    if (p.rowCount < MaxRows) placeEffect(p.rows[size_t(p.rowCount - 1)], fx::PatternBreak, 0, at);

    // Reserves the length field, which counts its own two bytes: 64 empty rows give 66, stored as
    // 0x42 0x00.
    Bytes out{0, 0};
    for (const auto& row : p.rows) {
        for (int ch = 0; ch < ChannelCount; ++ch) {
            const Cell& c = row[size_t(ch)];
            const bool hasNote = c.note >= 0;
            const bool hasEffect = c.effect != fx::None;
            const bool hasVolume = c.volume >= 0;
            // An empty cell must be skipped, not written: on channel 0 its event byte would be 0,
            // which ends the row.
            if (!hasNote && !hasEffect && !hasVolume) continue;
            put8(out, uint32_t(ch) | (hasNote ? 0x20u : 0u) | (hasEffect || hasVolume ? 0x40u : 0u));
            if (hasNote) {
                // Octave in the high four bits, semitone in the low four, plus one so that no note
                // encodes as 0. Note 48 becomes 0x41 and the highest, 95, becomes 0x7C.
                put8(out, 1u + ((uint32_t(c.note) / 12u) << 4 | uint32_t(c.note) % 12u));
                put8(out, c.sample);
            }
            // Slot 0 holds the main effect, slot 1 the set-volume: the two slots both players keep.
            if (hasEffect) {
                // Bit 0x20 announces that another effect follows, here the volume.
                put8(out, uint32_t(c.effect) | (hasVolume ? 0x20u : 0u));
                put8(out, c.param);
            }
            if (hasVolume) {
                // The 0x40 puts the volume in slot 1. Without a main effect it is left out and the
                // volume takes slot 0.
                put8(out, uint32_t(fx::SetVolume) | (hasEffect ? 0x40u : 0u));
                put8(out, uint32_t(c.volume));
            }
        }
        put8(out, 0);
    }
    if (out.size() > 0xFFFF) throw GdmError("pattern too large: " + at);
    out[0] = uint8_t(out.size() & 0xFF);
    out[1] = uint8_t(out.size() >> 8);
    return out;
}

}  // namespace

// Checks the song-wide limits first, since the counts and order numbers below are narrowed to
// single bytes. Cells and samples are checked as they are written.
Bytes writeGdm(const Song& song) {
    // The cell's one-byte, 1-based sample number allows at most 255 samples. Patterns and orders
    // may reach 256 because the stored count minus one still fits a byte, while an empty list
    // would wrap to 255.
    if (song.samples.empty() || song.samples.size() > 255) throw GdmError("sample count out of range");
    if (song.patterns.empty() || song.patterns.size() > 256) throw GdmError("pattern count out of range");
    if (song.orders.empty() || song.orders.size() > 256) throw GdmError("order count out of range");
    if (song.masterVolume > 64) throw GdmError("master volume above 64");
    if (song.speed < 1 || song.speed > 31 || song.tempo < 32) throw GdmError("initial speed or tempo out of range");
    for (uint8_t order : song.orders)
        if (order >= song.patterns.size()) throw GdmError("order points at a missing pattern");
    for (uint8_t pan : song.pans)
        if (pan > 16) throw GdmError("pan out of range");

    Bytes out;
    put8(out, 'G'); put8(out, 'D'); put8(out, 'M'); put8(out, 0xFE);
    putText(out, song.title, 32, "title");
    putText(out, song.musician, 32, "musician");
    put8(out, 0x0D); put8(out, 0x0A); put8(out, 0x1A);
    put8(out, 'G'); put8(out, 'M'); put8(out, 'F'); put8(out, 'S');
    put8(out, 1); put8(out, 0);  // format version 1.0
    put16(out, 0);               // tracker: 2GDM
    put8(out, 1); put8(out, 0);  // tracker version 1.0
    // Channels 0..7 carry music; 255 marks every other slot absent, so both players count 8.
    for (size_t ch = 0; ch < PanMapSize; ++ch) put8(out, ch < size_t(ChannelCount) ? song.pans[ch] : 0xFF);
    put8(out, song.masterVolume);
    put8(out, song.speed);
    put8(out, song.tempo);
    put16(out, 3);  // original format S3M: a volume column and ST3 rules in OpenMPT
    // Remembers where the zero placeholder starts so that patch32 can fill it in later. The three
    // offsets below work the same way.
    const size_t orderOffsetAt = out.size(); put32(out, 0);
    put8(out, uint32_t(song.orders.size() - 1));
    const size_t patternOffsetAt = out.size(); put32(out, 0);
    put8(out, uint32_t(song.patterns.size() - 1));
    const size_t sampleHeaderOffsetAt = out.size(); put32(out, 0);
    const size_t sampleDataOffsetAt = out.size(); put32(out, 0);
    put8(out, uint32_t(song.samples.size() - 1));
    put32(out, 0); put32(out, 0);  // no song message
    put32(out, 0); put16(out, 0);  // no scrolly script
    put32(out, 0); put16(out, 0);  // no text graphic
    // Catches a field added, dropped or resized above, which would shift everything after it.
    if (out.size() != HeaderSize) throw GdmError("internal: header size");

    patch32(out, orderOffsetAt, uint32_t(out.size()));
    for (uint8_t order : song.orders) put8(out, order);

    // Each header takes 62 bytes and holds the sample's length but no position, so the data at the
    // end must follow in this same order without gaps.
    patch32(out, sampleHeaderOffsetAt, uint32_t(out.size()));
    for (size_t k = 0; k < song.samples.size(); ++k) {
        const Sample& s = song.samples[k];
        if (s.data.empty()) throw GdmError("empty sample " + s.name);
        if (s.volume > 64) throw GdmError("sample volume above 64: " + s.name);
        if (s.loopStart && *s.loopStart >= s.data.size()) throw GdmError("loop start beyond the end: " + s.name);
        putText(out, s.name, 32, "sample name");
        char file[13] = {};
        std::snprintf(file, sizeof file, "SMP%03u.RAW", unsigned(k + 1));
        putText(out, file, 12, "file name");
        put8(out, 0);  // EMS handle
        put32(out, uint32_t(s.data.size()));
        put32(out, s.loopStart.value_or(0));
        // Loops run to the end of the data; OpenMPT takes the stored end minus one as exclusive end.
        put32(out, s.loopStart ? uint32_t(s.data.size() + 1) : 0);
        put8(out, (s.loopStart ? 0x01u : 0u) | 0x04u);  // loop, use default volume
        put16(out, s.c4Rate);
        put8(out, s.volume);
        put8(out, 0xFF);  // no default pan
    }

    patch32(out, patternOffsetAt, uint32_t(out.size()));
    for (size_t k = 0; k < song.patterns.size(); ++k) {
        const Bytes p = encodePattern(song.patterns[k], k, song.samples.size());
        out.insert(out.end(), p.begin(), p.end());
    }

    patch32(out, sampleDataOffsetAt, uint32_t(out.size()));
    for (const Sample& s : song.samples) out.insert(out.end(), s.data.begin(), s.data.end());
    return out;
}

}  // namespace pack::music
