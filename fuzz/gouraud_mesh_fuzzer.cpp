// The Gouraud-mesh loader and renderer: the input's first twelve bytes place the mesh and set the
// renderer's switches, the rest is the ".gop" resource.
#include "engine3d/depth_sort.h"
#include "engine3d/mesh.h"
#include "engine3d/mesh_render.h"
#include "engine3d/transform.h"
#include "fuzz/fuzz_program.h"
#include "resources/sine_table.h"

// Splits the input into a placement and a mesh resource, writes the resource into a program file
// beside the sine table, then loads the mesh and renders it twice within one program run. The file
// has to be written before the run starts, because the loader opens it by name. A fatal exit in
// the loader or renderer ends just that run, so zero is returned either way.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InputReader in(data, size);
    const uint8_t switches = in.byte();
    const uint8_t lightScale = in.byte();
    const int16_t centreX = in.int16(), centreY = in.int16();
    const int16_t angleA = in.int16(), angleB = in.int16();
    const int16_t distance = in.int16();
    const bool partTwo = switches & 1;
    const auto id = partTwo ? resources::ProgramId::PartTwo : resources::ProgramId::PartOne;
    const int16_t sineIndex = partTwo ? resources::SineTableIndexPartTwo : resources::SineTableIndexPartOne;
    const int16_t meshIndex = partTwo ? 15 : 10;
    fuzzing::writeProgramFile(id, {{sineIndex, fuzzing::sineTableBytes()}, {meshIndex, in.rest()}});
    fuzzing::runProgram(id, [&] {
        fuzzing::prepareDrawing();
        show::ProgramVars& p = show::program();
        engine3d::allocDepthSortBuffer(partTwo ? 2600 : 3000);
        engine3d::GouraudMesh mesh;
        engine3d::loadGouraudMesh(mesh, "fuzz.gop", meshIndex);
        // Widened to 32 bits before the scaling, so a distance of 32767 gives 262136 instead of
        // wrapping.
        engine3d::placeGouraudMesh(mesh, centreX, centreY, angleA, angleB, int32_t(distance) * 8);
        p.gouraudLighting = 1;
        p.gouraudLightScale = lightScale;
        p.gouraudTwoSided = int16_t((switches >> 1) & 1);
        // Bit 7 overrides bits 2 and 3, which otherwise pick a mode from 0 to 3: switches of 0x0C
        // give 3, 0x8C gives no drawing.
        p.gouraudBlendMode = (switches & 0x80) ? engine3d::GouraudBlendNoDraw : int16_t((switches >> 2) & 3);
        engine3d::renderGouraudMesh(mesh);
        p.gouraudLighting = 0;  // the second frame keeps the light of the first
        engine3d::placeGouraudMesh(mesh, centreY, centreX, angleB, angleA, distance);
        engine3d::renderGouraudMesh(mesh);
        engine3d::freeGouraudMesh(mesh);
    });
    return 0;
}
