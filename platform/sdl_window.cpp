// The 320 x 200 picture is first enlarged by whole factors with nearest-pixel sampling (no uneven
// rows), then scaled smoothly to the largest 4:3 rectangle that fits the window. A renderer that
// draws on the CPU (no GPU) scales once, nearest-pixel, straight to that rectangle: the two passes
// would cost it more than a core.
#include "platform/sdl_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "platform/screenshot.h"

namespace platform {
namespace {

// SDL's own software renderer, or OpenGL emulated on the CPU (Mesa's llvmpipe and softpipe: a
// desktop without a GPU, a virtual machine, a virtual X server).
bool drawsOnTheCpu(const SDL_RendererInfo& info) {
    // SDL's own renderer is settled here by flag or name, before any OpenGL call.
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::strcmp(info.name, "software") == 0) return true;
    // Six characters are compared, so "opengles2" passes on to the driver check as well; other
    // back ends count as drawing on the GPU.
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up at run time, and it needs a current OpenGL context: open() calls this right after
    // creating the renderer, which leaves its context current.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned GlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(GlRenderer)) : nullptr;
    // A driver that will not give its name is treated as a GPU, which keeps the two-pass scaling.
    if (!name) return false;
    for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (std::strstr(name, cpu)) return true;
    }
    return false;
}

}  // namespace

// SDL is not touched until open(). The overlay starts as the options say; after that Tab alone
// changes it, and its state survives close() and a new open().
SdlWindow::SdlWindow(const WindowOptions& options) : options_(options), study_(options.study) {}

SdlWindow::~SdlWindow() { close(); }

void SdlWindow::open() {
    if (window_) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    }
    // This scale holds only when the desktop size cannot be read; otherwise it is replaced below.
    int scale = options_.scale <= 0 ? 3 : options_.scale;
    if (SDL_DisplayMode dm; SDL_GetDesktopDisplayMode(0, &dm) == 0) {
        // The raw request is passed on, so zero or less still means "choose for me". Such a
        // request can never exceed the result, so the note below appears only for an explicit
        // scale, and once per object.
        scale = fittingWindowScale(options_.scale, dm.w, dm.h);
        if (options_.scale > scale && !scaleNoted_) {
            std::fprintf(stderr, "kalmora: a window of --scale %d does not fit the screen (%d x %d): scale %d\n",
                         options_.scale, dm.w, dm.h, scale);
            scaleNoted_ = true;
        }
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The height is a multiple of 240, not 200, to give the 4:3 shape: scale 3 opens 960 x 720.
    window_ = SDL_CreateWindow("Kalmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale,
                               flags);
    if (!window_) {
        // Copied before close(), whose own SDL calls could replace the error text.
        const std::string reason = SDL_GetError();
        close();
        throw std::runtime_error("cannot open the window: " + reason);
    }
    renderer_ = SDL_CreateRenderer(window_, -1,
                                   SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        const std::string reason = SDL_GetError();
        close();
        throw std::runtime_error("cannot draw in the window: " + reason);
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    // Read back from the renderer actually obtained, since the software fallback is created
    // without asking for vertical sync.
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    softwareRenderer_ = drawsOnTheCpu(info);
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    fullscreen_ = options_.fullscreen;
    // Black until the first show(). It has to be sized before draw(), which uploads the full
    // 192000 bytes, and show() checks new pictures against this size.
    lastPicture_.assign(size_t(320) * 200 * 3, 0);
    draw();
}

// Also cleans up a half-finished open(), so each handle is tested, and a second call finds nothing
// left to destroy. Textures go before their renderer, and the renderer before its window.
void SdlWindow::close() {
    if (screenshotThread_.joinable()) screenshotThread_.join();
    if (overlay_) SDL_DestroyTexture(overlay_);
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    if (picture_) SDL_DestroyTexture(picture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    overlay_ = enlarged_ = picture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    factorX_ = factorY_ = 0;
    overlayHeight_ = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SdlWindow::hostRefreshHz() const {
    SDL_DisplayMode mode{};
    const int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    // SDL reports 0 for an unknown rate; that and anything else below 24 falls through to 60.
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate >= 24) return mode.refresh_rate;
    return 60;
}

bool SdlWindow::pumpEvents(std::vector<ViewerCommand>& commands) {
    if (!window_) return false;
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED)) {
            draw();
        }
        // Key repeats are dropped, so holding Tab, Space or F11 switches once instead of
        // flickering.
        if (e.type != SDL_KEYDOWN || e.key.repeat) continue;
        const SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_ESCAPE) quit = true;
        if (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) toggleFullscreen();
        if (key == SDLK_F12) screenshot();
        if (key == SDLK_SPACE || key == SDLK_p) commands.push_back(ViewerCommand::TogglePause);
        if (key == SDLK_PAGEDOWN || key == SDLK_n) commands.push_back(ViewerCommand::NextScene);
        if (key == SDLK_PAGEUP || key == SDLK_b) commands.push_back(ViewerCommand::PreviousScene);
        if (key == SDLK_TAB) {
            study_ = !study_;
            draw();
        }
    }
    return quit;
}

void SdlWindow::setStudyStatus(const StudyStatus& status, const ColourTable& colours) {
    status_ = status;
    colours_ = colours;
}

bool SdlWindow::overlayDue() const {
    // drawOverlay() sets the time stamp, so any draw with the overlay shown, whatever caused it,
    // starts the tenth of a second afresh.
    return study_ && SDL_GetPerformanceCounter() - lastOverlayDraw_ >= SDL_GetPerformanceFrequency() / 10;
}

void SdlWindow::show(const std::vector<uint8_t>& rgb) {
    // A picture of another size is not taken and the previous one is presented again; the upload
    // in draw() relies on the fixed size.
    if (rgb.size() == lastPicture_.size()) std::memcpy(lastPicture_.data(), rgb.data(), rgb.size());
    draw();
}

void SdlWindow::redraw() { draw(); }

// The largest 4:3 rectangle inside the output, centred.
SDL_Rect SdlWindow::outputRect(int w, int h) const {
    // Full width is tried first, then full height if that is too tall. An output of 1920 x 1080
    // would need 1440 rows, so it becomes 1440 x 1080 at x = 240, with bars left and right.
    int rw = w, rh = w * 3 / 4;
    if (rh > h) {
        rh = h;
        rw = h * 4 / 3;
    }
    return SDL_Rect{(w - rw) / 2, (h - rh) / 2, rw, rh};
}

void SdlWindow::draw() {
    if (!renderer_) return;
    SDL_UpdateTexture(picture_, nullptr, lastPicture_.data(), 320 * 3);
    int w = 0, h = 0;
    // Asked of the renderer in pixels, which on a high-DPI screen can be more than the window's
    // own size.
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const SDL_Rect out = outputRect(w, h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (!softwareRenderer_) {
        // Whole factors at least as large as the output, so the smooth step only ever shrinks.
        const int fx = out.w / 320 + (out.w % 320 ? 1 : 0);
        // For 1440 x 1080 the factors are 5 and 6: the picture grows to 1600 x 1200 and is then
        // shrunk smoothly.
        const int fy = out.h / 200 + (out.h % 200 ? 1 : 0);
        // The texture is kept while a resize leaves both factors unchanged. If it could not be
        // created, the next draw tries again.
        if (!enlarged_ || fx != factorX_ || fy != factorY_) {
            if (enlarged_) SDL_DestroyTexture(enlarged_);
            enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                          320 * (fx < 1 ? 1 : fx), 200 * (fy < 1 ? 1 : fy));
            if (enlarged_) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
            factorX_ = fx;
            factorY_ = fy;
        }
    }
    // Without a usable target texture the picture is scaled in a single pass, as on the CPU.
    if (!softwareRenderer_ && enlarged_ && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        // The window must be the target again before clearing, or the clear would wipe the
        // enlarged picture. The clear itself blackens the bars around the 4:3 rectangle.
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, enlarged_, nullptr, &out);
    } else {
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, picture_, nullptr, &out);
    }
    if (study_) drawOverlay(out);
    SDL_RenderPresent(renderer_);
}

// The overlay on the host's frame only, where it leaves the top of the picture free.
void SdlWindow::drawOverlay(const SDL_Rect& out) {
    const OverlayImage img = renderStudyOverlay(status_, colours_);
    if (!overlay_ || overlayHeight_ != img.height) {
        if (overlay_) SDL_DestroyTexture(overlay_);
        overlay_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, img.width,
                                     img.height);
        if (!overlay_) return;
        // Blending lets the picture show through wherever the overlay's alpha is low.
        SDL_SetTextureBlendMode(overlay_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(overlay_, SDL_ScaleModeNearest);
        overlayHeight_ = img.height;
    }
    SDL_UpdateTexture(overlay_, nullptr, img.rgba.data(), img.width * 4);
    int outputW = 0, outputH = 0;
    SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    const OverlayRect r = placeStudyOverlay({out.x, out.y, out.w, out.h}, outputH, img.width, img.height);
    const SDL_Rect where{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer_, overlay_, nullptr, &where);
    lastOverlayDraw_ = SDL_GetPerformanceCounter();
}

void SdlWindow::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    draw();
}

// Written on a thread of their own: the large picture takes longer to compress than a few of the
// window's frames.
void SdlWindow::screenshot() {
    // One writer at a time: a second F12 waits for the first, because assigning to a thread that
    // is still joinable would end the program.
    if (screenshotThread_.joinable()) screenshotThread_.join();
    // The thread gets its own copy of the picture, so show() may overwrite the original meanwhile.
    screenshotThread_ = std::thread([picture = lastPicture_] {
        const std::string error = writeScreenshots(screenshotBaseName(std::time(nullptr)), picture);
        if (!error.empty()) std::fprintf(stderr, "kalmora: screenshot failed: %s\n", error.c_str());
    });
}

int fittingWindowScale(int requested, int desktopW, int desktopH) {
    // The window may take up nine tenths of the desktop each way, but scale 1 is the floor even on
    // a tiny screen. With 1920 x 1080 the limits are 1728 and 972, so 4 fits (1280 x 960) and 5
    // does not; a request of 6 gives 4, and a request of 0 gives 3.
    int fits = 1;
    while (320 * (fits + 1) <= desktopW * 9 / 10 && 240 * (fits + 1) <= desktopH * 9 / 10) ++fits;
    if (requested <= 0) return std::min(fits, 3);
    return std::min(requested, fits);
}

}  // namespace platform
