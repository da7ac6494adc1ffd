// Benchmark of the face engine (one thread): SGEMM GFLOP/s on convolution
// shapes beside the single-core FMA peak measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "facesdk/kernels/kernels.h"

double measureFmaPeakGflops();

namespace {

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void benchSgemm(int level) {
    struct Shape {
        int M, N, K;
    };
    const Shape shapes[] = {{64, 5625, 576}, {128, 1444, 1152}, {1024, 1024, 1024}};
    void* ws = std::aligned_alloc(64, size_t(vexa::gemm_workspace_bytes()));
    const double peak = measureFmaPeakGflops();
    std::printf("FMA peak (one core, measured): %.1f GFLOP/s\n", peak);
    for (const Shape& s : shapes) {
        std::vector<float> A(size_t(s.M) * s.K), B(size_t(s.K) * s.N), C(size_t(s.M) * s.N);
        std::mt19937 rng(1);
        for (auto& x : A) x = float(rng() % 100) / 100.f;
        for (auto& x : B) x = float(rng() % 100) / 100.f;
        std::vector<double> times;
        for (int r = 0; r < 23; ++r) {
            const auto t0 = std::chrono::steady_clock::now();
            vexa::gemm(level, 1, 1, s.M, s.N, s.K, 1.f, A.data(), s.K, B.data(), s.N, 0.f, C.data(), s.N, ws);
            const auto t1 = std::chrono::steady_clock::now();
            if (r >= 3) times.push_back(std::chrono::duration<double>(t1 - t0).count());
        }
        const double gf = 2.0 * s.M * s.N * s.K / medianOf(times) / 1e9;
        std::printf("SGEMM level %d M=%d N=%d K=%d: %.1f GFLOP/s (%.0f %% of peak)\n", level, s.M, s.N, s.K, gf,
                    100.0 * gf / peak);
    }
    std::free(ws);
}

}  // namespace

int main() {
    const int level = vexa::ProbeProcessorLevel();
    std::printf("processor level %d\n", level);
    benchSgemm(level);
    return 0;
}
