// The man scene's three mesh sequences.
#include "scenes1/man_sequences.h"

#include "engine3d/mesh.h"
#include "engine3d/mesh_render.h"
#include "engine3d/placement_path.h"
#include "engine3d/transform.h"
#include "gfx/framebuffer.h"
#include "scenes1/man_morph_player.h"
#include "scenes1/man_offsets.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes1 {
namespace {

using engine3d::GouraudMesh;
using engine3d::PlacementPath;

inline constexpr uint8_t ManOrder = 14;
inline constexpr uint8_t GobletOrder = 16;
inline constexpr uint8_t SculptureOrder = 20;

inline constexpr int16_t TranslucentLightScale = 80;

PlacementPath allocPath(int32_t entries) {
    // A missing block is caught by the recorder, with the out-of-memory message.
    return reinterpret_cast<PlacementPath>(show::allocBlock(entries * int32_t(sizeof(engine3d::Placement))));
}

uint8_t* allocWorkBuffer(const GouraudMesh& mesh) {
    // Memory that cannot be had is said as such; the morph player's own check ("Internal error")
    // stays for a caller that hands it no buffer at all.
    uint8_t* work = show::allocBlock(int32_t(mesh.vertexCount) * MorphWorkBytesPerVertex);
    if (!work) show::fatalError(show::MsgCantAllocMemory);
    return work;
}

}  // namespace

// The man crosses the picture on a straight path that wobbles in both angles.
void manSequence(const gfx::Picture& picture) {
    show::ProgramVars& p = show::program();
    p.gouraudLightScale = TranslucentLightScale;
    p.gouraudBlendMode = 1;  // translucent; the renderer then draws both sides

    GouraudMesh mesh;
    engine3d::placeGouraudMesh(mesh, -70, 80, -128, 128, 17920);
    engine3d::loadGouraudMesh(mesh, "man.gop", 13);  // loading keeps the placement
    PlacementPath path = allocPath(520);
    engine3d::recordGouraudMeshPath(520, 0, path, mesh, 0, 0, 530, 0, 0);
    const resources::SineTable& t = p.sineTable;
    for (int i = 0; i < 520; ++i) {
        const int32_t tumbleA = (t.sine[size_t(i % 512)] >> 3) + (t.sine[size_t(2 * i % 512)] >> 3);
        const int32_t tumbleB = (t.cosine[size_t(2 * i % 512)] >> 3) - (t.cosine[size_t(i % 512)] >> 3);
        path[i].angleA = static_cast<int16_t>(path[i].angleA - tumbleA);
        path[i].angleB = static_cast<int16_t>(path[i].angleB - tumbleB);
    }
    engine3d::playGouraudPath(520, ManOrder, mesh, path, picture.pixels);
    engine3d::freePath(path);
    engine3d::freeGouraudMesh(mesh);
}

// The goblet swings up on path A; from wherever the music stopped it, path B carries it on while
// it bursts into the second shape.
void gobletSequence(const gfx::Picture& picture) {
    GouraudMesh mesh, burst;
    engine3d::loadGouraudMesh(mesh, "copaex2.gop", 14);
    engine3d::loadGouraudMesh(burst, "copaexp2.gop", 15);
    // One lit render of each fixes the light values the morph frames reuse; what they draw is
    // covered by the background before anything is shown.
    engine3d::placeGouraudMesh(mesh, 160, 240, 0, 130, 128000);
    engine3d::renderGouraudMesh(mesh);
    engine3d::placeGouraudMesh(burst, 160, 240, 0, 130, 128000);
    engine3d::renderGouraudMesh(burst);

    MorphOffsets offsets = allocMorphOffsets(mesh.vertexCount);
    buildMorphOffsets(mesh, burst, offsets);
    engine3d::freeGouraudMesh(burst);

    PlacementPath pathA = allocPath(530);
    PlacementPath pathB = allocPath(1530);
    engine3d::recordGouraudMeshPath(220, 0, pathA, mesh, 450, -350, 0, -200, -102400);

    struct Segment {
        int16_t count, start, dAngleA, dAngleB, dCentreX, dCentreY;
        int32_t dDistance;
    };
    static constexpr Segment segments[] = {
        {220, 0, 450, -350, 0, -200, -102400}, {150, 220, 230, 430, 0, 0, -2560},
        {150, 370, 230, 330, 0, 0, -5120},     {150, 520, 130, 430, 0, 0, -7680},
        {150, 670, 530, 230, -300, 0, -25600},
    };
    engine3d::placeGouraudMesh(mesh, 160, 240, 0, 130, 128000);
    for (const Segment& s : segments) {
        engine3d::recordGouraudMeshPath(s.count, s.start, pathB, mesh, s.dAngleA, s.dAngleB, s.dCentreX, s.dCentreY,
                                        s.dDistance);
    }

    const int16_t reached = engine3d::playGouraudPath(220, ManOrder, mesh, pathA, picture.pixels);
    uint8_t* work = allocWorkBuffer(mesh);
    playMorphPath(static_cast<int16_t>(820 - reached), GobletOrder, mesh, pathB + reached, picture.pixels, &offsets,
                  work);
    gfx::presentFrame(picture.pixels);
    show::waitForMusicOrder(GobletOrder);

    show::freeBlock(work);
    engine3d::freePath(pathA);
    engine3d::freePath(pathB);
    engine3d::freeGouraudMesh(mesh);
    freeMorphOffsets(offsets);
}

// The sculpture rises, hovers through four shape changes read from the table file and drops out.
void sculptureSequence(const gfx::Picture& picture) {
    show::ProgramVars& p = show::program();
    p.gouraudLightScale = 128;
    SculptureOffsets sets;
    for (MorphOffsets& set : sets) set = allocMorphOffsets(SculptureOffsetValues);
    p.gouraudTwoSided = 0;
    p.gouraudBlendMode = 0;  // opaque
    GouraudMesh mesh;
    engine3d::loadGouraudMesh(mesh, "3prtope1.gop", 16);
    readSculptureOffsets(sets);
    p.gouraudLighting = 1;

    PlacementPath path = allocPath(1600);
    engine3d::placeGouraudMesh(mesh, 160, 380, -128, 128, 20480);
    engine3d::renderGouraudMesh(mesh);  // fixes the light values at light scale 128

    // The rise, the hover and the drop.
    engine3d::placeGouraudMesh(mesh, 160, 380, -148, 128, 20480);
    engine3d::recordGouraudMeshPath(200, 0, path, mesh, 200, 0, 0, -200, 0);
    engine3d::placeGouraudMesh(mesh, 160, 180, 52, 128, 20480);
    engine3d::recordGouraudMeshPath(1200, 200, path, mesh, 1200, 0, 0, 0, 0);
    engine3d::placeGouraudMesh(mesh, 160, 180, 1252, 128, 20480);
    engine3d::recordGouraudMeshPath(120, 1400, path, mesh, 1200, 0, 0, 240, 0);
    engine3d::placeGouraudMesh(mesh, 160, 380, -148, 128, 20480);
    // The turn is replaced by a sway; the entries past the recorded ones are never played.
    for (int i = 0; i < 1600; ++i) {
        path[i].angleA = static_cast<int16_t>(-128 - (p.sineTable.sine[size_t(i % 512)] >> 1));
    }

    uint8_t* work = allocWorkBuffer(mesh);
    p.gouraudLighting = 0;
    for (int k = 0; k < SculptureOffsetSets; ++k) {
        if (k == 0) playMorphPath(200, SculptureOrder, mesh, path, picture.pixels, nullptr, work);
        playMorphPath(300, SculptureOrder, mesh, path + 200 + 300 * k, picture.pixels, &sets[size_t(k)], work);
        // The full change is kept even when the player left before its last frames.
        addMorphOffsets(mesh, sets[size_t(k)]);
        if (k == 3) playMorphPath(120, SculptureOrder, mesh, path + 1400, picture.pixels, nullptr, work);
    }
    p.gouraudLighting = 1;
    show::waitForMusicOrder(SculptureOrder);

    show::freeBlock(work);
    engine3d::freeGouraudMesh(mesh);
    engine3d::freePath(path);
    for (MorphOffsets& set : sets) freeMorphOffsets(set);
}

}  // namespace scenes1
