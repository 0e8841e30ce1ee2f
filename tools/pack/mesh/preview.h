// Looking at the meshes: a small renderer that places a mesh file the way the show's engine does
// (same fixed-point rotation and projection, same culling, depth keys and lighting, painter's
// order) and fills its faces into a 320 x 200 picture, plus the scenes' placements and palettes
// that the preview and the contact sheet use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/mesh/mesh.h"

namespace pack::mesh {

struct Placement {
    int16_t centreX = 160, centreY = 100, angleA = 0, angleB = 0;
    int32_t distance = 20480;
};

enum class Shading {
    Gouraud,      // base colour + light, opaque, back faces culled
    Translucent,  // base colour + light, averaged with the picture, both sides drawn
    EnvMapped,    // environment-mapped with the scene's highlight texture
    Textured,     // the cube: a texture square pasted on every side
};

// The fixed-point sine table of the show (512 steps, 256 = 1.0, truncated toward zero).
const std::array<int16_t, 512>& sineTable();
const std::array<int16_t, 512>& cosineTable();

struct Frame {
    std::array<uint8_t, 64000> pixels{};
    std::array<uint8_t, 768> palette{};
};

struct PreviewStyle {
    Shading shading = Shading::Gouraud;
    int lightScale = 64;
    std::array<uint8_t, 768> palette{};
    std::vector<uint8_t> texture;  // 65536 texels for the textured kinds
    // Scenes that light a mesh once and then draw it with the lighting off: the angles of that
    // first render decide every vertex's light.
    bool fixedLight = false;
    Placement lightPlacement{};
};

// Draws a mesh at a placement over the frame's pixels.
void renderPreview(const MeshFile& mesh, const Placement& at, const PreviewStyle& style, Frame& frame);

// The scene's own pictures, taken from the packs when their generators are there: the picture whose
// palette is on the screen, the picture behind the mesh and the texture (-1: none).
struct SceneArt {
    PackId pack = PackId::PartOne;
    int palette = -1, background = -1, texture = -1;
};

// One mesh of the packs as the scenes use it: where it is registered, how it is drawn, and the
// placements worth looking at (start, middle, end of its path). The style's palette and texture
// are stand-ins for when the scene's pictures are not generated.
struct MeshShowing {
    const char* name;
    PackId pack;
    int index;
    PreviewStyle style;
    uint8_t background;  // colour index of the plain backdrop the preview draws on
    std::vector<Placement> placements;
    std::vector<double> morph{};  // per placement, how far a shape change has gone (0..1)
    SceneArt art{};
};
const std::vector<MeshShowing>& meshShowings();

// The contact sheet: every mesh at its scenes' placements, one PNG.
bool writeContactSheet(const std::string& path, std::string* error);

bool writeFramePng(const Frame& frame, const std::string& path, int scale, std::string* error);

}  // namespace pack::mesh
