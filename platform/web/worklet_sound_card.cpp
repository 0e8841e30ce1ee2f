#include "platform/web/worklet_sound_card.h"

#include <algorithm>
#include <array>
#include <deque>

#include "platform/sound_player.h"
#include "platform/web/page_bridge.h"

namespace platform {

namespace {

// The mix is made in pieces of this many frames, and the order position is noted after each.
constexpr size_t MixPieceFrames = 64;
constexpr size_t PushFrames = 1024;
// How far the mix runs ahead of the frame heard: enough for the page's slowest turns.
constexpr double AheadFrames = 0.2 * SoundOutputRate;

// The card the page hears: mixes ahead of the worklet inside the show's waits.
class WorkletSoundCard final : public SoundCard {
public:
    ~WorkletSoundCard() override { closeDevice(); }

    int openDevice() override {
        closeDevice();
        if (kalmoraAudioOpen() != 0) return DriverNoResponse;
        open_ = true;
        framesMixed_ = 0;
        resetOrders();
        return 0;
    }
    void closeDevice() override {
        if (open_) kalmoraAudioClose();
        open_ = output_ = music_ = false;
        player_.unload();
    }
    int loadModule(std::span<const uint8_t> gdm) override {
        music_ = false;
        const int e = player_.load(gdm);
        resetOrders();
        return e;
    }
    void freeModule() override {
        music_ = false;
        player_.unload();
    }
    void startOutput(int) override { output_ = true; }
    void stopOutput() override { output_ = false; }
    void startMusic() override { music_ = player_.loaded(); }
    void stopMusic() override { music_ = false; }
    uint8_t currentOrder() override { return heardMark().order; }
    int currentRow() override { return heardMark().row; }
    bool musicPlaying() override { return output_ && music_; }
    void advanceTo(uint64_t) override { topUp(); }

    void resumePlayback(ModulePlayer& from, const PlaybackSwitches& switches) override {
        if (!switches.deviceOpen || openDevice() != 0) return;  // no speakers: the show goes on silent
        player_.swap(from);
        music_ = switches.music && player_.loaded();
        output_ = switches.output;
        resetOrders();
    }

private:
    struct OrderMark {
        uint64_t frame;  // first frame mixed at this position
        uint8_t order;
        uint8_t row;
    };

    void resetOrders() {
        orders_.clear();
        orders_.push_back({framesMixed_, player_.order(), player_.row()});
    }

    const OrderMark& heardMark() const {
        const double heard = kalmoraAudioHeardFrame();
        const OrderMark* mark = &orders_.front();
        for (const OrderMark& m : orders_) {
            if (double(m.frame) > heard) break;
            mark = &m;
        }
        return *mark;
    }

    // Mixes until the worklet holds AheadFrames beyond the frame heard: silence while the music is
    // stopped, nothing while the output is.
    void topUp() {
        if (!open_ || !output_) return;
        const double heard = kalmoraAudioHeardFrame();
        while (double(framesMixed_) < heard + AheadFrames) {
            for (size_t done = 0; done < PushFrames; done += MixPieceFrames) {
                int16_t* piece = chunk_.data() + 2 * done;
                if (music_) {
                    player_.render(piece, MixPieceFrames, SoundOutputRate);
                } else {
                    std::fill(piece, piece + 2 * MixPieceFrames, int16_t(0));
                }
                framesMixed_ += MixPieceFrames;
                if (player_.order() != orders_.back().order || player_.row() != orders_.back().row) {
                    orders_.push_back({framesMixed_, player_.order(), player_.row()});
                }
            }
            kalmoraAudioPush(chunk_.data(), int(PushFrames));
        }
        // Marks older than what can still be heard go; the last of them stays as the base.
        while (orders_.size() > 1 && double(orders_[1].frame) <= heard) orders_.pop_front();
    }

    ModulePlayer player_;
    bool open_ = false;
    bool output_ = false;
    bool music_ = false;
    uint64_t framesMixed_ = 0;  // frames handed to the worklet since the device opened
    std::deque<OrderMark> orders_{OrderMark{0, 0, 0}};
    std::array<int16_t, 2 * PushFrames> chunk_{};
};

// Before the scene the run starts at, the offline card keeps the music's time unheard (a draft);
// from there the worklet card plays on from the very frame the offline mix reached.
class PageSoundCard final : public SoundCard {
public:
    explicit PageSoundCard(std::function<bool()> live) : live_(std::move(live)) {}

    int openDevice() override { return card().openDevice(); }
    void closeDevice() override { card().closeDevice(); }
    int loadModule(std::span<const uint8_t> gdm) override { return card().loadModule(gdm); }
    void freeModule() override { card().freeModule(); }
    void startOutput(int channels) override { card().startOutput(channels); }
    void stopOutput() override { card().stopOutput(); }
    void startMusic() override { card().startMusic(); }
    void stopMusic() override { card().stopMusic(); }
    uint8_t currentOrder() override { return card().currentOrder(); }
    int currentRow() override { return card().currentRow(); }
    bool musicPlaying() override { return card().musicPlaying(); }
    void advanceTo(uint64_t cycles) override {
        if (!heard_) offline_->advanceTo(cycles);  // its time first: it may hand over at this moment
        SoundCard& c = card();
        if (heard_) c.advanceTo(cycles);
    }
    bool mixesOffline() const override { return !heard_ && offline_->mixesOffline(); }

private:
    SoundCard& card() {
        if (!heard_ && live_()) {
            heard_ = true;
            ModulePlayer playback;
            const PlaybackSwitches switches = offline_->releasePlayback(playback);
            worklet_.resumePlayback(playback, switches);
        }
        return heard_ ? static_cast<SoundCard&>(worklet_) : *offline_;
    }

    std::function<bool()> live_;
    bool heard_ = false;
    std::unique_ptr<SoundCard> offline_ = makeOfflineSoundCard();
    WorkletSoundCard worklet_;
};

}  // namespace

std::unique_ptr<SoundCard> makeWorkletSoundCard(std::function<bool()> live) {
    return std::make_unique<PageSoundCard>(std::move(live));
}

// The machine's own choice: the offline card in virtual time (tests under node); the page sets the
// worklet card itself when it plays in real time.
std::unique_ptr<SoundCard> makeSoundCard(TimeMode mode) {
    if (mode == TimeMode::Virtual) return makeOfflineSoundCard();
    return makeWorkletSoundCard([] { return true; });
}

}  // namespace platform
