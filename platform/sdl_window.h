// platform/sdl_window.h — the SDL2 window itself: mode 13h at 4:3 with crisp pixels, its keys and
// the study overlay. Every call comes from one thread, the window's own (see sdl_display.cpp): it
// initialises SDL's video, reads its events and presents, so a present that waits for the host's
// vertical sync never holds up the show.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/display.h"

namespace platform {

class SdlWindow {
public:
    explicit SdlWindow(const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window (throws std::runtime_error with SDL's reason when it cannot); closing an
    // open window also lets go of SDL's video.
    void open();
    void close();
    bool isOpen() const { return window_ != nullptr; }

    // Whether a present waits for the host's vertical sync, and the host's refresh rate (60 when
    // the host does not say).
    bool presentWaitsForSync() const { return vsync_; }
    int hostRefreshHz() const;

    // Reads the window's events: Escape, closing the window or SDL's quit return true; F11 or
    // Alt+Enter toggles full screen, F12 writes the screenshots (platform/screenshot.h), Tab shows
    // or hides the overlay.
    // Space or P (pause), Page Down or N (next scene), Page Up or B (previous scene) are added to
    // `commands` for the machine.
    bool pumpEvents(std::vector<ViewerCommand>& commands);

    bool studyShown() const { return study_; }
    void setStudyStatus(const StudyStatus& status, const ColourTable& colours);
    // When the overlay's figures are due to be drawn again (ten times a second).
    bool overlayDue() const;

    // Shows a 320 x 200 RGB picture (and the overlay when shown) and presents it.
    void show(const std::vector<uint8_t>& rgb);
    // Presents the last picture again (after resizing or toggling the overlay).
    void redraw();

private:
    SDL_Rect outputRect(int w, int h) const;
    void draw();
    void drawOverlay(const SDL_Rect& out);
    void toggleFullscreen();
    void screenshot();

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;
    SDL_Texture* enlarged_ = nullptr;
    SDL_Texture* overlay_ = nullptr;
    bool vsync_ = false;
    bool softwareRenderer_ = false;
    int overlayHeight_ = 0;
    bool study_ = false;
    StudyStatus status_;
    ColourTable colours_{};
    Uint64 lastOverlayDraw_ = 0;
    int factorX_ = 0, factorY_ = 0;
    bool fullscreen_ = false;
    std::vector<uint8_t> lastPicture_;  // the picture last shown, 320 x 200 RGB
    std::thread screenshotThread_;      // writing the last F12's pictures
    bool scaleNoted_ = false;
};

}  // namespace platform
