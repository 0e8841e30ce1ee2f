// tests/engine3d/engine3d_fixture.h — a clean part-one program on a headless virtual-time machine
// for the 3D engine's tests, with a sine table computed as the resource holds it, a 64 KB drawing
// block as the DrawTarget, and mesh files written into a program file of a private data folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine3d/mesh.h"
#include "tests/engine3d/test_meshes.h"
#include "gfx/picture.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "resources/packed_file.h"
#include "show/fatal.h"
#include "show/program.h"

namespace engine3d_test {

// A vertex of a mesh placed at centre (160, 100), angles 0, distance 32000 that lands on screen
// (column, row): column = 160 + y and row = 100 - 0.8 x, so 100 - row must be a multiple of 4.
inline constexpr int32_t FlatDistance = 32000;
inline int16_t addScreenVertex(MeshFileBuilder& m, int column, int row) {
    return m.add(int16_t((100 - row) * 5 / 4 * -1), int16_t(column - 160), 0);
}

// The machine, the running program and a data folder of its own.
class EngineTest : public ::testing::Test {
protected:
    EngineTest()
        : dataDir_(makeDataDir()),
          console_(new platform::ScriptedConsole()),
          machine_(platform::headlessVirtualOptions(dataDir_), std::unique_ptr<platform::Console>(console_)),
          run_(machine_, resources::ProgramId::PartOne) {
        fillSineTable();
        target = show::allocBlock(64000);
        show::program().DrawTarget = target;
    }
    ~EngineTest() override { std::filesystem::remove_all(dataDir_); }

    static std::string makeDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "engine3d-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()));
    }

    static void fillSineTable() { engine3d_test::fillSineTable(); }
    static void writeResource(int16_t index, const std::vector<uint8_t>& bytes) { engine3d_test::writeResource(index, bytes); }

    // A 256 x 256 texture whose texel (row, column) is texel(row, column).
    template <typename Texel>
    static gfx::Picture makeTexture(Texel texel) {
        gfx::Picture p;
        gfx::allocPicture(p, 256, 256);
        for (int r = 0; r < 256; ++r) {
            for (int c = 0; c < 256; ++c) p.pixels[r * 256 + c] = uint8_t(texel(r, c));
        }
        return p;
    }
    static gfx::Picture uniformTexture(uint8_t colour) {
        return makeTexture([colour](int, int) { return colour; });
    }

    // Loads a mesh built in the test through the program file.
    engine3d::TexturedMesh loadTextured(const MeshFileBuilder& m) {
        writeResource(MeshIndex, m.bytes());
        engine3d::TexturedMesh mesh;
        engine3d::loadTexturedMesh(mesh, "test.gop", MeshIndex);
        return mesh;
    }
    engine3d::GouraudMesh loadGouraud(const MeshFileBuilder& m) {
        writeResource(MeshIndex, m.bytes());
        engine3d::GouraudMesh mesh;
        engine3d::loadGouraudMesh(mesh, "test.gop", MeshIndex);
        return mesh;
    }
    static constexpr int16_t MeshIndex = 13;

    // Runs `body` and returns the fatal message it ended with, or "" when it returned.
    template <typename Body>
    static std::string fatalMessageOf(Body&& body) {
        try {
            body();
        } catch (const show::ProgramExit& e) {
            return e.printed;
        }
        return "";
    }

    uint8_t pixel(int x, int y) const { return target[y * 320 + x]; }

    // Every screen pixel that differs from `background` is expected where `inside(x, y)` holds,
    // and nowhere else (the first few misses are reported).
    void expectDrawn(uint8_t background, const std::function<bool(int, int)>& inside) {
        int wrong = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool drawn = pixel(x, y) != background;
                if (drawn != inside(x, y) && ++wrong <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") drawn " << drawn;
            }
        }
    }

    std::string dataDir_;
    platform::ScriptedConsole* console_;
    platform::Machine machine_;
    show::ProgramRun run_;
    uint8_t* target = nullptr;
};

}  // namespace engine3d_test
