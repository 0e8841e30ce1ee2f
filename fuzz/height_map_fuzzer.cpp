// The voxel sea's height-map reader and its renderer: the input's first bytes choose the frame and
// the map column straight ahead, the rest is the "mar.dat" resource.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_program.h"
#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "resources/sine_table.h"
#include "scenes2/voxel_sea.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InputReader in(data, size);
    const int16_t frame = in.int16();
    const int16_t centre = in.int16();
    const uint16_t phase = uint16_t(in.int16());
    const auto id = resources::ProgramId::PartTwo;
    fuzzing::writeProgramFile(id, {{resources::SineTableIndexPartTwo, fuzzing::sineTableBytes()}, {18, in.rest()}});
    fuzzing::runProgram(id, [&] {
        fuzzing::prepareDrawing();
        gfx::Picture heights;
        scenes2::loadSeaHeightMap(heights);
        std::vector<int16_t> colTop(scenes2::SeaColumns, 199), colShade(scenes2::SeaColumns, scenes2::SeaFirstColumnShade);
        scenes2::SeaRenderState s;
        s.heights = heights.pixels;
        s.colTop = colTop.data();
        s.colShade = colShade.data();
        s.t = phase;
        for (int16_t f : {int16_t(0), frame}) {
            gfx::clearTarget(0);
            std::fill(colTop.begin(), colTop.end(), int16_t(199));
            scenes2::drawSeaFrame(s, centre, f);
        }
        gfx::freePicture(heights);
    });
    return 0;
}
