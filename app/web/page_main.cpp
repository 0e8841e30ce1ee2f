// The show in the web page: the page's entry. The page (or a test harness under node) puts both
// packs in /data and starts the program with words of its own, each NAME=VALUE:
//   sound=0|1        the answer to the sound setup: silence, or music (device 1 with its defaults)
//   scene=SCENE      start at a scene ("2.5", a name, or its position), as --start-at does
//   virtual=1        the deterministic clock, unpaced (tests); otherwise real time on the page's clock
//   at=MS[,MS...]    with virtual=1: the pictures of those show times are drawn and reported (without
//                    it nothing is drawn: a headless run)
// Then part one runs, hands over to part two, and part two ends with its closing text, as on the
// desktop; the page is told the exit code.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/run_programs.h"
#include "platform/machine.h"
#include "platform/web/canvas_display.h"
#include "platform/web/page_bridge.h"
#include "platform/web/page_console.h"
#include "platform/web/page_pacer.h"
#include "platform/web/worklet_sound_card.h"
#include "show/fatal.h"

namespace {

struct PageOptions {
    bool music = false;
    std::string scene;
    bool virtualTime = false;
    std::vector<uint32_t> captureTimesMs;
};

bool parseMilliseconds(const std::string& text, std::vector<uint32_t>& out) {
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find(',', at), text.size());
        const std::string word = text.substr(at, end - at);
        if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos) return false;
        out.push_back(uint32_t(std::stoul(word)));
        at = end + 1;
    }
    return !out.empty();
}

bool parseWords(int argc, char** argv, PageOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const size_t eq = word.find('=');
        const std::string name = word.substr(0, eq), value = eq == std::string::npos ? "" : word.substr(eq + 1);
        if (name == "sound" && (value == "0" || value == "1")) {
            o.music = value == "1";
        } else if (name == "scene" && !value.empty() && value.size() <= 32) {
            o.scene = value;
        } else if (name == "virtual" && (value == "0" || value == "1")) {
            o.virtualTime = value == "1";
        } else if (name == "at" && parseMilliseconds(value, o.captureTimesMs)) {
        } else {
            error = "kalmora: the page gave an unknown setting: " + word;
            return false;
        }
    }
    return true;
}

int runPage(const PageOptions& o) {
    platform::MachineOptions m;
    m.time = platform::TimeMode::Virtual;  // paced below unless virtual=1: the page has one thread
    m.window = false;                      // the canvas display comes below, with the pacer
    m.dataDirectory = "/data";
    m.startAt = o.scene;
    auto console = std::make_unique<platform::PageConsole>(std::vector<int>{o.music ? '1' : '0'});
    platform::Machine machine(m, std::move(console));
    const auto live = [&machine] { return machine.startAtReached(); };
    platform::PagePacer pacer(live);
    if (!o.virtualTime) {
        machine.clock().setHostPacer(&pacer);
        machine.setSoundCard(platform::makeWorkletSoundCard(live));
    }
    // Unpaced without capture times is a headless run, as the desktop's --headless --virtual-time.
    if (!o.virtualTime || !o.captureTimesMs.empty()) {
        machine.addDisplay(std::make_unique<platform::CanvasDisplay>(o.virtualTime ? nullptr : &pacer, live, o.captureTimesMs));
    }

    const int code = app::runShow(machine, std::nullopt);
    if (!machine.startAtReached() && machine.sceneLog().showCompleted()) {
        kalmoraPageStatus(("The show has no scene " + o.scene + ".").c_str());
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    PageOptions options;
    std::string error;
    int code = 2;
    if (!parseWords(argc, argv, options, error)) {
        kalmoraPageStatus(error.c_str());
    } else {
        try {
            code = runPage(options);
        } catch (const std::exception& e) {
            // The machine itself failed (a pack could not be read into the page's files, say).
            kalmoraPageStatus((std::string("kalmora: ") + e.what()).c_str());
            code = show::ExitCode;
        }
    }
    kalmoraPageEnded(code);
    return code;
}
