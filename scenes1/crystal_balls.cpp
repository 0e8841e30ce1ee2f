// Crystal balls: set-up, the frame loop of the bouncing balls, the wipe and the tear-down.
#include "scenes1/crystal_balls.h"

#include <array>
#include <memory>

#include "gfx/draw_picture.h"
#include "gfx/framebuffer.h"
#include "scenes1/crystal_balls_flight.h"
#include "scenes1/crystal_balls_lens.h"
#include "scenes1/crystal_balls_wipe.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes1 {
namespace {

inline constexpr int BallCount = 4;
inline constexpr uint32_t SceneTicks = 700;    // the frame loop runs while at most this many have passed
inline constexpr uint32_t LastThrowTick = 550;  // balls due again after this are retired
inline constexpr uint8_t EndOrder = 22;

struct CrystalBalls {
    LensMaps maps;
    std::array<gfx::Picture, BallCount> sprites;
    std::array<Ball, BallCount> balls;
    uint32_t startMark = 0;
};

uint16_t tickLow16() { return static_cast<uint16_t>(show::program().TickCounter.load()); }

uint32_t ticksSinceStart(const CrystalBalls& scene) { return show::program().TickCounter.load() - scene.startMark; }

// The ball's step now, from the ticks since its flight began.
int16_t stepNow(const Ball& ball) { return static_cast<int16_t>(static_cast<uint16_t>(tickLow16() - ball.t0)); }

// A step at or past the flight's end throws the ball again.
bool pastFlight(int16_t s) { return uint16_t(s) >= uint16_t(BallLastStep); }

// True when some ball has reached a step it has not drawn: the frame would change.
bool anyBallDue(const CrystalBalls& scene) {
    for (const Ball& ball : scene.balls) {
        const int16_t s = stepNow(ball);
        if (s != ball.lastDrawn || pastFlight(s)) return true;
    }
    return false;
}

// One ball's part of a frame.
void updateBall(CrystalBalls& scene, Ball& ball, gfx::Picture& sprite, uint8_t* frame) {
    ball.step = stepNow(ball);
    const int16_t s = ball.step;
    // The step is checked against the flight's end before X or Y is read (checked reads: a step
    // past the tables would be a fault here, never a read of another ball's data).
    if (s == ball.lastDrawn && !pastFlight(s)) {
        gfx::drawPicture(0, ball.X.at(size_t(s)), ball.Y.at(size_t(s)), sprite, 0);
        return;
    }
    ball.lastDrawn = s;
    if (pastFlight(s) || ball.X.at(size_t(s)) > 320) {
        ball.t0 = tickLow16();
        if (ticksSinceStart(scene) > LastThrowTick) {
            retireBall(ball);
        } else {
            launchBall(ball);
            computeFlight(ball);
        }
        return;  // nothing of the ball in this frame
    }
    ball.Y.at(size_t(s)) = static_cast<int16_t>(ball.Y.at(size_t(s)) >> 2);  // quarter pixels to pixels, once
    paintBall(frame, ball.X.at(size_t(s)), ball.Y.at(size_t(s)), scene.maps, sprite);
    gfx::drawPicture(0, ball.X.at(size_t(s)), ball.Y.at(size_t(s)), sprite, 0);
}

void setUp(CrystalBalls& scene, const gfx::Picture& picture) {
    loadLensMaps(scene.maps);
    rewriteLensMaps(scene.maps);
    for (gfx::Picture& sprite : scene.sprites) {
        if (!gfx::allocPicture(sprite, scene.maps.vertical.width, scene.maps.vertical.height)) {
            show::fatalError(show::MsgCantAllocMemory);
        }
    }
    gfx::presentFrame(picture.pixels);
    for (Ball& ball : scene.balls) launchBall(ball);
    for (Ball& ball : scene.balls) ball.t0 = tickLow16();
    scene.startMark = show::program().TickCounter.load();
    for (Ball& ball : scene.balls) computeFlight(ball);
}

void frameLoop(CrystalBalls& scene, const gfx::Picture& picture) {
    uint8_t* frame = show::program().FrameBuffer.pixels;
    while (ticksSinceStart(scene) <= SceneTicks && !show::musicReached(EndOrder)) {
        // A pass in which no ball reached a new step would show the same frame again: wait instead.
        if (!anyBallDue(scene)) {
            show::machine().idle();
            continue;
        }
        gfx::copyBytes(frame, picture.pixels, gfx::ScreenBytes);
        // In order: a later ball's lens shows the balls drawn before it.
        for (int b = 0; b < BallCount; ++b) updateBall(scene, scene.balls[size_t(b)], scene.sprites[size_t(b)], frame);
        gfx::presentFrame(frame);
    }
}

}  // namespace

void crystalBallsScene(gfx::Picture& picture) {
    // The flight tables are large: the scene's state lives on the heap for this run only.
    auto scene = std::make_unique<CrystalBalls>();
    setUp(*scene, picture);
    frameLoop(*scene, picture);
    show::waitForMusicOrder(EndOrder);
    columnWipe();
    freeLensMaps(scene->maps);
    for (gfx::Picture& sprite : scene->sprites) gfx::freePicture(sprite);
}

}  // namespace scenes1
