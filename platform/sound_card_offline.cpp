// The sound card of virtual time: the mix is rendered offline, in step with the clock, and handed
// to the mix sink as it is made.
#include <algorithm>
#include <array>
#include <chrono>

#include "platform/scene_log.h"
#include "platform/sound_card.h"
#include "platform/sound_player.h"

namespace platform {
namespace {

// With a sink the mix is rendered at every time step in pieces of at most this many frames, so the
// sink gets it in step with the clock. Without one nobody hears it: it is played over only when the
// order position is asked for or the playback changes. Either way the position after a frame
// depends only on how many frames were played before it.
constexpr uint64_t SinkChunkFrames = 256;

class OfflineSoundCard final : public SoundCard {
public:
    OfflineSoundCard() { player_.setDraft(true); }

    int openDevice() override {
        catchUp();
        closeDevice();
        mixing_ = true;
        return 0;
    }

    void closeDevice() override {
        catchUp();
        output_ = music_ = false;
        player_.unload();
    }

    int loadModule(std::span<const uint8_t> gdm) override {
        catchUp();
        music_ = false;
        return player_.load(gdm);
    }
    void freeModule() override {
        catchUp();
        music_ = false;
        player_.unload();
    }

    void startOutput(int) override {
        catchUp();
        output_ = true;
    }
    void stopOutput() override {
        catchUp();
        output_ = false;
    }
    void startMusic() override {
        catchUp();
        music_ = player_.loaded();
    }
    void stopMusic() override {
        catchUp();
        music_ = false;
    }
    uint8_t currentOrder() override {
        catchUp();
        return player_.order();
    }
    int currentRow() override {
        catchUp();
        return player_.row();
    }
    bool musicEnded() override {
        catchUp();
        return player_.ended();
    }
    bool musicPlaying() override { return output_ && music_; }

    void advanceTo(uint64_t cycles) override {
        // Frame f of the run starts at cycle f * 1193180 / 48000; all frames before `cycles` are due.
        due_ = std::max(due_, cycles * uint64_t(SoundOutputRate) / TimerInputHz);
        if (sink_) catchUp();
    }

    PlaybackSwitches releasePlayback(ModulePlayer& into) override {
        catchUp();
        const PlaybackSwitches switches{mixing_ && player_.loaded(), output_, music_};
        player_.setDraft(false);  // the next card is heard
        player_.swap(into);
        output_ = music_ = false;
        return switches;
    }

    bool mixesOffline() const override { return mixing_; }
    void setMixSink(MixSink* sink) override {
        catchUp();
        sink_ = sink;
        player_.setDraft(sink == nullptr);  // without a sink the mix only keeps the music's time
    }

    void setMixingLog(SceneLog* log) override { log_ = log; }

private:
    // Renders every frame that is due, with the switches as they are now (each change of them
    // catches up first, so every frame is mixed with the switches of its own moment).
    void catchUp() {
        if (due_ <= frame_) return;
        if (!mixing_ || (!sink_ && !(output_ && music_))) {
            frame_ = due_;  // nothing to mix, or silence nobody takes
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        if (!sink_) {
            player_.pass(size_t(due_ - frame_), SoundOutputRate);
            frame_ = due_;
        }
        while (frame_ < due_) {
            const uint64_t n = std::min(due_ - frame_, SinkChunkFrames);
            const std::span<int16_t> piece(chunk_.data(), size_t(2 * n));
            if (output_ && music_) {
                player_.render(piece.data(), size_t(n), SoundOutputRate);
            } else {
                std::fill(piece.begin(), piece.end(), int16_t(0));
            }
            sink_->mixed(frame_, piece);
            frame_ += n;
        }
        if (log_) {
            log_->noteWaitingWork(uint64_t(
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()));
        }
    }

    ModulePlayer player_;
    bool output_ = false;
    bool music_ = false;
    uint64_t frame_ = 0;  // frames of the run mixed (or passed over) so far
    uint64_t due_ = 0;    // frames of the run that time has reached
    bool mixing_ = false;  // from the first openDevice on
    MixSink* sink_ = nullptr;
    SceneLog* log_ = nullptr;
    std::array<int16_t, 2 * SinkChunkFrames> chunk_{};
};

}  // namespace

std::unique_ptr<SoundCard> makeOfflineSoundCard() { return std::make_unique<OfflineSoundCard>(); }

}  // namespace platform
