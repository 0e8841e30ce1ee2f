// platform/sound_card.h — the sound card and its driver as the sound kit sees them: a device that is
// opened and closed, one GDM module handed over as bytes and played by libopenmpt, an output that
// mixes while it runs, and the order position of the music.
//
// Two cards, one behaviour:
//  - real time: SDL audio pulls the mix from its own thread; the order position reported is the one
//    being heard, corrected for the output's buffering;
//  - virtual time: nothing plays; the machine calls advanceTo(cycles) after every time step and the
//    card renders the mix offline up to that moment (when a mix sink takes it, at once; otherwise
//    when the order position is next asked for), so the order position at a given show time is
//    the same in every run. The rendered samples go, as they are made, to a mix sink (a video
//    recording); none are kept.
//
// Results are the driver's and loader's error codes of the sound kit (0 = success). The output rate
// is 48000 frames per second, stereo, signed 16-bit.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/clock.h"

namespace platform {

class ModulePlayer;
class SceneLog;

// What a card hands to its successor when the run moves from virtual to real time.
struct PlaybackSwitches {
    bool deviceOpen = false;
    bool output = false;
    bool music = false;
};

inline constexpr int SoundOutputRate = 48000;

// Driver error codes the card itself can give (the kit adds those it finds in the descriptor).
inline constexpr int DriverNoResponse = 6;  // no audio output could be opened

// Module loader error codes.
inline constexpr int ModuleCorrupt = 1;       // cut short, blocks outside the data, rejected by the player
inline constexpr int ModuleUnknownType = 2;   // the bytes do not start like a GDM module
inline constexpr int ModuleBadFormatId = 3;   // a GDM start, but the format ID or version is wrong
inline constexpr int ModuleOutOfMemory = 4;
inline constexpr int ModuleCannotUnpack = 5;  // packed (LZW) samples

// Takes the offline mix as it is rendered: interleaved stereo frames at SoundOutputRate, the first
// at frame `firstFrame` of the run (frame f = cycle f * 1193180 / 48000), in order and without gaps
// from the moment the device was first opened.
class MixSink {
public:
    virtual ~MixSink() = default;
    virtual void mixed(uint64_t firstFrame, std::span<const int16_t> samples) = 0;
};

class SoundCard {
public:
    virtual ~SoundCard() = default;

    // The driver sets the device up (closing whatever was open before). 0 or a driver error code.
    virtual int openDevice() = 0;
    // Output, music and module stop; the device is released. Safe when nothing is open.
    virtual void closeDevice() = 0;

    // Hands a GDM image (the module's bytes from its first header byte on; more may follow) to the
    // player. 0 or a module error code; a module loaded before is replaced.
    virtual int loadModule(std::span<const uint8_t> gdm) = 0;
    virtual void freeModule() = 0;

    // Mixing runs from startOutput on (silence until the music starts); `channels` is the module's
    // channel count as the kit counted it.
    virtual void startOutput(int channels) = 0;
    virtual void stopOutput() = 0;
    virtual void startMusic() = 0;
    virtual void stopMusic() = 0;

    // Index of the order list entry being heard (0 before the music starts; kept after it stops).
    virtual uint8_t currentOrder() = 0;
    // Whether the music being heard has played through the song's end since the module was loaded
    // (it then plays on from its loop start and never reaches an order beyond those it played).
    virtual bool musicEnded() { return false; }
    // The pattern row being heard, for the study overlay (-1: unknown).
    virtual int currentRow() { return -1; }
    // Whether the music is playing (started and not stopped), for the study overlay.
    virtual bool musicPlaying() { return false; }

    // The playback moves to another card: the module at its exact position goes into `into` and the
    // switches are returned; this card is left closed.
    virtual PlaybackSwitches releasePlayback(ModulePlayer& /*into*/) { return {}; }
    // Takes a released playback over and goes on playing it from where it was.
    virtual void resumePlayback(ModulePlayer& /*from*/, const PlaybackSwitches& /*switches*/) {}

    // The viewer paused the show (true) or let it go on: the speakers fall silent and the music's
    // position stays where it was heard, then goes on from there. Offline cards ignore it: their
    // time moves only with the machine's.
    virtual void pause(bool /*paused*/) {}

    // Virtual time moved on to `cycles`: mix up to there. Real-time cards ignore it.
    virtual void advanceTo(uint64_t /*cycles*/) {}
    // Whether advanceTo has mixing to do (a device was opened in virtual time); a run that never
    // opens one need not time it.
    virtual bool mixesOffline() const { return false; }

    // Where the offline mix goes as it is rendered (nullptr: nowhere). Real-time cards have none.
    virtual void setMixSink(MixSink* /*sink*/) {}
    // Where the offline card notes the time it spends mixing (waiting work, not a frame's cost).
    virtual void setMixingLog(SceneLog* /*log*/) {}
};

// The card for a machine in the given time mode. It touches no audio system before openDevice.
std::unique_ptr<SoundCard> makeSoundCard(TimeMode mode);
// The card that mixes as the show's time advances, for virtual time: each build's makeSoundCard
// hands it out, and a real-time card may keep one to mix ahead.
std::unique_ptr<SoundCard> makeOfflineSoundCard();

}  // namespace platform
