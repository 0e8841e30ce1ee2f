#include "platform/web/worklet_sound_card.h"

#include <algorithm>
#include <array>
#include <deque>

#include "platform/sound_player.h"
#include "platform/web/page_bridge.h"

namespace platform {

std::unique_ptr<SoundCard> makeOfflineSoundCard();

namespace {

// The mix is made in pieces of this many frames, and the order position is noted after each.
constexpr size_t MixPieceFrames = 64;
constexpr size_t PushFrames = 1024;
// How far the mix runs ahead of the frame heard: enough for the page's slowest turns.
constexpr double AheadFrames = 0.2 * SoundOutputRate;

class WorkletSoundCard final : public SoundCard {
public:
    explicit WorkletSoundCard(std::function<bool()> live) : live_(std::move(live)) { player_.setDraft(true); }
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
        catchUp();
        if (open_) kalmoraAudioClose();
        open_ = output_ = music_ = false;
        player_.unload();
    }

    int loadModule(std::span<const uint8_t> gdm) override {
        catchUp();
        music_ = false;
        const int e = player_.load(gdm);
        player_.setDraft(!heard_);
        resetOrders();
        return e;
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
        if (!heard_) {
            catchUp();
            return player_.order();
        }
        return heardMark().order;
    }
    int currentRow() override { return heard_ ? heardMark().row : player_.row(); }
    bool musicPlaying() override { return output_ && music_; }

    void advanceTo(uint64_t cycles) override {
        due_ = std::max(due_, cycles * uint64_t(SoundOutputRate) / TimerInputHz);
        if (!heard_ && live_()) {
            catchUp();  // the draft reaches the moment the show is heard from
            heard_ = true;
            player_.setDraft(false);
            resetOrders();
        }
        if (heard_) topUp();
    }
    bool mixesOffline() const override { return open_; }

private:
    struct OrderMark {
        uint64_t frame;  // first frame mixed at this position
        uint8_t order;
        uint8_t row;
    };

    // Before the show is heard: every frame due is passed over, with the switches of its moment.
    void catchUp() {
        if (heard_ || due_ <= frame_) return;
        if (open_ && output_ && music_) player_.pass(size_t(due_ - frame_), SoundOutputRate);
        frame_ = due_;
    }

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

    // Mixes until the worklet holds AheadFrames beyond the frame heard. Silence while the music is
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

    std::function<bool()> live_;
    ModulePlayer player_;
    bool open_ = false;
    bool output_ = false;
    bool music_ = false;
    bool heard_ = false;
    uint64_t frame_ = 0;  // before the show is heard: frames passed over
    uint64_t due_ = 0;
    uint64_t framesMixed_ = 0;  // frames handed to the worklet since the device opened
    std::deque<OrderMark> orders_{OrderMark{0, 0, 0}};
    std::array<int16_t, 2 * PushFrames> chunk_{};
};

}  // namespace

std::unique_ptr<SoundCard> makeWorkletSoundCard(std::function<bool()> live) {
    return std::make_unique<WorkletSoundCard>(std::move(live));
}

// The machine's own choice: the offline card in virtual time (tests under node); the page sets the
// worklet card itself when it plays in real time.
std::unique_ptr<SoundCard> makeSoundCard(TimeMode mode) {
    if (mode == TimeMode::Virtual) return makeOfflineSoundCard();
    return makeWorkletSoundCard([] { return true; });
}

}  // namespace platform
