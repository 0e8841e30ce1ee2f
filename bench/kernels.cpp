// Cost of the show's inner loops one at a time: each rasterizer on a polygon of a typical size, the
// view mapper's sampling, the voxel sea's span filler, the cloud plasma, the melt pass and the
// conversion of the display to RGB. Inputs are built in code; the counters say how many pixels a
// call draws where that is not fixed.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine3d/depth_sort.h"
#include "engine3d/engine3d_vars.h"
#include "engine3d/gouraud_fill.h"
#include "engine3d/shaded_texture_fill.h"
#include "engine3d/texture_fill.h"
#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "platform/machine.h"
#include "platform/display_image.h"
#include "scenes1/cloud_flight_texture.h"
#include "scenes1/cloud_flight_tunnel.h"
#include "scenes1/marble_melt.h"
#include "scenes1/view_mapper.h"
#include "scenes2/perspective_plane.h"
#include "scenes2/voxel_sea.h"
#include "show/program.h"

namespace {

// A clean part-one program on a headless virtual-time machine drawing into its FrameBuffer, with a
// 256 x 256 texture and a shade table.
class KernelProgram {
public:
    KernelProgram() : machine_(platform::headlessVirtualOptions()), run_(machine_, resources::ProgramId::PartOne) {
        show::ProgramVars& p = show::program();
        gfx::allocPicture(p.FrameBuffer, 320, 200);
        gfx::setDrawTarget(p.FrameBuffer.pixels);
        gfx::clearTarget(0);
        engine3d::initTextureEdgeTable();
        gfx::allocPicture(texture, 256, 256);
        for (int i = 0; i < 65536; ++i) texture.pixels[i] = uint8_t(1 + ((i >> 8) ^ i) % 255);
        shades.resize(65536);
        for (int i = 0; i < 65536; ++i) shades[size_t(i)] = uint8_t((i & 0xFF) * (128 - (i >> 9)) >> 7);
        p.ShadeTable = shades.data();
    }
    ~KernelProgram() { show::program().ShadeTable = nullptr; }

    static uint8_t* frame() { return show::program().FrameBuffer.pixels; }
    gfx::Picture texture;

private:
    platform::Machine machine_;
    show::ProgramRun run_;
    std::vector<uint8_t> shades;
};

// A triangle of about `size` pixels across, on the screen, turned a little each call so that
// spans and edges vary.
std::array<engine3d::ScreenPoint, 4> screenTriangle(int size, int turn) {
    const int16_t d = int16_t(turn % 7);
    std::array<engine3d::ScreenPoint, 4> p = {{{int16_t(40 + d), int16_t(100)},
                                               {int16_t(40 + size), int16_t(100 + size / 2 + d)},
                                               {int16_t(40 + size / 3 - d), int16_t(100 + size)},
                                               {}}};
    p[3] = p[0];
    return p;
}

void BM_GouraudTriangle(benchmark::State& state) {
    KernelProgram program;
    const int size = int(state.range(0));
    int n = 0;
    for (auto _ : state) {
        const auto s = screenTriangle(size, n++);
        const std::array<engine3d::GouraudPoint, 4> p = {{{s[0].x, s[0].y, 10}, {s[1].x, s[1].y, 60}, {s[2].x, s[2].y, 35}, {s[0].x, s[0].y, 10}}};
        engine3d::drawGouraudTriangle(4, p.data());
        benchmark::DoNotOptimize(KernelProgram::frame()[32000]);
    }
}
BENCHMARK(BM_GouraudTriangle)->Arg(8)->Arg(40)->Arg(120);

// Clipped: the triangle reaches past the left and bottom edges of the screen.
void BM_GouraudPolygonClipped(benchmark::State& state) {
    KernelProgram program;
    int n = 0;
    for (auto _ : state) {
        const int16_t d = int16_t(n++ % 7);
        const std::array<engine3d::GouraudPoint, 4> p = {{{int16_t(-30 + d), 60, 10}, {200, int16_t(120 + d), 60}, {40, 230, 35}, {int16_t(-30 + d), 60, 10}}};
        engine3d::drawGouraudPolygon(4, p.data());
        benchmark::DoNotOptimize(KernelProgram::frame()[32000]);
    }
}
BENCHMARK(BM_GouraudPolygonClipped);

const std::array<engine3d::TexCoord, 4> TriangleTexture = {{{0, 0}, {30, 200}, {180, 60}, {0, 0}}};

// Shade level 0 (texels as they are) and 40 (through the shade table).
void BM_TexturedTriangle(benchmark::State& state) {
    KernelProgram program;
    show::program().currentColour = uint16_t(state.range(1));
    const int size = int(state.range(0));
    int n = 0;
    for (auto _ : state) {
        const auto s = screenTriangle(size, n++);
        engine3d::drawTexturedTriangle(4, s.data(), TriangleTexture.data(), &program.texture);
        benchmark::DoNotOptimize(KernelProgram::frame()[32000]);
    }
}
BENCHMARK(BM_TexturedTriangle)->Args({8, 0})->Args({40, 0})->Args({120, 0})->Args({40, 40});

void BM_TexturedPolygon(benchmark::State& state) {
    KernelProgram program;
    const int size = int(state.range(0));
    int n = 0;
    for (auto _ : state) {
        const auto s = screenTriangle(size, n++);
        engine3d::drawTexturedPolygon(4, s.data(), TriangleTexture.data(), &program.texture);
        benchmark::DoNotOptimize(KernelProgram::frame()[32000]);
    }
}
BENCHMARK(BM_TexturedPolygon)->Arg(40)->Arg(120);

void BM_ShadedTexturedPolygon(benchmark::State& state) {
    KernelProgram program;
    const int size = int(state.range(0));
    int n = 0;
    for (auto _ : state) {
        const auto s = screenTriangle(size, n++);
        const std::array<engine3d::ShadedTexPoint, 4> p = {{{s[0].x, s[0].y, 0, 0, 0},
                                                            {s[1].x, s[1].y, 60, 200, 30},
                                                            {s[2].x, s[2].y, 100, 60, 180},
                                                            {s[0].x, s[0].y, 0, 0, 0}}};
        engine3d::drawShadedTexturedPolygon(4, p.data(), &program.texture);
        benchmark::DoNotOptimize(KernelProgram::frame()[32000]);
    }
}
BENCHMARK(BM_ShadedTexturedPolygon)->Arg(40)->Arg(120);

// One frame of the view mapper: 160 x 100 samples from 95 records, as vivid and the ring zoom draw.
void BM_ViewMapper(benchmark::State& state) {
    KernelProgram program;
    static scenes1::DistanceTable table;
    scenes1::buildDistanceTable(table, 80, 50);
    std::array<scenes1::ViewRecord, scenes1::ViewRecordCount> records;
    for (int i = 0; i < scenes1::ViewRecordCount; ++i) {
        const int32_t z = (i - 100) * (i - 100) / 30;
        scenes1::buildViewRecord(records[size_t(i)], 20 + i, z, -z, 128, 128);
    }
    const bool partTwo = state.range(0) != 0;
    uint16_t base = 0;
    for (auto _ : state) {
        if (partTwo) {
            scenes1::samplePartTwo(records.data(), table, program.texture.pixels, base, KernelProgram::frame());
            base = uint16_t(base + 257);
        } else {
            scenes1::sampleVivid(records.data(), table, program.texture.pixels, KernelProgram::frame());
        }
        benchmark::DoNotOptimize(KernelProgram::frame()[16000]);
    }
}
BENCHMARK(BM_ViewMapper)->ArgName("partTwo")->Arg(0)->Arg(1);

// One map row of the voxel sea: 64 samples joined across the 320 columns, each column rising.
void BM_VoxelSeaSpans(benchmark::State& state) {
    KernelProgram program;
    std::array<int16_t, 320> top{}, shade{};
    scenes2::SeaRenderState s;
    s.colTop = top.data();
    s.colShade = shade.data();
    int n = 0;
    for (auto _ : state) {
        top.fill(199);
        s.prevX = 0;
        s.prevY = 150;
        s.prevColour = 100;
        for (int k = 1; k <= 64; ++k) {
            s.colour = int16_t(90 + (k * 7 + n) % 40);
            scenes2::seaSpan(s, int16_t(k * 5), int16_t(120 - (k * 13 + n) % 50));
            s.prevColour = s.colour;
        }
        ++n;
        benchmark::DoNotOptimize(KernelProgram::frame()[32000]);
    }
}
BENCHMARK(BM_VoxelSeaSpans);

// The perspective plane over the whole screen, turning and coming closer from call to call.
void BM_PerspectivePlane(benchmark::State& state) {
    KernelProgram program;
    int n = 0;
    for (auto _ : state) {
        scenes2::drawPlane(program.texture.pixels, KernelProgram::frame(), int16_t(500 - n % 270), 30,
                           int16_t(n % 512), int16_t(20000 + 512 * n));
        ++n;
        benchmark::DoNotOptimize(KernelProgram::frame()[32000]);
    }
}
BENCHMARK(BM_PerspectivePlane)->Unit(benchmark::kMicrosecond);

// The cloud flight's tunnel: both halves of the screen looked up through the tables.
void BM_CloudTunnel(benchmark::State& state) {
    KernelProgram program;
    std::vector<uint16_t> upper(scenes1::TunnelHalfEntries), lower(scenes1::TunnelHalfEntries);
    const scenes1::TunnelTables tables{upper.data(), lower.data()};
    scenes1::buildTunnelTables(tables);
    uint16_t offset = 0;
    for (auto _ : state) {
        scenes1::renderTunnel(KernelProgram::frame(), tables, program.texture.pixels, offset);
        offset = uint16_t(offset + 259);
        benchmark::DoNotOptimize(KernelProgram::frame()[32000]);
    }
}
BENCHMARK(BM_CloudTunnel)->Unit(benchmark::kMicrosecond);

// The whole cloud texture (87381 plasma calls).
void BM_CloudPlasma(benchmark::State& state) {
    KernelProgram program;
    std::vector<uint8_t> texels(65536);
    for (auto _ : state) {
        scenes1::growCloudTexture(texels.data());
        benchmark::DoNotOptimize(texels[12345]);
    }
}
BENCHMARK(BM_CloudPlasma)->Unit(benchmark::kMicrosecond);

// One melt pass over the 64000 pixels with two thirds of them melting.
void BM_MeltPass(benchmark::State& state) {
    KernelProgram program;
    std::vector<uint8_t> base(65536), melt(65536), mask(65536);
    for (int i = 0; i < 65536; ++i) {
        base[size_t(i)] = uint8_t(i * 7);
        melt[size_t(i)] = uint8_t(i * 13 + i / 320);
        mask[size_t(i)] = uint8_t(i % 3 == 0 ? 0 : 1 + i % 62);
    }
    for (auto _ : state) {
        scenes1::meltPass(KernelProgram::frame(), base.data(), melt.data(), mask.data());
        benchmark::DoNotOptimize(KernelProgram::frame()[32000]);
    }
}
BENCHMARK(BM_MeltPass)->Unit(benchmark::kMicrosecond);

// Video memory through the colour table to 320 x 200 RGB, into a kept buffer and as a new picture.
void BM_DisplayToRgb(benchmark::State& state) {
    platform::Video video;
    video.setMode(platform::VideoMode::Graphics13h);
    platform::ColourTable colours{};
    for (int i = 0; i < 256; ++i) colours[size_t(i)] = {uint8_t(i % 64), uint8_t(i / 4), uint8_t(63 - i % 64)};
    video.writeColours(colours);
    for (int i = 0; i < 64000; ++i) video.memory()[i] = uint8_t(i * 31 + i / 320);
    std::vector<uint8_t> rgb;
    const bool keptBuffer = state.range(0) != 0;
    for (auto _ : state) {
        if (keptBuffer) {
            platform::displayImage(video, rgb);
            benchmark::DoNotOptimize(rgb.data());
        } else {
            std::vector<uint8_t> image = platform::displayImage(video);
            benchmark::DoNotOptimize(image.data());
        }
    }
}
BENCHMARK(BM_DisplayToRgb)->ArgName("keptBuffer")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The depth sort on lists like a render's: faces in mesh order, keys that tie about as often as the
// show's do (about one entry in nine has a neighbour of equal key once sorted).
void BM_DepthSort(benchmark::State& state) {
    KernelProgram program;
    const int32_t count = int32_t(state.range(0));
    engine3d::allocDepthSortBuffer(count);
    std::vector<engine3d::DepthEntry> faces(static_cast<size_t>(count));
    uint32_t seed = 1;
    for (int32_t f = 0; f < count; ++f) {
        seed = seed * 1103515245u + 12345u;
        faces[size_t(f)] = engine3d::DepthEntry{int16_t(int32_t(seed >> 16) % (4 * count)), int16_t(f)};
    }
    for (auto _ : state) {
        std::memcpy(engine3d::depthSortEntries(), faces.data(), faces.size() * sizeof(engine3d::DepthEntry));
        engine3d::sortDepthEntries(0, count - 1);
        benchmark::DoNotOptimize(engine3d::depthSortEntries());
    }
    engine3d::freeDepthSortBuffer();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DepthSort)->Arg(40)->Arg(400)->Arg(1800);

}  // namespace
