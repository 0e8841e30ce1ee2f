#include "gfx/picture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "resources/packed_file.h"
#include "show/fatal.h"

namespace gfx {
namespace {

constexpr uint8_t RunMark = 0xC0;
constexpr uint32_t MaxPixels = 65536;

// A little-endian 16-bit value read byte by byte: past the end of the file each byte reads as FFh,
// as the palette and the pixels do.
uint16_t readWord(resources::ResourceStream& stream) {
    const auto low = static_cast<uint8_t>(stream.readByte());
    const auto high = static_cast<uint8_t>(stream.readByte());
    return static_cast<uint16_t>(low | (high << 8));
}

// The stream read a block at a time instead of byte by byte; past the end of the file every byte
// reads as FFh, as a byte-wise read gives it.
class BlockReader {
public:
    explicit BlockReader(resources::ResourceStream& stream) : stream_(stream) {}
    uint8_t next() {
        if (at_ == size_) refill();
        return buffer_[at_++];
    }
    void read(uint8_t* destination, size_t count) {
        for (size_t i = 0; i < count; ++i) destination[i] = next();
    }

private:
    void refill() {
        at_ = 0;
        size_ = stream_.read(buffer_.data(), buffer_.size());
        if (size_ == 0) {
            buffer_.fill(0xFF);
            size_ = buffer_.size();
        }
    }

    resources::ResourceStream& stream_;
    std::array<uint8_t, 4096> buffer_{};
    size_t at_ = 0, size_ = 0;
};

}  // namespace

int allocPicture(Picture& picture, uint16_t width, uint16_t height) {
    if (picture.pixels) show::fatalError(show::MsgInternalError);
    picture.pixels = show::allocBlock(int32_t(uint32_t(width) * height));
    if (!picture.pixels) return 0;
    picture.palette = nullptr;
    picture.width = width;
    picture.height = height;
    return 1;
}

int allocPictureWithPalette(Picture& picture, uint16_t width, uint16_t height) {
    if (picture.pixels) show::fatalError(show::MsgInternalError);
    picture.pixels = show::allocBlock(int32_t(uint32_t(width) * height));
    if (!picture.pixels) return 0;
    picture.palette = show::allocBlock(768);
    if (!picture.palette) return 0;
    picture.width = width;
    picture.height = height;
    return 1;
}

void freePicture(Picture& picture) {
    if (picture.pixels) {
        show::freeBlock(picture.pixels);
        picture.pixels = nullptr;
    }
    if (picture.palette) {
        show::freeBlock(picture.palette);
        picture.palette = nullptr;
    }
}

int loadPicture(Picture& picture, std::string_view name, int16_t index) {
    resources::ResourceStreamPtr stream = resources::openResource(name, index);
    if (!stream) show::fatalError(show::MsgFilesCorrupted);
    if (picture.pixels) show::fatalError(show::MsgInternalError);

    const int32_t start = stream->tell();
    stream->seek(start + 768);
    const uint16_t width = readWord(*stream);
    const uint16_t height = readWord(*stream);
    // Pixels are addressed by a 16-bit offset: a larger picture cannot be held, so it is refused
    // as damaged instead of being decoded into a block too small for it. A header cut short reads
    // FFh bytes and lands here too.
    if (uint32_t(width) * height > MaxPixels) {
        stream->close();
        show::fatalError(show::MsgFilesCorrupted);
    }
    if (!allocPictureWithPalette(picture, width, height)) {
        stream->close();
        show::fatalError(show::MsgCantAllocMemory);
    }

    stream->seek(start);
    {
        BlockReader palette(*stream);
        palette.read(picture.palette, 768);
    }
    stream->seek(start + 772);

    // Runs carry over from row to row; a run of length 0 consumes its value and yields nothing.
    // Nothing is read past the byte that gives the last pixel.
    BlockReader bytes(*stream);
    const uint32_t count = uint32_t(width) * height;
    uint32_t run = 0;
    uint8_t value = 0;
    for (uint32_t offset = 0; offset < count;) {
        while (run == 0) {
            const uint8_t b = bytes.next();
            if ((b & RunMark) == RunMark) {
                run = b & 0x3F;
                value = bytes.next();
            } else {
                value = b;
                run = 1;  // one literal pixel
            }
        }
        const uint32_t n = std::min(run, count - offset);
        std::memset(picture.pixels + offset, value, n);
        offset += n;
        run -= n;
    }
    stream->close();
    return 0;
}

}  // namespace gfx
