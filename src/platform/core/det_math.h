#pragma once
// Trigonometry, exponentials and logarithms that give the same bits on every processor.
//
// The C library's sinf, atan2f, expf... are allowed to differ in the last bit from one
// processor (or one library build) to the next, and they do: x86-64 and ARM64 take different
// paths. A recorded run replayed on the other processor then parts as soon as one character
// turns. These are computed with + - * / and sqrt only (which IEEE 754 fixes exactly), in
// double precision, then rounded once to float: within about half a unit in the last place of
// the true value, and identical wherever they run, as long as the build does not fuse
// multiply-adds (the project builds with -ffp-contract=off).
//
// Game and engine code whose results feed the simulation uses these in place of <cmath>'s;
// sqrt, fabs, floor, fmod and the like are exact in IEEE arithmetic and stay std::.
namespace platform::detmath {

float Sin(float x);
float Cos(float x);
float Tan(float x);
float Asin(float x);   // [-pi/2, pi/2]; NaN outside [-1, 1]
float Acos(float x);   // [0, pi]; NaN outside [-1, 1]
float Atan(float x);
float Atan2(float y, float x); // as std::atan2, signed zeros and infinities included
float Exp(float x);
float Exp2(float x);
float Log(float x);    // -inf at 0, NaN below
float Pow(float x, float y);
float Hypot(float x, float y);

// Double arguments (a phase from the game clock's seconds), double results of the same kind.
double Sin(double x);
double Cos(double x);

} // namespace platform::detmath
