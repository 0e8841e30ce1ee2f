#include "tools/pack/art/fgd_encoder.h"

#include <map>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace pack::art {
namespace {

constexpr uint8_t RunFlag = 0xC0;
constexpr int MaxRun = 63;

// One code of the pixel stream: a literal pixel, or a run of `length` (0..63) copies of `value`.
struct Code {
    uint8_t value = 0;
    uint8_t length = 1;
    bool run = false;
    size_t bytes() const { return run ? 2 : 1; }
};

// The shortest code list: spans of equal values cut into runs of at most 63; a piece of one or two
// pixels below C0h is cheaper (or as cheap) as literals.
std::vector<Code> shortestCodes(const Image& image) {
    std::vector<Code> codes;
    const std::vector<uint8_t>& px = image.pixels;
    size_t i = 0;
    while (i < px.size()) {
        const uint8_t v = px[i];
        size_t span = 1;
        while (i + span < px.size() && px[i + span] == v) ++span;
        i += span;
        while (span > 0) {
            const int piece = static_cast<int>(std::min<size_t>(span, MaxRun));
            span -= size_t(piece);
            if (v < RunFlag && piece <= 2) {
                for (int k = 0; k < piece; ++k) codes.push_back({v, 1, false});
            } else {
                codes.push_back({v, static_cast<uint8_t>(piece), true});
            }
        }
    }
    return codes;
}

size_t codeBytes(const std::vector<Code>& codes) {
    size_t n = 0;
    for (const Code& c : codes) n += c.bytes();
    return n;
}

void putHeader(Bytes& out, const Image& image) {
    out.insert(out.end(), image.palette.begin(), image.palette.end());
    out.push_back(static_cast<uint8_t>(image.width & 0xFF));
    out.push_back(static_cast<uint8_t>(image.width >> 8));
    out.push_back(static_cast<uint8_t>(image.height & 0xFF));
    out.push_back(static_cast<uint8_t>(image.height >> 8));
}

Bytes serialise(const Image& image, const std::vector<Code>& codes) {
    Bytes out;
    out.reserve(FgdHeaderSize + codeBytes(codes));
    putHeader(out, image);
    for (const Code& c : codes) {
        if (c.run) {
            out.push_back(static_cast<uint8_t>(RunFlag | c.length));
            out.push_back(c.value);
        } else {
            out.push_back(c.value);
        }
    }
    return out;
}

void checkDimensions(const Image& image, std::string_view name) {
    if (image.pixels.size() != size_t{image.width} * image.height)
        throw std::runtime_error("picture " + std::string(name) + ": pixel count does not match " +
                                 std::to_string(image.width) + " x " + std::to_string(image.height));
    if (size_t{image.width} * image.height > 65536)
        throw std::runtime_error("picture " + std::string(name) + ": more than 65536 pixels");
}

std::string describe(const Image& image, std::string_view name) {
    return "picture " + std::string(name) + " (" + std::to_string(image.width) + " x " +
           std::to_string(image.height) + ")";
}

// Grows the shortest code list to exactly `extra` more bytes, without changing a pixel.
void pad(std::vector<Code>& codes, size_t extra, const Image& image, std::string_view name) {
    // A literal written as a run of one: one byte more each.
    for (Code& c : codes) {
        if (extra == 0) break;
        if (!c.run) {
            c.run = true;
            --extra;
        }
    }
    if (extra % 2 == 1) {
        // Every pixel is already a run: split a run of two or more below C0h into a run and a
        // literal (2 + 1 bytes where there were 2).
        auto it = std::find_if(codes.begin(), codes.end(), [](const Code& c) {
            return c.run && c.length >= 2 && c.value < RunFlag;
        });
        if (it == codes.end())
            throw std::runtime_error(describe(image, name) +
                                     ": cannot pad by an odd number of bytes (no pixel value below C0h)");
        const Code literal{it->value, 1, false};
        it->length = static_cast<uint8_t>(it->length - 1);
        codes.insert(it + 1, literal);
        --extra;
    }
    // The rest as zero-length runs at the front: each two bytes, no pixel, so the stream still ends
    // with the code of the last pixel.
    codes.insert(codes.begin(), extra / 2, Code{0, 0, true});
}

Bytes padTo(const Image& image, size_t size, std::string_view name) {
    std::vector<Code> codes = shortestCodes(image);
    const size_t minimal = FgdHeaderSize + codeBytes(codes);
    if (minimal > size)
        throw std::runtime_error(describe(image, name) + ": needs " + std::to_string(minimal) +
                                 " bytes, its slot holds " + std::to_string(size));
    pad(codes, size - minimal, image, name);
    Bytes out = serialise(image, codes);
    if (out.size() != size) throw std::logic_error("fitFgd: padding missed the size");
    return out;
}

int colourDistance(const Image& image, uint8_t a, uint8_t b) {
    int d = 0;
    for (int k = 0; k < 3; ++k) {
        const int diff = int(image.palette[size_t(a) * 3 + size_t(k)]) - int(image.palette[size_t(b) * 3 + size_t(k)]);
        d += diff * diff;
    }
    return d;
}

}  // namespace

Bytes encodeFgd(const Image& image) {
    checkDimensions(image, "(unnamed)");
    return serialise(image, shortestCodes(image));
}

size_t encodedFgdSize(const Image& image) { return FgdHeaderSize + codeBytes(shortestCodes(image)); }

namespace {

// Distances between the indices a picture uses, for the run merging. When the palette does not
// tell the used indices apart (a data map under a plain palette), the distance is that of the
// indices, so that the values themselves survive.
std::vector<uint32_t> mergeDistances(const Image& image) {
    std::array<bool, 256> used{};
    for (uint8_t v : image.pixels) used[v] = true;
    std::set<std::array<uint8_t, 3>> colours;
    size_t usedCount = 0;
    for (int v = 0; v < 256; ++v) {
        if (!used[size_t(v)]) continue;
        ++usedCount;
        colours.insert({image.palette[size_t(v) * 3], image.palette[size_t(v) * 3 + 1], image.palette[size_t(v) * 3 + 2]});
    }
    const bool byIndex = colours.size() * 2 < usedCount;
    std::vector<uint32_t> distance(256 * 256, 0);
    for (int a = 0; a < 256; ++a) {
        if (!used[size_t(a)]) continue;
        for (int b = 0; b < 256; ++b) {
            if (!used[size_t(b)] || a == b) continue;
            distance[size_t(a) * 256 + size_t(b)] =
                byIndex ? uint32_t((a - b) * (a - b) * 3)
                        : std::max<uint32_t>(1, uint32_t(colourDistance(image, uint8_t(a), uint8_t(b))));
        }
    }
    return distance;
}

Image flatten(const Image& image, const std::vector<uint32_t>& distance, uint32_t threshold) {
    Image out = image;
    if (out.pixels.empty()) return out;
    uint8_t current = out.pixels[0];
    for (uint8_t& p : out.pixels) {
        if (distance[size_t(p) * 256 + current] <= threshold) p = current;
        else current = p;
    }
    return out;
}

}  // namespace

Image flattenRuns(const Image& image, uint32_t threshold) {
    return flatten(image, mergeDistances(image), threshold);
}

Bytes fitFgd(const Image& image, size_t size, std::string_view name) {
    checkDimensions(image, name);
    if (encodedFgdSize(image) <= size) return padTo(image, size, name);
    // Merge ever more different neighbours into the runs they follow until the picture fits.
    const std::vector<uint32_t> distance = mergeDistances(image);
    uint32_t threshold = 0;
    while (true) {
        Image simpler = flatten(image, distance, threshold);
        if (encodedFgdSize(simpler) <= size) return padTo(simpler, size, name);
        if (threshold > 3u * 255u * 255u * 4u) break;  // everything merged already
        threshold = threshold < 4 ? threshold + 1 : threshold + threshold / 4;
    }
    return padTo(flatten(image, distance, ~0u), size, name);  // throws with the sizes
}

Bytes fitFgd(const PictureRenderer& render, size_t size, std::string_view name, int* chosenLevel) {
    // Simpler levels encode smaller, so the first level that fits is found by doubling the level,
    // then halving the gap. A level the renderer no longer offers ends the doubling.
    std::map<int, Image> painted;
    auto probe = [&](int level) -> std::optional<bool> {
        auto it = painted.find(level);
        if (it == painted.end()) {
            std::optional<Image> image = render(level);
            if (!image) return std::nullopt;
            checkDimensions(*image, name);
            it = painted.emplace(level, std::move(*image)).first;
        }
        return encodedFgdSize(it->second) <= size;
    };
    auto finish = [&](int level) {
        if (chosenLevel) *chosenLevel = level;
        return padTo(painted.at(level), size, name);
    };

    const std::optional<bool> first = probe(0);
    if (!first) throw std::runtime_error("picture " + std::string(name) + ": the renderer gave no picture");
    if (*first) return finish(0);
    int bad = 0;  // the simplest level known not to fit
    std::optional<int> good;
    for (int step = 1; !good; step *= 2) {
        const int level = std::min(bad + step, MaxDetailLevel);
        const std::optional<bool> fits = probe(level);
        if (!fits) {
            // Past the simplest level: look between the last level that did not fit and this one.
            int notOffered = level;
            while (notOffered - bad > 1 && !good) {
                const int mid = (bad + notOffered) / 2;
                const std::optional<bool> m = probe(mid);
                if (!m) {
                    notOffered = mid;
                } else if (*m) {
                    good = mid;
                } else {
                    bad = mid;
                }
            }
            break;
        }
        if (*fits) {
            good = level;
        } else {
            bad = level;
            if (level == MaxDetailLevel) break;
        }
    }
    if (!good) {
        // Even the simplest level is too big: the generic simplification takes over from it.
        if (chosenLevel) *chosenLevel = bad;
        return fitFgd(painted.at(bad), size, name);
    }
    while (*good - bad > 1) {
        const int mid = (bad + *good) / 2;
        if (*probe(mid)) {
            good = mid;
        } else {
            bad = mid;
        }
    }
    return finish(*good);
}

std::optional<FgdInspection> inspectFgd(std::span<const uint8_t> bytes) {
    if (bytes.size() < FgdHeaderSize) return std::nullopt;
    FgdInspection result;
    Image& image = result.image;
    std::copy(bytes.begin(), bytes.begin() + 768, image.palette.begin());
    image.width = static_cast<uint16_t>(bytes[768] | (bytes[769] << 8));
    image.height = static_cast<uint16_t>(bytes[770] | (bytes[771] << 8));
    if (size_t{image.width} * image.height > 65536) {
        result.tooLarge = true;
        result.consumed = FgdHeaderSize;
        return result;
    }
    image.pixels.assign(size_t{image.width} * image.height, 0);

    size_t pos = FgdHeaderSize;
    int run = 0;  // kept across rows, as the loader keeps it
    uint8_t value = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        bool literal = false;
        while (run == 0) {
            if (pos >= bytes.size()) {
                result.truncated = true;
                result.consumed = pos;
                return result;
            }
            const uint8_t b = bytes[pos++];
            if ((b & RunFlag) == RunFlag) {
                if (pos >= bytes.size()) {
                    result.truncated = true;
                    result.consumed = pos;
                    return result;
                }
                run = b & 0x3F;
                value = bytes[pos++];
            } else {
                value = b;
                literal = true;
                break;
            }
        }
        image.pixels[i] = value;
        if (!literal) --run;
    }
    result.consumed = pos;
    result.runOvershoots = run > 0;
    return result;
}

std::optional<std::string> checkFgd(std::span<const uint8_t> bytes, int expectedWidth, int expectedHeight) {
    const std::optional<FgdInspection> inspection = inspectFgd(bytes);
    if (!inspection) return "shorter than the 772-byte picture header";
    const Image& image = inspection->image;
    const std::string dims = std::to_string(image.width) + " x " + std::to_string(image.height);
    if ((expectedWidth >= 0 && image.width != expectedWidth) || (expectedHeight >= 0 && image.height != expectedHeight))
        return "is " + dims + ", expected " + std::to_string(expectedWidth) + " x " + std::to_string(expectedHeight);
    if (inspection->tooLarge) return "has more than 65536 pixels (" + dims + ")";
    if (inspection->truncated)
        return "pixel stream ends before its " + std::to_string(image.pixels.size()) + " pixels (" + dims + ")";
    if (inspection->runOvershoots) return "its last run reaches past the last pixel";
    if (inspection->consumed != bytes.size())
        return std::to_string(bytes.size() - inspection->consumed) + " bytes follow the code of its last pixel";
    return std::nullopt;
}

Image decodeFgd(std::span<const uint8_t> bytes) {
    std::optional<FgdInspection> inspection = inspectFgd(bytes);
    if (!inspection) throw std::runtime_error("picture: shorter than its header");
    if (inspection->tooLarge) throw std::runtime_error("picture: more than 65536 pixels");
    if (inspection->truncated) throw std::runtime_error("picture: pixel stream ends early");
    return std::move(inspection->image);
}

}  // namespace pack::art
