// The sound card of virtual time: the mix is rendered offline, in step with the clock, and kept.
#include <algorithm>

#include "platform/sound_card.h"
#include "platform/sound_player.h"

namespace platform {
namespace {

// Frames are rendered in pieces of at most this many, so that the order position is known finely
// even when time jumps far at once.
constexpr uint64_t RenderChunkFrames = 256;

class OfflineSoundCard final : public SoundCard {
public:
    int openDevice() override {
        closeDevice();
        if (!keeping_) {
            keeping_ = true;
            keepStart_ = frame_;
        }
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
        if (!keeping_) {
            frame_ = target;  // no device was ever opened: nothing to mix or keep
            return;
        }
        while (frame_ < target) {
            const uint64_t n = std::min(target - frame_, RenderChunkFrames);
            const size_t at = samples_.size();
            samples_.resize(at + 2 * n);
            if (output_ && music_) {
                player_.render(samples_.data() + at, size_t(n), SoundOutputRate);
            }  // otherwise the resize left silence
            frame_ += n;
        }
    }

    PlaybackSwitches releasePlayback(ModulePlayer& into) override {
        const PlaybackSwitches switches{keeping_ && player_.loaded(), output_, music_};
        player_.swap(into);
        output_ = music_ = false;
        return switches;
    }

    std::span<const int16_t> renderedSamples() const override { return samples_; }
    uint64_t renderedSamplesStart() const override { return keepStart_; }

private:
    ModulePlayer player_;
    bool output_ = false;
    bool music_ = false;
    uint64_t frame_ = 0;  // frames of the run accounted for so far
    bool keeping_ = false;
    uint64_t keepStart_ = 0;
    std::vector<int16_t> samples_;
};

}  // namespace

std::unique_ptr<SoundCard> makeOfflineSoundCard() { return std::make_unique<OfflineSoundCard>(); }

}  // namespace platform
