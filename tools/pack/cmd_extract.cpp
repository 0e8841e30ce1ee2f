// kalmora-pack extract PACK INDEX FILE.png: one resource as a picture. Pictures with their own
// palette; shade tables, height maps, the sine table, vertex offsets and warp frames as greyscale.
#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/assembler.h"
#include "tools/pack/commands.h"
#include "tools/pack/pack_check.h"
#include "tools/pack/png_writer.h"

namespace pack {
namespace {

// Little-endian and signed: the bytes FF FF give -1. There is no bounds check, so at + 1 must lie
// inside b.
int16_t get16(std::span<const uint8_t> b, size_t at) { return int16_t(uint16_t(b[at] | (b[at + 1] << 8))); }

struct Grey {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    Grey(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    // Points outside the picture are dropped, so the plotters can pass raw table values without
    // testing them first.
    void plot(int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * size_t(width) + size_t(x)] = v;
    }
    // Bresenham's line in integers, both end points included: err decides after each point whether
    // x, y or both advance. From (0,0) to (2,1) err starts at 1 and the points are (0,0), (1,1),
    // (2,1).
    void line(int x0, int y0, int x1, int y1, uint8_t v) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        while (true) {
            plot(x0, y0, v);
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x0 += sx; }
            if (e2 <= dx) { err += dx; y0 += sy; }
        }
    }
};

// Both curves of the sine table: sine white, cosine grey, 256 = 1.0 two hundred rows up.
Grey plotSineTable(std::span<const uint8_t> bytes) {
    // Zero lies on row 257 and one unit is one row, so 256 lands on row 1 and -256 on row 513,
    // with a spare row at either edge.
    Grey g(512, 515);
    for (int i = 0; i < 512; ++i) {
        g.plot(i, 257, 64);
        // The cosine starts at byte 1024, behind 512 sine values of two bytes. It is drawn over
        // the axis and under the sine, which wins where they meet.
        g.plot(i, 257 - get16(bytes, 1024 + size_t(i) * 2), 128);
        g.plot(i, 257 - get16(bytes, size_t(i) * 2), 255);
    }
    return g;
}

// The 19 lattices one below the other, each 320 x 200 with its points joined.
Grey plotWarpFrames(std::span<const uint8_t> bytes) {
    Grey g(320, 19 * 200);
    for (int f = 0; f < 19; ++f) {
        const auto point = [&](int i, int j) {
            // A frame is 10 x 10 points of four bytes, y before x. Frame 1, i = 2, j = 3 gives 400
            // + 32 * 4 = 528: y at 528, x at 530.
            const size_t at = size_t(f) * 400 + size_t(j * 10 + i) * 4;
            return std::pair<int, int>{get16(bytes, at + 2), f * 200 + get16(bytes, at)};
        };
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i) {
                const auto [x, y] = point(i, j);
                if (i < 9) g.line(x, y, point(i + 1, j).first, point(i + 1, j).second, 128);
                if (j < 9) g.line(x, y, point(i, j + 1).first, point(i, j + 1).second, 128);
            }
        // The crosses need a pass of their own after all the lines of the frame; in one loop,
        // lines from later points would paint grey over them.
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i) {
                const auto [x, y] = point(i, j);
                for (int d = -1; d <= 1; ++d) {
                    g.plot(x + d, y, 255);
                    g.plot(x, y + d, 255);
                }
            }
    }
    return g;
}

// Twelve rows of 660 offsets (x, y, z of each of the four sets), 128 = no offset.
Grey plotVertexOffsets(std::span<const uint8_t> bytes) {
    Grey g(660, 12);
    // Word i becomes pixel i, so word 660 opens the second row. The clamp keeps large offsets from
    // wrapping in uint8_t: 300 ends as 255, -200 as 0.
    for (size_t i = 0; i < 12 * 660; ++i) g.pixels[i] = uint8_t(std::clamp(128 + get16(bytes, i * 2), 0, 255));
    return g;
}

int extractCommand(std::span<const std::string> args) {
    if (args.size() != 3) return usageError("extract");
    const Bytes file = readFile(args[0]);
    const auto pack = identifyPack(file, args[0]);
    if (!pack) {
        std::fprintf(stderr, "kalmora-pack extract: cannot tell which pack %s is\n", args[0].c_str());
        return 1;
    }
    // Text that std::stoi rejects leaves -1 here, so it gets the same range message as a number
    // that is too large.
    int index = -1;
    try {
        index = std::stoi(args[1]);
    } catch (...) {
    }
    if (index < 0 || index >= slotCount(*pack)) {
        std::fprintf(stderr, "kalmora-pack extract: %s has resources 1..%d, not %s\n", args[0].c_str(), slotCount(*pack) - 1,
                     args[1].c_str());
        return 1;
    }
    const Slot s = slot(*pack, index);
    // The slot comes from the built-in layout, not from the file, so a short file has to be caught
    // here: subspan past the end is undefined behaviour.
    if (size_t(s.offset) + size_t(s.size) > file.size()) {
        std::fprintf(stderr, "kalmora-pack extract: resource %d lies past the end of %s\n", index, args[0].c_str());
        return 1;
    }
    const auto bytes = std::span<const uint8_t>(file).subspan(size_t(s.offset), size_t(s.size));
    const std::string& out = args[2];
    switch (s.kind) {
        case ResourceKind::Picture: {
            const auto inspection = art::inspectFgd(bytes);
            // A picture that decodes only in part is refused, so no PNG is written from it.
            if (!inspection || inspection->truncated || inspection->tooLarge) {
                std::fprintf(stderr, "kalmora-pack extract: resource %d (%s) is not a whole picture\n", index,
                             std::string(s.name).c_str());
                return 1;
            }
            const art::Image& img = inspection->image;
            writePalettePng(out, img.width, img.height, img.pixels, img.palette);
            break;
        }
        // These two kinds are passed on as pixels unchanged: 256 x 128 takes 32768 bytes and 256 x
        // 256 takes 65536.
        case ResourceKind::ShadeTable: writeGreyPng(out, 256, 128, bytes); break;
        case ResourceKind::HeightMap: writeGreyPng(out, 256, 256, bytes); break;
        case ResourceKind::SineTable: {
            const Grey g = plotSineTable(bytes);
            writeGreyPng(out, g.width, g.height, g.pixels);
            break;
        }
        case ResourceKind::WarpFrames: {
            const Grey g = plotWarpFrames(bytes);
            writeGreyPng(out, g.width, g.height, g.pixels);
            break;
        }
        case ResourceKind::VertexOffsets: {
            const Grey g = plotVertexOffsets(bytes);
            writeGreyPng(out, g.width, g.height, g.pixels);
            break;
        }
        case ResourceKind::Mesh:
            std::fprintf(stderr,
                         "kalmora-pack extract: resource %d (%s) is a mesh; render it with 'kalmora-pack preview' instead\n",
                         index, std::string(s.name).c_str());
            return 1;
        case ResourceKind::ProgramImage:
        case ResourceKind::Empty:
            std::fprintf(stderr, "kalmora-pack extract: resource %d is the %s, nothing to show\n", index,
                         std::string(kindName(s.kind)).c_str());
            return 1;
    }
    std::printf("kalmora-pack: wrote %s (%s %d, %s)\n", out.c_str(), std::string(s.name).c_str(), index,
                std::string(kindName(s.kind)).c_str());
    return 0;
}

}  // namespace

KALMORA_PACK_COMMAND("extract", "PACK INDEX FILE.png   one resource as a PNG (meshes: see preview)", extractCommand);

}  // namespace pack
