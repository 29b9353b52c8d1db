// CORVANTH_VECTOR_CLONES marks a function whose loops are worth building for
// AVX-512 and AVX2 as well as the baseline; the program picks the clone for
// the processor it runs on. Every clone computes the same bits: the core
// library never fuses a multiply and an add (-ffp-contract=off).
#pragma once

// The clone resolver runs while the program loads, before ThreadSanitizer's
// runtime is ready, so the sanitizer build keeps the one default version.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define CORVANTH_VECTOR_CLONES \
    __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define CORVANTH_VECTOR_CLONES
#endif
