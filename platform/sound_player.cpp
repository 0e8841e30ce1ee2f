#include "platform/sound_player.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstring>

#include "platform/sound_card.h"

namespace platform {
namespace {

constexpr size_t GdmHeaderSize = 157;
constexpr size_t GdmSampleHeaderSize = 62;
constexpr uint8_t GdmSampleLoop = 0x01;
constexpr uint8_t GdmSampleLzw = 0x10;

uint32_t get32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Low byte first: the bytes 34 12 (hex) give 0x1234. The caller has already checked that both
// bytes exist.
uint16_t get16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// True when [offset, offset + length) lies inside `size` bytes (computed without overflow).
bool inside(uint64_t offset, uint64_t length, size_t size) { return offset <= size && length <= size - offset; }

}  // namespace

int checkGdmImage(std::span<const uint8_t> gdm) {
    if (gdm.size() < GdmHeaderSize) return ModuleCorrupt;
    if (std::memcmp(gdm.data(), "GDM\xFE", 4) != 0) return ModuleUnknownType;
    if (std::memcmp(gdm.data() + 68, "\x0D\x0A\x1A", 3) != 0 || std::memcmp(gdm.data() + 71, "GMFS", 4) != 0 ||
        gdm[75] != 1 || gdm[76] != 0) {
        return ModuleBadFormatId;
    }
    const size_t size = gdm.size();
    const uint32_t orders = get32(gdm, 118);
    if (!inside(orders, uint64_t(gdm[122]) + 1, size)) return ModuleCorrupt;
    // Every entry names a pattern the module has. The player takes 0FFh for the song's end and
    // skips 0FEh and missing patterns: a song cut off inside its own order list never reaches the
    // orders after the cut, and the show would wait for them.
    for (size_t i = 0; i <= gdm[122]; ++i) {
        if (gdm[orders + i] > gdm[127]) return ModuleCorrupt;
    }

    // Patterns lie back to back, each led by its byte count (which includes the count itself).
    uint64_t at = get32(gdm, 123);
    for (int p = 0; p <= gdm[127]; ++p) {
        if (!inside(at, 2, size)) return ModuleCorrupt;
        const uint16_t length = get16(gdm, size_t(at));
        if (length < 2 || !inside(at, length, size)) return ModuleCorrupt;
        at += length;
    }

    const uint64_t headers = get32(gdm, 128);
    const int samples = gdm[136] + 1;
    if (!inside(headers, uint64_t(samples) * GdmSampleHeaderSize, size)) return ModuleCorrupt;
    uint64_t sampleBytes = 0;
    for (int s = 0; s < samples; ++s) {
        const size_t h = size_t(headers) + size_t(s) * GdmSampleHeaderSize;
        if (gdm[h + 57] & GdmSampleLzw) return ModuleCannotUnpack;
        sampleBytes += get32(gdm, h + 45);
    }
    if (!inside(get32(gdm, 132), sampleBytes, size)) return ModuleCorrupt;
    const uint32_t messageLength = get32(gdm, 141);
    if (messageLength > 0 && !inside(get32(gdm, 137), messageLength, size)) return ModuleCorrupt;
    return 0;
}

std::vector<uint8_t> timingOnlyImage(std::span<const uint8_t> gdm) {
    std::vector<uint8_t> image(gdm.begin(), gdm.end());
    const size_t headers = get32(gdm, 128);
    for (int s = 0; s <= gdm[136]; ++s) {
        const size_t h = headers + size_t(s) * GdmSampleHeaderSize;
        // Clears the 12 bytes at 45 to 56. The image keeps its size and the sample bytes stay in
        // place, so the offsets in the header remain valid.
        std::fill(image.begin() + ptrdiff_t(h + 45), image.begin() + ptrdiff_t(h + 57), uint8_t(0));  // length, loop
        image[h + 57] = uint8_t(image[h + 57] & ~GdmSampleLoop);
    }
    return image;
}

namespace {

// No dither (its noise is randomly seeded) and no fade-out tail: the same samples every run. The
// show's music never runs out: at the song's end (after its last order, or where it jumps back to
// a row it has played) the player renders nothing once, and the next read plays on from the loop
// start, so the end is seen and the music goes on.
openmpt_module* createModule(std::span<const uint8_t> gdm, int& error) {
    const openmpt_module_initial_ctl ctls[] = {{"play.at_end", "continue"}, {"dither", "0"}, {nullptr, nullptr}};
    error = OPENMPT_ERROR_OK;
    const char* message = nullptr;
    openmpt_module* module = openmpt_module_create_from_memory2(gdm.data(), gdm.size(), openmpt_log_func_silent,
                                                               nullptr, openmpt_error_func_store, nullptr, &error,
                                                               &message, ctls);
    if (message) openmpt_free_string(message);
    if (module) openmpt_module_set_repeat_count(module, 0);
    return module;
}

// One read that goes on through the song's end: a read that renders nothing there marks `ended`
// and is made again from the loop start.
template <typename Read>
size_t readThroughEnd(Read read, bool& ended) {
    const size_t n = read();
    if (n != 0) return n;
    ended = true;
    return read();
}

size_t readMono(openmpt_module* module, int rate, std::span<int16_t> out) {
    return openmpt_module_read_mono(module, rate, out.size(), out.data());
}
size_t readMono(openmpt_module* module, int rate, std::span<float> out) {
    return openmpt_module_read_float_mono(module, rate, out.size(), out.data());
}

// Plays `frames` frames of `module` at `rate` into `scratch`, one channel, dropped. The timing
// twin plays as floating point: nothing of it is heard, so nothing is converted to 16 bits.
template <typename Sample>
void playDropped(openmpt_module* module, size_t frames, int rate, std::span<Sample> scratch, bool& ended) {
    for (size_t done = 0; done < frames;) {
        const std::span<Sample> piece = scratch.first(std::min(frames - done, scratch.size()));
        const size_t n = readThroughEnd([&] { return readMono(module, rate, piece); }, ended);
        if (n == 0) break;
        done += n;
    }
}

}  // namespace

int ModulePlayer::load(std::span<const uint8_t> gdm) {
    unload();
    if (const int e = checkGdmImage(gdm)) return e;
    int error = OPENMPT_ERROR_OK;
    module_ = createModule(gdm, error);
    if (!module_) return error == OPENMPT_ERROR_OUT_OF_MEMORY ? ModuleOutOfMemory : ModuleCorrupt;
    const std::vector<uint8_t> timing = timingOnlyImage(gdm);
    timing_ = createModule(timing, error);  // without it the module itself keeps the time
    openmpt_module_get_render_param(module_, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, &interpolation_);
    openmpt_module_get_render_param(module_, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, &ramping_);
    applyDraft();
    order_ = row_ = 0;
    ended_ = false;
    return 0;
}

void ModulePlayer::unload() {
    if (module_) openmpt_module_destroy(module_);
    if (timing_) openmpt_module_destroy(timing_);
    module_ = timing_ = nullptr;
    owedFrames_ = twinOwedFrames_ = 0;
    order_ = row_ = 0;
    ended_ = false;
}

void ModulePlayer::setDraft(bool draft) {
    if (draft == draft_) return;
    catchUp();  // as the draft it was passed in
    draft_ = draft;
    applyDraft();
}

void ModulePlayer::applyDraft() {
    if (!module_) return;
    // Nearest sample and no volume ramps in a draft: neither moves a tick.
    openmpt_module_set_render_param(module_, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, draft_ ? 1 : interpolation_);
    openmpt_module_set_render_param(module_, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, draft_ ? 0 : ramping_);
}

void ModulePlayer::render(int16_t* out, size_t frames, int rate) {
    size_t done = 0;
    if (module_) {
        catchUp();
        while (done < frames) {
            const size_t n = readThroughEnd(
                [&] { return openmpt_module_read_interleaved_stereo(module_, rate, frames - done, out + 2 * done); },
                ended_);
            if (n == 0) break;
            done += n;
        }
        oweTwin(done, rate);
        notePosition(module_);
    }
    std::memset(out + 2 * done, 0, (frames - done) * 2 * sizeof(int16_t));
}

void ModulePlayer::pass(size_t frames, int rate) {
    if (!module_) return;
    if (draft_ && timing_ && (owedFrames_ == 0 || owedRate_ == rate)) {
        catchUpTwin();
        playDropped<float>(timing_, frames, rate, timingScratch_, ended_);
        owedFrames_ += frames;
        owedRate_ = rate;
        notePosition(timing_);
        return;
    }
    catchUp();
    playDropped<int16_t>(module_, frames, rate, scratch_, ended_);
    oweTwin(frames, rate);
    notePosition(module_);
}

void ModulePlayer::catchUp() {
    if (owedFrames_ == 0) return;
    playDropped<int16_t>(module_, size_t(owedFrames_), owedRate_, scratch_, ended_);
    owedFrames_ = 0;
}

void ModulePlayer::oweTwin(size_t frames, int rate) {
    if (!timing_ || frames == 0) return;
    // Frames owed at another rate last a different time and cannot be added together, so the old
    // debt is played first.
    if (twinOwedFrames_ != 0 && twinOwedRate_ != rate) catchUpTwin();
    twinOwedFrames_ += frames;
    twinOwedRate_ = rate;
}

void ModulePlayer::catchUpTwin() {
    if (twinOwedFrames_ == 0) return;
    playDropped<float>(timing_, size_t(twinOwedFrames_), twinOwedRate_, timingScratch_, ended_);
    twinOwedFrames_ = 0;
}

void ModulePlayer::notePosition(openmpt_module* from) {
    const int32_t order = openmpt_module_get_current_order(from);
    // A negative index counts as 0. At most 256 order bytes are accepted, so indexes 0 to 255 fit
    // in 8 bits.
    order_ = uint8_t(order < 0 ? 0 : order);
    const int32_t row = openmpt_module_get_current_row(from);
    row_ = uint8_t(row < 0 ? 0 : row);
}

}  // namespace platform
