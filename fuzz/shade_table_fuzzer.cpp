// The shade-table loader and the fillers that look colours up in it: the input's first bytes give
// shade levels and the corners of two polygons, the rest is the ".pal" resource.
#include "engine3d/shaded_texture_fill.h"
#include "engine3d/texture_fill.h"
#include "fuzz/fuzz_program.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "resources/sine_table.h"
#include "show/fatal.h"

// Passes the resource through the table loader, then draws one triangle with two fillers: first
// with a shade per corner, then at a single level. Both use the same corners, a generated texture
// and the program's shade table, so the table is loaded before either runs. The input is spent in
// order: a mode byte, thirty bytes of corners, a level byte, then the table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InputReader in(data, size);
    const uint8_t mode = in.byte();
    engine3d::ShadedTexPoint shaded[4];
    // Braces evaluate left to right, so the five reads of a corner keep the order of the input.
    for (int k = 0; k < 3; ++k) shaded[k] = {in.int16(), in.int16(), in.int16(), in.int16(), in.int16()};
    // The first corner is repeated to close the outline, which is why a triangle is passed as four
    // points.
    shaded[3] = shaded[0];
    const uint8_t level = in.byte();
    const bool partTwo = mode & 1;
    const auto id = partTwo ? resources::ProgramId::PartTwo : resources::ProgramId::PartOne;
    const int16_t sineIndex = partTwo ? resources::SineTableIndexPartTwo : resources::SineTableIndexPartOne;
    const int16_t tableIndex = partTwo ? 27 : 23;
    fuzzing::writeProgramFile(id, {{sineIndex, fuzzing::sineTableBytes()}, {tableIndex, in.rest()}});
    fuzzing::runProgram(id, [&] {
        fuzzing::prepareDrawing();
        gfx::loadShadeTable("fuzz.pal", tableIndex);
        gfx::Picture texture;
        if (!gfx::allocPicture(texture, 256, 256)) show::fatalError(show::MsgCantAllocMemory);
        // Each texel is column xor row: i = 0x0305 (row 3, column 5) stores 6.
        for (int i = 0; i < 65536; ++i) texture.pixels[i] = uint8_t(i ^ (i >> 8));
        engine3d::drawShadedTexturedPolygon(4, shaded, &texture);
        engine3d::initTextureEdgeTable();
        show::program().currentColour = level;
        const engine3d::ScreenPoint points[4] = {{shaded[0].y, shaded[0].x}, {shaded[1].y, shaded[1].x},
                                                 {shaded[2].y, shaded[2].x}, {shaded[0].y, shaded[0].x}};
        const engine3d::TexCoord coords[4] = {{0, 0}, {0, 255}, {255, 255}, {0, 0}};
        engine3d::drawTexturedPolygon(4, points, coords, &texture);
        engine3d::freeTextureEdgeTable();
        gfx::freePicture(texture);
        gfx::freeShadeTable();
    });
    return 0;
}
