// Single-core FMA peak: independent fused multiply-add chains (built with -mavx -mfma).
#include <immintrin.h>

#include <chrono>

// Runs twelve multiply-add chains side by side, each waiting only on its own last result, and
// turns the elapsed time into billions of operations per second.
double measureFmaPeakGflops() {
    constexpr int kChains = 12;
    __m256 acc[kChains];
    #pragma GCC unroll 16
    for (int i = 0; i < kChains; ++i) acc[i] = _mm256_set1_ps(float(i) * 0.001f);
    // Values drift towards b / (1 - a), about 0.1, so they stay bounded.
    const __m256 a = _mm256_set1_ps(0.999999f), b = _mm256_set1_ps(1e-7f);
    const long iters = 20'000'000;
    const auto t0 = std::chrono::steady_clock::now();
    for (long n = 0; n < iters; ++n)
        #pragma GCC unroll 16
        for (int i = 0; i < kChains; ++i) acc[i] = _mm256_fmadd_ps(acc[i], a, b);
    const auto t1 = std::chrono::steady_clock::now();
    __m256 s = acc[0];
    for (int i = 1; i < kChains; ++i) s = _mm256_add_ps(s, acc[i]);
    // The volatile store keeps the results in use, so the loop cannot be optimised away.
    volatile float sink = _mm256_cvtss_f32(s);
    (void)sink;
    const double sec = std::chrono::duration<double>(t1 - t0).count();
    // 16 is 8 floats times 2 operations.
    return double(iters) * kChains * 16.0 / sec / 1e9;
}
