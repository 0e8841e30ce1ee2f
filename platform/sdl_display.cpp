// The window as a display of the machine. The show's thread only hands each refresh over (a copy of
// the video state and when it came) and reads back whether the viewer asked to quit; a thread of the
// window's own converts, paces and presents, so presents may wait for the host's vertical sync
// without the show losing a refresh. Pacing `exact` presents each refresh as it comes (the newest
// one, when the host's frames are fewer); `blend` presents at the host's frame rate a mix of the two
// refreshes nearest each host frame's moment, one refresh behind so that the later one is there.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/frame_pacer.h"
#include "platform/display_image.h"
#include "platform/sdl_window.h"
#include "platform/terminal_guard.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

// One refresh on its way from the show to the window.
struct HandedRefresh {
    Video video;
    uint64_t dueCycles = 0;
    int64_t arrivalNs = 0;
};

// A refresh as the window keeps it: its picture and when it is due on the host's clock.
struct KeptPicture {
    std::vector<uint8_t> rgb;
    int64_t dueNs = 0;
    uint64_t number = 0;  // counts converted refreshes; equal numbers are the same picture
};

// Viewer commands waiting for the machine.
constexpr std::ptrdiff_t MaxCommands = 16;
// Refreshes waiting for the window; the oldest give way when the window falls behind.
constexpr size_t MaxWaiting = 4;
// One refresh of the show on the host's clock.
constexpr int64_t RefreshPeriodNs = int64_t(1'000'000'000ull * 1000 / RefreshDenominator);
// Blending shows each host frame's moment this much later, so both refreshes around it have come.
constexpr int64_t BlendDelayNs = RefreshPeriodNs + 3'000'000;

class SdlDisplay final : public Display {
public:
    explicit SdlDisplay(const WindowOptions& options) : options_(options), study_(options.study) {}

    ~SdlDisplay() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_) SDL_WaitThread(thread_, nullptr);
    }

    void modeChanged(VideoMode mode) override {
        const bool open = mode == VideoMode::Graphics13h;
        // An SDL thread: SDL lets go of what it keeps for the thread (its error text) when it ends.
        if (open && !thread_) {
            thread_ = SDL_CreateThread(
                [](void* self) {
                    static_cast<SdlDisplay*>(self)->windowLoop();
                    return 0;
                },
                "kalmora-window", this);
            if (!thread_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
        }
        if (!thread_) return;
        std::unique_lock lock(mutex_);
        wantOpen_ = open;
        const uint64_t asked = ++modeRequest_;
        wake_.notify_all();
        answered_.wait(lock, [&] { return modeAnswer_ >= asked; });
        if (!openError_.empty()) {
            const std::string error = openError_;
            openError_.clear();
            throw std::runtime_error(error);
        }
    }

    void refresh(const Video& video, uint64_t cycles) override {
        if (!thread_ || video.mode() != VideoMode::Graphics13h) return;
        std::lock_guard lock(mutex_);
        if (waiting_.size() >= MaxWaiting) {
            spare_.push_back(std::move(waiting_.front()));
            waiting_.pop_front();
            ++refreshesDropped_;
        }
        if (spare_.empty()) spare_.push_back(std::make_unique<HandedRefresh>());
        std::unique_ptr<HandedRefresh> r = std::move(spare_.back());
        spare_.pop_back();
        r->video = video;
        r->dueCycles = refreshStart(refreshAt(cycles));
        r->arrivalNs = nowNs();
        waiting_.push_back(std::move(r));
        wake_.notify_all();
    }

    void pumpEvents() override {
        if (quit_.load(std::memory_order_relaxed)) throw QuitRequested();
    }

    std::vector<ViewerCommand> takeCommands() override {
        std::lock_guard lock(mutex_);
        std::vector<ViewerCommand> taken;
        taken.swap(commands_);
        return taken;
    }

    bool wantsStudyStatus() const override { return study_.load(std::memory_order_relaxed); }

    void studyStatus(const StudyStatus& status) override {
        std::lock_guard lock(mutex_);
        status_ = status;
    }

    std::string statsLine() const override {
        std::lock_guard lock(mutex_);
        return std::string("window pacing ") + (options_.pacing == Pacing::Blend ? "blend" : "exact") +
               (vsync_ ? " vsync" : " timed") + " host_hz " + std::to_string(hostHz_) + " " + stats_.summary() +
               " dropped " + std::to_string(refreshesDropped_);
    }

private:
    // --- the window's thread ---

    void windowLoop() {
        SdlWindow window(options_);
        uint64_t modeSeen = 0;
        int64_t nextHostFrameNs = 0;
        for (;;) {
            bool wantOpen = false;
            {
                std::unique_lock lock(mutex_);
                if (stop_) break;
                if (modeRequest_ != modeSeen) {
                    modeSeen = modeRequest_;
                    wantOpen = wantOpen_;
                    lock.unlock();
                    std::string error;
                    try {
                        if (wantOpen) {
                            window.open();
                            kept_.clear();
                            lastShown_ = 0;
                        } else {
                            window.close();
                        }
                    } catch (const std::exception& e) {
                        error = e.what();
                    }
                    lock.lock();
                    if (window.isOpen()) {
                        vsync_ = window.presentWaitsForSync();
                        hostHz_ = window.hostRefreshHz();
                    }
                    openError_ = error;
                    modeAnswer_ = modeSeen;
                    answered_.notify_all();
                    continue;
                }
            }
            if (!window.isOpen()) {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || modeRequest_ != modeSeen; });
                continue;
            }
            std::vector<ViewerCommand> commands;
            if (window.pumpEvents(commands)) quit_.store(true, std::memory_order_relaxed);
            if (!commands.empty()) {
                std::lock_guard lock(mutex_);
                // A run that never takes them (virtual time) keeps only the latest few.
                commands_.insert(commands_.end(), commands.begin(), commands.end());
                if (commands_.size() > MaxCommands) commands_.erase(commands_.begin(), commands_.end() - MaxCommands);
            }
            study_.store(window.studyShown(), std::memory_order_relaxed);
            if (options_.pacing == Pacing::Blend) {
                blendStep(window, nextHostFrameNs);
            } else {
                exactStep(window);
            }
        }
        window.close();
    }

    // Takes the refreshes that came, converting each changed picture once. Returns how many came.
    size_t takeRefreshes(SdlWindow& window, std::unique_lock<std::mutex>& lock) {
        size_t taken = 0;
        while (!waiting_.empty()) {
            std::unique_ptr<HandedRefresh> r = std::move(waiting_.front());
            waiting_.pop_front();
            schedule_.noteArrival(r->dueCycles, r->arrivalNs);
            stats_.noteRefresh();
            const int64_t due = schedule_.dueNs(r->dueCycles);
            if (last_.changedTo(r->video)) {
                lock.unlock();
                displayImage(r->video, image_);
                lock.lock();
                // The same picture from other video memory (a colour not on screen changed) stays the same.
                if (kept_.empty() || image_ != kept_.back().rgb) ++pictureNumber_;
            }
            if (kept_.empty() || kept_.back().number != pictureNumber_) {
                KeptPicture k;
                if (kept_.size() >= MaxWaiting + 2) {
                    k.rgb.swap(kept_.front().rgb);
                    kept_.pop_front();
                }
                k.rgb = image_;
                k.dueNs = due;
                k.number = pictureNumber_;
                kept_.push_back(std::move(k));
            }
            spare_.push_back(std::move(r));
            ++taken;
        }
        window.setStudyStatus(status_, last_.colours());
        return taken;
    }

    // Shows the newest refresh whenever one comes with a new picture; where drawing is slow (a
    // software renderer) refreshes are skipped so that drawing takes at most half the time.
    void exactStep(SdlWindow& window) {
        std::unique_lock lock(mutex_);
        // Events are read at least every 10 ms; a picture held back by the drawing budget is drawn
        // as soon as the budget allows.
        const bool undrawn = !kept_.empty() && kept_.back().number != lastShown_;
        const int64_t wakeNs = undrawn ? std::min(nowNs() + 10'000'000, nextDrawAllowedNs_) : nowNs() + 10'000'000;
        wake_.wait_for(lock, std::chrono::nanoseconds(std::max<int64_t>(0, wakeNs - nowNs())),
                       [&] { return stop_ || !waiting_.empty() || modeRequest_ != modeAnswer_; });
        takeRefreshes(window, lock);
        if (kept_.empty()) return;
        const int64_t start = nowNs();
        const bool newPicture = kept_.back().number != lastShown_;
        if (start < nextDrawAllowedNs_ || (!newPicture && !window.overlayDue())) return;
        const KeptPicture& k = kept_.back();
        lastShown_ = k.number;
        const int64_t due = k.dueNs;
        lock.unlock();
        window.show(k.rgb);  // kept_ changes on this thread only
        const int64_t end = nowNs();
        lock.lock();
        if (newPicture) stats_.noteShown(end - due);
        nextDrawAllowedNs_ = end + (end - start);
    }

    // One host frame: the moment it shows is one refresh behind now, blended from the two kept
    // pictures around that moment. Without a vertical sync to wait for, the host frames are timed.
    void blendStep(SdlWindow& window, int64_t& nextHostFrameNs) {
        const int64_t period = 1'000'000'000ll / std::max(24, hostHz_);
        std::unique_lock lock(mutex_);
        takeRefreshes(window, lock);
        const int64_t start = nowNs();
        const int64_t at = start - BlendDelayNs;
        bool drawn = false;
        if (!kept_.empty()) {
            size_t first = 0;
            while (first + 1 < kept_.size() && kept_[first + 1].dueNs <= at) ++first;
            kept_.erase(kept_.begin(), kept_.begin() + std::ptrdiff_t(first));
            const KeptPicture& a = kept_[0];
            // The refresh before the next picture still shows this one (a picture held for several
            // refreshes blends only in its last).
            const uint32_t w =
                kept_.size() > 1 ? blendWeight(std::max(a.dueNs, kept_[1].dueNs - RefreshPeriodNs), kept_[1].dueNs, at) : 0;
            // A frame key: the pair of pictures and the weight (w 0 is picture a alone).
            const uint64_t key = w == 0 ? a.number * 257 : (w == 256 ? kept_[1].number * 257 : a.number * 257 + w);
            if (key != lastShown_ || window.overlayDue()) {
                lastShown_ = key;
                const std::vector<uint8_t>* shown = w == 0 ? &a.rgb : &kept_[1].rgb;
                if (w != 0 && w != 256) {
                    blendPictures(a.rgb, kept_[1].rgb, w, blended_);
                    shown = &blended_;
                }
                lock.unlock();
                window.show(*shown);
                drawn = true;
                lock.lock();
                stats_.noteShown(nowNs() - (at + BlendDelayNs));
            }
        }
        lock.unlock();
        // Waiting for the next host frame: a present that waited for the sync has done it already.
        if (drawn && vsync_ && nowNs() - start >= period / 2) {
            nextHostFrameNs = nowNs() + period - 2'000'000;
            return;
        }
        if (nextHostFrameNs < start || nextHostFrameNs > start + 2 * period) nextHostFrameNs = start;
        nextHostFrameNs += period;
        lock.lock();
        wake_.wait_for(lock, std::chrono::nanoseconds(std::max<int64_t>(0, nextHostFrameNs - nowNs())),
                       [&] { return stop_ || modeRequest_ != modeAnswer_; });
    }

    WindowOptions options_;
    SDL_Thread* thread_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable wake_;      // the window's thread: refreshes, mode changes, the end
    std::condition_variable answered_;  // the show's thread: the window opened or closed
    bool stop_ = false;
    bool wantOpen_ = false;
    uint64_t modeRequest_ = 0, modeAnswer_ = 0;
    std::string openError_;
    std::atomic<bool> quit_{false};
    std::vector<ViewerCommand> commands_;  // from the window's keys, for the machine
    std::atomic<bool> study_{false};
    StudyStatus status_;
    std::deque<std::unique_ptr<HandedRefresh>> waiting_;
    std::vector<std::unique_ptr<HandedRefresh>> spare_;
    uint64_t refreshesDropped_ = 0;

    // Owned by the window's thread (read by statsLine under the lock).
    bool vsync_ = false;
    int hostHz_ = 0;
    RefreshSchedule schedule_;
    PacingStats stats_;
    std::deque<KeptPicture> kept_;
    uint64_t pictureNumber_ = 0;
    uint64_t lastShown_ = 0;
    int64_t nextDrawAllowedNs_ = 0;
    std::vector<uint8_t> image_;    // the conversion's buffer
    std::vector<uint8_t> blended_;  // a host frame mixed from two pictures
    LastPicture last_;  // the picture converted last
};

}  // namespace

std::unique_ptr<Display> makeWindowDisplay(const WindowOptions& options) {
    return std::make_unique<SdlDisplay>(options);
}

}  // namespace platform
