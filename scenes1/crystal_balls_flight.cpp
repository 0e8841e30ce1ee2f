// The crystal balls' flights.
#include "scenes1/crystal_balls_flight.h"

#include <algorithm>

#include "show/random.h"

namespace scenes1 {

int16_t scaledRandom(int16_t n) { return static_cast<int16_t>(int32_t(show::showRandom()) * n / 32768); }

void launchBall(Ball& ball) {
    ball.a = 0;
    ball.t = 0;
    ball.vx = static_cast<int16_t>(scaledRandom(7) + 2);
    // A draw of a value the show no longer uses; it only moves the generator on (one draw or more).
    while (scaledRandom(4) - 2 == 0) {
    }
}

void computeFlight(Ball& ball) {
    for (int s = 0; s < BallSteps; ++s) {
        const int16_t vy = static_cast<int16_t>(int32_t(ball.a) + ball.t);
        if (s == 0) {
            ball.X[0] = BallStartColumn;
            ball.Y[0] = static_cast<int16_t>(scaledRandom(150) + 8);
        } else {
            ball.X[size_t(s)] = static_cast<int16_t>(std::min<int32_t>(int32_t(ball.X[size_t(s - 1)]) + ball.vx, BallEndColumn));
            ball.Y[size_t(s)] = static_cast<int16_t>(int32_t(ball.Y[size_t(s - 1)]) + vy);
        }
        ball.t = static_cast<int16_t>(ball.t + 1);
        // Compared unsigned: a height above the top would count as below the floor.
        if (uint16_t(ball.Y[size_t(s)]) > uint16_t(BallFloor)) {
            if (vy != 0) ball.a = static_cast<int16_t>(int32_t(vy) * -62 / 67);
            ball.t = 1;
            ball.Y[size_t(s)] = BallFloor;
            // About one bounce in three slows the ball down, never below 1 pixel per step.
            const int16_t first = scaledRandom(3);
            const int16_t second = scaledRandom(3);
            if (first == second && ball.vx > 1) ball.vx = static_cast<int16_t>(ball.vx - 1);
        }
    }
    ball.step = 0;
    ball.lastDrawn = -1;
}

void retireBall(Ball& ball) {
    ball.X.fill(BallStartColumn);
    ball.Y.fill(100);
}

}  // namespace scenes1
