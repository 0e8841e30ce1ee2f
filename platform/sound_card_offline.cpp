// The sound card of virtual time: the mix is rendered offline, in step with the clock, and handed
// to the mix sink as it is made.
#include <algorithm>
#include <array>

#include "platform/sound_card.h"
#include "platform/sound_player.h"

namespace platform {
namespace {

// Frames are rendered in pieces of at most this many, so that the order position is known finely
// even when time jumps far at once.
constexpr uint64_t RenderChunkFrames = 256;

class OfflineSoundCard final : public SoundCard {
public:
    OfflineSoundCard() { player_.setDraft(true); }

    int openDevice() override {
        closeDevice();
        mixing_ = true;
        return 0;
    }

    void closeDevice() override {
        output_ = music_ = false;
        player_.unload();
    }

    int loadModule(std::span<const uint8_t> gdm) override {
        music_ = false;
        return player_.load(gdm);
    }
    void freeModule() override {
        music_ = false;
        player_.unload();
    }

    void startOutput(int) override { output_ = true; }
    void stopOutput() override { output_ = false; }
    void startMusic() override { music_ = player_.loaded(); }
    void stopMusic() override { music_ = false; }
    uint8_t currentOrder() override { return player_.order(); }
    int currentRow() override { return player_.row(); }
    bool musicPlaying() override { return output_ && music_; }

    void advanceTo(uint64_t cycles) override {
        // Frame f of the run starts at cycle f * 1193180 / 48000; all frames before `cycles` are due.
        const uint64_t target = cycles * uint64_t(SoundOutputRate) / TimerInputHz;
        if (target <= frame_) return;
        if (!mixing_) {
            frame_ = target;  // no device was ever opened: nothing to mix
            return;
        }
        while (frame_ < target) {
            const uint64_t n = std::min(target - frame_, RenderChunkFrames);
            const std::span<int16_t> piece(chunk_.data(), size_t(2 * n));
            if (output_ && music_) {
                player_.render(piece.data(), size_t(n), SoundOutputRate);
            } else if (sink_) {
                std::fill(piece.begin(), piece.end(), int16_t(0));
            }
            if (sink_) sink_->mixed(frame_, piece);
            frame_ += n;
        }
    }

    PlaybackSwitches releasePlayback(ModulePlayer& into) override {
        const PlaybackSwitches switches{mixing_ && player_.loaded(), output_, music_};
        player_.setDraft(false);  // the next card is heard
        player_.swap(into);
        output_ = music_ = false;
        return switches;
    }

    bool mixesOffline() const override { return mixing_; }
    void setMixSink(MixSink* sink) override {
        sink_ = sink;
        player_.setDraft(sink == nullptr);  // without a sink the mix only keeps the music's time
    }

private:
    ModulePlayer player_;
    bool output_ = false;
    bool music_ = false;
    uint64_t frame_ = 0;  // frames of the run accounted for so far
    bool mixing_ = false;  // from the first openDevice on
    MixSink* sink_ = nullptr;
    std::array<int16_t, 2 * RenderChunkFrames> chunk_{};
};

}  // namespace

std::unique_ptr<SoundCard> makeOfflineSoundCard() { return std::make_unique<OfflineSoundCard>(); }

}  // namespace platform
