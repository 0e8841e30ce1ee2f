// The sound card of real time: SDL audio pulls the mix from its own thread.
#include <SDL.h>

#include <chrono>
#include <deque>
#include <mutex>

#include "platform/sound_card.h"
#include "platform/sound_player.h"

namespace platform {

namespace {

// The mix is made in pieces of this many frames, and the order position is noted after each.
constexpr size_t MixPieceFrames = 64;
constexpr int RequestedBufferFrames = 1024;

class SdlSoundCard final : public SoundCard {
public:
    ~SdlSoundCard() override { closeDevice(); }

    int openDevice() override {
        closeDevice();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DriverNoResponse;
        SDL_AudioSpec want{};
        want.freq = SoundOutputRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = RequestedBufferFrames;
        want.callback = &SdlSoundCard::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return DriverNoResponse;
        }
        std::lock_guard lock(mutex_);
        device_ = device;
        rate_ = have.freq;
        bufferFrames_ = have.samples;
        framesMixed_ = 0;
        heardBase_ = 0;
        anyCallback_ = false;
        resetOrders();
        return 0;  // paused until the output starts
    }

    void closeDevice() override {
        SDL_AudioDeviceID device = 0;
        {
            std::lock_guard lock(mutex_);
            device = device_;
            device_ = 0;
            output_ = music_ = false;
            player_.unload();
        }
        // Outside the lock: closing waits for a callback that may be waiting for the lock.
        if (device != 0) {
            SDL_CloseAudioDevice(device);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    int loadModule(std::span<const uint8_t> gdm) override {
        std::lock_guard lock(mutex_);
        music_ = false;
        const int e = player_.load(gdm);
        resetOrders();
        return e;
    }

    void freeModule() override {
        std::lock_guard lock(mutex_);
        music_ = false;
        player_.unload();
    }

    void startOutput(int) override { setOutput(true); }
    void stopOutput() override { setOutput(false); }

    void startMusic() override {
        std::lock_guard lock(mutex_);
        music_ = player_.loaded();
    }

    void stopMusic() override {
        std::lock_guard lock(mutex_);
        music_ = false;
    }

    // The order of the frame now coming out of the speakers: the buffer handed over at the last
    // callback plays after the one before it, so the frame heard trails the frames mixed by about one
    // buffer, and moves on with the time since that callback.
    uint8_t currentOrder() override {
        std::lock_guard lock(mutex_);
        return heardMark().order;
    }
    int currentRow() override {
        std::lock_guard lock(mutex_);
        return heardMark().row;
    }
    bool musicEnded() override {
        std::lock_guard lock(mutex_);
        return heardMark().ended;
    }
    bool musicPlaying() override {
        std::lock_guard lock(mutex_);
        return output_ && music_;
    }

    void pause(bool paused) override {
        SDL_AudioDeviceID device = 0;
        bool play = false;
        {
            std::lock_guard lock(mutex_);
            if (paused == paused_) return;
            const auto now = std::chrono::steady_clock::now();
            // The position heard moves on with the time since the last callback: not while paused.
            if (paused) pausedAt_ = now;
            else lastCallback_ += now - pausedAt_;
            paused_ = paused;
            device = device_;
            play = output_ && !paused_;
        }
        if (device) SDL_PauseAudioDevice(device, play ? 0 : 1);
    }

    void resumePlayback(ModulePlayer& from, const PlaybackSwitches& switches) override {
        if (!switches.deviceOpen || openDevice() != 0) return;  // no speakers: the show goes on silent
        {
            std::lock_guard lock(mutex_);
            player_.swap(from);
            music_ = switches.music && player_.loaded();
            resetOrders();
        }
        if (switches.output) setOutput(true);
    }

private:
    struct OrderMark {
        uint64_t frame;  // first frame mixed at this position
        uint8_t order;
        uint8_t row;
        bool ended;      // the song had played through its end
    };

    // The position of the frame now coming out of the speakers: the buffer handed over at the last
    // callback plays after the one before it, so the frame heard trails the frames mixed by about one
    // buffer, and moves on with the time since that callback. The caller holds the lock.
    const OrderMark& heardMark() const {
        if (!anyCallback_) return orders_.front();
        const auto elapsed = (paused_ ? pausedAt_ : std::chrono::steady_clock::now()) - lastCallback_;
        const int64_t elapsedFrames =
            std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * rate_ / 1000000;
        const int64_t low = int64_t(heardBase_) - bufferFrames_;
        int64_t heard = low + elapsedFrames;
        if (heard > int64_t(heardBase_) + bufferFrames_ - 1) heard = int64_t(heardBase_) + bufferFrames_ - 1;
        const OrderMark* mark = &orders_.front();
        for (const OrderMark& m : orders_) {
            if (int64_t(m.frame) > heard) break;
            mark = &m;
        }
        return *mark;
    }

    // SDL holds its own device lock while it calls the mix, which takes ours: pausing therefore
    // happens outside our lock, never inside it.
    void setOutput(bool on) {
        SDL_AudioDeviceID device = 0;
        bool play = false;
        {
            std::lock_guard lock(mutex_);
            output_ = on;
            device = device_;
            play = on && !paused_;
        }
        if (device) SDL_PauseAudioDevice(device, play ? 0 : 1);
    }

    void resetOrders() {
        orders_.clear();
        orders_.push_back({framesMixed_, player_.order(), player_.row(), player_.ended()});
    }

    static void callback(void* self, Uint8* stream, int length) {
        static_cast<SdlSoundCard*>(self)->mix(reinterpret_cast<int16_t*>(stream), size_t(length) / 4);
    }

    void mix(int16_t* out, size_t frames) {
        std::lock_guard lock(mutex_);
        lastCallback_ = std::chrono::steady_clock::now();
        heardBase_ = framesMixed_;
        anyCallback_ = true;
        for (size_t done = 0; done < frames;) {
            const size_t n = std::min(MixPieceFrames, frames - done);
            if (output_ && music_) {
                player_.render(out + 2 * done, n, rate_);
            } else {
                SDL_memset(out + 2 * done, 0, n * 4);
            }
            done += n;
            framesMixed_ += n;
            const OrderMark& last = orders_.back();
            if (player_.order() != last.order || player_.row() != last.row || player_.ended() != last.ended) {
                orders_.push_back({framesMixed_, player_.order(), player_.row(), player_.ended()});
            }
        }
        // Marks older than what can still be heard are dropped; the last of them stays as the base.
        const uint64_t oldest = heardBase_ > uint64_t(2 * bufferFrames_) ? heardBase_ - 2 * bufferFrames_ : 0;
        while (orders_.size() > 1 && orders_[1].frame <= oldest) orders_.pop_front();
    }

    std::mutex mutex_;
    ModulePlayer player_;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = SoundOutputRate;
    int bufferFrames_ = RequestedBufferFrames;
    bool output_ = false;
    bool music_ = false;
    uint64_t framesMixed_ = 0;
    uint64_t heardBase_ = 0;  // frames mixed before the last callback
    bool anyCallback_ = false;
    std::chrono::steady_clock::time_point lastCallback_{};
    bool paused_ = false;  // by the viewer
    std::chrono::steady_clock::time_point pausedAt_{};
    std::deque<OrderMark> orders_{OrderMark{0, 0, 0, false}};
};

}  // namespace

std::unique_ptr<SoundCard> makeSoundCard(TimeMode mode) {
    if (mode == TimeMode::Virtual) return makeOfflineSoundCard();
    return std::make_unique<SdlSoundCard>();
}

}  // namespace platform
