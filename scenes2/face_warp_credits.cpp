// Face warp credits: the face morphs through the warp frames, the credits appear, the title closes.
#include "scenes2/face_warp_credits.h"

#include <array>

#include "gfx/draw_picture.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "scenes2/face_warp_credits_grid.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"
#include "show/timer.h"

namespace scenes2 {
namespace {

constexpr const char* WarpFrameName = "OOPSUCKS.WAR";
constexpr int16_t CreditIndices[3] = {21, 22, 23};  // "cr1.fgd" .. "cr3.fgd"
constexpr const char* CreditNames[3] = {"cr1.fgd", "cr2.fgd", "cr3.fgd"};
constexpr int16_t TitleIndex = 25;                  // "kal1995.fgd"

constexpr uint8_t Background = 254;
constexpr int16_t CreditColumn = 220;  // only the credits' left 100 columns show

constexpr int16_t TicksPerStep = 21;
constexpr int16_t StepTargets[] = {18, 7, 8, 9, 17, 0, 13, 15, 16, 11, 4, 2, 10, 6, 15, 13, 5, 3, 1};
constexpr int SecondCreditAfterStep = 7;
constexpr int ThirdCreditAfterStep = 13;

constexpr uint8_t WarpEndOrder = 40;
constexpr uint8_t TitleEndOrder = 41;
constexpr int16_t FadeToWhiteSteps = 15;
constexpr int16_t TitleFadeSteps = 60;
constexpr uint32_t SilentTitleHoldMs = 9000;
constexpr uint32_t ClosingPauseMs = 4000;

constexpr uint16_t TextureRows = 200;
constexpr uint16_t TextureRowBytes = 256;
constexpr uint16_t FaceRowBytes = 320;
constexpr uint16_t TextureEnd = 64000;  // rows 200 .. 249 of the texture: background

// What the scene holds across its steps, made per run.
struct FaceWarp {
    std::array<gfx::Picture, 3> credits;
    WarpGrid drawn{};                    // D: all (0, 0), so the first drawing draws every cell
    std::array<WarpGrid, 3> working{};   // source, target and result take turns
    int source = 0, target = 1, result = 2;
};

// The face's rows cut to their first 256 columns, 256 bytes apart, in place: each byte moves to
// the same place or an earlier one, so ascending order reads every byte before it is overwritten.
void relayFaceTexture(uint8_t* pixels) {
    for (uint32_t r = 0; r < TextureRows; ++r) {
        for (uint32_t c = 0; c < TextureRowBytes; ++c) pixels[r * TextureRowBytes + c] = pixels[r * FaceRowBytes + c];
    }
}

void showCredit(gfx::Picture& credit) {
    gfx::drawPicture(0, CreditColumn, 0, credit, 0);  // in the face's palette, from the next frame on
    gfx::freePicture(credit);
}

// One morph step: from the source grid to the target over 21 ticks since `start`, drawn whenever
// the tick moves; the last drawing is exactly the target. Nothing is drawn once the music is at
// the warp's end.
void morphStep(FaceWarp& s, const gfx::Picture& texture, uint32_t start) {
    show::ProgramVars& p = show::program();
    int32_t last = -1;
    while (last < TicksPerStep && !show::musicReached(WarpEndOrder)) {
        const auto t = static_cast<uint16_t>(p.TickCounter.load() - start);
        if (int32_t(t) != last) {
            morphGrid(s.working[size_t(s.source)], s.working[size_t(s.target)], s.working[size_t(s.result)],
                      static_cast<int16_t>(t), TicksPerStep);
            drawWarp(texture, s.drawn, s.working[size_t(s.result)]);
            last = t;
        } else {
            show::machine().idle();
        }
    }
}

}  // namespace

void faceWarpCreditsScene(gfx::Picture face) {
    show::ProgramVars& p = show::program();
    FaceWarp s;
    for (int k = 0; k < 3; ++k) gfx::loadPicture(s.credits[size_t(k)], CreditNames[k], CreditIndices[k]);
    if (!p.FrameBuffer.pixels || !face.pixels) show::fatalError(show::MsgInternalError);

    gfx::clearTarget(Background);
    gfx::presentFrame(p.FrameBuffer.pixels);
    relayFaceTexture(face.pixels);
    uint32_t start = p.TickCounter.load();
    for (uint32_t b = uint32_t(TextureRows) * TextureRowBytes; b < TextureEnd; ++b) face.pixels[b] = Background;

    s.working[size_t(s.source)] = baseLattice();
    readWarpFrame(s.working[size_t(s.target)], WarpFrameName, StepTargets[0]);
    drawWarp(face, s.drawn, s.working[size_t(s.source)]);  // the undistorted face
    showCredit(s.credits[0]);

    constexpr int Steps = int(sizeof(StepTargets) / sizeof(StepTargets[0]));
    for (int step = 1; step <= Steps; ++step) {
        if (step > 1) {
            // The previous target is the new source; the frame goes into the grid that held the
            // previous result, and the previous source becomes the result.
            const int previousSource = s.source;
            s.source = s.target;
            s.target = s.result;
            s.result = previousSource;
            start = p.TickCounter.load();
            readWarpFrame(s.working[size_t(s.target)], WarpFrameName, StepTargets[step - 1]);
        }
        morphStep(s, face, start);
        if (step == SecondCreditAfterStep) showCredit(s.credits[1]);
        if (step == ThirdCreditAfterStep) showCredit(s.credits[2]);
    }

    show::waitForMusicOrder(WarpEndOrder);
    gfx::fadeToWhite(face.palette, FadeToWhiteSteps);
    gfx::Picture title;
    gfx::loadPicture(title, "kal1995.fgd", TitleIndex);
    gfx::presentFrame(title.pixels);
    gfx::fadeFromWhite(title.palette, TitleFadeSteps);
    if (!p.soundActive) show::waitMilliseconds(SilentTitleHoldMs);
    gfx::freePicture(title);
    show::waitForMusicOrder(TitleEndOrder);
    show::waitMilliseconds(ClosingPauseMs);
}

}  // namespace scenes2
