#include "platform/core/det_math.h"

#include <cmath>
#include <limits>

// Everything below is + - * /, sqrt, and exact operations (nearbyint, ldexp, frexp, fmod,
// comparisons), in double. Series are evaluated in Horner form on small reduced arguments,
// so the truncation error stays far below what float can show.
namespace platform::detmath {
namespace {

constexpr double kPiD = 3.14159265358979311600e+00;
constexpr double kPiO2 = 1.57079632679489655800e+00;
// pi/2 split so that k * kPio2A and k * kPio2B are exact for the k that occur (first 33 bits
// each), kPio2C the rest.
constexpr double kPio2A = 1.57079632673412561417e+00;
constexpr double kPio2B = 6.07710050630396597660e-11;
constexpr double kPio2C = 2.02226624879595063154e-21;
constexpr double kLn2Hi = 6.93147180369123816490e-01; // ln 2, first 32 bits
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLn2 = 6.93147180559945286227e-01;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kSqrtHalf = 7.07106781186547572737e-01;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// sin and cos of r, |r| <= pi/4: Taylor series through r^17 and r^18.
double SinKernel(double r) {
    const double z = r * r;
    double p = 1.0 / 355687428096000.0;                 // 1/17!
    p = p * z - 1.0 / 1307674368000.0;                  // 1/15!
    p = p * z + 1.0 / 6227020800.0;                     // 1/13!
    p = p * z - 1.0 / 39916800.0;                       // 1/11!
    p = p * z + 1.0 / 362880.0;                         // 1/9!
    p = p * z - 1.0 / 5040.0;                           // 1/7!
    p = p * z + 1.0 / 120.0;                            // 1/5!
    p = p * z - 1.0 / 6.0;                              // 1/3!
    return r + r * z * p;
}

double CosKernel(double r) {
    const double z = r * r;
    double p = 1.0 / 6402373705728000.0;                // 1/18!
    p = p * z - 1.0 / 20922789888000.0;                 // 1/16!
    p = p * z + 1.0 / 87178291200.0;                    // 1/14!
    p = p * z - 1.0 / 479001600.0;                      // 1/12!
    p = p * z + 1.0 / 3628800.0;                        // 1/10!
    p = p * z - 1.0 / 40320.0;                          // 1/8!
    p = p * z + 1.0 / 720.0;                            // 1/6!
    p = p * z - 1.0 / 24.0;                             // 1/4!
    p = p * z + 0.5;                                    // 1/2!
    return 1.0 - z * p;
}

// x = k * pi/2 + r with |r| <= pi/4 (about); the quadrant is k mod 4.
double Reduce(double x, int& quadrant) {
    // Past a million radians the three-part split loses bits; fold by a whole turn first
    // (exact fmod, so still the same everywhere, just less accurate for absurd angles).
    if (std::fabs(x) > 1e6) x = std::fmod(x, 4.0 * kPiO2);
    const double k = std::nearbyint(x * (2.0 / kPiD));
    quadrant = static_cast<int>(static_cast<long long>(k) & 3);
    return ((x - k * kPio2A) - k * kPio2B) - k * kPio2C;
}

void SinCos(double x, double& s, double& c) {
    int q = 0;
    const double r = Reduce(x, q);
    const double sr = SinKernel(r), cr = CosKernel(r);
    switch (q) {
    case 0: s = sr, c = cr; break;
    case 1: s = cr, c = -sr; break;
    case 2: s = -sr, c = -cr; break;
    default: s = -cr, c = sr; break;
    }
}

// atan of any double (infinities included), in double.
double AtanD(double t) {
    if (t != t) return t;
    const bool negative = t < 0;
    double a = std::fabs(t);
    const bool inverted = a > 1.0;
    if (inverted) a = 1.0 / a;
    // Two halvings, atan(a) = 2 atan(a / (1 + sqrt(1 + a^2))), bring a to at most tan(pi/16).
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    const double z = a * a;
    double p = -1.0 / 23.0;
    p = p * z + 1.0 / 21.0;
    p = p * z - 1.0 / 19.0;
    p = p * z + 1.0 / 17.0;
    p = p * z - 1.0 / 15.0;
    p = p * z + 1.0 / 13.0;
    p = p * z - 1.0 / 11.0;
    p = p * z + 1.0 / 9.0;
    p = p * z - 1.0 / 7.0;
    p = p * z + 1.0 / 5.0;
    p = p * z - 1.0 / 3.0;
    double r = 4.0 * (a + a * z * p);
    if (inverted) r = kPiO2 - r;
    return negative ? -r : r;
}

// e^x for |x| small enough that the result is a finite double.
double ExpD(double x) {
    const double k = std::nearbyint(x * kInvLn2);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo; // |r| <= 0.35
    double p = 1.0 / 6227020800.0;                  // 1/13!
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    return std::ldexp(p, static_cast<int>(k));
}

// e^x as a float, with overflow to infinity and underflow to zero.
float ExpToFloat(double x) {
    if (x != x) return kNaN;
    if (x > 89.0) return kInf;
    if (x < -104.0) return 0.0f;
    return static_cast<float>(ExpD(x));
}

// ln x for a finite positive double.
double LogD(double x) {
    int e = 0;
    double m = std::frexp(x, &e); // [0.5, 1)
    if (m < kSqrtHalf) {
        m *= 2.0;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0); // |s| <= 0.1716
    const double z = s * s;
    double p = 1.0 / 21.0;
    p = p * z + 1.0 / 19.0;
    p = p * z + 1.0 / 17.0;
    p = p * z + 1.0 / 15.0;
    p = p * z + 1.0 / 13.0;
    p = p * z + 1.0 / 11.0;
    p = p * z + 1.0 / 9.0;
    p = p * z + 1.0 / 7.0;
    p = p * z + 1.0 / 5.0;
    p = p * z + 1.0 / 3.0;
    return e * kLn2 + 2.0 * (s + s * z * p);
}

bool IsOddInteger(float y) { return y == std::floor(y) && std::fmod(y, 2.0f) != 0.0f; }

} // namespace

float Sin(float x) {
    if (!std::isfinite(x)) return kNaN;
    if (x == 0.0f) return x; // keeps the sign of zero
    double s, c;
    SinCos(x, s, c);
    return static_cast<float>(s);
}

float Cos(float x) {
    if (!std::isfinite(x)) return kNaN;
    double s, c;
    SinCos(x, s, c);
    return static_cast<float>(c);
}

float Tan(float x) {
    if (!std::isfinite(x)) return kNaN;
    if (x == 0.0f) return x;
    double s, c;
    SinCos(x, s, c);
    return static_cast<float>(s / c);
}

float Atan(float x) {
    if (x == 0.0f) return x;
    return static_cast<float>(AtanD(x));
}

float Atan2(float y, float x) {
    if (y != y || x != x) return kNaN;
    const double yPi = std::signbit(y) ? -kPiD : kPiD;
    if (y == 0.0f) return std::signbit(x) ? static_cast<float>(yPi) : y;
    if (x == 0.0f) return static_cast<float>(yPi * 0.5);
    if (std::isinf(x)) {
        if (std::isinf(y)) return static_cast<float>(std::signbit(x) ? yPi * 0.75 : yPi * 0.25);
        return std::signbit(x) ? static_cast<float>(yPi) : std::copysign(0.0f, y);
    }
    if (std::isinf(y)) return static_cast<float>(yPi * 0.5);
    const double yd = y, xd = x;
    if (x > 0.0f) return static_cast<float>(AtanD(yd / xd));
    // Left half: atan(y/x) lies in the other quadrant.
    const double a = AtanD(std::fabs(yd) / -xd);
    return static_cast<float>(std::signbit(y) ? -(kPiD - a) : kPiD - a);
}

float Asin(float x) {
    if (!(std::fabs(x) <= 1.0f)) return kNaN;
    if (x == 0.0f) return x;
    const double xd = x;
    return static_cast<float>(AtanD(xd / std::sqrt((1.0 - xd) * (1.0 + xd))));
}

float Acos(float x) {
    if (!(std::fabs(x) <= 1.0f)) return kNaN;
    const double xd = x;
    // 2 atan(sqrt((1 - x) / (1 + x))) stays precise near 1, where pi/2 - asin does not.
    return static_cast<float>(2.0 * AtanD(std::sqrt((1.0 - xd) / (1.0 + xd))));
}

float Exp(float x) { return ExpToFloat(x); }

float Exp2(float x) {
    if (x != x) return kNaN;
    if (x > 129.0f) return kInf;
    if (x < -150.0f) return 0.0f;
    const double k = std::nearbyint(static_cast<double>(x));
    const double f = static_cast<double>(x) - k; // exact, |f| <= 0.5
    return static_cast<float>(std::ldexp(ExpD(f * kLn2), static_cast<int>(k)));
}

float Log(float x) {
    if (x != x || x < 0.0f) return kNaN;
    if (x == 0.0f) return -kInf;
    if (std::isinf(x)) return x;
    if (x == 1.0f) return 0.0f;
    return static_cast<float>(LogD(x));
}

float Pow(float x, float y) {
    if (y == 0.0f || x == 1.0f) return 1.0f;
    if (x != x || y != y) return kNaN;
    if (std::isinf(y)) {
        const float ax = std::fabs(x);
        if (ax == 1.0f) return 1.0f;
        return (ax < 1.0f) == (y > 0.0f) ? 0.0f : kInf;
    }
    const bool oddY = IsOddInteger(y);
    if (x == 0.0f) {
        const float r = y > 0.0f ? 0.0f : kInf;
        return oddY ? std::copysign(r, x) : r;
    }
    if (std::isinf(x)) {
        const float r = y > 0.0f ? kInf : 0.0f;
        return (x < 0.0f && oddY) ? -r : r;
    }
    if (x < 0.0f && y != std::floor(y)) return kNaN;
    const float r = ExpToFloat(static_cast<double>(y) * LogD(std::fabs(static_cast<double>(x))));
    return (x < 0.0f && oddY) ? -r : r;
}

double Sin(double x) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return x;
    double s, c;
    SinCos(x, s, c);
    return s;
}

double Cos(double x) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    double s, c;
    SinCos(x, s, c);
    return c;
}

float Hypot(float x, float y) {
    if (std::isinf(x) || std::isinf(y)) return kInf;
    const double xd = x, yd = y; // float squares are exact in double
    return static_cast<float>(std::sqrt(xd * xd + yd * yd));
}

} // namespace platform::detmath
