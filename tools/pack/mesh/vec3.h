// Small vector maths for the modelling kit, and a sine of our own: the generators use only
// + - * / and sqrt on doubles (exactly rounded everywhere), so the meshes come out the same on
// every machine. Angles are given in turns (1.0 = 360 degrees).
#pragma once

#include <cmath>

namespace pack::mesh {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(double s, Vec3 a) { return a * s; }
inline Vec3 operator/(Vec3 a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
inline Vec3& operator-=(Vec3& a, Vec3 b) { return a = a - b; }
inline Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalised(Vec3 a) {
    const double l = length(a);
    return l > 0 ? a / l : Vec3{};
}
inline Vec3 lerp(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }

inline double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double lerpd(double a, double b, double t) { return a + (b - a) * t; }
inline double absd(double v) { return v < 0 ? -v : v; }
inline double mind(double a, double b) { return a < b ? a : b; }
inline double maxd(double a, double b) { return a > b ? a : b; }
inline double smoothstep(double e0, double e1, double v) {
    const double t = clampd((v - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

inline constexpr double Pi = 3.14159265358979323846;

// sin(2 pi t) from a Taylor series after reduction to a quarter turn; accurate to ~1e-15.
inline double sinTurns(double t) {
    t = t - std::floor(t);  // 0 <= t < 1; floor is exact
    double sign = 1;
    if (t >= 0.5) {
        t -= 0.5;
        sign = -1;
    }
    if (t > 0.25) t = 0.5 - t;  // sin(pi - a) = sin(a)
    const double a = 2 * Pi * t, a2 = a * a;
    double term = a, sum = a;
    for (int k = 1; k < 12; ++k) {
        term = -term * a2 / double((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sign * sum;
}
inline double cosTurns(double t) { return sinTurns(t + 0.25); }

// The smooth step between primitives of the distance fields: polynomial smooth minimum.
inline double smoothMin(double a, double b, double k) {
    if (k <= 0) return mind(a, b);
    const double h = clampd(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
    return lerpd(b, a, h) - k * h * (1 - h);
}
inline double smoothMax(double a, double b, double k) { return -smoothMin(-a, -b, k); }

}  // namespace pack::mesh
