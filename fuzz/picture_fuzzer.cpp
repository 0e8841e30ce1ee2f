// The picture loader and the clipped picture drawing: the input's first five bytes choose the
// program (pitch mode) and the place, the rest is the ".fgd" resource (cut wherever it ends).
#include "fuzz/fuzz_program.h"
#include "gfx/draw_picture.h"
#include "gfx/framebuffer.h"
#include "gfx/picture.h"
#include "resources/sine_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InputReader in(data, size);
    const uint8_t mode = in.byte();
    const int16_t x = in.int16();
    const int16_t y = in.int16();
    const auto id = (mode & 1) ? resources::ProgramId::PartTwo : resources::ProgramId::PartOne;
    const int16_t sineIndex = (mode & 1) ? resources::SineTableIndexPartTwo : resources::SineTableIndexPartOne;
    const int16_t pictureIndex = 28;  // a picture slot in both programs
    fuzzing::writeProgramFile(id, {{sineIndex, fuzzing::sineTableBytes()}, {pictureIndex, in.rest()}});
    fuzzing::runProgram(id, [&] {
        fuzzing::prepareDrawing();
        gfx::Picture picture;
        if (gfx::loadPicture(picture, "fuzz.fgd", pictureIndex) != 0) return;
        gfx::drawPicture(int16_t((mode >> 1) & 1), x, y, picture, int16_t((mode >> 2) & 1));
        gfx::drawPicture(0, int16_t(x / 2), int16_t(-y), picture, 0);
        gfx::freePicture(picture);
    });
    return 0;
}
