#include "platform/video_recorder.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <time.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/frame_pacer.h"
#include "platform/output_file.h"
#include "platform/display_image.h"
#include "platform/sound_card.h"
#include "platform/terminal_guard.h"

namespace platform {
namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The ffmpeg program on PATH, or "".
std::string findFfmpeg() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/ffmpeg";  // "": this folder
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// The cores this process may run on (ffmpeg, started from it, inherits them).
int coresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
}

double wallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Output frames per second of a recording as a rational for ffmpeg.
std::string frameRate(bool rate60) { return rate60 ? "60" : std::to_string(RefreshDenominator) + "/1000"; }

// How long ffmpeg has to end after SIGTERM before it is killed.
constexpr int EncoderGraceMs = 400;
// How often a wait for ffmpeg or for room in its pipes looks at the interrupt.
constexpr int InterruptCheckMs = 20;

// Waits up to `ms` (-1: without end) for `pid` to end, or until an interrupt comes when
// `untilInterrupt`; true when it ended, with its status.
bool waitForChild(pid_t pid, int ms, bool untilInterrupt, int& status) {
    for (int waited = 0; ms < 0 || waited <= ms; waited += InterruptCheckMs) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return true;
        if (untilInterrupt && interruptRequested()) return false;
        ::usleep(InterruptCheckMs * 1000);
    }
    return false;
}

// How ffmpeg ended, for the message when it failed.
std::string describeEnd(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "it stopped reading before the end";
    return "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace

std::string checkRecordOptions(const RecordOptions& o) {
    if (!endsWith(o.file, ".mp4") && !endsWith(o.file, ".mkv")) {
        return "kalmora: --record writes .mp4 (H.264 + AAC) or .mkv (FFV1 + FLAC) files";
    }
    if (findFfmpeg().empty()) return "kalmora: --record needs the ffmpeg program, which is not on PATH";
    const std::string problem = outputFileProblem(o.file);
    if (!problem.empty()) return "kalmora: cannot record to " + o.file + ": " + problem;
    return "";
}

int losslessSlices(int cores) {
    if (cores >= 12) return 12;
    if (cores >= 9) return 9;
    if (cores >= 6) return 6;
    if (cores >= 4) return 4;
    return 0;
}

int effectiveRecordScale(const RecordOptions& o) {
    if (o.scale != 0) return o.scale;
    return endsWith(o.file, ".mkv") ? RecordScaleNative : RecordDefaultHeight;
}

void recordFrameSize(int scale, int& width, int& height) {
    if (scale <= 0) {
        width = ScreenWidth;
        height = ScreenHeight;
    } else if (scale <= 16) {
        width = 320 * scale;
        height = 240 * scale;
    } else {
        height = scale & ~1;
        width = (height * 4 / 3) & ~1;  // encoders want even sizes
    }
}

void scaleNearest(const std::vector<uint8_t>& source, int width, int height, std::vector<uint8_t>& out) {
    out.resize(size_t(width) * size_t(height) * 3);
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) columns[size_t(x)] = x * ScreenWidth / width;
    const size_t rowBytes = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        const int sourceRow = y * ScreenHeight / height;
        uint8_t* dst = out.data() + size_t(y) * rowBytes;
        if (y > 0 && (y - 1) * ScreenHeight / height == sourceRow) {
            std::memcpy(dst, dst - rowBytes, rowBytes);
            continue;
        }
        const uint8_t* row = source.data() + size_t(sourceRow) * ScreenWidth * 3;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + columns[size_t(x)] * 3;
            dst[0] = p[0];
            dst[1] = p[1];
            dst[2] = p[2];
            dst += 3;
        }
    }
}

namespace {

void toBgr0(const std::vector<uint8_t>& rgb, std::vector<uint8_t>& out) {
    const size_t pixels = rgb.size() / 3;
    out.resize(pixels * 4);
    const uint8_t* p = rgb.data();
    uint8_t* q = out.data();
    for (size_t i = 0; i < pixels; ++i, p += 3, q += 4) {
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
        q[3] = 0;
    }
}

}  // namespace

VideoRecorder::VideoRecorder(const RecordOptions& options, SoundCard* soundCard)
    : options_(options), soundCard_(soundCard) {
    const std::string problem = checkRecordOptions(options_);
    if (!problem.empty()) throw OutputError(problem.substr(problem.find(' ') + 1));
    const int scale = effectiveRecordScale(options_);
    recordFrameSize(scale, width_, height_);
    temporaryFile_ = options_.file + ".part";
    logFile_ = options_.file + ".ffmpeg-log";
    const bool lossless = endsWith(options_.file, ".mkv");
    // The lossless encoder takes blue, green, red and a spare byte per pixel: handed over so, ffmpeg
    // has no conversion to make (an eighth of its time).
    fourBytes_ = lossless;

    // ffmpeg queues frames it has read and not yet encoded: about 64 MB of them at most, so a large
    // frame waits in our pipe rather than filling the memory while the encoder is behind.
    const size_t frameBytes = size_t(width_) * size_t(height_) * (fourBytes_ ? 4 : 3);
    const std::string videoQueue = std::to_string(std::clamp<size_t>((size_t(64) << 20) / frameBytes, 8, 4096));
    std::vector<std::string> args = {findFfmpeg(), "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                     "-thread_queue_size", videoQueue, "-probesize", "32", "-analyzeduration", "0",
                                     "-f", "rawvideo", "-pix_fmt", fourBytes_ ? "bgr0" : "rgb24",
                                     "-s", std::to_string(width_) + "x" + std::to_string(height_),
                                     "-framerate", frameRate(options_.rate60), "-i", "pipe:0",
                                     "-thread_queue_size", "4096", "-probesize", "32", "-analyzeduration", "0",
                                     "-f", "s16le", "-ar", std::to_string(SoundOutputRate), "-ac", "2", "-i", "pipe:3"};
    // 320 x 200 is shown at 4:3: each pixel is 5/6 as wide as it is tall. Enlarged frames have
    // square pixels.
    args.insert(args.end(), {"-vf", scale == RecordScaleNative ? "setsar=5/6" : "setsar=1"});
    if (lossless) {
        args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-c:a", "flac", "-f", "matroska"});
        // More slices let the encoder use more cores, but cost it time where there are few.
        const int slices = losslessSlices(coresAvailable());
        if (slices > 0) args.insert(args.end() - 2, {"-slices", std::to_string(slices)});
    } else {
        // What browsers and phones play: H.264 High profile in 4:2:0, AAC, the index at the front.
        // Each 2 x 2 block of colour samples is the mean of its pixels (area), the least error for
        // the blocks that straddle two source pixels (one column in five at 5 x 6); the animation
        // tuning keeps flat areas and hard edges, which is all this picture is made of. At crf 12 the
        // coding costs about 1 dB against what 4:2:0 itself keeps of the picture (41.6 dB over the
        // whole show against the lossless frames enlarged the same way; 40.5 dB after coding).
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "fast", "-tune", "animation", "-crf", "12",
                                 "-profile:v", "high", "-pix_fmt", "yuv420p", "-sws_flags", "area+accurate_rnd",
                                 "-c:a", "aac", "-b:a", "256k", "-movflags", "+faststart", "-f", "mp4"});
    }
    args.push_back(temporaryFile_);

    // ffmpeg's own messages, for the reason when it fails.
    const int log = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) throw OutputError("cannot record to " + options_.file + ": cannot write " + logFile_ + ": " + std::strerror(errno));
    int video[2], audio[2];
    if (::pipe2(video, O_CLOEXEC) != 0 || ::pipe2(audio, O_CLOEXEC) != 0) {
        ::close(log);
        ::unlink(logFile_.c_str());
        throw OutputError("cannot start ffmpeg (no pipes)");
    }
    // ffmpeg may end early; writing to it must then fail with EPIPE rather than kill the show.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    ffmpeg_ = ::fork();
    if (ffmpeg_ < 0) {
        ::unlink(logFile_.c_str());
        throw OutputError("cannot start ffmpeg");
    }
    if (ffmpeg_ == 0) {
        // Its own process group: the terminal's Ctrl-C is ours to handle, and we stop ffmpeg. It
        // dies with us, should we be killed outright.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        // Descriptor 3 is last: until then it may be one of those being moved.
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::dup2(video[0], 0);
        if (audio[0] == 3) {
            ::fcntl(3, F_SETFD, 0);  // already in place: it only has to stay open across exec
        } else {
            ::dup2(audio[0], 3);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::setpgid(ffmpeg_, ffmpeg_);  // also here: whichever runs first, the group is there
    setLeftovers(ffmpeg_, temporaryFile_, logFile_);
    ::close(log);
    ::close(video[0]);
    ::close(audio[0]);
    videoPipe_ = video[1];
    if (soundCard_) soundCard_->setMixSink(this);
    audioPipe_ = audio[1];
    // Large pipes keep ffmpeg's two readers busy while frames and sound alternate.
    ::fcntl(videoPipe_, F_SETPIPE_SZ, 1 << 20);
    ::fcntl(audioPipe_, F_SETPIPE_SZ, 1 << 20);
    ::fcntl(videoPipe_, F_SETFL, ::fcntl(videoPipe_, F_GETFL) | O_NONBLOCK);
    ::fcntl(audioPipe_, F_SETFL, ::fcntl(audioPipe_, F_GETFL) | O_NONBLOCK);
    options_.progress = options_.progress && ::isatty(2);
    startedAt_ = lastProgressAt_ = wallSeconds();
}

void VideoRecorder::showProgress(const Video& video, uint64_t cycles) {
    // Only over the graphics screen: in text mode the terminal belongs to the program.
    if (!options_.progress || video.mode() != VideoMode::Graphics13h) return;
    const double now = wallSeconds();
    if (now - lastProgressAt_ < 0.25) return;
    lastProgressAt_ = now;
    const double doneS = double(cycles) / TimerInputHz;
    const uint32_t expectedMs =
        heardSound_ && options_.expectedMsWithSound ? options_.expectedMsWithSound : options_.expectedMs;
    const double totalS = std::max(doneS, expectedMs / 1000.0);
    const double elapsed = std::max(1e-3, now - startedAt_);
    const double speed = doneS / elapsed;  // show seconds per second
    const int width = 30;
    const int filled = totalS > 0 ? int(width * doneS / totalS) : 0;
    const double left = speed > 0 ? (totalS - doneS) / speed : 0;
    std::fprintf(stderr, "\rrecording [%.*s%*s] %6.1f / %.1f s  %5.0f fps  %d:%02d left ", filled,
                 "##############################", width - filled, "", doneS, totalS,
                 double(framesOut_) / elapsed, int(left) / 60, int(left) % 60);
    std::fflush(stderr);
    progressShown_ = true;
}

VideoRecorder::~VideoRecorder() {
    if (soundCard_) soundCard_->setMixSink(nullptr);
    if (!finished_) std::fprintf(stderr, "%s\n", finish(lastCycles_, false).message.c_str());
}

// ffmpeg reads its two inputs in whatever order it likes; while it starts, it may wait for more sound
// than the show has made before it takes the first frame. So nothing waits on one pipe alone: what
// is sent is queued, the queues are written as far as the pipes take them, and only queues grown past
// QueueLimit wait, for whichever pipe has room.
void VideoRecorder::send(Outbox& box, const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    box.bytes.insert(box.bytes.end(), p, p + bytes);
    pumpQueues(QueueLimit);
}

void VideoRecorder::pumpQueues(size_t keepAtMost) {
    Outbox* boxes[2] = {&videoOut_, &audioOut_};
    const int fds[2] = {videoPipe_, audioPipe_};
    for (;;) {
        size_t queued = 0;
        for (int k = 0; k < 2 && !failed_; ++k) {
            Outbox& box = *boxes[k];
            while (box.written < box.bytes.size()) {
                const ssize_t n = ::write(fds[k], box.bytes.data() + box.written, box.bytes.size() - box.written);
                if (n > 0) {
                    box.written += size_t(n);
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else {
                    if (n == 0 || errno != EAGAIN) failed_ = true;
                    break;
                }
            }
            // Written bytes are dropped when all are written, or now and then, not at every write.
            if (box.written == box.bytes.size()) {
                box.bytes.clear();
                box.written = 0;
            } else if (box.written >= (size_t(1) << 22)) {
                box.bytes.erase(box.bytes.begin(), box.bytes.begin() + std::ptrdiff_t(box.written));
                box.written = 0;
            }
            queued += box.bytes.size() - box.written;
        }
        if (failed_ || queued <= keepAtMost) return;
        // An interrupt ends the wait: ffmpeg may have stopped reading for good. Nothing more is sent
        // (failed_), and the run ends at its next yield point.
        if (interruptRequested()) {
            failed_ = true;
            return;
        }
        pollfd fd[2] = {{videoPipe_, short(videoOut_.bytes.size() > videoOut_.written ? POLLOUT : 0), 0},
                        {audioPipe_, short(audioOut_.bytes.size() > audioOut_.written ? POLLOUT : 0), 0}};
        // Not only EINTR wakes us: the signal may be taken by another thread of the process.
        if (::poll(fd, 2, InterruptCheckMs) < 0 && errno != EINTR) failed_ = true;
        for (const pollfd& f : fd) {
            if (f.revents & (POLLERR | POLLHUP | POLLNVAL)) failed_ = true;
        }
    }
}

void VideoRecorder::writeFrame(const std::vector<uint8_t>& rgb) {
    const std::vector<uint8_t>* frame = &rgb;
    if (width_ != ScreenWidth || height_ != ScreenHeight) {
        scaleNearest(rgb, width_, height_, scaled_);
        frame = &scaled_;
    }
    if (fourBytes_) {
        toBgr0(*frame, bgr0_);
        frame = &bgr0_;
    }
    send(videoOut_, frame->data(), frame->size());
}

void VideoRecorder::writeAudioUpTo(uint64_t cycles) {
    const uint64_t target = cycles * uint64_t(SoundOutputRate) / TimerInputHz;
    if (target <= audioFramesOut_) return;
    const std::span<const int16_t> samples = pendingMix_;
    const uint64_t start = pendingStart_;
    audioChunk_.clear();
    audioChunk_.reserve(size_t(target - audioFramesOut_) * 2);
    for (uint64_t f = audioFramesOut_; f < target; ++f) {
        // Before the device opened, and past what was rendered, the track is silent.
        const uint64_t i = f - start;
        if (f >= start && 2 * i + 1 < samples.size()) {
            audioChunk_.push_back(samples[2 * i]);
            audioChunk_.push_back(samples[2 * i + 1]);
        } else {
            audioChunk_.push_back(0);
            audioChunk_.push_back(0);
        }
    }
    audioFramesOut_ = target;
    // What was written is no longer needed.
    if (target > start) {
        const size_t used = size_t(std::min<uint64_t>(2 * (target - start), pendingMix_.size()));
        pendingMix_.erase(pendingMix_.begin(), pendingMix_.begin() + std::ptrdiff_t(used));
        pendingStart_ += used / 2;
    }
    send(audioOut_, audioChunk_.data(), audioChunk_.size() * sizeof(int16_t));
}

void VideoRecorder::mixed(uint64_t firstFrame, std::span<const int16_t> samples) {
    heardSound_ = true;
    if (pendingMix_.empty()) pendingStart_ = firstFrame;
    // The card delivers in order without gaps; a gap would only be silence on the track.
    const uint64_t expected = pendingStart_ + pendingMix_.size() / 2;
    if (firstFrame > expected) pendingMix_.resize(pendingMix_.size() + size_t(2 * (firstFrame - expected)), 0);
    pendingMix_.insert(pendingMix_.end(), samples.begin(), samples.end());
}

void VideoRecorder::refresh(const Video& video, uint64_t cycles) {
    if (failed_ || finished_) return;
    // The sound up to this refresh first: ffmpeg, starting, may want some of it before it takes a
    // whole frame (a large frame is more than the pipe holds).
    writeAudioUpTo(cycles);
    if (video.mode() == VideoMode::Graphics13h) {
        displayImage(video, current_);
    } else {
        current_.assign(size_t(ScreenWidth) * ScreenHeight * 3, 0);  // the text screen records as black
    }
    if (!options_.rate60) {
        // One frame per refresh; a refresh the machine skipped repeats the picture before it.
        const uint64_t n = refreshAt(cycles);
        do {
            writeFrame(current_);
            ++framesOut_;
        } while (framesOut_ <= n && !failed_);
    } else {
        // 60 frames per second: each frame between two refreshes blends them by its time.
        for (;;) {
            const uint64_t at = framesOut_ * TimerInputHz / 60;
            if (at > cycles) break;
            if (!havePrevious_ || cycles == previousCycles_) {
                writeFrame(current_);
            } else {
                const uint64_t w = (at - std::min(at, previousCycles_)) * 256 / (cycles - previousCycles_);
                blendPictures(previous_, current_, uint32_t(w), blended_);
                writeFrame(blended_);
            }
            ++framesOut_;
            if (failed_) break;
        }
        previous_.swap(current_);
        previousCycles_ = cycles;
        havePrevious_ = true;
    }
    lastCycles_ = cycles;
    showProgress(video, cycles);
}

RecordingOutcome VideoRecorder::finish(uint64_t cycles, bool showComplete) {
    if (finished_) return {};
    finished_ = true;
    const bool wanted = showComplete && !interruptRequested();
    if (wanted && !failed_) writeAudioUpTo(std::max(cycles, lastCycles_));
    if (wanted && !failed_) pumpQueues(0);
    if (progressShown_) std::fputs("\n", stderr);
    ::close(videoPipe_);
    ::close(audioPipe_);
    videoPipe_ = audioPipe_ = -1;
    const std::string nothing = "; nothing written to " + options_.file;
    int status = 0;
    // ffmpeg finishes the file after its inputs end; an interrupt meanwhile still stops it.
    if (!wanted || !waitForChild(ffmpeg_, -1, true, status)) {
        discard();
        return {false, std::string("kalmora: ") +
                           (interruptRequested() ? "recording interrupted" : "the show ended before its end") + nothing};
    }
    ffmpeg_ = -1;
    if (failed_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string log = lastLogLines();
        discard();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return {false, "kalmora: ffmpeg could not be started" + nothing};
        return {false, "kalmora: ffmpeg failed (" + describeEnd(status) + ")" + nothing + log};
    }
    setLeftovers(0, "", "");
    ::unlink(logFile_.c_str());
    if (std::rename(temporaryFile_.c_str(), options_.file.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(temporaryFile_.c_str());
        return {false, "kalmora: cannot write " + options_.file + ": " + reason};
    }
    char length[32];
    std::snprintf(length, sizeof length, "%.1f", double(std::max(cycles, lastCycles_)) / TimerInputHz);
    return {true, "kalmora: recorded " + options_.file + " (" + length + " s)"};
}

void VideoRecorder::discard() {
    finished_ = true;
    if (videoPipe_ >= 0) ::close(videoPipe_);
    if (audioPipe_ >= 0) ::close(audioPipe_);
    videoPipe_ = audioPipe_ = -1;
    if (ffmpeg_ > 0) {
        int status = 0;
        ::kill(ffmpeg_, SIGTERM);
        if (!waitForChild(ffmpeg_, EncoderGraceMs, false, status)) {
            ::kill(ffmpeg_, SIGKILL);
            waitForChild(ffmpeg_, -1, false, status);
        }
        ffmpeg_ = -1;
    }
    setLeftovers(0, "", "");
    ::unlink(temporaryFile_.c_str());
    ::unlink(logFile_.c_str());
}

// The last lines of ffmpeg's messages, each on a line of its own, indented ("" when it said nothing).
std::string VideoRecorder::lastLogLines() const {
    constexpr size_t Kept = 4;
    std::ifstream in(logFile_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // A line rewritten in place (carriage returns): its last form is what was left on the screen.
        while (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t rewritten = line.find_last_of('\r');
        if (rewritten != std::string::npos) line.erase(0, rewritten + 1);
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        lines.push_back(line);
        if (lines.size() > Kept) lines.erase(lines.begin());
    }
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

}  // namespace platform
