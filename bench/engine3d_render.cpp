// Cost per frame of the 3D engine's two mesh renderers, as the players run them: place, (apply the
// environment map,) render into the FrameBuffer, erase the mesh's rectangle. The meshes are tori
// built in code, sized to cover about a third of the screen; the "screen" counter reports the share
// of pixels a frame covers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine3d/depth_sort.h"
#include "engine3d/mesh_render.h"
#include "engine3d/texture_coords.h"
#include "engine3d/texture_fill.h"
#include "engine3d/transform.h"
#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "platform/machine.h"
#include "show/program.h"
#include "tests/engine3d/test_meshes.h"

namespace {

constexpr int16_t MeshIndex = 13;

// A clean part-one program on a headless virtual-time machine, with its frame buffer and the
// engine's shared buffers, and a data folder for the mesh file.
class BenchProgram {
public:
    BenchProgram()
        : dataDir_(makeDataDir()), machine_(platform::headlessVirtualOptions(dataDir_)), run_(machine_, resources::ProgramId::PartOne) {
        engine3d_test::fillSineTable();
        show::ProgramVars& p = show::program();
        gfx::allocPicture(p.FrameBuffer, 320, 200);
        gfx::setDrawTarget(p.FrameBuffer.pixels);
        gfx::clearTarget(0);
        engine3d::allocDepthSortBuffer(3000);
        engine3d::initTextureEdgeTable();
    }
    ~BenchProgram() { std::filesystem::remove_all(dataDir_); }

    void writeMesh(const engine3d_test::MeshFileBuilder& m) { engine3d_test::writeResource(MeshIndex, m.bytes()); }

    static double screenShare() {
        const uint8_t* fb = show::program().FrameBuffer.pixels;
        return double(std::count_if(fb, fb + 64000, [](uint8_t v) { return v != 0; })) / 64000.0;
    }

private:
    static std::string makeDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "engine3d-bench-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()));
    }
    std::string dataDir_;
    platform::Machine machine_;
    show::ProgramRun run_;
};

// 50 x 20 quads: 1000 vertices, 2000 faces, lit, in four ramps of 64.
engine3d::GouraudMesh gouraudTorus(BenchProgram& program) {
    program.writeMesh(engine3d_test::torusMesh(50, 20, 76, 34, [](int i) { return (i % 4) * 64; }));
    engine3d::GouraudMesh mesh;
    engine3d::loadGouraudMesh(mesh, "torus.gop", MeshIndex);
    return mesh;
}

// 45 x 20 quads: 900 vertices, 1800 faces.
engine3d::TexturedMesh texturedTorus(BenchProgram& program) {
    program.writeMesh(engine3d_test::torusMesh(45, 20, 76, 34, [](int) { return 0; }));
    engine3d::TexturedMesh mesh;
    engine3d::loadTexturedMesh(mesh, "torus.gop", MeshIndex);
    return mesh;
}

template <typename Mesh>
void eraseMesh(const Mesh& mesh) {
    gfx::fillRect(0, std::max<int16_t>(mesh.minX, 0), std::max<int16_t>(mesh.minY, 0), std::min<int16_t>(mesh.maxX, 320),
                  std::min<int16_t>(mesh.maxY, 200));
}

// The light the players render with.
void lightAsThePlayers() {
    show::ProgramVars& p = show::program();
    p.gouraudLighting = 1;
    p.gouraudLightScale = 63;
}

// Frame `frame` of the benchmarks' turn: the centre of the screen, both angles moving.
void placeTurning(engine3d::GouraudMesh& mesh, int frame) {
    engine3d::placeGouraudMesh(mesh, 160, 100, 40 + frame * 3, 60 + frame * 2, 33500);
}
void placeTurning(engine3d::TexturedMesh& mesh, int frame) {
    engine3d::placeTexturedMesh(mesh, 160, 100, 40 + frame * 3, 60 + frame * 2, 33500);
}

// A patterned 256 x 256 texture, with the environment map's tables built.
struct EnvMapTexture {
    gfx::Picture picture;
    EnvMapTexture() {
        gfx::allocPicture(picture, 256, 256);
        for (int i = 0; i < 65536; ++i) picture.pixels[i] = uint8_t(1 + ((i >> 8) ^ i) % 255);
        engine3d::buildEnvMapTables();
    }
    ~EnvMapTexture() { gfx::freePicture(picture); }
    EnvMapTexture(const EnvMapTexture&) = delete;
    EnvMapTexture& operator=(const EnvMapTexture&) = delete;
};

void BM_GouraudMesh2000Faces(benchmark::State& state) {
    BenchProgram program;
    engine3d::GouraudMesh mesh = gouraudTorus(program);
    lightAsThePlayers();
    int frame = 0;
    double share = 0;
    for (auto _ : state) {
        placeTurning(mesh, frame);
        engine3d::renderGouraudMesh(mesh);
        if (frame == 0) share = BenchProgram::screenShare();
        eraseMesh(mesh);
        benchmark::DoNotOptimize(show::program().FrameBuffer.pixels[32000]);
        ++frame;
    }
    state.counters["screen"] = share;
    state.counters["faces"] = mesh.faceCount;
    engine3d::freeGouraudMesh(mesh);
}
BENCHMARK(BM_GouraudMesh2000Faces)->Unit(benchmark::kMicrosecond);

// Environment-mapped with a 256 x 256 texture.
void BM_EnvMappedMesh1800Faces(benchmark::State& state) {
    BenchProgram program;
    engine3d::TexturedMesh mesh = texturedTorus(program);
    EnvMapTexture texture;
    int frame = 0;
    double share = 0;
    for (auto _ : state) {
        engine3d::applyEnvMap(mesh, &texture.picture);
        placeTurning(mesh, frame);
        engine3d::renderTexturedMesh(mesh, engine3d::RenderDraw);
        if (frame == 0) share = BenchProgram::screenShare();
        eraseMesh(mesh);
        benchmark::DoNotOptimize(show::program().FrameBuffer.pixels[32000]);
        ++frame;
    }
    state.counters["screen"] = share;
    state.counters["faces"] = mesh.faceCount;
    engine3d::freeTexturedMesh(mesh);
}
BENCHMARK(BM_EnvMappedMesh1800Faces)->Unit(benchmark::kMicrosecond);

// The mesh renderers' own stages without the fillers, on the same tori, turning from call to call.
// Transform: the rotation and projection alone. NoDraw: transform, visibility, depth keys, sort and
// lights of a Gouraud render that draws nothing. EnvMap: the environment map's coordinates.
void BM_MeshStageGouraudTransform(benchmark::State& state) {
    BenchProgram program;
    engine3d::GouraudMesh mesh = gouraudTorus(program);
    int frame = 0;
    for (auto _ : state) {
        placeTurning(mesh, frame);
        engine3d::transformGouraudMesh(mesh);
        benchmark::DoNotOptimize(mesh.vertices[17].screenX);
        ++frame;
    }
    engine3d::freeGouraudMesh(mesh);
}
BENCHMARK(BM_MeshStageGouraudTransform);

void BM_MeshStageGouraudNoDraw(benchmark::State& state) {
    BenchProgram program;
    engine3d::GouraudMesh mesh = gouraudTorus(program);
    lightAsThePlayers();
    show::program().gouraudBlendMode = engine3d::GouraudBlendNoDraw;
    int frame = 0;
    for (auto _ : state) {
        placeTurning(mesh, frame);
        engine3d::renderGouraudMesh(mesh);
        benchmark::DoNotOptimize(engine3d::depthSortEntries()[0]);
        ++frame;
    }
    engine3d::freeGouraudMesh(mesh);
}
BENCHMARK(BM_MeshStageGouraudNoDraw)->Unit(benchmark::kMicrosecond);

void BM_MeshStageEnvMap(benchmark::State& state) {
    BenchProgram program;
    engine3d::TexturedMesh mesh = texturedTorus(program);
    EnvMapTexture texture;
    int frame = 0;
    for (auto _ : state) {
        placeTurning(mesh, frame);
        engine3d::applyEnvMap(mesh, &texture.picture);
        benchmark::DoNotOptimize(mesh.faces[17].texCoords[1]);
        ++frame;
    }
    engine3d::freeTexturedMesh(mesh);
}
BENCHMARK(BM_MeshStageEnvMap);


}  // namespace
