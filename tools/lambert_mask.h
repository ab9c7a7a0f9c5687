#pragma once
#include <string>

// The "lambert" mask of the radiosity calculator: a square RGBA image, black, whose alpha grows
// from 0 in the middle towards the edges as 1 - cos of the angle a pixel's ray makes with the
// middle of a 120-degree view. Drawn over every sample view with source-alpha blending, it
// weighs what a surface sees by the cosine of the direction, as a matt surface does. Written
// as dir + "lambert.png" (`dir` ends with '/'); false, after one line on standard error, when it
// cannot be written. Two runs write byte-identical files.
bool WriteLambertMask(const std::string& dir);
