// kalmora-art2-preview: looks at part two's pictures as their scenes will show them, for whoever
// paints them. It writes every picture of part two as a PNG into DIR, plus rough renderings of the
// effects (reflection maps on a ball, the perspective plane, the voxel sea, the warped face with its
// credits, the road, the skull's map), drawn here from the generators' output, not by the scenes.
//
//   kalmora-art2-preview DIR
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pack/art/fgd_encoder.h"
#include "tools/pack/art/part2/face_art.h"
#include "tools/pack/art/part2/sea_art.h"
#include "tools/pack/png_writer.h"
#include "tools/pack/registry.h"

namespace {

using pack::art::Image;
using pack::Bytes;

// Palette indices through a palette, each pixel scaled up `zoom` times.
void writeIndexed(const std::string& path, int w, int h, const std::vector<uint8_t>& px,
                  const std::array<uint8_t, 768>& palette, int zoom = 1) {
    // Integer division maps an output pixel back to its source, so at zoom 2 output column 5 reads
    // source column 2.
    std::vector<uint8_t> scaled(size_t(w) * zoom * h * zoom);
    for (int y = 0; y < h * zoom; ++y)
        for (int x = 0; x < w * zoom; ++x)
            scaled[size_t(y) * w * zoom + x] = px[size_t(y / zoom) * w + size_t(x / zoom)];
    pack::writePalettePng(path, w * zoom, h * zoom, scaled, palette);
}

// A sine of 512 steps a turn at amplitude 256, rounded (the scenes' table truncates: near enough
// for a preview).
int sine(int i) { return int(std::lround(256 * std::sin((i & 511) * M_PI / 256))); }
int cosine(int i) { return sine(i + 128); }

// Builds the resource in memory through its registered maker and decodes the result. An index
// without a maker gives an empty Image, which the picture and ball previews skip.
Image decodeResource(int index) {
    auto maker = pack::findResourceMaker(pack::PackId::PartTwo, index);
    if (!maker) return {};
    return pack::art::decodeFgd(maker());
}

void previewPictures(const std::string& out) {
    const struct { int index; const char* name; } pictures[] = {
        {2, "oobw"}, {3, "oo"}, {4, "puntos"}, {6, "gold3"}, {7, "goldr"}, {9, "5"}, {10, "1"}, {11, "2"},
        {12, "3"}, {13, "4"}, {14, "white2"}, {16, "froad"}, {17, "pic5"}, {19, "voxel"}, {21, "cr1"},
        {22, "cr2"}, {23, "cr3"}, {25, "kal1995"}, {26, "road"}, {28, "aragga4_"}, {29, "demo3"},
    };
    for (const auto& p : pictures) {
        const Image image = decodeResource(p.index);
        if (image.pixels.empty()) continue;
        writeIndexed(out + "/" + p.name + ".png", image.width, image.height, image.pixels, image.palette,
                     image.width < 200 ? 2 : 1);
    }
}

// A shiny ball as the environment mapping shows a texture: a normal's sideways tilt picks the
// column (arc sine), its vertical tilt the row (arc cosine).
std::vector<uint8_t> envBall(const Image& tex, int size) {
    std::vector<uint8_t> px(size_t(size) * size, 0);
    const double r = size * 0.45, c = size * 0.5;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double nx = (x + 0.5 - c) / r, ny = (c - y - 0.5) / r;
            if (nx * nx + ny * ny >= 1) continue;
            // The tilt from -90 to 90 degrees becomes a column from 0 to 255: a normal facing the
            // viewer has nx 0 and reads column 128. Rows count from the top of the ball, so ny
            // near 1 reads row 0 and ny 0 row 128.
            const int col = int((std::asin(nx) + M_PI / 2) * 256 / M_PI) & 255;
            const int row = int(std::acos(ny) * 256 / M_PI) & 255;
            px[size_t(y) * size + x] = tex.pixels[size_t(row) * 256 + col];
        }
    return px;
}

void previewReflectionBalls(const std::string& out) {
    const struct { int index; const char* name; } maps[] = {
        {2, "oobw"}, {3, "oo"}, {6, "gold3"}, {7, "goldr"}, {10, "1"}, {14, "white2"}};
    for (const auto& m : maps) {
        const Image tex = decodeResource(m.index);
        if (tex.pixels.empty()) continue;
        writeIndexed(out + "/ball_" + m.name + ".png", 200, 200, envBall(tex, 200), tex.palette);
    }
}

// One frame of the voxel sea, drawn as the scene draws it (front to back, column tops, colour
// gradients carried from frame to frame).
struct SeaView {
    const Bytes& hm;
    std::vector<uint8_t> fb = std::vector<uint8_t>(64000, 0);
    int16_t colTop[320]{};
    // The shade reached in a column, where the next fill's gradient starts. frame() does not reset
    // it, so one frame's last shade is the next one's first.
    int16_t colShade[320]{};
    int16_t prevX = 0, prevY = 0, colour = 0;
    int32_t prevColour = 0;
    explicit SeaView(const Bytes& map) : hm(map) {
        for (auto& c : colShade) c = 128;
    }
    // Draws the terrain line from (prevX, prevY) to (x, y), filling down to what nearer rows
    // already cover. A point left of the screen returns early and leaves prevX and prevY alone, so
    // the next visible point is joined to the older one.
    void span(int16_t x, int16_t y) {
        if (x < 0 || prevX >= 320) return;
        if (y < 0) y = 0;
        const int32_t d = x - prevX;
        const int32_t ySlope = int32_t((int64_t(y - prevY) * 65536) / d);
        const int32_t cSlope = int32_t((int64_t(colour - prevColour) * 65536) / d);
        int32_t cc = prevColour * 65536, yy = prevY * 65536 + 0x7FFF;
        const int end = std::min<int>(x, 320);
        for (int c = prevX; c < end; ++c) {
            // prevY follows the line column by column and ends at the last column's height. From
            // (10, 100) to (14, 108) the columns get 100, 102, 104 and 106, so the next span
            // starts at x 14 from 106.
            prevY = int16_t(yy >> 16);
            if (c >= 0) {
                if (prevY < colTop[c]) {
                    int32_t acc = colShade[c] * 256 + 0x7F;
                    // Shade change per row in 1/256 steps; the test above keeps the divisor
                    // positive. From top 199 and shade 128 up to row 189 with shade 108, g is
                    // -512, so rows 199 to 190 take shades 128 down to 110.
                    const int32_t g = ((cc >> 16) - colShade[c]) * 256 / (colTop[c] - prevY);
                    for (int row = colTop[c]; row > prevY; --row) {
                        if (row >= 0 && row < 200) fb[size_t(row) * 320 + c] = uint8_t(acc >> 8);
                        acc += g;
                    }
                    colTop[c] = prevY;
                }
                // Kept even for a hidden column, so the next visible piece there blends from this
                // shade.
                colShade[c] = int16_t(cc >> 16);
            }
            prevX = int16_t(c + 1);
            yy += ySlope;
            cc += cSlope;
        }
    }
    void frame(int t) {
        std::fill(fb.begin(), fb.end(), 0);
        for (auto& c : colTop) c = 199;
        const int f = t / 3, i = t % 512;
        // Two offsets circle over the 256 by 256 map, wrapping in 16 bits. At i 0 offA is 128 *
        // 256 + 160 = 32928; its row swings by 64 and its column by 32, offB the other way round.
        const uint16_t offA = uint16_t(((sine(i) >> 2) + 128) * 256 + (cosine(i) >> 3) + 128);
        const uint16_t offB = uint16_t(((sine(i) >> 3) + 78) * 256 + (cosine(i) >> 2) + 78);
        // Near to far, as colTop requires. Row n has 2n + 1 points, so row 0 has one point and
        // draws no span; it just sets the starting values.
        for (int n = 0; n <= 54; ++n) {
            const int z = 2 * n + 1, row = (f + n) & 255;
            const int32_t x0 = ((-360 * n) / z + 160) * 128;
            const int32_t step = 46080 / z;
            for (int k = 0; k <= 2 * n; ++k) {
                const int j = 48 - n + k;
                uint16_t o = uint16_t(row * 256 + j);
                if (o > 0xFFFD) o = 0xFFFD;
                // The fixed height counts for half and the two moving layers for a quarter each.
                // Heights 100, 200 and 50 give H 100, which at z 41 lands on row 10 + 5760 / 41 =
                // 150.
                const int H = (((hm[uint16_t(offA + o)] + hm[uint16_t(offB + o)]) >> 1) + hm[o]) >> 1;
                const int16_t y = int16_t(10 + ((280 - H) * 32) / z);
                // prevY still holds the previous height here, so ground rising from it gets a
                // higher index, while 2n lowers distant rows. With H 100, n 20 and equal heights
                // the colour is 50 + 100 - 40 = 110.
                colour = int16_t(std::clamp((H >> 1) + 100 + 2 * (prevY - y - n), 1, 255));
                const int16_t sx = int16_t((x0 + k * step) >> 7);
                if (k == 0) {
                    prevX = sx;
                    prevY = std::max<int16_t>(y, 0);
                } else {
                    span(sx, y);
                }
                prevColour = colour;
            }
        }
    }
};

void previewVoxelSea(const std::string& out) {
    const Bytes map = pack::art::part2::makeSeaHeights();
    const Image voxel = decodeResource(19);
    pack::writeGreyPng(out + "/mar.png", 256, 256, map);
    SeaView sea(map);
    // All 100 frames are drawn although two are written, because colShade carries over from one
    // frame to the next.
    for (int t = 3; t <= 300; t += 3) {
        sea.frame(t);
        if (t == 150 || t == 300) writeIndexed(out + "/sea_" + std::to_string(t) + ".png", 320, 200, sea.fb, voxel.palette);
    }
}

// The portrait through a warp grid as the scene draws it (cells of columns 0..5 stretched onto
// their moved corners; here by splatting every texel of a cell bilinearly), with a credit at x 220.
std::vector<uint8_t> warpedFace(const Image& face, const Image& credit, const pack::art::part2::WarpGrid& g) {
    std::vector<uint8_t> fb(64000, 254);
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 6; ++i) {
            // Texel bounds of one cell in a 9 by 9 division of the picture: the last column used,
            // i 5, covers texels 177 to 212.
            const int u0 = 320 * i / 9, u1 = 320 * (i + 1) / 9, v0 = 200 * j / 9, v1 = 200 * (j + 1) / 9;
            const auto& p00 = g[size_t(j)][size_t(i)];
            const auto& p10 = g[size_t(j)][size_t(i) + 1];
            const auto& p01 = g[size_t(j) + 1][size_t(i)];
            const auto& p11 = g[size_t(j) + 1][size_t(i) + 1];
            // Three samples per texel each way, so a cell can grow about threefold before gaps
            // show.
            for (int sv = 0; sv < (v1 - v0) * 3; ++sv)
                for (int su = 0; su < (u1 - u0) * 3; ++su) {
                    const double s = su / ((u1 - u0) * 3.0), t = sv / ((v1 - v0) * 3.0);
                    const double x = (1 - t) * ((1 - s) * p00.x + s * p10.x) + t * ((1 - s) * p01.x + s * p11.x);
                    const double y = (1 - t) * ((1 - s) * p00.y + s * p10.y) + t * ((1 - s) * p01.y + s * p11.y);
                    const int tx = u0 + su / 3, ty = v0 + sv / 3;
                    const int px = int(x), py = int(y);
                    if (px < 0 || py < 0 || px >= 320 || py >= 200 || tx > 255) continue;
                    fb[size_t(py) * 320 + px] = face.pixels[size_t(ty) * 320 + tx];
                }
        }
    // The credit goes on last and as a solid block, so its left 100 columns replace whatever the
    // face put at columns 220 to 319.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 100; ++x) fb[size_t(y) * 320 + 220 + x] = credit.pixels[size_t(y) * 320 + x];
    return fb;
}

void previewFaceWarp(const std::string& out) {
    const Image face = decodeResource(17);
    const Image credits[3] = {decodeResource(21), decodeResource(22), decodeResource(23)};
    writeIndexed(out + "/warp_lattice.png", 320, 200, warpedFace(face, credits[0], pack::art::part2::warpLattice()),
                 face.palette);
    // Frames take the three credits in turn, so frame 4 shows the second; all are written with the
    // face's palette.
    for (int f = 0; f < pack::art::part2::WarpFrameCount; ++f)
        writeIndexed(out + "/warp_" + std::to_string(f) + ".png", 320, 200,
                     warpedFace(face, credits[f % 3], pack::art::part2::warpFrame(f)), face.palette);
}

// The perspective plane of the opening at a few moments (distance, scale, angle, offset).
void previewPerspectivePlane(const std::string& out) {
    const Image tex = decodeResource(28);
    struct View { int D, S, a, uOff; };
    int n = 0;
    for (const View v : {View{500, 30, 0, 20000}, View{222, 30, 0, 20000}, View{222, 30, 300, 30000}, View{222, 70, 100, 0}}) {
        std::vector<uint8_t> fb(64000);
        const int ca = int(std::lround(256 * std::cos(v.a * M_PI / 256))), sa = int(std::lround(256 * std::sin(v.a * M_PI / 256)));
        const int stepX = (ca * v.S) >> 7, stepY = (sa * v.S) >> 7;
        const int rowX = (-sa * v.S * 20) >> 11, rowY = (ca * v.S * 20) >> 11;
        int X0 = int16_t(-96 * stepX - 100 * rowX), Y0 = int16_t(-96 * stepY - 100 * rowY);
        for (int y = 0; y < 200; ++y) {
            // q is the perspective divisor and grows down the screen. With D 222 it runs from 22
            // to 221, so at scale 30 and angle 0 dU falls from 698 to 69, or from 2.7 texels a
            // pixel to 0.27. D must stay above 200 to keep q positive.
            const int q = v.D - (200 - y);
            uint16_t U = uint16_t(v.uOff + (X0 * 256) / q), V = uint16_t((Y0 * 512) / q);
            const int16_t dU = int16_t((stepX * 256) / q), dV = int16_t((stepY * 512) / q);
            X0 += rowX;
            Y0 += rowY;
            for (int x = 0; x < 320; ++x) {
                U = uint16_t(U + dU);
                V = uint16_t(V + dV);
                // U and V have 8 fraction bits; their 16-bit wrap repeats the 256-texel texture.
                fb[size_t(y) * 320 + x] = tex.pixels[size_t(V >> 8) * 256 + (U >> 8)];
            }
        }
        writeIndexed(out + "/plane_" + std::to_string(n++) + ".png", 320, 200, fb, tex.palette);
    }
}

// The road over the planet picture, its rings moved as the scene moves them, bands splatted
// bilinearly (the two farthest through the shade table).
void previewRoad(const std::string& out) {
    const Image bg = decodeResource(16), tex = decodeResource(26);
    const Bytes shades = pack::findResourceMaker(pack::PackId::PartTwo, 27)();
    struct P { int dirY, dirX, baseX, baseY, x, y, depth; };
    P ring[10][8];
    int T[50];
    // Spread by depth: 54 at depth 10, 5893 at 49. The index stays below 50, so the divisor never
    // drops under 11.
    for (int d = 0; d < 50; ++d) T[d] = 27 * d * d / (60 - d);
    int n = 0;
    for (int r = 0; r < 10; ++r)
        for (int k = 0; k < 16; ++k) {
            ++n;
            // n still counts the skipped points, so it is 16r + k + 1 and neighbouring rings start
            // 16 sine steps apart.
            if (k >= 8) continue;
            const int a = 511 * k / 16;
            P& p = ring[r][k];
            p.dirY = sine(a), p.dirX = cosine(a);
            p.baseX = (cosine(n) >> 4) + ((p.dirX * 10) >> 5) + 160, p.baseY = 66;
            p.x = p.baseX, p.y = 66, p.depth = -5 * r;
        }
    for (int e = 1; e <= 420; ++e) {
        const int j = -sine(e + 50);
        const int m = (sine(e) * cosine(3 * e) + 2 * sine(e / 6)) >> 10;
        for (int r = 0; r < 10; ++r)
            for (int k = 0; k < 8; ++k) {
                P& p = ring[r][k];
                const int cx = m - 8 * k, cy = (k * j) >> 7;
                p.depth += 2;
                // A ring past depth 49 starts again at the far end, on the path's present
                // position, and keeps that base until its next restart. This is why all 420 steps
                // run though three are drawn.
                if (p.depth > 49) {
                    p.baseX = p.x = cx + 160;
                    p.baseY = p.y = 66 - cy - (sine(2 * e) >> 3);
                    p.depth = 0;
                } else if (p.depth >= 0) {
                    p.x = p.baseX + ((T[p.depth] * p.dirX) >> 11);
                    p.y = p.baseY + ((T[p.depth] * p.dirY) >> 12);
                }
            }
        if (e % 140 != 0) continue;
        std::vector<uint8_t> fb(bg.pixels);
        int order[10];
        for (int r = 0; r < 10; ++r) order[r] = r;
        // Nearest ring first. At e 140 that is ring 7 with depth 44, and ring 6 is last with depth
        // 0.
        std::sort(order, order + 10, [&](int a, int b) { return ring[a][0].depth > ring[b][0].depth; });
        // Painted from far to near so that nearer bands cover farther ones. The last ring is left
        // out because its r + 1 neighbour is the nearest ring, not one behind it.
        for (int pos = 8; pos >= 0; --pos) {
            const int r = order[pos];
            if (ring[r][0].depth <= 0) continue;
            const int r2 = (r + 1) % 10;
            const int vNear = 511 * r / 10, vFar = 511 * (r + 1) / 10;
            for (int k = 0; k < 7; ++k) {
                const P &a = ring[r][k], &b = ring[r][k + 1], &c = ring[r2][k + 1], &d = ring[r2][k];
                const int steps = 400;
                for (int sv = 0; sv <= steps; ++sv)
                    for (int su = 0; su <= steps / 2; ++su) {
                        const double s = su / (steps / 2.0), t = sv / double(steps);
                        const double x = (1 - t) * ((1 - s) * a.x + s * b.x) + t * ((1 - s) * d.x + s * c.x);
                        const double y = (1 - t) * ((1 - s) * a.y + s * b.y) + t * ((1 - s) * d.y + s * c.y);
                        if (x < 0 || y < 0 || x >= 320 || y >= 200) continue;
                        // Even k starts at texture column 0 and odd k at 128, and about 85 columns
                        // are used from there. Rows run to 511 over the ten rings, so the mask
                        // repeats the texture.
                        const int u = (128 * k + int(85 * s)) & 255, v = int(vNear + (vFar - vNear) * t) & 255;
                        uint8_t texel = tex.pixels[size_t(v) * 256 + u];
                        if (pos >= 7) {
                            // t is 0 at the nearer ring. The farthest band goes from shade row 32
                            // to 0 and the next from 64 to 32, so they meet at 32 on the ring they
                            // share.
                            const int shade = pos == 8 ? int(32 * (1 - t)) : int(64 - 32 * t);
                            texel = shades[size_t(shade) * 256 + texel];
                        }
                        fb[size_t(y) * 320 + size_t(x)] = texel;
                    }
            }
        }
        writeIndexed(out + "/road_" + std::to_string(e) + ".png", 320, 200, fb, bg.palette);
    }
}

// The skull's reflection map after all four corner pastes (clipped at row 199, as the paste is).
void previewSkullTexture(const std::string& out) {
    Image tex = decodeResource(10);
    const struct { int index, x, y; } pastes[] = {{11, 164, 0}, {12, 154, 140}, {13, 0, 131}, {9, 0, 0}};
    for (const auto& p : pastes) {
        const Image corner = decodeResource(p.index);
        // The corner at row 140 keeps at most 60 rows. Pixels are copied without a transparent
        // index, so later pastes win where they overlap.
        for (int y = 0; y < corner.height && p.y + y < 200; ++y)
            for (int x = 0; x < corner.width; ++x) tex.at(p.x + x, p.y + y) = corner.at(x, y);
    }
    writeIndexed(out + "/skull_texture.png", 256, 256, tex.pixels, tex.palette);
    writeIndexed(out + "/ball_skull.png", 200, 200, envBall(tex, 200), tex.palette);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kalmora-art2-preview DIR   (writes part two's pictures and effect previews)\n");
        return 2;
    }
    const std::string out = argv[1];
    // The previews run in the listed order; an exception from one skips the rest, keeps the files
    // already written and ends with status 1.
    try {
        std::filesystem::create_directories(out);
        for (void (*preview)(const std::string&) : {previewPictures, previewReflectionBalls, previewVoxelSea,
                                                    previewFaceWarp, previewPerspectivePlane, previewRoad,
                                                    previewSkullTexture})
            preview(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kalmora-art2-preview: %s\n", e.what());
        return 1;
    }
    std::printf("kalmora-art2-preview: wrote the previews into %s\n", out.c_str());
    return 0;
}
