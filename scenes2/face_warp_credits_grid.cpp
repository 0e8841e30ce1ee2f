// The face warp's grids: reading the warp frames, morphing and drawing through the lattice.
#include "scenes2/face_warp_credits_grid.h"

#include <array>

#include "engine3d/texture_fill.h"
#include "gfx/framebuffer.h"
#include "resources/packed_file.h"
#include "show/fatal.h"
#include "show/program.h"

namespace scenes2 {
namespace {

constexpr int DrawnCellColumns = 6;  // cells left of about x = 213; the credits fill the right
constexpr int DrawnCellRows = 9;

// The texture rectangle of lattice line j (rows) and i (columns): the face's 320 x 200 split in nine.
constexpr int16_t textureRow(int j) { return static_cast<int16_t>(200 * j / 9); }
constexpr int16_t textureColumn(int i) { return static_cast<int16_t>(320 * i / 9); }

// source + (target - source) t / n with every intermediate cut to 16 bits.
int16_t morphValue(int16_t source, int16_t target, int16_t t, int16_t n) {
    const auto difference = static_cast<int16_t>(target - source);
    const auto product = static_cast<int16_t>(int32_t(difference) * t);
    return static_cast<int16_t>(source + product / n);
}

}  // namespace

WarpGrid baseLattice() {
    WarpGrid grid;
    for (int i = 0; i < WarpSize; ++i) {
        for (int j = 0; j < WarpSize; ++j) {
            grid[size_t(i)][size_t(j)] = WarpPoint{static_cast<int16_t>(199 * j / 9), static_cast<int16_t>(319 * i / 9)};
        }
    }
    return grid;
}

void readWarpFrame(WarpGrid& grid, std::string_view name, int16_t frame) {
    resources::ResourceStreamPtr stream = resources::openResource(name, WarpFrameIndex);
    if (!stream) show::fatalError(show::MsgFilesCorrupted);
    const auto offset = static_cast<uint16_t>(WarpFrameBytes * frame);  // a 16-bit product
    if (!stream->seek(stream->tell() + offset)) show::fatalError(show::MsgFilesCorrupted);
    for (int j = 0; j < WarpSize; ++j) {
        for (int i = 0; i < WarpSize; ++i) {
            WarpPoint& point = grid[size_t(i)][size_t(j)];
            // A damaged pack must not warp the face with made-up points.
            if (!stream->readInt16(point.y) || !stream->readInt16(point.x)) show::fatalError(show::MsgFilesCorrupted);
        }
    }
    stream->close();
}

void morphGrid(const WarpGrid& source, const WarpGrid& target, WarpGrid& result, int16_t t, int16_t n) {
    if (t > n) t = n = 1;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < WarpSize; ++j) {
            const WarpPoint& s = source[size_t(i)][size_t(j)];
            const WarpPoint& d = target[size_t(i)][size_t(j)];
            result[size_t(i)][size_t(j)] = WarpPoint{morphValue(s.y, d.y, t, n), morphValue(s.x, d.x, t, n)};
        }
    }
}

void drawWarp(const gfx::Picture& texture, WarpGrid& drawn, const WarpGrid& grid) {
    show::ProgramVars& p = show::program();
    p.currentColour = 0;  // shade level 0: texels as they are
    for (int j = 0; j < DrawnCellRows; ++j) {
        for (int i = 0; i < DrawnCellColumns; ++i) {
            const WarpPoint corners[4] = {grid[size_t(i)][size_t(j)], grid[size_t(i + 1)][size_t(j)],
                                          grid[size_t(i + 1)][size_t(j + 1)], grid[size_t(i)][size_t(j + 1)]};
            const WarpPoint before[4] = {drawn[size_t(i)][size_t(j)], drawn[size_t(i + 1)][size_t(j)],
                                         drawn[size_t(i + 1)][size_t(j + 1)], drawn[size_t(i)][size_t(j + 1)]};
            if (corners[0] == before[0] && corners[1] == before[1] && corners[2] == before[2] &&
                corners[3] == before[3]) {
                continue;  // unchanged cells keep their pixels
            }
            const std::array<engine3d::ScreenPoint, 5> points = {{
                {corners[0].y, corners[0].x},
                {corners[1].y, corners[1].x},
                {corners[2].y, corners[2].x},
                {corners[3].y, corners[3].x},
                {corners[0].y, corners[0].x},
            }};
            const std::array<engine3d::TexCoord, 5> texels = {{
                {textureRow(j), textureColumn(i)},
                {textureRow(j), textureColumn(i + 1)},
                {textureRow(j + 1), textureColumn(i + 1)},
                {textureRow(j + 1), textureColumn(i)},
                {textureRow(j), textureColumn(i)},
            }};
            engine3d::drawTexturedPolygon(5, points.data(), texels.data(), &texture);
        }
    }
    drawn = grid;
    gfx::presentFrame(p.FrameBuffer.pixels);
}

}  // namespace scenes2
