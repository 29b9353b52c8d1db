#include "scale_block.hpp"

namespace corvanth {

// Loops of the two logarithmic scales are built for AVX2 and AVX-512 as
// well as the baseline; all of them compute the same bits (no fused
// multiply-add is ever formed, see log10.hpp). The clone resolver runs while
// the program loads, before ThreadSanitizer's runtime is ready, so the
// sanitizer build keeps the one default version.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define CORVANTH_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define CORVANTH_VECTOR_CLONES
#endif

namespace {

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
            for (std::size_t i = 0; i < n; ++i) out[i] = scale_symlog(in[i], f.threshold);
            return;
        case ScaleFn::Kind::Linear: break;
    }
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
    for (std::size_t i = 0; i < n; ++i) out[i] = b + a * in[i];
}

}  // namespace corvanth
