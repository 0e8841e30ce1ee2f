// How a listener hears a tune: a libopenmpt render at 48 kHz as the show's player makes it (all
// channels, or only some), the loudness of any stretch of it by the K-weighted measure of
// ITU-R BS.1770 (ungated mean square, in LUFS), filters to look at one band or at the balance of
// the two sides, and ffmpeg's ebur128 report on the whole render (integrated loudness, loudness
// range, true peak).
#pragma once

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "tests/pack/openmpt_module.h"

namespace music_listening {

inline constexpr int Rate = 48000;

// One pass through a module: interleaved stereo, and when each order started.
struct Render {
    std::vector<int16_t> pcm;            // left, right, left, right, ...
    std::vector<int64_t> orderStarts;    // first frame of each order, to within Block frames
    std::vector<std::vector<int>> tempiByOrder;  // every tempo heard in each order, repeats merged
    std::vector<float> channelVu = std::vector<float>(8, 0.0f);  // loudest VU each channel reached
    static constexpr size_t Block = 64;

    int64_t frames() const { return int64_t(pcm.size() / 2); }
    int64_t orderEnd(size_t order) const { return order + 1 < orderStarts.size() ? orderStarts[order + 1] : frames(); }
};

// Renders the module once; `sounding` lists the channels heard (all when empty). An unreadable
// module gives an empty render.
inline Render render(std::span<const uint8_t> image, std::span<const int> sounding = {}) {
    std::unique_ptr<openmpt_module_ext, decltype(&openmpt_module_ext_destroy)> ext(
        openmpt_module_ext_create_from_memory(image.data(), image.size(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, pack_tests::PlayerCtls),
        &openmpt_module_ext_destroy);
    Render r;
    if (!ext) return r;
    openmpt_module* mod = openmpt_module_ext_get_module(ext.get());
    if (!sounding.empty()) {
        openmpt_module_ext_interface_interactive interactive{};
        openmpt_module_ext_get_interface(ext.get(), LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE, &interactive, sizeof interactive);
        // Silenced by volume, not muted: libopenmpt skips some effects of a muted channel (speed
        // changes among them), so a muted render would not keep the song's timing.
        for (int ch = 0; ch < 8; ++ch)
            if (std::find(sounding.begin(), sounding.end(), ch) == sounding.end()) interactive.set_channel_volume(ext.get(), ch, 0.0);
    }
    std::vector<int16_t> block(2 * Render::Block);
    for (;;) {
        const size_t n = openmpt_module_read_interleaved_stereo(mod, Rate, Render::Block, block.data());
        if (n == 0) break;
        // The last block of the song already reports the restart position: it still belongs to the last order.
        const int order = std::max(openmpt_module_get_current_order(mod), int(r.orderStarts.size()) - 1);
        while (int(r.orderStarts.size()) <= order) {
            r.orderStarts.push_back(r.frames());
            r.tempiByOrder.emplace_back();
        }
        std::vector<int>& tempi = r.tempiByOrder[size_t(order)];
        const int tempo = openmpt_module_get_current_tempo(mod);
        if (tempi.empty() || tempi.back() != tempo) tempi.push_back(tempo);
        for (int ch = 0; ch < 8; ++ch)
            r.channelVu[size_t(ch)] = std::max(r.channelVu[size_t(ch)], openmpt_module_get_current_channel_vu_mono(mod, ch));
        r.pcm.insert(r.pcm.end(), block.begin(), block.begin() + std::ptrdiff_t(2 * n));
    }
    return r;
}

// A second-order section, transposed direct form II.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double operator()(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// Butterworth sections (Q = 1/sqrt 2) at 48 kHz, from the bilinear transform.
inline Biquad butterworth(double hz, bool highPass) {
    const double w = 2 * std::numbers::pi * hz / Rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0 = (highPass ? (1 + c) / 2 : (1 - c) / 2) / a0;
    f.b1 = (highPass ? -(1 + c) : (1 - c)) / a0;
    f.b2 = f.b0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

// The two stages of the K-weighting at 48 kHz: the head's high shelf, then the low cut.
inline std::vector<Biquad> kWeighting() {
    return {Biquad{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585},
            Biquad{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621}};
}

// Feeds both channels of frames [from, to) through a chain of filters, as doubles in -1..1.
template <typename Visit>
void eachFiltered(const Render& r, const std::vector<Biquad>& chain, int64_t from, int64_t to, Visit visit) {
    std::vector<Biquad> l = chain, rr = chain;
    for (int64_t n = std::max<int64_t>(from, 0); n < std::min(to, r.frames()); ++n) {
        double a = r.pcm[size_t(2 * n)] / 32768.0, b = r.pcm[size_t(2 * n + 1)] / 32768.0;
        for (size_t s = 0; s < chain.size(); ++s) a = l[s](a), b = rr[s](b);
        visit(n, a, b);
    }
}

// Power of each side, and their correlation.
struct Balance {
    double left = 0, right = 0, cross = 0;
    double leftOverRightDb() const { return 10 * std::log10(left / right); }
    double correlation() const { return cross / std::sqrt(left * right); }
    double powerDb() const { return 10 * std::log10(left + right + 1e-30); }
};
inline Balance balance(const Render& r, const std::vector<Biquad>& chain = {}, int64_t from = 0, int64_t to = INT64_MAX) {
    Balance b;
    eachFiltered(r, chain, from, to, [&](int64_t, double l, double rr) {
        b.left += l * l;
        b.right += rr * rr;
        b.cross += l * rr;
    });
    return b;
}

// The K-weighted power of the render, summed block by block, from which the loudness of any
// stretch of whole blocks follows (order starts fall on block boundaries).
class Loudness {
public:
    explicit Loudness(const Render& r) : sums_(size_t(r.frames() / int64_t(Render::Block)) + 2, 0.0) {
        double sum = 0;
        eachFiltered(r, kWeighting(), 0, r.frames(), [&](int64_t n, double l, double rr) {
            sum += l * l + rr * rr;
            if ((n + 1) % int64_t(Render::Block) == 0 || n + 1 == r.frames()) sums_[size_t((n + int64_t(Render::Block)) / int64_t(Render::Block))] = sum;
        });
        for (size_t k = 1; k < sums_.size(); ++k) sums_[k] = std::max(sums_[k], sums_[k - 1]);
    }
    // Ungated loudness of frames [from, to) in LUFS, to the block; -100 for silence.
    double lufs(int64_t from, int64_t to) const {
        const size_t a = std::min(size_t(std::max<int64_t>(from, 0) / int64_t(Render::Block)), sums_.size() - 1);
        const size_t b = std::min(size_t((to + int64_t(Render::Block) - 1) / int64_t(Render::Block)), sums_.size() - 1);
        const double mean = b > a ? (sums_[b] - sums_[a]) / double((b - a) * Render::Block) : 0;
        return mean > 1e-10 ? -0.691 + 10 * std::log10(mean) : -100;
    }

private:
    std::vector<double> sums_;  // sums_[k]: K-weighted power of the first k blocks
};

// ffmpeg's EBU R 128 summary of a whole render.
struct Ebur128 {
    bool measured = false;
    double integrated = 0;  // LUFS
    double range = 0;       // LU
    double truePeak = 0;    // dBFS
};

inline void writeWav(const std::string& path, const Render& r) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) out.put(char(v >> (8 * k))); };
    auto u16 = [&](uint32_t v) { out.put(char(v)); out.put(char(v >> 8)); };
    const uint32_t bytes = uint32_t(r.pcm.size() * 2);
    out.write("RIFF", 4); u32(36 + bytes); out.write("WAVEfmt ", 8);
    u32(16); u16(1); u16(2); u32(Rate); u32(Rate * 4); u16(4); u16(16);
    out.write("data", 4); u32(bytes);
    for (int16_t v : r.pcm) u16(uint16_t(v));
}

// Runs `ffmpeg -af ebur128=peak=true` on the render (through a WAV file at `wavPath`, removed
// afterwards) and reads its summary; `measured` stays false when ffmpeg is missing or says nothing.
inline Ebur128 ebur128(const Render& r, const std::string& wavPath) {
    writeWav(wavPath, r);
    std::FILE* pipe = popen(("ffmpeg -hide_banner -nostats -nostdin -i '" + wavPath +
                             "' -af ebur128=peak=true -f null - 2>&1").c_str(), "r");
    std::string report;
    if (pipe) {
        char chunk[4096];
        while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) report.append(chunk, n);
        pclose(pipe);
    }
    std::remove(wavPath.c_str());
    Ebur128 e;
    const size_t summary = report.rfind("Summary:");
    if (summary == std::string::npos) return e;
    auto value = [&](const char* label, double& into) {
        const size_t at = report.find(label, summary);
        if (at == std::string::npos) return false;
        into = std::atof(report.c_str() + at + std::char_traits<char>::length(label));
        return true;
    };
    e.measured = value("I:", e.integrated) && value("LRA:", e.range) && value("Peak:", e.truePeak);
    return e;
}

}  // namespace music_listening
