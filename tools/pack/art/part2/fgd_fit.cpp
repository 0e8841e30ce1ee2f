/*
 * Turns pictures into run-length resources of an exact byte count, and reads them back. fitPicture
 * asks a renderer for one detail level at a time and passes each picture to encodePictureToSize,
 * which encodes the pixels with encodeRuns, pads the stream and puts palette and dimensions in
 * front. A picture that cannot reach the size comes back as nullopt, which steers the search to a
 * simpler level. decodePicture is the inverse and stops at the last pixel, so its byte count shows
 * whether padding was consumed.
 */
#include "tools/pack/art/part2/fgd_fit.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

namespace pack::art::part2 {
namespace {

constexpr uint8_t RunFlag = 0xC0;
constexpr int MaxRun = 63;

// Splits long stretches at the 63 a count can hold: 65 pixels of value 5 become FF 05 05 05, a run
// of 63 and two literals. Values from C0h up need a run even for a single pixel, since alone they
// would be read as a count.
void appendRun(ByteVector& out, uint8_t value, int length) {
    while (length > 0) {
        const int n = length > MaxRun ? MaxRun : length;
        if (value < RunFlag && n <= 2) {
            for (int i = 0; i < n; ++i) out.push_back(value);  // as short as a run, and plainer
        } else {
            out.push_back(uint8_t(RunFlag | n));
            out.push_back(value);
        }
        length -= n;
    }
}

// Index of the first byte of the last pixel token of a run stream.
size_t lastTokenStart(const ByteVector& runs) {
    // Tokens must be walked from the front, because a run's value byte may itself look like a
    // literal. For C3 07 05 the result is 2; an empty stream gives 0.
    size_t pos = 0, last = 0;
    while (pos < runs.size()) {
        last = pos;
        pos += (runs[pos] & RunFlag) == RunFlag ? 2 : 1;
    }
    return last;
}

}  // namespace

ByteVector encodeRuns(const std::vector<uint8_t>& pixels) {
    ByteVector out;
    out.reserve(pixels.size());
    size_t i = 0;
    while (i < pixels.size()) {
        size_t j = i + 1;
        while (j < pixels.size() && pixels[j] == pixels[i]) ++j;
        appendRun(out, pixels[i], int(j - i));
        i = j;
    }
    return out;
}

std::optional<ByteVector> encodePictureToSize(const Image& image, size_t size) {
    constexpr size_t Header = 772;
    // Empty pictures are refused, as padding needs a last token to stand before.
    if (image.pixels.size() != size_t(image.width) * image.height || image.pixels.empty()) return std::nullopt;
    ByteVector runs = encodeRuns(image.pixels);
    if (Header + runs.size() > size) return std::nullopt;
    // With size 1777 and 1000 bytes of runs the gap is 5: one byte from re-coding a token, then
    // two zero-length runs.
    size_t gap = size - Header - runs.size();
    if (gap % 2 == 1) {
        // One byte more: a lone literal pixel becomes a run of one, or a literal-valued run of
        // three or more gives up its last pixel to a literal.
        bool done = false;
        // The first literal ends the search, so pos only ever steps over two-byte runs. If every
        // token is a run that cannot be split this way, an odd gap stays unfilled.
        for (size_t pos = 0; pos < runs.size() && !done;) {
            const uint8_t b = runs[pos];
            if ((b & RunFlag) != RunFlag) {
                runs.insert(runs.begin() + std::ptrdiff_t(pos), uint8_t(RunFlag | 1));
                done = true;
            } else if ((b & 0x3F) >= 3 && runs[pos + 1] < RunFlag) {
                runs[pos] = uint8_t(b - 1);
                runs.insert(runs.begin() + std::ptrdiff_t(pos) + 2, runs[pos + 1]);
                done = true;
            } else {
                pos += 2;
            }
        }
        if (!done) return std::nullopt;
        --gap;
    }
    const size_t at = lastTokenStart(runs);
    ByteVector padding;
    for (size_t k = 0; k < gap / 2; ++k) {
        padding.push_back(RunFlag);
        padding.push_back(0);
    }
    runs.insert(runs.begin() + std::ptrdiff_t(at), padding.begin(), padding.end());

    ByteVector out;
    out.reserve(size);
    out.insert(out.end(), image.palette.begin(), image.palette.end());
    out.push_back(uint8_t(image.width & 0xFF));
    out.push_back(uint8_t(image.width >> 8));
    out.push_back(uint8_t(image.height & 0xFF));
    out.push_back(uint8_t(image.height >> 8));
    out.insert(out.end(), runs.begin(), runs.end());
    return out;
}

DecodedPicture decodePicture(const ByteVector& data) {
    DecodedPicture result;
    if (data.size() < 772) return result;
    Image& image = result.image;
    for (size_t i = 0; i < 768; ++i) image.palette[i] = data[i];
    image.width = uint16_t(data[768] | data[769] << 8);
    image.height = uint16_t(data[770] | data[771] << 8);
    const size_t count = size_t(image.width) * image.height;
    image.pixels.reserve(count);
    size_t pos = 772;
    // Data that ends early leaves the pixels read so far and complete false; a run reaching past
    // the last pixel is cut off there.
    while (image.pixels.size() < count) {
        if (pos >= data.size()) {
            result.bytesRead = pos;
            return result;
        }
        const uint8_t b = data[pos++];
        if ((b & RunFlag) != RunFlag) {
            image.pixels.push_back(b);
            continue;
        }
        if (pos >= data.size()) {
            result.bytesRead = pos;
            return result;
        }
        const uint8_t v = data[pos++];
        for (int n = b & 0x3F; n > 0 && image.pixels.size() < count; --n) image.pixels.push_back(v);
    }
    result.bytesRead = pos;
    result.complete = true;
    return result;
}

ByteVector fitPicture(const PictureRenderer& render, size_t size, const char* name, int* chosenLevel) {
    // level -> encoded bytes (nullopt: too large); levels the renderer no longer offers end the search.
    std::map<int, std::optional<ByteVector>> tried;
    // False means either too large or not offered, and only the flag tells them apart. Encoded
    // levels are cached, so a repeated level is not painted again.
    auto attempt = [&](int level, bool& offered) -> bool {
        offered = true;
        auto it = tried.find(level);
        if (it != tried.end()) return it->second.has_value();
        std::optional<Image> image = render(level);
        if (!image) {
            offered = false;
            return false;
        }
        auto bytes = encodePictureToSize(*image, size);
        // The runs are encoded afresh because a padded result always has the target length and
        // would hide the natural one.
        if (std::getenv("KALMORA_PACK_VERBOSE"))
            std::fprintf(stderr, "kalmora-pack: %s detail %d: %zu of %zu bytes\n", name, level,
                         772 + encodeRuns(image->pixels).size(), size);
        return tried.emplace(level, std::move(bytes)).first->second.has_value();
    };
    auto fail = [&]() {
        throw std::runtime_error(std::string(name) + " does not fit in " + std::to_string(size) +
                                 " bytes at any detail level");
    };
    // Only valid for a level that attempt has accepted, since the cached optional is dereferenced
    // unchecked.
    auto chosen = [&](int level) -> ByteVector {
        if (chosenLevel) *chosenLevel = level;
        return *tried[level];
    };
    bool offered = true;
    if (attempt(0, offered)) return chosen(0);
    if (!offered) fail();
    int bad = 0, good = -1;
    // Levels 1, 3, 7, 15 and so on are tried, with bad always the highest level known not to fit.
    for (int step = 1; good < 0; step *= 2) {
        const int level = bad + step;
        if (attempt(level, offered)) {
            good = level;
        } else if (!offered) {
            // Beyond the simplest level: the last level offered is the one to try.
            int hi = level;
            // For a renderer that stops at 2, level 3 is refused with bad at 1, so 2 is tried
            // before giving up.
            while (hi - bad > 1) {
                const int mid = (bad + hi) / 2;
                bool midOffered = true;
                const bool fits = attempt(mid, midOffered);
                if (!midOffered) hi = mid;
                else if (fits) { good = mid; break; }
                else bad = mid;
            }
            if (good < 0) fail();
        } else {
            bad = level;
        }
    }
    // Between a bad 3 and a good 7, level 5 is tried, then 4 or 6, until the two are neighbours.
    while (good - bad > 1) {
        const int mid = (bad + good) / 2;
        if (attempt(mid, offered)) good = mid; else bad = mid;
    }
    return chosen(good);
}

}  // namespace pack::art::part2
