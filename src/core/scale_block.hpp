// Axis scales applied to a block of values at a time: the loops over
// millions of data values compile to vector code (the logarithm included),
// with one dispatch on the scale's kind per block instead of per value.
#pragma once

#include <cstddef>

#include "scale.hpp"

namespace corvanth {

// out[i] = f(in[i]) for i < n; in and out may be the same array. Every
// result is bit for bit what f(in[i]) gives.
void scale_block(const ScaleFn& f, const double* in, double* out, std::size_t n);

// out[i] = b + a * f(in[i]) for i < n: the data-to-device step, a multiply
// then an add, never fused. in and out may be the same array.
void scale_affine_block(const ScaleFn& f, double a, double b, const double* in, double* out,
                        std::size_t n);

}  // namespace corvanth
