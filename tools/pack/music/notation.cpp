// The chord and melody notation, and the pads' voice leading (arranger.h).
#include "tools/pack/music/arranger.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace pack::music {

// Counts up the triad from the root: 0, 1 and 2 are root, third and fifth, and every further three
// add an octave. Index 4 of a minor chord is 12 + 3 = 15 semitones. The index must not be
// negative.
int chordTone(const Chord& chord, int index) {
    const int intervals[3] = {0, chord.minor ? 3 : 4, 7};
    return 12 * (index / 3) + intervals[index % 3];
}

// Turns one token into a note number, Hold or Rest, with the Glide flag merged in after a leading
// tilde. C#5 gives 5 * 12 + 1 = 61.
int parseNote(std::string_view token) {
    if (token == "-") return Hold;
    if (token == ".") return Rest;
    int glide = 0;
    if (!token.empty() && token[0] == '~') glide = Glide, token.remove_prefix(1);
    static constexpr int letters[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (token.size() < 2 || token[0] < 'A' || token[0] > 'G') throw GdmError("bad note: " + std::string(token));
    int pc = letters[token[0] - 'A'];
    size_t k = 1;
    if (token[k] == '#') ++pc, ++k;
    else if (token[k] == 'b') --pc, ++k;
    // Exactly one octave digit must remain. The length test comes first, so a token such as C#
    // fails before its missing digit is read.
    if (k + 1 != token.size() || token[k] < '0' || token[k] > '7') throw GdmError("bad note: " + std::string(token));
    const int note = (token[k] - '0') * 12 + pc;
    // An accidental can still leave the range at either end: Cb0 gives -1 and B#7 gives 96.
    if (note < 0 || note > 95) throw GdmError("note out of range: " + std::string(token));
    return note | glide;
}

namespace {
// The words are views into the text, which must outlive them. Bar lines split words even without
// spaces.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t k = 0;
    while (k < text.size()) {
        while (k < text.size() && text[k] == ' ') ++k;
        const size_t from = k;
        if (k < text.size() && text[k] == '|') ++k;  // a bar line is a word of its own
        else while (k < text.size() && text[k] != ' ' && text[k] != '|') ++k;
        if (k > from) out.push_back(text.substr(from, k - from));
    }
    return out;
}

MelodyBar toSixteenths(const std::vector<int>& tokens) {
    MelodyBar bar{};
    if (tokens.size() == 16) {
        std::copy(tokens.begin(), tokens.end(), bar.begin());
    } else if (tokens.size() == 8) {
        // Each eighth becomes its token plus a Hold on the following sixteenth.
        for (size_t k = 0; k < 8; ++k) bar[2 * k] = tokens[k], bar[2 * k + 1] = Hold;
    } else {
        throw GdmError("a melody bar needs eight or sixteen tokens");
    }
    return bar;
}
}  // namespace

std::vector<Chord> parseChords(std::string_view text) {
    std::vector<Chord> out;
    for (std::string_view w : words(text)) {
        const bool minor = w.size() > 1 && w.back() == 'm';
        const std::string_view name = minor ? w.substr(0, w.size() - 1) : w;
        // Borrows the note parser by adding an octave, then keeps only the pitch class: Bbm is
        // read as Bb4, 58, and gives root 10, minor.
        out.push_back(Chord{(parseNote(std::string(name) + "4") % 12 + 12) % 12, minor});
    }
    if (out.empty()) throw GdmError("no chords in \"" + std::string(text) + "\"");
    return out;
}

std::vector<MelodyBar> parseMelody(std::string_view text) {
    std::vector<MelodyBar> bars;
    std::vector<int> tokens;
    for (std::string_view w : words(text)) {
        if (w == "|") {
            bars.push_back(toSixteenths(tokens));
            tokens.clear();
        } else {
            tokens.push_back(parseNote(w));
        }
    }
    // The last bar may end with or without a bar line. Empty text still gets here with no tokens
    // and so throws.
    if (!tokens.empty() || bars.empty()) bars.push_back(toSixteenths(tokens));
    return bars;
}

// Tries each inversion at each fitting height and keeps the cheapest. The 14 semitones from Low to
// High contain every pitch class, so a candidate always exists.
Voicing nearestVoicing(const Chord& chord, const Voicing* previous) {
    constexpr int Low = 43, High = 56, Centre = 48;  // G3 .. G#4 for the lowest voice
    Voicing best;
    int bestCost = INT_MAX;
    for (int inversion = 0; inversion < 3; ++inversion) {
        const std::array<int, 4> iv = synth::padIntervals(!chord.minor, inversion);
        const int lowestClass = (chord.root + chordTone(chord, inversion)) % 12;
        for (int lowest = Low; lowest <= High; ++lowest) {
            if (lowest % 12 != lowestClass) continue;
            Voicing v{lowest, inversion, {}};
            for (size_t k = 0; k < 4; ++k) v.notes[k] = lowest + iv[k];
            int cost = 0;
            if (previous)
                for (size_t k = 0; k < 4; ++k) cost += 4 * std::abs(v.notes[k] - previous->notes[k]);
            // One semitone of movement in one voice weighs as much as four semitones away from the
            // centre. With no previous chord only the centre counts: D minor starts on 50 (cost
            // 2), ahead of 45 (3) and 53 (5).
            cost += std::abs(lowest - Centre);
            if (cost < bestCost) bestCost = cost, best = v;
        }
    }
    return best;
}

}  // namespace pack::music
