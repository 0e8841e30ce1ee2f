// Looking at the meshes: the scenes' placements of every mesh, and the show's own 3D engine
// drawing them from a pack file. A preview runs a program on a headless virtual-time machine
// whose data folder holds the pack, loads the mesh, the scene's pictures and switches as the scene
// does, and renders into the FrameBuffer.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/pack/registry.h"

namespace pack::mesh {

struct Placement {
    int16_t centreX = 160, centreY = 100, angleA = 0, angleB = 0;
    int32_t distance = 20480;
};

enum class Drawing {
    Gouraud,   // a Gouraud mesh with the scene's light scale and blend mode
    EnvMapped, // a textured mesh, environment-mapped with the scene's texture
    Cube,      // the textured cube: one square of its texture on every side
};

// Where the mesh of a showing comes from.
enum class Source {
    Plain,            // the showing's own resource
    GobletBurst,      // copaex2.gop moving towards copaexp2.gop's positions
    SculptureStages,  // 3prtope1.gop moved by the offset sets of dxs.dat
    HelicopterRotor,  // hsh3g1l.gop wearing the showing's rotor phase
};

// How far a shape change has gone at a key placement, as the morph player computes it: offset sets
// 0 .. set-1 applied in full, set `set` by frame / frames.
struct MorphStep {
    int set = 0;
    int16_t frame = 0, frames = 1;
};

// The scene's own pictures in the pack (-1: none): the picture whose palette is on the screen,
// the picture behind the mesh (none: colour 0) and the texture.
struct SceneArt {
    int palette = -1, background = -1, texture = -1;
};

// A picture pasted into the texture before a key placement (the skull's growing reflection).
struct TexturePaste {
    int picture = -1;
    int16_t x = 0, y = 0;
};

// One mesh of the packs as its scene shows it: where it is, how the scene draws it, and the
// placements worth looking at (start, middle, end of its path).
struct MeshShowing {
    const char* name;
    PackId pack;
    int index;
    Drawing drawing = Drawing::Gouraud;
    Source source = Source::Plain;
    int16_t lightScale = 64, blendMode = 0;
    // Scenes that light a mesh once at this placement and then draw it with the lighting off.
    std::optional<Placement> lightPlacement{};
    std::vector<Placement> placements{};
    std::vector<MorphStep> morph{};  // per key placement (shape changes only)
    SceneArt art{};
    std::vector<SceneArt> artAt{};                    // per key placement where the pictures change
    std::vector<std::vector<TexturePaste>> pastes{};  // per key placement, pasted before it
    // The cube's texture: a window of the rings drawn at these placements (one per key placement)
    // over the shrunk background.
    std::vector<Placement> ringsAt{};
    // The angles the environment map is made with, per key placement: the path players make it
    // before they take the frame's placement, so with the frame before's (default: the frame's).
    std::vector<Placement> envMapAt{};
    // The scene's palette is on the screen as a part-one fade from white of 10 steps leaves it
    // (its last step: nine tenths of the palette, one tenth white).
    bool fadedFromWhite = false;
    // Every entry of the path the scene plays (part two's flights), for measuring the mesh's
    // size on the screen and how often it leaves it.
    std::vector<Placement> path{};
};
const std::vector<MeshShowing>& meshShowings();
const MeshShowing* findShowing(PackId pack, int index);

// Where the engine's projection puts a mesh at one placement: its screen bounding box (maxima one
// past the last row and column) and whether the renderer has to clip it.
struct Projection {
    int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool needsClipping = false;
};

// A drawn frame and the colours the display shows for it (the colour table's 6-bit components as
// 8-bit RGB).
struct Frame {
    std::array<uint8_t, 64000> pixels{};
    std::array<uint8_t, 768> colours{};
};

// One program of the show on a headless virtual-time machine, opened on the pack in `dataFolder`
// (held there under its program file name), with what its start-up prepares for the scenes: the
// sine table, the FrameBuffer as the DrawTarget, the depth-sort buffer and the texture edge table.
// Every failure of the engine (a missing or damaged resource) raises show::ProgramExit.
class EngineSession {
public:
    EngineSession(const std::filesystem::path& dataFolder, PackId pack);
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    PackId pack() const { return pack_; }
    // Draws the showing's mesh at `at` with the shape, pictures and pastes of key placement `key`.
    Frame draw(const MeshShowing& s, size_t key, const Placement& at);
    // The showing's mesh transformed at every placement of `path`, as the scene's player does.
    std::vector<Projection> project(const MeshShowing& s, const std::vector<Placement>& path);

private:
    struct Program;
    PackId pack_;
    std::unique_ptr<Program> program_;
};

// A folder that holds a pack under its program file name: the folder of the file itself, or a
// temporary one (removed with this record) holding a link to it or a freshly built pack.
struct PackFolder {
    std::filesystem::path path;
    PackId pack = PackId::PartOne;
    bool temporary = false;
    PackFolder() = default;
    PackFolder(PackFolder&& other) noexcept;
    PackFolder& operator=(PackFolder&&) = delete;
    ~PackFolder();
};

// PACK as the commands take it: a pack file (told by its trailer or name), or "1" / "2" (also
// "one", "two", or a program file name that is not there) for a pack built from the generators.
// nullopt with `error` set when neither.
std::optional<PackFolder> openPackFolder(const std::string& pack, std::string* error);
// A temporary folder with the pack built from the generators.
std::optional<PackFolder> builtPackFolder(PackId pack, std::string* error);

// The contact sheet: every mesh at its scenes' key placements, one PNG. The packs are read from
// `packDirectory` (kalmora.exe and kalmora.dat) or, when it is empty, built afresh.
bool writeContactSheet(const std::string& path, const std::string& packDirectory, std::string* error);

bool writeFramePng(const Frame& frame, const std::string& path, int scale, std::string* error);

}  // namespace pack::mesh
