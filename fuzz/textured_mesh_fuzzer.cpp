// The textured-mesh loader with the environment map and the textured renderer: the input's first
// twelve bytes place the mesh and choose shading and program, the rest is the ".gop" resource.
#include "engine3d/depth_sort.h"
#include "engine3d/mesh.h"
#include "engine3d/mesh_render.h"
#include "engine3d/texture_coords.h"
#include "engine3d/texture_fill.h"
#include "engine3d/transform.h"
#include "fuzz/fuzz_program.h"
#include "gfx/picture.h"
#include "resources/sine_table.h"
#include "show/fatal.h"

// Renders a loaded mesh by a full draw, a redraw and a transform-only pass, with a generated
// texture as its environment map. Face shade levels come from the input rather than the resource,
// and the shade table is filled here instead of loaded. The body does not release that table or
// the depth-sort buffer; runProgram frees the program's blocks once the body ends, also after a
// fatal exit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InputReader in(data, size);
    const uint8_t mode = in.byte();
    const uint8_t shade = in.byte();
    const int16_t centreX = in.int16(), centreY = in.int16();
    const int16_t angleA = in.int16(), angleB = in.int16();
    const int16_t distance = in.int16();
    const bool partTwo = mode & 1;
    const auto id = partTwo ? resources::ProgramId::PartTwo : resources::ProgramId::PartOne;
    const int16_t sineIndex = partTwo ? resources::SineTableIndexPartTwo : resources::SineTableIndexPartOne;
    const int16_t meshIndex = partTwo ? 1 : 11;
    fuzzing::writeProgramFile(id, {{sineIndex, fuzzing::sineTableBytes()}, {meshIndex, in.rest()}});
    fuzzing::runProgram(id, [&] {
        fuzzing::prepareDrawing();
        show::ProgramVars& p = show::program();
        p.pitch256Mode = int16_t((mode >> 1) & 1);
        engine3d::initTextureEdgeTable();
        engine3d::allocDepthSortBuffer(partTwo ? 2600 : 3000);
        gfx::Picture texture;
        if (!gfx::allocPicture(texture, 256, 256)) show::fatalError(show::MsgCantAllocMemory);
        // Works out as seven times the column plus the row, modulo 256: i = 257 (row 1, column 1)
        // stores 8.
        for (int i = 0; i < 65536; ++i) texture.pixels[i] = uint8_t(i * 7 + (i >> 8));
        p.ShadeTable = show::allocBlock(gfx::ShadeTableBytes);
        for (int i = 0; i < gfx::ShadeTableBytes; ++i) p.ShadeTable[i] = uint8_t(i >> 3);

        engine3d::TexturedMesh mesh;
        engine3d::loadTexturedMesh(mesh, "fuzz.gop", meshIndex);
        engine3d::placeTexturedMesh(mesh, centreX, centreY, angleA, angleB, int32_t(distance) * 8);
        engine3d::buildEnvMapTables();
        engine3d::applyEnvMap(mesh, &texture);
        // The remainder keeps levels inside the shade table's 128 rows: shade 200 on face 60 gives
        // 260 % 128 = 4. With bit 2 of mode clear, the product is 0 for every face.
        for (int f = 0; f < mesh.faceCount; ++f) mesh.faces[f].shadeLevel = int16_t((shade + f) % 128 * (mode >> 2 & 1));
        engine3d::renderTexturedMesh(mesh, engine3d::RenderDraw);
        engine3d::redrawTexturedMesh(mesh);
        engine3d::renderTexturedMesh(mesh, engine3d::RenderTransformOnly);
        engine3d::releaseEnvMapTables();
        engine3d::freeTexturedMesh(mesh);
        gfx::freePicture(texture);
    });
    return 0;
}
