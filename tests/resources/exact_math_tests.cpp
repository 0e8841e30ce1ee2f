// The own mathematics functions: C's special values; correct rounding against 113-bit quadruple
// precision over random inputs of every size; within the C library's one ulp of it; and over every
// input the scenes pass, the view records, ring shapes and environment-map entries they make are
// those of correctly rounded functions (glibc's differ from them by an ulp here and there).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

#if __has_include(<quadmath.h>)
#include <quadmath.h>
// Without this header the tests against quadruple precision are left out, and only the special
// values and the comparison with the C library run.
#define KALMORA_HAVE_QUADMATH 1
#endif

#include "resources/exact_math.h"
#include "scenes1/view_mapper.h"
#include "scenes2/ring_zoom.h"

namespace {

using namespace resources;

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double Pi = std::numbers::pi;

uint64_t bitsOf(double v) {
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
// The same double, bit for bit (NaNs compare as NaN, zeros by their sign).
::testing::AssertionResult same(double got, double want) {
    // Bits are compared because == would accept +0 for -0. NaNs are let through first, as two of
    // them may differ in sign or payload.
    if ((std::isnan(got) && std::isnan(want)) || bitsOf(got) == bitsOf(want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << got << " instead of " << want;
}
// Distance in units in the last place (same sign, finite).
int64_t ulpsApart(double a, double b) {
    // Doubles of one sign are ordered like their bit patterns, so neighbours differ by 1 even
    // across a power of two; opposite signs would give a huge distance.
    const int64_t d = int64_t(bitsOf(a)) - int64_t(bitsOf(b));
    return d < 0 ? -d : d;
}

TEST(ExactMath, SpecialValuesFollowC) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double got, want;
    };
    // The hypot cases near the ends of the range catch plain squaring: 1e300 squared overflows to
    // infinity and 3e-310 squared underflows to 0. By C's rules an infinite argument of hypot wins
    // over a NaN. For sin(1e-300) the next term of the series, x cubed / 6, is far too small to
    // change the result.
    const Case cases[] = {
        {"sin(+0)", exactSin(0.0), 0.0},           {"sin(-0)", exactSin(-0.0), -0.0},
        {"sin(inf)", exactSin(Inf), nan},          {"sin(nan)", exactSin(nan), nan},
        {"cos(-0)", exactCos(-0.0), 1.0},          {"cos(-inf)", exactCos(-Inf), nan},
        {"sin(tiny)", exactSin(1e-300), 1e-300},   {"cos(pi)", exactCos(Pi), -1.0},
        {"atan2(+0, +0)", exactAtan2(0.0, 0.0), 0.0},      {"atan2(-0, +0)", exactAtan2(-0.0, 0.0), -0.0},
        {"atan2(+0, -0)", exactAtan2(0.0, -0.0), Pi},      {"atan2(-0, -1)", exactAtan2(-0.0, -1.0), -Pi},
        {"atan2(1, 0)", exactAtan2(1.0, 0.0), Pi / 2},     {"atan2(-1, -0)", exactAtan2(-1.0, -0.0), -Pi / 2},
        {"atan2(inf, inf)", exactAtan2(Inf, Inf), Pi / 4}, {"atan2(-inf, -inf)", exactAtan2(-Inf, -Inf), -3 * Pi / 4},
        {"atan2(1, inf)", exactAtan2(1.0, Inf), 0.0},      {"atan2(1, -inf)", exactAtan2(1.0, -Inf), Pi},
        {"atan2(inf, 5)", exactAtan2(Inf, 5.0), Pi / 2},   {"atan2(nan, 1)", exactAtan2(nan, 1.0), nan},
        {"atan2(1, 1)", exactAtan2(1.0, 1.0), Pi / 4},     {"atan2(1e300, 1e-300)", exactAtan2(1e300, 1e-300), Pi / 2},
        {"hypot(inf, nan)", exactHypot(Inf, nan), Inf},    {"hypot(nan, -inf)", exactHypot(nan, -Inf), Inf},
        {"hypot(nan, 1)", exactHypot(nan, 1.0), nan},      {"hypot(-3, 4)", exactHypot(-3.0, 4.0), 5.0},
        {"hypot(0, -0)", exactHypot(0.0, -0.0), 0.0},      {"hypot(1e300, 1e300)", exactHypot(1e300, 1e300), 1e300 * std::sqrt(2.0)},
        {"hypot(3e-310, 4e-310)", exactHypot(3e-310, 4e-310), 5e-310},
        {"asin(1)", exactAsin(1.0), Pi / 2},       {"asin(-1)", exactAsin(-1.0), -Pi / 2},
        {"asin(-0)", exactAsin(-0.0), -0.0},       {"asin(1.5)", exactAsin(1.5), nan},
        {"acos(1)", exactAcos(1.0), 0.0},          {"acos(-1)", exactAcos(-1.0), Pi},
        {"acos(0)", exactAcos(0.0), Pi / 2},       {"acos(-2)", exactAcos(-2.0), nan},
    };
    for (const Case& c : cases) EXPECT_TRUE(same(c.got, c.want)) << c.what;
}

#ifdef KALMORA_HAVE_QUADMATH
// Random doubles of every size: small, moderate, and any finite bit pattern.
double randomArgument(std::mt19937_64& g, int kind) {
    // Kind 0 covers a little more than one turn either way, kind 1 scales by powers of two from
    // 2^-40 to 2^39, and the default takes raw bits, which can reach subnormals and huge values.
    switch (kind % 3) {
    case 0: return std::uniform_real_distribution<double>(-8, 8)(g);
    case 1: return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(g), int(g() % 80) - 40);
    default: {
        for (;;) {
            double v = 0;
            const uint64_t b = g();
            std::memcpy(&v, &b, sizeof v);
            if (std::isfinite(v)) return v;
        }
    }
    }
}

TEST(ExactMath, CorrectlyRoundedAgainstQuadruplePrecision) {
    std::mt19937_64 g(20270101);
    for (int i = 0; i < 60000; ++i) {
        // i and i / 3 pair the kinds of x and y in all nine ways in each nine passes: i = 5 gives
        // x kind 2 and y kind 1.
        const double x = randomArgument(g, i), y = randomArgument(g, i / 3);
        // The reference carries 60 bits more than a double, and they decide which way the one
        // rounding to double goes.
        ASSERT_TRUE(same(exactSin(x), double(sinq(x)))) << "sin " << std::hexfloat << x;
        ASSERT_TRUE(same(exactCos(x), double(cosq(x)))) << "cos " << std::hexfloat << x;
        ASSERT_TRUE(same(exactAtan2(y, x), double(atan2q(y, x)))) << "atan2 " << std::hexfloat << y << ", " << x;
        ASSERT_TRUE(same(exactHypot(x, y), double(hypotq(x, y)))) << "hypot " << std::hexfloat << x << ", " << y;
        const double c = std::uniform_real_distribution<double>(-1, 1)(g);
        ASSERT_TRUE(same(exactAsin(c), double(asinq(c)))) << "asin " << std::hexfloat << c;
        ASSERT_TRUE(same(exactAcos(c), double(acosq(c)))) << "acos " << std::hexfloat << c;
    }
}
#endif

// Where glibc is not correctly rounded it is within one ulp: so are we of it.
TEST(ExactMath, WithinOneUlpOfTheCLibrary) {
    std::mt19937_64 g(7);
    for (int i = 0; i < 200000; ++i) {
        const double x = std::uniform_real_distribution<double>(-1000, 1000)(g);
        const double y = std::uniform_real_distribution<double>(-1000, 1000)(g);
        const double c = std::uniform_real_distribution<double>(-1, 1)(g);
        ASSERT_LE(ulpsApart(exactSin(x), std::sin(x)), 1) << std::hexfloat << x;
        ASSERT_LE(ulpsApart(exactCos(x), std::cos(x)), 1) << std::hexfloat << x;
        ASSERT_LE(ulpsApart(exactAtan2(y, x), std::atan2(y, x)), 1) << std::hexfloat << y << ", " << x;
        ASSERT_LE(ulpsApart(exactHypot(x, y), std::hypot(x, y)), 1) << std::hexfloat << x << ", " << y;
        ASSERT_LE(ulpsApart(exactAsin(c), std::asin(c)), 1) << std::hexfloat << c;
        ASSERT_LE(ulpsApart(exactAcos(c), std::acos(c)), 1) << std::hexfloat << c;
    }
}

#ifdef KALMORA_HAVE_QUADMATH
// Correctly rounded references: quadruple precision rounded once to double.
double crSin(double x) { return double(sinq(x)); }
double crCos(double x) { return double(cosq(x)); }
double crAtan2(double y, double x) { return double(atan2q(y, x)); }
double crHypot(double x, double y) { return double(hypotq(x, y)); }

// The view record by the formula, from correctly rounded functions (the reference).
scenes1::ViewRecord referenceViewRecord(double angleDegrees, int32_t width, int32_t height, int16_t cx, int16_t cy) {
    const auto edge = [](double x1, double y1, double x2, double y2) {
        // Equal x gives Pi / 2 whichever way y runs, where atan2 would give -Pi / 2 for a falling
        // y and 0 for a single point.
        return x2 == x1 ? Pi / 2 : crAtan2(y2 - y1, x2 - x1);
    };
    const auto step = [](int32_t from, int32_t to, int32_t divisor) {
        // The difference is taken in 64 bits and wrapped to 32 before the division, so it cannot
        // overflow as a signed int. Corners are in 1/128 and steps in 1/256: corners 320 apart
        // differ by 40960, doubled 81920, and 81920 / 320 = 256, a step of one.
        return int16_t(int32_t(uint32_t((int64_t(to) - from) * 2)) / divisor);
    };
    const double a = angleDegrees * Pi / 180.0, w = width, h = height, radius = crHypot(w, h) / 2;
    // The angles from the centre of a w by h rectangle to its corners (0, h), (w, h) and (0, 0).
    // Subtracting a from them turns the rectangle, and radius is half its diagonal.
    const double t1 = edge(w / 2, h / 2, 0, h), t2 = edge(w / 2, h / 2, w, h), t3 = edge(w / 2, h / 2, 0, 0);
    // Truncation can turn a difference of one ulp into a whole unit of 1/128, so even the order of
    // the operations matters here.
    const auto cornerX = [&](double t) { return scenes1::truncateToInt32((crCos(t - a) * radius + cx) * 128); };
    const auto cornerY = [&](double t) { return scenes1::truncateToInt32((crSin(t - a) * radius + cy) * 128); };
    scenes1::ViewRecord r;
    r.x1 = cornerX(t1), r.y1 = cornerY(t1), r.x2 = cornerX(t2), r.y2 = cornerY(t2), r.x3 = cornerX(t3), r.y3 = cornerY(t3);
    r.sux = step(r.x1, r.x2, 320), r.suy = step(r.y1, r.y2, 320), r.svx = step(r.x3, r.x1, 200), r.svy = step(r.y3, r.y1, 200);
    return r;
}

void expectRecordMatches(double angle, int32_t w, int32_t h, int16_t cx, int16_t cy, int& checked) {
    scenes1::ViewRecord ours;
    scenes1::buildViewRecord(ours, angle, w, h, cx, cy);
    const scenes1::ViewRecord reference = referenceViewRecord(angle, w, h, cx, cy);
    // The bytes are compared at once, which needs a record without padding. A failed ASSERT leaves
    // only this helper, so the callers go on and find their count short.
    ASSERT_EQ(std::memcmp(&ours, &reference, sizeof ours), 0) << "angle " << angle << " w " << w << " h " << h;
    ++checked;
}

// Every ring of every frame of the ring zoom (401 frames of 100 rings).
TEST(ExactMath, RingZoomRecordsAreTheCorrectlyRoundedOnesAtEveryFrame) {
    int checked = 0;
    for (int32_t m = 0; m < 100; ++m) {
        // The formula has 3.14, not Pi. c passes a full turn between rings 70 and 71, so the
        // heights go from negative to positive there: at ring 70, 1232 x sin(6.28) is about -3.9.
        const double c = (m + 330) * 3.14 / 200;
        const scenes2::RingShape s = scenes2::ringShape(m);
        ASSERT_EQ(s.width, scenes1::truncateToInt32(300 * crCos(c))) << m;
        ASSERT_EQ(s.height, scenes1::truncateToInt32(1232 * crSin(c))) << m;
        ASSERT_EQ(s.centreX, int16_t(scenes1::truncateToInt32(76 * crCos(0.01 * m)))) << m;
    }
    for (int32_t n = 0; n <= 400; ++n) {
        const double angle = scenes2::ringAngle(n);
        ASSERT_TRUE(same(angle, 200 * crSin(3 * n / 100.0))) << n;
        for (int32_t m = 0; m < 100; ++m) {
            const scenes2::RingShape s = scenes2::ringShape(m);
            expectRecordMatches(angle, s.width, s.height, s.centreX, s.centreY, checked);
        }
    }
    EXPECT_EQ(checked, 40100);
}

// Vivid's records for every half tick it can reach (it ends at 540) and well beyond.
TEST(ExactMath, VividRecordsAreTheCorrectlyRoundedOnesAtEveryHalfTick) {
    int checked = 0;
    for (int32_t t = 0; t <= 1200; ++t) {
        const int32_t c = -2 * t, d = t;
        // The sine plus 4 lies in 3..5, so breath lies in 15..25 and the division by it never
        // meets 0.
        const double breath = 5 * (crSin((c - 90) / 90.0) + 4);
        for (int32_t i = 0; i < 100; ++i) {
            // The square starts at 10000, which fits in 16 bits. From i = 97 on it is at most 9,
            // so z is below 1 and width and height truncate to 0: the rectangle shrinks to its
            // centre.
            const double z = int16_t((i - 100) * (i - 100)) / breath;
            const auto angle = int32_t(c + int32_t(int64_t(d) * i / 100));
            expectRecordMatches(angle, scenes1::truncateToInt32(z), scenes1::truncateToInt32(-z), 127, 127, checked);
        }
    }
    EXPECT_EQ(checked, 120100);
}

// The environment map's 512 entries: (i - 256) / 256 for i = 0..511.
TEST(ExactMath, EnvironmentMapEntriesAreTheCorrectlyRoundedOnes) {
    for (int i = 0; i < 512; ++i) {
        // Dividing by 256 is exact in binary, so no rounding of the argument blurs the comparison;
        // c runs from -1 to 255/256 and does not reach 1.
        const double c = double(i - 256) / 256.0;
        EXPECT_TRUE(same(exactAcos(c), double(acosq(c)))) << i;
        EXPECT_TRUE(same(exactAsin(c), double(asinq(c)))) << i;
    }
}
#endif

}  // namespace
