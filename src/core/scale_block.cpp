/*
 * Applies a ScaleFn to a block of doubles, dispatching on the kind once per block and then running
 * one loop over all n values. Log and logit go to the helper loops above, which carry vector
 * clones; symlog and linear loops run inline in the switch. scale_block leaves linear values
 * unchanged, while scale_affine_block follows the scale with b + a * value.
 */
#include "scale_block.hpp"

#include "vector_clones.hpp"

namespace corvanth {

namespace {

// The loops of the two logarithmic scales are where the time goes and get
// vector clones; the others are a multiply and an add, or a library
// logarithm (symlog).
CORVANTH_VECTOR_CLONES
void log_affine(double a, double b, const double* in, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = b + a * scale_log(in[i]);
}

CORVANTH_VECTOR_CLONES
void logit_affine(double a, double b, const double* in, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = b + a * scale_logit(in[i]);
}

CORVANTH_VECTOR_CLONES
void log_only(const double* in, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = scale_log(in[i]);
}

CORVANTH_VECTOR_CLONES
void logit_only(const double* in, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = scale_logit(in[i]);
}

}  // namespace

void scale_block(const ScaleFn& f, const double* in, double* out, std::size_t n) {
    switch (f.kind) {
        case ScaleFn::Kind::Log: return log_only(in, out, n);
        case ScaleFn::Kind::Logit: return logit_only(in, out, n);
        case ScaleFn::Kind::SymLog:
            // Symlog reads the scale's threshold for every value, with no vector-clone helper.
            for (std::size_t i = 0; i < n; ++i) out[i] = scale_symlog(in[i], f.threshold);
            return;
        case ScaleFn::Kind::Linear: break;
    }
    // Linear is the identity, so when in and out are the same array the values already stand and
    // nothing is written.
    if (in != out)
        for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
}

void scale_affine_block(const ScaleFn& f, double a, double b, const double* in, double* out,
                        std::size_t n) {
    switch (f.kind) {
        case ScaleFn::Kind::Log: return log_affine(a, b, in, out, n);
        case ScaleFn::Kind::Logit: return logit_affine(a, b, in, out, n);
        case ScaleFn::Kind::SymLog:
            for (std::size_t i = 0; i < n; ++i) out[i] = b + a * scale_symlog(in[i], f.threshold);
            return;
        case ScaleFn::Kind::Linear: break;
    }
    // Linear: the scaled value is the input itself, so only the multiply and the add remain, in
    // the same order as the other kinds.
    for (std::size_t i = 0; i < n; ++i) out[i] = b + a * in[i];
}

}  // namespace corvanth
