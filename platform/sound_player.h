// platform/sound_player.h — the module player of the sound card: libopenmpt playing one GDM module
// from memory, rendered as signed 16-bit stereo at a fixed rate, looping forever, with no dither so
// that the same calls give the same samples in every run. It notes when the song has played
// through its end (and so plays again from its loop start).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

struct openmpt_module;

namespace platform {

// The same module with every sample emptied (no sample data, no loop): its orders and rows keep
// exactly the times of the whole module, since only the patterns decide them, and playing it
// mixes nothing. The image must have passed checkGdmImage.
std::vector<uint8_t> timingOnlyImage(std::span<const uint8_t> gdm);

// Checks the GDM image's own structure: the identification, the version, that every block the
// header points to (orders, patterns, sample headers, sample data, message) lies inside the bytes,
// and that every order names one of the module's patterns.
// libopenmpt accepts a module cut short inside its sample data, so this is where a truncated pack
// is caught. Returns 0 or a module error code of platform/sound_card.h.
int checkGdmImage(std::span<const uint8_t> gdm);

class ModulePlayer {
public:
    ModulePlayer() = default;
    ~ModulePlayer() { unload(); }
    ModulePlayer(const ModulePlayer&) = delete;
    ModulePlayer& operator=(const ModulePlayer&) = delete;

    // 0 or a module error code; the bytes may be released after the call.
    int load(std::span<const uint8_t> gdm);
    void unload();
    bool loaded() const { return module_ != nullptr; }

    // A draft mix resamples by the nearest sample instead of the player's interpolation and ramps no
    // volume: several times cheaper, for a mix nobody hears. The timing of orders and rows is the
    // same either way.
    void setDraft(bool draft);
    // Renders `frames` interleaved stereo frames at `rate`; silence when nothing is loaded.
    void render(int16_t* out, size_t frames, int rate);
    // Plays `frames` frames at `rate` that nobody hears, as cheaply as the player can; orders and
    // rows move on exactly as render would move them. In a draft only the module's timing twin
    // (timingOnlyImage) plays them; the module itself catches up, mixing one channel as a draft,
    // only when it is heard or handed over.
    void pass(size_t frames, int rate);
    // The order list index of the last tick rendered (0 before anything was rendered).
    uint8_t order() const { return order_; }
    // Exchanges the modules with their positions (a playback moving to another card).
    void swap(ModulePlayer& other) {
        catchUp();
        other.catchUp();
        std::swap(module_, other.module_);
        std::swap(timing_, other.timing_);
        std::swap(twinOwedFrames_, other.twinOwedFrames_);
        std::swap(twinOwedRate_, other.twinOwedRate_);
        std::swap(order_, other.order_);
        std::swap(row_, other.row_);
        std::swap(ended_, other.ended_);
        std::swap(draft_, other.draft_);
        std::swap(interpolation_, other.interpolation_);
        std::swap(ramping_, other.ramping_);
    }
    // The pattern row of the last tick rendered.
    uint8_t row() const { return row_; }
    // Whether the song has played through its end since it was loaded: past its last order, or to
    // a jump back to a row it had played. From then on the orders it comes to are ones it has
    // played before, so it never reaches an order beyond those.
    bool ended() const { return ended_; }

private:
    void applyDraft();
    void notePosition(openmpt_module* from);
    // Brings the module to the frames its timing twin has played.
    void catchUp();
    // The twin is played only when it is needed: frames the module played without it are owed.
    void oweTwin(size_t frames, int rate);
    void catchUpTwin();

    openmpt_module* module_ = nullptr;
    openmpt_module* timing_ = nullptr;  // the timing twin; none when it could not be made
    uint64_t owedFrames_ = 0;           // frames the twin has played beyond the module
    int owedRate_ = 0;
    uint64_t twinOwedFrames_ = 0;       // frames the module has played beyond the twin
    int twinOwedRate_ = 0;
    uint8_t order_ = 0;
    uint8_t row_ = 0;
    bool ended_ = false;
    bool draft_ = false;
    int32_t interpolation_ = 0;  // the player's own filter length, restored when the draft ends
    int32_t ramping_ = 0;        // the player's own volume ramping, restored when the draft ends
    std::array<int16_t, 2048> scratch_{};     // where pass() drops its samples
    std::array<float, 2048> timingScratch_{};  // and where the twin drops its own
};

}  // namespace platform
