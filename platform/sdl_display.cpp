// The SDL2 window: mode 13h at 4:3 with crisp pixels. The 320 x 200 picture is first enlarged by
// whole factors with nearest-pixel sampling (no uneven rows), then scaled smoothly to the largest
// 4:3 rectangle that fits the window. F11 or Alt+Enter toggles full screen, F12 writes a PNG
// screenshot, Tab shows or hides the study overlay, Escape or closing the window ends the run.
#include <SDL.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "platform/display.h"
#include "platform/png_writer.h"
#include "platform/terminal_guard.h"

namespace platform {
namespace {

class SdlDisplay final : public Display {
public:
    explicit SdlDisplay(const WindowOptions& options) : options_(options), study_(options.study) {}
    ~SdlDisplay() override { close(); }

    void modeChanged(VideoMode mode) override {
        if (mode == VideoMode::Graphics13h) {
            open();
        } else {
            close();
        }
    }

    void refresh(const Video& video, uint64_t) override {
        if (!window_ || video.mode() != VideoMode::Graphics13h) return;
        // A refresh that shows the same picture needs no drawing; and where drawing is slow (a
        // software renderer), refreshes are skipped so that drawing takes at most half the time
        // and the show's own timing stays intact.
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now < nextDrawAllowed_) return;
        // With the overlay shown, its figures are brought up to date ten times a second.
        const bool overlayDue = study_ && now - lastOverlayDraw_ >= SDL_GetPerformanceFrequency() / 10;
        // Video memory, colours and rows as at the last conversion: then the picture is the same
        // and needs no conversion (a 64000-byte compare instead of a 192000-byte conversion).
        const bool sameInput = haveInput_ && lastRows_ == video.visibleRows() && lastColours_ == video.colours() &&
                               std::memcmp(lastMemory_.data(), video.memory(), lastMemory_.size()) == 0;
        if (sameInput && !overlayDue) return;
        if (!sameInput) {
            haveInput_ = true;
            lastRows_ = video.visibleRows();
            lastColours_ = video.colours();
            std::memcpy(lastMemory_.data(), video.memory(), lastMemory_.size());
            displayImage(video, image_);
            if (image_ == lastImage_ && !overlayDue) return;
            lastImage_.swap(image_);
        }
        colours_ = video.colours();
        draw();
        const Uint64 end = SDL_GetPerformanceCounter();
        nextDrawAllowed_ = end + (end - now);
    }

    void pumpEvents() override {
        if (!window_) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) throw QuitRequested();
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) throw QuitRequested();
            if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              e.window.event == SDL_WINDOWEVENT_EXPOSED)) {
                draw();
            }
            if (e.type != SDL_KEYDOWN || e.key.repeat) continue;
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_ESCAPE) throw QuitRequested();
            if (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) toggleFullscreen();
            if (key == SDLK_F12) screenshot();
            if (key == SDLK_TAB) {
                study_ = !study_;
                draw();
            }
        }
    }

    bool wantsStudyStatus() const override { return study_; }
    void studyStatus(const StudyStatus& status) override { status_ = status; }

private:
    void open() {
        if (window_) return;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
        }
        int scale = options_.scale;
        if (scale <= 0) {
            SDL_DisplayMode dm;
            scale = 3;
            if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
                while (scale > 1 && (320 * scale > dm.w * 9 / 10 || 240 * scale > dm.h * 9 / 10)) --scale;
            }
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Kalmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                                   240 * scale, flags);
        if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, 320, 200);
        SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
        fullscreen_ = options_.fullscreen;
        lastImage_.assign(size_t(320) * 200 * 3, 0);
        haveInput_ = false;
        draw();
    }

    void close() {
        if (overlay_) SDL_DestroyTexture(overlay_);
        overlay_ = nullptr;
        if (enlarged_) SDL_DestroyTexture(enlarged_);
        if (picture_) SDL_DestroyTexture(picture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        enlarged_ = picture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The largest 4:3 rectangle inside the output, centred.
    SDL_Rect outputRect(int w, int h) const {
        int rw = w, rh = w * 3 / 4;
        if (rh > h) {
            rh = h;
            rw = h * 4 / 3;
        }
        return SDL_Rect{(w - rw) / 2, (h - rh) / 2, rw, rh};
    }

    void draw() {
        if (!renderer_) return;
        SDL_UpdateTexture(picture_, nullptr, lastImage_.data(), 320 * 3);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        const SDL_Rect out = outputRect(w, h);
        // Whole factors at least as large as the output, so the smooth step only ever shrinks.
        const int fx = out.w / 320 + (out.w % 320 ? 1 : 0);
        const int fy = out.h / 200 + (out.h % 200 ? 1 : 0);
        if (!enlarged_ || fx != factorX_ || fy != factorY_) {
            if (enlarged_) SDL_DestroyTexture(enlarged_);
            enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                          320 * (fx < 1 ? 1 : fx), 200 * (fy < 1 ? 1 : fy));
            if (enlarged_) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
            factorX_ = fx;
            factorY_ = fy;
        }
        if (enlarged_ && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
            SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, enlarged_, nullptr, &out);
        } else {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, picture_, nullptr, &out);
        }
        if (study_) drawOverlay(out);
        SDL_RenderPresent(renderer_);
    }

    // The overlay over the top of the picture, as wide as the picture, on the host's frame only.
    void drawOverlay(const SDL_Rect& out) {
        const OverlayImage img = renderStudyOverlay(status_, colours_);
        if (!overlay_ || overlayHeight_ != img.height) {
            if (overlay_) SDL_DestroyTexture(overlay_);
            overlay_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, img.width,
                                         img.height);
            if (!overlay_) return;
            SDL_SetTextureBlendMode(overlay_, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(overlay_, SDL_ScaleModeNearest);
            overlayHeight_ = img.height;
        }
        SDL_UpdateTexture(overlay_, nullptr, img.rgba.data(), img.width * 4);
        const SDL_Rect where{out.x, out.y, out.w, img.height * out.w / img.width};
        SDL_RenderCopy(renderer_, overlay_, nullptr, &where);
        lastOverlayDraw_ = SDL_GetPerformanceCounter();
    }

    void toggleFullscreen() {
        fullscreen_ = !fullscreen_;
        SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        draw();
    }

    void screenshot() {
        char name[64];
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        std::strftime(name, sizeof name, "kalmora-%Y%m%d-%H%M%S.png", &tm);
        std::string error;
        if (!writePng(name, 320, 200, 3, lastImage_.data(), &error)) {
            std::fprintf(stderr, "kalmora: screenshot failed: %s\n", error.c_str());
        }
    }

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;
    SDL_Texture* enlarged_ = nullptr;
    SDL_Texture* overlay_ = nullptr;
    int overlayHeight_ = 0;
    bool study_ = false;
    StudyStatus status_;
    ColourTable colours_{};
    Uint64 lastOverlayDraw_ = 0;
    int factorX_ = 0, factorY_ = 0;
    Uint64 nextDrawAllowed_ = 0;
    bool fullscreen_ = false;
    std::vector<uint8_t> lastImage_;
    std::vector<uint8_t> image_;  // the conversion's buffer, kept between refreshes
    bool haveInput_ = false;      // lastMemory_, lastColours_ and lastRows_ hold a converted picture
    std::array<uint8_t, 64000> lastMemory_{};
    ColourTable lastColours_{};
    int lastRows_ = 0;
};

}  // namespace

std::unique_ptr<Display> makeWindowDisplay(const WindowOptions& options) {
    return std::make_unique<SdlDisplay>(options);
}

}  // namespace platform
