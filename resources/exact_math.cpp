#include "resources/exact_math.h"

#include <array>
#include <cmath>  // only exact operations: sqrt, fabs, frexp, ldexp, classification
#include <cstdint>
#include <limits>

namespace resources {
namespace {

// The unevaluated sum hi + lo, normalised so that hi is the sum rounded to a double.
struct Dd {
    double hi = 0, lo = 0;
};

constexpr Dd Pi{3.141592653589793, 1.2246467991473532e-16};
constexpr Dd HalfPi{1.5707963267948966, 6.123233995736766e-17};
constexpr Dd QuarterPi{0.7853981633974483, 3.061616997868383e-17};
constexpr Dd One{1.0, 0.0};

// Knuth's exact sum and Dekker's for |a| >= |b|.
Dd twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}
Dd fastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's exact product through Veltkamp's split into 26-bit halves (|a|, |b| < 2^995 here).
Dd twoProd(double a, double b) {
    const auto split = [](double v, double& hi, double& lo) {
        const double c = 134217729.0 * v;  // 2^27 + 1
        hi = c - (c - v);
        lo = v - hi;
    };
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

Dd add(Dd a, Dd b) {
    Dd s = twoSum(a.hi, b.hi);
    const Dd t = twoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = fastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return fastTwoSum(s.hi, s.lo);
}
Dd neg(Dd a) { return {-a.hi, -a.lo}; }
Dd sub(Dd a, Dd b) { return add(a, neg(b)); }
Dd mul(Dd a, Dd b) {
    Dd p = twoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fastTwoSum(p.hi, p.lo);
}
Dd mul(Dd a, double b) {
    Dd p = twoProd(a.hi, b);
    p.lo += a.lo * b;
    return fastTwoSum(p.hi, p.lo);
}
Dd div(Dd a, Dd b) {
    const double q1 = a.hi / b.hi;
    Dd r = sub(a, mul(b, q1));
    const double q2 = r.hi / b.hi;
    r = sub(r, mul(b, q2));
    const double q3 = r.hi / b.hi;
    return add(fastTwoSum(q1, q2), Dd{q3, 0});
}
// a > 0: one Newton step from the correctly rounded root of a.hi (a.hi - x*x is exact).
Dd sqrtDd(Dd a) {
    const double x = std::sqrt(a.hi);
    const Dd xx = twoProd(x, x);
    return fastTwoSum(x, ((a.hi - xx.hi) - xx.lo + a.lo) / (2 * x));
}

// --- sine and cosine ---

constexpr int SeriesTerms = 15;  // up to r^29 / 29!: below 2^-110 for |r| <= pi/4

struct TrigSeries {
    std::array<Dd, SeriesTerms> sine{};    // (-1)^k / (2k + 1)!
    std::array<Dd, SeriesTerms> cosine{};  // (-1)^k / (2k)!
};

const TrigSeries& trigSeries() {
    static const TrigSeries series = [] {
        TrigSeries s;
        Dd inverseFactorial = One;  // 1 / n!
        for (int n = 1; n <= 2 * SeriesTerms; ++n) {
            inverseFactorial = div(inverseFactorial, Dd{double(n), 0});
            const Dd term = ((n / 2) % 2 == 0) ? inverseFactorial : neg(inverseFactorial);
            if (n % 2 == 1) s.sine[size_t(n / 2)] = term;
            if (n % 2 == 0 && n / 2 < SeriesTerms) s.cosine[size_t(n / 2)] = term;
        }
        s.cosine[0] = One;
        return s;
    }();
    return series;
}

// Horner's rule over c[0..n): the terms from `exactFrom` on are small enough (below 2^-53 of the
// sum) to be summed in plain doubles; the leading ones in double-double.
template <size_t N>
Dd horner(const std::array<Dd, N>& c, Dd x2, size_t exactFrom) {
    double tail = c[N - 1].hi;
    for (size_t k = N - 1; k-- > exactFrom;) tail = c[k].hi + x2.hi * tail;
    Dd s{tail, 0};
    for (size_t k = exactFrom; k-- > 0;) s = add(c[k], mul(x2, s));
    return s;
}
// For |r| <= pi/4 the terms from r^16 on lie below 2^-53.
constexpr size_t TrigExactTerms = 8;
Dd sinSeries(Dd r) { return mul(r, horner(trigSeries().sine, mul(r, r), TrigExactTerms)); }
Dd cosSeries(Dd r) { return horner(trigSeries().cosine, mul(r, r), TrigExactTerms); }

// The bits of 2/pi after the binary point, most significant first (enough for every double).
constexpr uint32_t TwoOverPiBits[40] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D};

// 32 bits of 2/pi starting at bit `position` after the binary point (0: the first).
uint32_t twoOverPiWord(int position) {
    const int word = position / 32, shift = position % 32;
    const uint32_t high = TwoOverPiBits[word];
    if (shift == 0) return high;
    return (high << shift) | (TwoOverPiBits[word + 1] >> (32 - shift));
}

// Bits [from, from + count) of a little-endian number of 32-bit limbs (count <= 52).
uint64_t bitsOf(const uint32_t* limbs, int from, int count) {
    uint64_t v = 0;
    for (int b = from + count - 1; b >= from; --b) v = (v << 1) | ((limbs[b / 32] >> (b % 32)) & 1);
    return v;
}

struct Reduced {
    Dd r;              // |r| <= pi/4
    unsigned quadrant;  // x = r + quadrant * pi/2 (mod 2 pi)
};

// Payne and Hanek's reduction of a finite ax >= pi/4: ax = mant * 2^e times a 192-bit window of
// 2/pi, in integers; bits of 2/pi that only add multiples of 4 quarter turns are left out.
Reduced reduce(double ax) {
    int exponent = 0;
    const double m = std::frexp(ax, &exponent);
    const uint64_t mant = uint64_t(std::ldexp(m, 53));
    const int e = exponent - 53;
    const int first = e - 1 > 1 ? e - 1 : 1;  // first bit used, counted from 1
    uint32_t window[6];                      // little-endian
    for (int j = 0; j < 6; ++j) window[5 - j] = twoOverPiWord(first - 1 + 32 * j);
    const uint32_t factor[2] = {uint32_t(mant), uint32_t(mant >> 32)};
    uint32_t product[9] = {};
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 2; ++j) {
            const uint64_t p = uint64_t(window[i]) * factor[j];
            int k = i + j;
            uint64_t s = uint64_t(product[k]) + uint32_t(p);
            product[k] = uint32_t(s);
            uint64_t carry = (s >> 32) + (p >> 32);
            while (carry != 0) {
                s = uint64_t(product[++k]) + carry;
                product[k] = uint32_t(s);
                carry = s >> 32;
            }
        }
    }
    // product * 2^-fractionBits = ax * 2/pi (mod 4).
    const int fractionBits = first + 191 - e;
    unsigned quadrant = unsigned(bitsOf(product, fractionBits, 2));
    bool negative = false;
    if (bitsOf(product, fractionBits - 1, 1) != 0) {  // nearer the next quarter turn
        ++quadrant;
        negative = true;
        uint64_t carry = 1;  // two's complement: the distance to the next quarter turn
        for (uint32_t& limb : product) {
            const uint64_t s = uint64_t(~limb) + carry;
            limb = uint32_t(s);
            carry = s >> 32;
        }
    }
    Dd f = fastTwoSum(std::ldexp(double(bitsOf(product, fractionBits - 52, 52)), -52),
                      std::ldexp(double(bitsOf(product, fractionBits - 104, 52)), -104));
    f = add(f, Dd{std::ldexp(double(bitsOf(product, fractionBits - 156, 52)), -156), 0});
    Dd r = mul(f, HalfPi);
    if (negative) r = neg(r);
    return {r, quadrant & 3};
}

// Cody and Waite's reduction for pi/4 <= ax < 2^20: pi/2 in four parts, the first two of 33 bits
// so that k times them is exact, and ax - k * part1 is exact as well (Sterbenz).
constexpr double HalfPiPart1 = 1.5707963267341256, HalfPiPart2 = 6.077100506303966e-11;
constexpr double HalfPiPart3 = 2.0222662487959506e-21, HalfPiPart4 = 1.0085854035872483e-37;
constexpr double TwoOverPi = 0.6366197723675814;

Reduced reduceAny(double ax) {
    if (ax < QuarterPi.hi) return {{ax, 0}, 0};
    if (ax >= 0x1p20) return reduce(ax);
    const double k = std::floor(ax * TwoOverPi + 0.5);
    Dd r = twoSum(ax - k * HalfPiPart1, -(k * HalfPiPart2));
    r = sub(r, twoProd(k, HalfPiPart3));
    r = sub(r, Dd{k * HalfPiPart4, 0});
    return {r, unsigned(int64_t(k) & 3)};
}

// The quick way, tried first: sin and cos of the table point a = j/64 nearest |r| (double-double,
// made once by the series), turned by t = |r| - a with |t| <= 1/128, whose own sine and cosine
// need only their leading term exactly. The error stays below 2^-66 of the result.
constexpr int TrigTableSteps = 64;
constexpr int TrigTableEntries = 52;  // a up to 51/64 > pi/4

struct SinCos {
    Dd sine, cosine;
};

const std::array<SinCos, TrigTableEntries>& trigTable() {
    static const std::array<SinCos, TrigTableEntries> table = [] {
        std::array<SinCos, TrigTableEntries> t{};
        for (int j = 0; j < TrigTableEntries; ++j) {
            const Dd a{double(j) / TrigTableSteps, 0};
            t[size_t(j)] = {sinSeries(a), cosSeries(a)};
        }
        return t;
    }();
    return table;
}

SinCos quickSinCos(Dd r) {
    const bool negative = r.hi < 0;
    if (negative) r = neg(r);
    const int j = int(r.hi * TrigTableSteps + 0.5);
    const Dd t = fastTwoSum(r.hi - double(j) / TrigTableSteps, r.lo);  // the subtraction is exact
    const double t2 = t.hi * t.hi;
    // sin t = t + t^3 (-1/6 + t^2/120 - t^4/5040), cos t = 1 + t^2 (-1/2 + t^2/24 - t^4/720)
    const double sinTail = t.hi * t2 * (-1.0 / 6 + t2 * (1.0 / 120 - t2 * (1.0 / 5040)));
    const double cosTail = t2 * (-0.5 + t2 * (1.0 / 24 - t2 * (1.0 / 720)));
    const Dd st = fastTwoSum(t.hi, t.lo + sinTail);
    const SinCos& e = trigTable()[size_t(j)];
    // sin(a + t) = S + (C sin t + S cosTail), cos(a + t) = C + (C cosTail - S sin t).
    Dd cs = twoProd(e.cosine.hi, st.hi);
    cs.lo += e.cosine.hi * st.lo + e.cosine.lo * st.hi + e.sine.hi * cosTail;
    Dd ss = twoProd(e.sine.hi, st.hi);
    ss.lo += e.sine.hi * st.lo + e.sine.lo * st.hi - e.cosine.hi * cosTail;
    SinCos v{add(e.sine, cs), sub(e.cosine, ss)};
    if (negative) v.sine = neg(v.sine);
    return v;
}

// Whether the quick result (error below 2^-63 of it, with room to spare) rounds as the exact value
// does: neither neighbour of its low part within the error moves the rounding.
bool decided(Dd v) {
    const double e = std::fabs(v.hi) * 0x1p-63;
    return v.hi + (v.lo + e) == v.hi && v.hi + (v.lo - e) == v.hi;
}

// --- arc tangent ---

constexpr int AtanTerms = 18;  // |u| < 0.1 (after three halvings): u^37 / 37 is below 2^-120

const std::array<Dd, AtanTerms>& atanSeries() {
    static const std::array<Dd, AtanTerms> c = [] {
        std::array<Dd, AtanTerms> a{};
        for (int k = 0; k < AtanTerms; ++k) {
            const Dd v = div(One, Dd{double(2 * k + 1), 0});
            a[size_t(k)] = k % 2 == 0 ? v : neg(v);
        }
        return a;
    }();
    return c;
}

// atan(t) for 0 <= t <= 1 by three halvings atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))) and the
// series: slow, used once to make the table below.
Dd atanByHalving(Dd t) {
    for (int i = 0; i < 3; ++i) t = div(t, add(One, sqrtDd(add(One, mul(t, t)))));
    // |t| < 0.1: the terms from t^16 on lie below 2^-53.
    return mul(mul(t, horner(atanSeries(), mul(t, t), 8)), 8.0);
}

constexpr int AtanTableSteps = 32;  // atan(j / 32) for j = 0..32

const std::array<Dd, AtanTableSteps + 1>& atanTable() {
    static const std::array<Dd, AtanTableSteps + 1> table = [] {
        std::array<Dd, AtanTableSteps + 1> a{};
        for (int j = 0; j <= AtanTableSteps; ++j) a[size_t(j)] = atanByHalving(Dd{double(j) / AtanTableSteps, 0});
        return a;
    }();
    return table;
}

// atan(t) for 0 <= t <= 1: atan(c) + atan(u), u = (t - c) / (1 + t c), with c the nearest table
// point, so |u| <= 1/64. Careful: the whole series in double-double; quick: u to about 2^-100 and
// its series after the leading term in doubles (error below 2^-66 of the result).
Dd atanUnit(Dd t, bool quick) {
    const int j = int(t.hi * AtanTableSteps + 0.5);
    const double c = double(j) / AtanTableSteps;
    if (!quick) {
        const Dd u = div(add(t, Dd{-c, 0}), add(One, mul(t, c)));
        return add(atanTable()[size_t(j)], mul(u, horner(atanSeries(), mul(u, u), 4)));
    }
    const Dd num = fastTwoSum(t.hi - c, t.lo);  // the subtraction is exact
    const Dd tc = twoProd(t.hi, c);
    Dd den = twoSum(1.0, tc.hi);
    den = fastTwoSum(den.hi, den.lo + (tc.lo + t.lo * c));
    const double u0 = num.hi / den.hi;
    const Dd p = twoProd(u0, den.hi);
    const Dd u = fastTwoSum(u0, ((num.hi - p.hi) - p.lo + num.lo - u0 * den.lo) / den.hi);
    const double u2 = u.hi * u.hi;
    const double tail =
        u.hi * u2 * (-1.0 / 3 + u2 * (1.0 / 5 + u2 * (-1.0 / 7 + u2 * (1.0 / 9 + u2 * (-1.0 / 11 + u2 * (1.0 / 13))))));
    return add(atanTable()[size_t(j)], fastTwoSum(u.hi, u.lo + tail));
}

// a / b as a double-double (a, b > 0; a - q b is exact).
Dd quotient(double a, double b) {
    const double q = a / b;
    const Dd p = twoProd(q, b);
    return fastTwoSum(q, ((a - p.hi) - p.lo) / b);
}

// The angle of the point (across, up) with both >= 0, not both 0, in 0..pi/2.
Dd angleOf(Dd up, Dd across, bool quick) {
    if (up.hi == 0) return {0, 0};
    if (across.hi == 0) return HalfPi;
    const bool steep = up.hi > across.hi;
    const Dd& numerator = steep ? across : up;  // the smaller over the larger: t <= 1
    const Dd& denominator = steep ? up : across;
    const Dd t = numerator.lo == 0 && denominator.lo == 0 ? quotient(numerator.hi, denominator.hi)
                                                          : div(numerator, denominator);
    const Dd a = atanUnit(t, quick);
    return steep ? sub(HalfPi, a) : a;
}

// Sine (or cosine, `cosine` set) of a reduced argument in its quadrant.
Dd sinOfReduced(const Reduced& red, bool cosine, bool quick) {
    const bool useCosine = (red.quadrant % 2 == 0) == cosine;
    Dd v;
    if (quick) {
        const SinCos sc = quickSinCos(red.r);
        v = useCosine ? sc.cosine : sc.sine;
    } else {
        v = useCosine ? cosSeries(red.r) : sinSeries(red.r);
    }
    const bool negative = cosine ? (red.quadrant == 1 || red.quadrant == 2) : red.quadrant >= 2;
    return negative ? neg(v) : v;
}

// Both scaled by one power of two so that the larger lies in [0.5, 1): the splits cannot overflow.
void scaleTogether(double& a, double& b, int& exponent) {
    std::frexp(a > b ? a : b, &exponent);
    a = std::ldexp(a, -exponent);
    b = std::ldexp(b, -exponent);
}

}  // namespace

double exactSin(double x) {
    if (std::isnan(x) || std::isinf(x)) return x - x;
    const double ax = std::fabs(x);
    if (ax < 0x1p-27) return x;  // x - x^3/6 rounds to x
    const Reduced red = reduceAny(ax);
    Dd v = sinOfReduced(red, false, true);
    if (!decided(v)) v = sinOfReduced(red, false, false);
    return x < 0 ? -v.hi : v.hi;
}

double exactCos(double x) {
    if (std::isnan(x) || std::isinf(x)) return x - x;
    const double ax = std::fabs(x);
    if (ax < 0x1p-27) return 1.0;  // 1 - x^2/2 rounds to 1
    const Reduced red = reduceAny(ax);
    Dd v = sinOfReduced(red, true, true);
    if (!decided(v)) v = sinOfReduced(red, true, false);
    return v.hi;
}

double exactAtan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool left = std::signbit(x);
    double up = std::fabs(y), across = std::fabs(x);
    Dd angle;
    if (std::isinf(up) || std::isinf(across)) {
        if (std::isinf(up) && std::isinf(across)) {
            angle = QuarterPi;
        } else {
            angle = std::isinf(up) ? HalfPi : Dd{0, 0};
        }
    } else if (up == 0) {
        angle = {0, 0};
    } else if (!left && up < across * 0x1p-1000) {
        // A result among the subnormals: atan(t) is t there to far below its last place, and the
        // division rounds it once.
        return std::signbit(y) ? -(up / across) : up / across;
    } else {
        int exponent = 0;
        scaleTogether(up, across, exponent);
        angle = angleOf({up, 0}, {across, 0}, true);
        if (!decided(left ? sub(Pi, angle) : angle)) angle = angleOf({up, 0}, {across, 0}, false);
    }
    if (left) angle = sub(Pi, angle);  // also atan2(+-0, -0) = +-pi
    return std::signbit(y) ? -angle.hi : angle.hi;
}

double exactHypot(double x, double y) {
    if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<double>::infinity();
    if (std::isnan(x) || std::isnan(y)) return x + y;
    double a = std::fabs(x), b = std::fabs(y);
    if (a < b) std::swap(a, b);
    if (b == 0) return a;
    int exponent = 0;
    scaleTogether(a, b, exponent);
    const Dd r = sqrtDd(add(twoProd(a, a), twoProd(b, b)));
    return std::ldexp(r.hi, exponent);
}

double exactAsin(double x) {
    const double ax = std::fabs(x);
    if (std::isnan(x) || ax > 1) return (x - x) / (x - x);
    if (ax < 0x1p-27) return x;  // x + x^3/6 rounds to x
    const Dd across = ax == 1 ? Dd{0, 0} : sqrtDd(sub(One, twoProd(ax, ax)));  // sqrt(1 - x^2)
    const Dd angle = angleOf({ax, 0}, across, false);
    return x < 0 ? -angle.hi : angle.hi;
}

double exactAcos(double x) {
    const double ax = std::fabs(x);
    if (std::isnan(x) || ax > 1) return (x - x) / (x - x);
    if (x == 1) return 0;
    if (x == -1) return Pi.hi;
    const Dd up = sqrtDd(sub(One, twoProd(ax, ax)));
    Dd angle = ax == 0 ? HalfPi : angleOf(up, {ax, 0}, false);
    if (x < 0) angle = sub(Pi, angle);
    return angle.hi;
}

}  // namespace resources
