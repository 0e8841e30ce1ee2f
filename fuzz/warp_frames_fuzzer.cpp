// The warp-frame reader and the warp drawing of the closing credits: the input's first bytes choose
// two frame numbers and the morph step, the rest is the "OOPSUCKS.WAR" resource.
#include "fuzz/fuzz_program.h"
#include "gfx/picture.h"
#include "resources/sine_table.h"
#include "scenes2/face_warp_credits_grid.h"
#include "show/fatal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InputReader in(data, size);
    const int16_t first = int16_t(in.byte() % 24), second = int16_t(in.byte() % 24);
    const int16_t t = int16_t(in.byte() % 40), n = int16_t(1 + in.byte() % 32);
    const auto id = resources::ProgramId::PartTwo;
    fuzzing::writeProgramFile(id, {{resources::SineTableIndexPartTwo, fuzzing::sineTableBytes()},
                                   {scenes2::WarpFrameIndex, in.rest()}});
    fuzzing::runProgram(id, [&] {
        fuzzing::prepareDrawing();
        gfx::Picture face;
        if (!gfx::allocPicture(face, 320, 200)) show::fatalError(show::MsgCantAllocMemory);
        for (int i = 0; i < 64000; ++i) face.pixels[i] = uint8_t(i % 251);
        scenes2::WarpGrid a = scenes2::baseLattice(), b = a, drawn = a, morphed = a;
        scenes2::readWarpFrame(a, "OOPSUCKS.WAR", first);
        scenes2::readWarpFrame(b, "OOPSUCKS.WAR", second);
        scenes2::morphGrid(a, b, morphed, t, n);
        scenes2::drawWarp(face, drawn, morphed);
        scenes2::drawWarp(face, drawn, b);
        gfx::freePicture(face);
    });
    return 0;
}
