// scenes1/crystal_balls_flight.h — the flight of one crystal ball: thrown in at the left edge,
// pulled down one quarter pixel per step per step, bouncing on the floor with 62/67 of its speed,
// moving right by its horizontal speed until column 321. A flight is 500 precomputed steps; X in
// pixels, Y in quarter pixels until a step is first drawn. Random numbers come from the show's
// generator, in a fixed order.
#pragma once

#include <array>
#include <cstdint>

namespace scenes1 {

inline constexpr int BallSteps = 500;
inline constexpr int16_t BallLastStep = BallSteps - 1;  // a step at or past it throws the ball again
inline constexpr int16_t BallStartColumn = -63;       // the ball's last column at the screen's left edge
inline constexpr int16_t BallEndColumn = 321;         // where X stays once past the right edge
inline constexpr int16_t BallFloor = (180 - 54) * 4;  // top row 126 at most, in quarter pixels

struct Ball {
    int16_t vx = 0;           // horizontal speed, pixels per step
    int16_t a = 0;            // launch speed of the current hop, quarter pixels per step
    int16_t t = 0;            // steps since the last bounce
    uint16_t t0 = 0;          // low 16 bits of TickCounter when the flight began
    int16_t step = 0;         // current step
    int16_t lastDrawn = -1;   // step whose sprite is built, -1 for none
    std::array<int16_t, BallSteps> X{};
    std::array<int16_t, BallSteps> Y{};
};

// r x n / 32768 for a random number r of 0..32767: a value 0..n-1.
int16_t scaledRandom(int16_t n);

// New speeds for a throw: a = t = 0, vx 2..8, then the generator's discarded draws.
void launchBall(Ball& ball);

// The 500 steps of the flight from the ball's speeds; leaves step 0 and nothing drawn.
void computeFlight(Ball& ball);

// A ball thrown after the balls stopped coming: it stays at the left edge, out of sight.
void retireBall(Ball& ball);

}  // namespace scenes1
