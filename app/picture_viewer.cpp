/*
 * Shows one picture from a pack without running the show: it sets up a program, draws the picture
 * into that program's frame buffer, presents it once and then idles until an end condition is met.
 * Failures and quitting arrive as exceptions, which the handlers turn into exit codes.
 */
#include "app/picture_viewer.h"

#include <algorithm>
#include <new>

#include "gfx/draw_picture.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"
#include "platform/terminal_guard.h"
#include "resources/packed_file.h"
#include "show/fatal.h"
#include "show/program.h"

namespace app {

// `run` is declared outside the try block so that it is still alive while the handlers shut down.
int runPictureViewer(platform::Machine& machine, int index, bool partTwoPack) {
    show::ProgramRun run(machine, partTwoPack ? resources::ProgramId::PartTwo : resources::ProgramId::PartOne);
    try {
        resources::computeResourceTotal();
        gfx::setGraphicsMode();
        gfx::Picture& frame = show::program().FrameBuffer;
        if (!gfx::allocPicture(frame, 320, 200)) show::fatalError(show::MsgCantAllocMemory);
        gfx::setDrawTarget(frame.pixels);
        gfx::Picture picture;
        if (gfx::loadPicture(picture, "picture", int16_t(index)) != 0) show::fatalError(show::MsgFilesCorrupted);
        gfx::clearTarget(0);
        // Larger pictures show their top left corner; smaller ones sit in the middle.
        const int16_t x = int16_t(std::max(0, (320 - int(picture.width)) / 2));
        // A height of 120 gives (200 - 120) / 2 = 40; a height of 400 gives -100, raised to 0.
        const int16_t y = int16_t(std::max(0, (200 - int(picture.height)) / 2));
        gfx::drawPicture(0, x, y, picture, 1);
        gfx::presentFrame(frame.pixels);
        const bool window = machine.options().window;
        const bool capturing = !machine.options().captureTimesMs.empty();
        const uint32_t start = machine.showTimeMs();
        // In a window without captures the condition stays true, so only an exception leaves the
        // loop.
        while (window ? !capturing || !machine.capturesDone()
                      : capturing ? !machine.capturesDone() : machine.showTimeMs() - start < 5000) {
            machine.idle();
        }
        gfx::freePicture(picture);
        gfx::freePicture(frame);
        show::shutDownForExit();
        return 0;
    } catch (const show::ProgramExit& exit) {
        return exit.exitCode;
    } catch (const platform::QuitRequested&) {
        // Quitting is the normal way to close the viewer, so it returns 0 here.
        show::shutDownForExit();
        return 0;
    } catch (const std::bad_alloc&) {
        return show::endAfterAllocationFailure();
    }
}

}  // namespace app
