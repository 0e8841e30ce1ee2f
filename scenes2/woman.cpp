/*
 * Runs one scene from loading to freeing, with a single mesh and one recorded path shared by two
 * playbacks. The path is recorded in full before the first playback starts. The entry where that
 * playback stops is where the second begins, so the motion carries on while the reflection texture
 * changes.
 */
#include "scenes2/woman.h"

#include "engine3d/mesh.h"
#include "engine3d/placement_path.h"
#include "engine3d/texture_coords.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "scenes2/woman_path.h"
#include "show/fatal.h"
#include "show/program.h"

namespace scenes2 {
namespace {

constexpr int16_t WomanMeshIndex = 1;
constexpr int16_t SpotIndex = 2;       // dithered spot; its palette is the scene's
constexpr int16_t HighlightIndex = 3;  // smooth highlight in the same palette
constexpr int16_t DotsIndex = 4;       // the background
constexpr int16_t SpotFrames = 650;
constexpr uint8_t HighlightOrder = 16;
constexpr uint8_t EndOrder = 18;

}  // namespace

int16_t womanScene() {
    const resources::SineTable& table = show::program().sineTable;
    engine3d::TexturedMesh mesh;
    gfx::Picture spot, highlight, dots;

    engine3d::buildEnvMapTables();
    engine3d::loadTexturedMesh(mesh, "woman1.gop", WomanMeshIndex);
    gfx::loadPicture(spot, "oobw.fgd", SpotIndex);
    gfx::loadPicture(highlight, "oo.fgd", HighlightIndex);
    gfx::loadPicture(dots, "puntos.fgd", DotsIndex);
    gfx::setPalette(spot.palette);

    // Recording starts from the mesh's current placement, so this has to come before
    // recordWomanPath.
    placeWomanAtStart(mesh);
    const engine3d::PlacementPath path = reinterpret_cast<engine3d::PlacementPath>(show::allocBlock(WomanPathBytes));
    if (!path) show::fatalError(show::MsgCantAllocMemory);
    recordWomanPath(path, mesh, table);

    // The first playback returns the entry it reached; the smooth highlight takes over from there.
    const int16_t reached = engine3d::playEnvMappedPath(SpotFrames, HighlightOrder, mesh, &spot, path, dots.pixels);
    // If the first playback stops at entry 649, 601 frames remain, entries 649 to 1249; an earlier
    // stop by the music leaves more, and the count still ends at the path's last entry.
    engine3d::playEnvMappedPath(static_cast<int16_t>(WomanPathFrames - reached), EndOrder, mesh, &highlight,
                                path + reached, dots.pixels);

    engine3d::freePath(path);
    gfx::freePicture(spot);
    gfx::freePicture(highlight);
    engine3d::freeTexturedMesh(mesh);
    engine3d::releaseEnvMapTables();
    gfx::freePicture(dots);
    return 0;
}

}  // namespace scenes2
