// app/options.h — the launcher's command line. Options are the launcher's own; the programs read
// none of them, except the five numbers after --part2, which go to part two unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// --sound DEVICE [PORT IRQ DMA]: the answers to the sound setup screen. Port, IRQ and DMA not
// given stay -1 / 255 (left to the driver's detection, as Enter at the screen's lines).
struct SoundChoice {
    int device = 0;
    int port = -1;
    int irq = 255;
    int dma = 255;
};

struct Options {
    std::string dataDirectory;          // empty: the current folder if it holds the packs, else the build's
    bool headless = false;
    bool virtualTime = false;
    std::string framesDirectory;
    std::string hashFile;               // --hashes FILE: the display's hash at each --at time
    std::vector<uint32_t> captureTimesMs;
    bool fullscreen = false;
    bool study = false;                 // --study: the window starts with the study overlay shown
    bool pacingBlend = false;           // --pacing blend: host frames blend the two nearest refreshes
    bool window = false;                // --window: keep the window with --frames or --hashes
    int scale = 0;
    bool noExpandedMemory = false;
    std::string recordFile;             // --record FILE: the show to a video, in virtual time
    bool recordRate60 = false;          // --record-rate 60 (else native, one frame per refresh)
    int recordScale = 0;                // --record-scale N (platform::RecordScaleNative: native)
    std::string startAt;                // --start-at SCENE
    bool listScenes = false;            // --list-scenes: both parts' scenes and their start times
    bool stats = false;                 // --stats: per-scene times and costs to standard error at the end
    std::optional<SoundChoice> sound;   // --sound: the setup screen answered, not shown
    uint64_t failAllocation = 0;        // --fail-allocation K: memory block request K fails (0: none)
    std::optional<std::vector<std::string>> partTwoArguments;  // --part2 and every word after it
    std::optional<int> pictureIndex;                            // --picture: show one picture
    bool pictureFromPartTwo = false;
    bool help = false;
    bool version = false;
};

// Parses argv; on a bad option returns nullopt and sets `error` to a one-line message.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

std::string usageText();

}  // namespace app
