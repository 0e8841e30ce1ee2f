// resources/exact_math.h — sine, cosine, arc tangent, hypotenuse, arc sine and arc cosine with
// results defined to the bit on every machine. The scenes that truncate after these functions (the
// view mapper's records, the ring zoom's rings, vivid's breathing, the environment-map tables) use
// them instead of the C library's, whose last bit differs between libraries (glibc, musl,
// emscripten's), so the desktop and the web page draw identical frames.
//
// Every step is a basic IEEE-754 double operation (+, -, *, /, sqrt, exact scaling by powers of
// two) or integer arithmetic, evaluated in double-double (about 106 bits) and rounded once at the
// end: the results are the correctly rounded values except where the exact value lies within
// about 2^-100 of a rounding boundary, and the same on every IEEE-754 machine in any case (the
// build contracts no multiply-add). Special values follow C's rules (NaN in, NaN out; signed
// zeros; atan2's quadrants and infinities; hypot(inf, NaN) = inf).
#pragma once

namespace resources {

double exactSin(double x);
double exactCos(double x);
double exactAtan2(double y, double x);
double exactHypot(double x, double y);
double exactAsin(double x);  // NaN outside -1..1
double exactAcos(double x);

}  // namespace resources
