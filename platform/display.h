// platform/display.h — where the picture goes. The machine calls every display at each refresh of
// mode 13h with the video state; a display may show it (window), keep it (frame capture) or
// ignore it (headless).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_pacer.h"
#include "platform/study_overlay.h"
#include "platform/video.h"

namespace platform {

// What the viewer asks of the show with the window's keys.
enum class ViewerCommand {
    TogglePause,    // Space, P
    NextScene,      // Page Down, N
    PreviousScene,  // Page Up, B
};

class Display {
public:
    virtual ~Display() = default;
    // One refresh: video memory and colour table as they are at the start of the retrace.
    virtual void refresh(const Video& video, uint64_t cycles) = 0;
    // The BIOS switched modes (the window opens for mode 13h and closes for text mode).
    virtual void modeChanged(VideoMode) {}
    // Window events (keys, resizing, closing); may raise QuitRequested.
    virtual void pumpEvents() {}
    // The viewer's commands that came since the last call, oldest first.
    virtual std::vector<ViewerCommand> takeCommands() { return {}; }
    // A display that shows the study overlay is told the show's state before each refresh.
    virtual bool wantsStudyStatus() const { return false; }
    virtual void studyStatus(const StudyStatus&) {}
    // A line for the run's statistics (the window: how it kept to the refresh schedule), or "".
    virtual std::string statsLine() const { return {}; }
};

struct WindowOptions {
    bool fullscreen = false;
    int scale = 0;  // window height = 200 * 1.2 * scale... 0: a size that fits the desktop
    bool study = false;  // start with the study overlay shown (Tab toggles it)
    Pacing pacing = Pacing::Exact;
};

std::unique_ptr<Display> makeWindowDisplay(const WindowOptions& options);

// The window's scale on a desktop of `desktopW` x `desktopH`: the one asked for (--scale), or 3,
// but never larger than fits in nine tenths of the desktop (at least 1).
int fittingWindowScale(int requested, int desktopW, int desktopH);

// Frames of the display at chosen show times (in milliseconds), each taken at the first refresh at
// or after its time: PNG files frame-SSSS.mmm.png in `directory` (when not empty), and a line
// "TIME_MS HASH" per frame in `hashFile` (when not empty; see displayHash).
// Each file is written whole (see output_file.h): a frame as it is taken, the hash file once with
// every line, when the last time is reached or when the run ends before it. A folder or file that
// cannot be written, found at once or when writing, raises OutputError.
class FrameCapture final : public Display {
public:
    FrameCapture(std::string directory, std::vector<uint32_t> timesMs, std::string hashFile = "");
    void refresh(const Video& video, uint64_t cycles) override;
    bool done() const { return next_ >= timesMs_.size(); }
    const std::vector<std::string>& written() const { return written_; }
    // The run is over: writes the hash file with the hashes taken, when it is not written yet, and
    // returns the show times that never came (in order).
    std::vector<uint32_t> finish();

private:
    void writeHashes();

    std::string directory_;
    std::string hashFile_;
    std::vector<uint32_t> timesMs_;
    size_t next_ = 0;
    std::vector<std::string> written_;
    std::string hashLines_;
    bool hashesWritten_ = false;
};

std::string frameFileName(uint32_t timeMs);

}  // namespace platform
