/*
 * Turns the command line's words into an Options value, or into a one-line error at the first word
 * or combination it refuses. parseOptions walks the words once from left to right. An option that
 * takes a value moves the shared index past it, and the helpers check numbers, show times, ports
 * and the sound choice. Checks between options wait for the end of the walk, since the words may
 * come in nearly any order; then the clock and the window are settled for recordings and captures.
 * The usage text repeats the accepted options and ranges by hand, so a change to one needs the
 * other.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>

#include "platform/video_recorder.h"

namespace app {
namespace {

// The latest show time --at takes: its milliseconds fit 32 bits.
constexpr uint64_t MaxShowSeconds = 4000000;

// Splits the text at commas and appends one time per item, in the order given, without sorting or
// dropping duplicates. Since it appends, a second --at adds to the times of the first. On a
// refusal the earlier items are already in `out`, so the caller must discard the list, as
// parseOptions does by returning nullopt.
bool parseTimes(const std::string& text, std::vector<uint32_t>& out) {
    size_t pos = 0;
    // With <= a trailing comma gets one more pass, where pos equals the length and the item comes
    // out empty. So "1.5," is refused, and so is an empty text.
    while (pos <= text.size()) {
        const size_t comma = text.find(',', pos);
        const std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        if (item.empty()) return false;
        // Seconds with up to three decimals, parsed exactly into milliseconds.
        uint64_t whole = 0, frac = 0;
        int fracDigits = 0;
        size_t i = 0;
        // Refused while it is read: a longer number would wrap around before it could be compared.
        for (; i < item.size() && item[i] >= '0' && item[i] <= '9'; ++i) {
            whole = whole * 10 + uint64_t(item[i] - '0');
            if (whole > MaxShowSeconds) return false;
        }
        // Without a digit before the point, the item must be a point with something after it: ".5"
        // goes on, while ".", "-1" and "abc" are refused.
        if (i == 0 && (item.size() < 2 || item[0] != '.')) return false;
        if (i < item.size()) {
            // A point with nothing after it is accepted: "5." skips the loop below and means 5
            // seconds.
            if (item[i] != '.') return false;
            for (++i; i < item.size(); ++i) {
                // A fourth decimal is refused rather than rounded, so a time is taken exactly as
                // written or not at all.
                if (item[i] < '0' || item[i] > '9' || fracDigits == 3) return false;
                frac = frac * 10 + uint64_t(item[i] - '0');
                ++fracDigits;
            }
        }
        // Pads the decimals to thousandths: "62.25" arrives with frac 25 and two digits, frac
        // becomes 250, and the time is 62250 ms. Without this, ".5" would count as 5 ms instead of
        // 500.
        while (fracDigits < 3) {
            frac *= 10;
            ++fracDigits;
        }
        // The largest time that gets here is 4000000.999 s, or 4000000999 ms, which is below 2^32,
        // so the cast loses nothing.
        out.push_back(uint32_t(whole * 1000 + frac));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return !out.empty();
}

// Decimal, with an optional minus sign; from_chars takes no leading space or plus sign and reports
// a number too large for int as an error. `value` may be changed even when the result is false
// ("12x" stores 12), so callers give up on a refusal instead of using it.
bool parseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Comparing ptr with the end refuses trailing characters, which from_chars itself would simply
    // leave unread.
    return ec == std::errc() && ptr == end;
}

// A port as the setup screen's hexadecimal line takes it ("220" is 220h), with an optional 0x or
// h; 1 to FFFEh (FFFFh is -1, "detect", on part two's command line).
bool parsePort(std::string text, int& port) {
    // One of the two marks is taken off, not both: "0x220" and "220h" both become "220", but
    // "0x220h" keeps its h and fails the end check below. The size tests leave a bare "0x" or "h"
    // whole, and these fail there too.
    if (text.size() > 2 && (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0)) text.erase(0, 2);
    else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) text.pop_back();
    // Leading zeros count towards the four digits, so "0220" passes and "00220" does not.
    if (text.empty() || text.size() > 4) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, port, 16);
    return ec == std::errc() && ptr == end && port >= 1 && port <= 0xFFFE;
}

// DEVICE, then PORT IRQ DMA if the next word is not an option; each of the three may be "auto".
bool parseSoundChoice(const std::vector<std::string>& args, size_t& i, SoundChoice& choice, std::string& error) {
    // A word counts as an argument of --sound when it exists, is not empty and does not start with
    // a dash. This is how "--sound 2 --stats" ends after the device. The leading dash also means a
    // negative number is taken for an option.
    const auto given = [&](size_t k) { return k < args.size() && !args[k].empty() && args[k][0] != '-'; };
    // "auto" succeeds without calling the parser, so the field keeps SoundChoice's default. Those
    // defaults (-1 and 255) lie outside the ranges accepted below, so a typed number can't be
    // mistaken for them.
    const auto autoOr = [](const std::string& text, auto parse) { return text == "auto" || parse(text); };
    if (!given(i + 1)) {
        error = "kalmora: --sound takes a device from 0 to 6, optionally followed by PORT IRQ DMA";
        return false;
    }
    // From here on `i` stands on the last word used, because the loop in parseOptions adds one
    // more step itself.
    const std::string& device = args[++i];
    if (!parseInt(device, choice.device) || choice.device < 0 || choice.device > 6) {
        error = "kalmora: --sound takes a device from 0 (silence) to 6, not " + device;
        return false;
    }
    // A device alone is complete; port, IRQ and DMA keep their defaults.
    if (!given(i + 1)) return true;
    if (choice.device == 0) {
        error = "kalmora: --sound 0 is silence: it takes no port, IRQ or DMA";
        return false;
    }
    // The first of the three is known to be there, so this refuses a list that stops after one or
    // two. Values are matched by position, and a short list would not show which one was left out.
    if (!given(i + 2) || !given(i + 3)) {
        error = "kalmora: --sound DEVICE takes PORT IRQ DMA all three (each may be auto)";
        return false;
    }
    const std::string &port = args[i + 1], &irq = args[i + 2], &dma = args[i + 3];
    // Moves past all three words before they are checked. With "--sound 2 220 7 1", `i` ends on
    // the "1", and the choice holds device 2, port 220h (544), IRQ 7 and DMA 1.
    i += 3;
    if (!autoOr(port, [&](const std::string& t) { return parsePort(t, choice.port); })) {
        error = "kalmora: --sound's PORT is hexadecimal, such as 220 or 388, not " + port;
        return false;
    }
    if (!autoOr(irq, [&](const std::string& t) { return parseInt(t, choice.irq) && choice.irq >= 0 && choice.irq <= 15; })) {
        error = "kalmora: --sound's IRQ is a number from 0 to 15, not " + irq;
        return false;
    }
    if (!autoOr(dma, [&](const std::string& t) { return parseInt(t, choice.dma) && choice.dma >= 0 && choice.dma <= 7; })) {
        error = "kalmora: --sound's DMA is a channel from 0 to 7, not " + dma;
        return false;
    }
    return true;
}

}  // namespace

// The literals join into one string that already ends in a newline, so the caller prints it with
// fputs and adds nothing.
std::string usageText() {
    return "usage: kalmora [options]\n"
           "  --sound DEVICE [PORT IRQ DMA]  answer the sound setup screen here, so it does not appear:\n"
           "                       0 silence, 1 Gravis UltraSound, 2 Sound Blaster 1.x, 3 2.x, 4 Pro,\n"
           "                       5 16, 6 Pro AudioSpectrum (every device plays on the speakers);\n"
           "                       PORT in hexadecimal (220), IRQ 0..15, DMA 0..7, each may be auto\n"
           "                       (the default: the device's own values)\n"
           "  --data DIR           folder holding kalmora.exe and kalmora.dat\n"
           "  --fullscreen         start in full screen (F11 or Alt+Enter toggles it)\n"
           "  --scale N            window of 320*N x 240*N pixels (at most what fits the screen)\n"
           "  --headless           no window\n"
           "  --window             keep the window with --frames or --hashes\n"
           "  --study              start with the study overlay shown (Tab shows or hides it)\n"
           "  --pacing P           exact (each refresh shown as it comes; default) or blend (each\n"
           "                       frame of the screen mixes the two refreshes nearest its moment)\n"
           "  --virtual-time       the deterministic clock: runs as fast as the machine can\n"
           "  --frames DIR --at T[,T...]  PNG frames of the display at show times T (seconds),\n"
           "                       in virtual time\n"
           "  --hashes FILE --at T[,T...]  the display's hash at show times T, one \"MS HASH\" line\n"
           "                       each (golden frames), in virtual time\n"
           "  --record FILE        the show to a video with its music, through ffmpeg (.mp4: H.264 +\n"
           "                       AAC, 1600 x 1200, for any player; .mkv: lossless FFV1 + FLAC), in\n"
           "                       virtual time\n"
           "  --record-rate R      native (one frame per display refresh, 70.086 Hz; default) or 60\n"
           "  --record-scale N     frame size: 320N x 240N for N up to 16, or N rows at 4:3 (1080:\n"
           "                       1440 x 1080), or native: 320 x 200 marked to be shown at 4:3; default\n"
           "                       .mp4 1600 x 1200 (each pixel 5 x 6, square pixels), .mkv native\n"
           "  --part2 DEVICE PORT IRQ DMA QUALITY  start part two directly with these numbers (last:\n"
           "                       everything after --part2 goes to part two)\n"
           "  --picture INDEX      show one picture of part one's pack (with --part2-pack: of part two's)\n"
           "  --no-expanded-memory behave as a PC without an expanded-memory manager\n"
           "  --start-at SCENE     run ahead (headless, virtual time, music rendered and dropped) to\n"
           "                       the start of SCENE (P.N, its name, or its place N in --list-scenes),\n"
           "                       then play on in the window in real time; with --frames or --hashes,\n"
           "                       end when they are written\n"
           "  --list-scenes        both parts' scenes: part, number, name and start time (s) in a\n"
           "                       silent run\n"
           "  --stats              at the end, one line per scene to standard error: part, scene,\n"
           "                       name, start and end show time (s), frames, ticks, slowest and mean\n"
           "                       frame (ms), CPU (s)\n"
           "  --fail-allocation K  memory block request K of the run (from 1) fails, as on a PC\n"
           "                       short of memory (for testing the way out); --stats counts them\n"
           "  --help, --version\n"
           "Keys while the show runs: Escape quits, F11 or Alt+Enter toggles full screen, F12 saves a\n"
           "screenshot (320 x 200, and 1600 x 1200 at 4:3 beside it), Tab shows or hides the study\n"
           "overlay, Space or P pauses and resumes, Page Down or N goes to the next scene, Page Up or B\n"
           "to the previous one (as --start-at does; Page Up in the first restarts it, Page Down in the\n"
           "last goes to the closing text). In virtual time (frames, hashes, videos) the keys change\n"
           "nothing.\n"

           "Exit codes: 255 at every end of the show as it is played (after the closing text, an error\n"
           "message, or the viewer quitting); 0 after a finished recording, --help, --version, --picture\n"
           "or --list-scenes; 1 when output could not be made whole (a recording that failed or was cut\n"
           "short by an error, a frame or hash not written, --at times past the end, standard output\n"
           "lost) or --list-scenes could not run the show; 2 for a bad option or an unknown --start-at\n"
           "scene; 128 + N for a recording that signal N ended (130 for Ctrl-C, 143 for SIGTERM, 129\n"
           "for SIGHUP), nothing written.\n";
}

// An option given twice takes its last value, except --at, whose times add up. Values are often
// parsed straight into `o`, which is harmless on a refusal because nullopt is returned in its
// place.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // These record that an option was given, whatever its value, for the pairing check after the
    // loop.
    bool haveFrames = false, haveHashes = false, haveAt = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word whatever it looks like, even one starting with a dash, and steps `i`
        // so the loop does not read it as an option. `a` still refers to the option's own word
        // after that step.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "kalmora: " + a + " needs a value (try --help)";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so a bad option later on the line still gives an error
            // instead of the usage text.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--data") {
            if (!value(o.dataDirectory)) return std::nullopt;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--virtual-time") {
            o.virtualTime = true;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--study") {
            o.study = true;
        } else if (a == "--pacing") {
            if (!value(v)) return std::nullopt;
            if (v != "exact" && v != "blend") {
                error = "kalmora: --pacing takes exact or blend";
                return std::nullopt;
            }
            o.pacingBlend = v == "blend";
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--no-expanded-memory") {
            o.noExpandedMemory = true;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return std::nullopt;
        } else if (a == "--record-rate") {
            if (!value(v)) return std::nullopt;
            if (v != "native" && v != "60") {
                error = "kalmora: --record-rate takes native or 60";
                return std::nullopt;
            }
            o.recordRate60 = v == "60";
        } else if (a == "--record-scale") {
            if (!value(v)) return std::nullopt;
            if (v == "native") {
                // Two ranges share this number: 1 to 16 is a factor (4 gives 1280 x 960) and 100
                // to 4320 a height in rows (1080 gives 1440 x 1080). The gap from 17 to 99 is
                // refused, which keeps the two apart.
                o.recordScale = platform::RecordScaleNative;
            } else if (!parseInt(v, o.recordScale) || o.recordScale < 1 || (o.recordScale > 16 && o.recordScale < 100) ||
                       o.recordScale > 4320) {
                error = "kalmora: --record-scale takes native, a factor from 1 to 16 or a height from 100 to 4320";
                return std::nullopt;
            }
        } else if (a == "--start-at") {
            if (!value(o.startAt)) return std::nullopt;
            // An empty value is refused because an empty startAt stands for "not given" in the
            // checks after the loop.
            if (o.startAt.empty()) {
                error = "kalmora: --start-at takes a scene: P.N, a name or a number (see --list-scenes)";
                return std::nullopt;
            }
        } else if (a == "--sound") {
            SoundChoice choice;
            if (!parseSoundChoice(args, i, choice, error)) return std::nullopt;
            o.sound = choice;
        } else if (a == "--list-scenes") {
            o.listScenes = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--fail-allocation") {
            int k = 0;
            if (!value(v)) return std::nullopt;
            // Starting at 1 keeps 0 free for "no request fails".
            if (!parseInt(v, k) || k < 1) {
                error = "kalmora: --fail-allocation takes a request number from 1";
                return std::nullopt;
            }
            o.failAllocation = uint64_t(k);
        } else if (a == "--scale") {
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, o.scale) || o.scale < 1 || o.scale > 16) {
                error = "kalmora: --scale takes a whole number from 1 to 16";
                return std::nullopt;
            }
        } else if (a == "--frames") {
            if (!value(o.framesDirectory)) return std::nullopt;
            haveFrames = true;
        } else if (a == "--hashes") {
            if (!value(o.hashFile)) return std::nullopt;
            haveHashes = true;
        } else if (a == "--at") {
            if (!value(v)) return std::nullopt;
            if (!parseTimes(v, o.captureTimesMs)) {
                error = "kalmora: --at takes show times in seconds, such as 1.5,10,62.25";
                return std::nullopt;
            }
            haveAt = true;
        } else if (a == "--picture") {
            int index = 0;
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, index) || index < 1 || index > 30) {
                error = "kalmora: --picture takes a resource index from 1 to 30";
                return std::nullopt;
            }
            o.pictureIndex = index;
        } else if (a == "--part2-pack") {
            o.pictureFromPartTwo = true;
        } else if (a == "--part2") {
            // Everything after --part2 is copied unread, so the launcher's own options must come
            // before it. With nothing after it the list is empty but present, and that still makes
            // runShow skip part one.
            o.partTwoArguments = std::vector<std::string>(args.begin() + long(i) + 1, args.end());
            break;
        } else {
            error = "kalmora: unknown option " + a + " (try --help)";
            return std::nullopt;
        }
    }
    // Capture times without an output are refused, and so is an output without times; one --at
    // serves both --frames and --hashes.
    if ((haveFrames || haveHashes) != haveAt) {
        error = "kalmora: --at goes with --frames or --hashes";
        return std::nullopt;
    }
    // With --part2 the show starts at part two, so part one's setup screen, which --sound would
    // answer, does not come up.
    if (o.sound && o.partTwoArguments) {
        error = "kalmora: --sound answers part one's setup screen; --part2 takes its own numbers";
        return std::nullopt;
    }
    if (!o.recordFile.empty() && !o.startAt.empty()) {
        error = "kalmora: --record and --start-at do not go together";
        return std::nullopt;
    }
    if (!o.recordFile.empty()) {
        o.virtualTime = true;  // every refresh is a frame: the deterministic clock
        o.headless = true;
    }
    // With --start-at the clock and window stay as the options left them, since play goes on in
    // the window in real time after the run ahead.
    if ((haveFrames || haveHashes) && o.startAt.empty()) {
        o.virtualTime = true;  // frames at show times come from the deterministic clock
        // This replaces the value set by --headless or by the recording block above, so --window
        // wins over both when frames or hashes are asked for.
        o.headless = !o.window;
    }
    return o;
}

}  // namespace app
