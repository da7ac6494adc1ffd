// Runs a libFuzzer entry point without libFuzzer: every file given on the
// command line (a corpus), then a bounded number of pseudo-random inputs and
// byte mutations of the corpus. Used as a CTest smoke run of each fuzz target;
// the real fuzzing build links libFuzzer instead (VQ_FUZZ=ON with clang).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    std::vector<std::vector<std::uint8_t>> corpus;
    long runs = 20000;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("-runs=", 0) == 0) { runs = std::atol(a.c_str() + 6); continue; }
        std::ifstream in(a, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (auto& c : corpus) LLVMFuzzerTestOneInput(c.data(), c.size());
    std::mt19937_64 rng(12345);
    std::vector<std::uint8_t> buf;
    for (long r = 0; r < runs; ++r) {
        if (!corpus.empty() && (r & 1)) {
            buf = corpus[rng() % corpus.size()];
            int flips = 1 + static_cast<int>(rng() % 8);
            for (int f = 0; f < flips && !buf.empty(); ++f) {
                std::size_t at = rng() % buf.size();
                switch (rng() % 4) {
                case 0: buf[at] = static_cast<std::uint8_t>(rng()); break;
                case 1: buf.erase(buf.begin() + static_cast<long>(at)); break;
                case 2: buf.insert(buf.begin() + static_cast<long>(at), static_cast<std::uint8_t>(rng())); break;
                default: buf.resize(at); break;
                }
            }
        } else {
            buf.resize(rng() % 4096);
            for (auto& b : buf) b = static_cast<std::uint8_t>(rng());
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
    }
    std::printf("fuzz smoke: %zu corpus inputs, %ld generated inputs\n", corpus.size(), runs);
    return 0;
}
