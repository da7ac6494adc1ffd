// Benchmark of the face engine (one thread): SGEMM GFLOP/s on convolution
// shapes beside the single-core FMA peak measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_nets.h"
#include "facemodel.h"
#include "facesdk/caffe_model_parser.h"
#include "facesdk/kernels/kernels.h"
#include "facesdk/layers/layers.h"
#include "facesdk/net.h"
#include "vexafacedet.h"

// Pins the process to one core and first times matrix products against the measured FMA peak. Then
// it writes each test net with a fixed random input to a temporary directory and runs it
// alternately in the engine and in a child process that uses OpenCV. The ratios of the median
// times feed a geometric mean and a comparison with a limit per kind of net. Last comes one timing
// of the complete face detection call. Standard output is redirected while nets load and restored
// before results are printed, so the order of the quiet calls matters across functions.
double measureFmaPeakGflops();

namespace {

// The engine's log lines go to standard output; keep them out of the figures.
int g_savedStdout = -1;
void testing_quiet_begin() {
    // Text still buffered belongs to the real output and must leave before descriptor 1 is
    // switched.
    std::fflush(stdout);
    g_savedStdout = dup(1);
    FILE* null = std::fopen("/dev/null", "w");
    if (null) {
        dup2(fileno(null), 1);
        std::fclose(null);
    }
}
// The flush sends engine text still in the buffer to /dev/null; without it that text would appear
// after the switch. benchModel and benchFaceDet end the quiet section that main began, and main
// begins a new one after each net.
void testing_quiet_end() {
    std::fflush(stdout);
    if (g_savedStdout >= 0) dup2(g_savedStdout, 1);
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; with 20 values it
// returns the 11th smallest, not the mean of the middle two.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median and best seconds of one call of f (3 warm-up calls, then 20 timed).
struct Timing {
    double median, best;
};
template <class F>
Timing timeCalls(F&& f) {
    std::vector<double> times;
    for (int r = 0; r < 23; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        if (r >= 3) times.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
    return {medianOf(times), *std::min_element(times.begin(), times.end())};
}

void benchSgemm(int level) {
    // The convolutions behind each product (3x3, pad 1, stride 1) where there is one.
    struct Shape {
        int M, N, K;
        int cin, side;   // input channels and output width = height of the convolution, 0 for none
    };
    // For the convolution shapes N is side * side and K is cin * 3 * 3: 75 * 75 = 5625 and 64 * 9
    // = 576.
    const Shape shapes[] = {{64, 5625, 576, 64, 75}, {128, 1444, 1152, 128, 38}, {1024, 1024, 1024, 0, 0}};
    void* ws = std::aligned_alloc(64, size_t(vexa::gemm_workspace_bytes()));
    // The peak is the best of several measurements: a neighbour on the core
    // only ever lowers it.
    double peak = 0;
    for (int i = 0; i < 5; ++i) peak = std::max(peak, measureFmaPeakGflops());
    std::printf("FMA peak (one core, measured, best of 5): %.1f GFLOP/s\n", peak);
    for (const Shape& s : shapes) {
        std::vector<float> A(size_t(s.M) * s.K), B(size_t(s.K) * s.N), C(size_t(s.M) * s.N);
        std::mt19937 rng(1);
        // The fixed seed gives the same matrices in every run, with values from 0 to 0.99.
        for (auto& x : A) x = float(rng() % 100) / 100.f;
        for (auto& x : B) x = float(rng() % 100) / 100.f;
        // One multiplication and one addition per inner step. The first shape needs 2 * 64 * 5625
        // * 576, about 415 million operations, so a call of 10 ms is about 41.5 GFLOP/s.
        const double flops = 2.0 * s.M * s.N * s.K;
        // The median, and the best call (as for the peak, neighbours only slow a call down).
        auto report = [&](const char* what, Timing t) {
            const double gf = flops / t.median / 1e9, best = flops / t.best / 1e9;
            std::printf("SGEMM level %d M=%d N=%d K=%d %-22s %.1f GFLOP/s (%.0f %% of peak), best %.1f (%.0f %%)\n",
                        level, s.M, s.N, s.K, what, gf, 100.0 * gf / peak, best, 100.0 * best / peak);
        };
        report("plain:", timeCalls([&] {
                   vexa::gemm(level, 1, 1, s.M, s.N, s.K, 1.f, A.data(), s.K, B.data(), s.N, 0.f, C.data(), s.N, ws);
               }));
        // As a convolution layer runs it: weights packed at load.
        const int layout = vexa::gemm_weight_layout(s.M, s.N);
        // aligned_alloc wants a size that is a multiple of the alignment, so the byte count is
        // rounded up: 100 becomes 128.
        void* packed = std::aligned_alloc(64, (vexa::gemm_packed_weight_bytes(layout, s.M, s.K) + 63) / 64 * 64);
        // Packing stays outside the timed call, so the figure covers the product alone.
        vexa::gemm_pack_weights(layout, s.M, s.K, A.data(), static_cast<float*>(packed));
        report("packed weights:", timeCalls([&] {
                   vexa::gemm_packed(level, layout, s.M, s.N, s.K, static_cast<const float*>(packed), B.data(), s.N,
                                     C.data(), s.N, ws);
               }));
        // Needs a shape with a convolution behind it and weights packed for the left side; the
        // 1024 cube has cin 0 and skips this.
        if (s.cin > 0 && layout == vexa::kGemmWeightsLeft) {
            // ... and with the image unfolded by the product's own packing.
            std::vector<float> image(size_t(s.cin) * s.side * s.side);
            for (auto& x : image) x = float(rng() % 100) / 100.f;
            // Describes a 3 x 3 unfolding with stride 1 and pad 1. It points into image, and the
            // panel source below points to it, so both must live until the timing is done.
            const vexa::Im2colGeometry g{s.cin, s.side, s.side, 3, 3, 1, 1, 1, 1, 1, 1, s.side, s.side,
                                         image.data(), false};
            report("packed weights+im2col:", timeCalls([&] {
                       vexa::gemm_packed_source(level, s.M, s.N, s.K, static_cast<const float*>(packed),
                                                vexa::GemmPanelSource{vexa::im2col_pack_panel, &g}, C.data(), s.N,
                                                ws);
                   }));
        }
        std::free(packed);
    }
    std::free(ws);
}

// The OpenCV side: a cvref child serving timed runs over two pipes.
class OpenCvChild {
public:
    // The child reads commands from its standard input and answers on its standard output. The
    // three files named after base must already be in dir, which benchModel sees to before it
    // creates the object.
    OpenCvChild(const std::string& exe, const std::filesystem::path& dir, const std::string& base) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            // The child drops its copies of the parent's pipe ends. If it kept the write end of
            // its own input, it would never see that input close.
            close(toChild[1]);
            close(fromChild[0]);
            const std::string proto = (dir / (base + ".prototxt")).string();
            const std::string model = (dir / (base + ".caffemodel")).string();
            const std::string input = (dir / (base + ".input.f32")).string();
            execl(exe.c_str(), exe.c_str(), "serve", proto.c_str(), model.c_str(), input.c_str(), nullptr);
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        out_ = fdopen(toChild[1], "w");
        in_ = fdopen(fromChild[0], "r");
    }
    // Closing out_ also flushes the quit command. Only then does waitpid block until the child has
    // gone, so that no child lingers into the timing of the next net.
    ~OpenCvChild() {
        std::fputs("quit\n", out_);
        std::fclose(out_);
        std::fclose(in_);
        waitpid(pid_, nullptr, 0);
    }
    // One forward run; its time in seconds as the child measured it.
    double run() {
        std::fputs("run\n", out_);
        // A stream on a pipe is fully buffered, so without the flush the command would stay here
        // and the read below would wait forever.
        std::fflush(out_);
        double us = -1;
        if (std::fscanf(in_, "%lf", &us) != 1) throw std::runtime_error("cvref did not answer");
        // The child answers in microseconds: 8320 becomes 0.00832 s.
        return us / 1e6;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    FILE* in_ = nullptr;
};

struct Model {
    const char* name;
    // Must equal the kind of an entry in main's goals, or the net counts only in the geometric
    // mean.
    const char* kind;   // the goal it is held to
    facemodel::NetBuilder builder;
    // Must match the input blob of the builder, since both the input file and the copy into the
    // engine are sized from it.
    std::vector<int> dims;  // N, C, H, W
};

// The layers that take the most time in one forward run of ours
// (VQ_BENCH_LAYERS=1; VQ_BENCH_LAYERS=all lists every layer), each the median
// of 20 runs, and the time by layer type.
void printLayerTimes(vexa::Net& net, bool all) {
    const auto& layers = net.Layers();
    std::vector<std::vector<double>> t(layers.size());
    // The rounds are the outer loop, so every layer runs right after its predecessor as in a real
    // forward run, not 20 times in a row on data already in its cache.
    for (int r = 0; r < 20; ++r)
        for (size_t i = 0; i < layers.size(); ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            layers[i]->Forward();
            t[i].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    std::vector<std::pair<double, size_t>> order;
    double total = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        order.emplace_back(medianOf(t[i]), i);
        total += order.back().first;
    }
    // Sorting through reverse iterators puts the slowest layer first; the index stored with each
    // time leads back to the layer.
    std::sort(order.rbegin(), order.rend());
    std::vector<std::pair<std::string, double>> byType;
    for (size_t j = 0; j < order.size(); ++j) {
        const std::string& type = layers[order[j].second]->type();
        // Types are added in the order of the sorted layers, so the summary starts with the type
        // of the slowest layer.
        auto it = std::find_if(byType.begin(), byType.end(), [&](const auto& e) { return e.first == type; });
        if (it == byType.end()) byType.emplace_back(type, order[j].first);
        else it->second += order[j].first;
    }
    for (size_t j = 0; j < order.size() && (all || j < 8); ++j) {
        const auto& l = layers[order[j].second];
        auto shapeOf = [](const vexa::TensorPtr& t) {
            if (!t || !t->desc()) return std::string("?");
            const auto* d = t->desc();
            return std::to_string(d->dims[2]) + "x" + std::to_string(d->dims[1]) + "x" + std::to_string(d->dims[0]);
        };
        const std::string in = l->InputCount() ? shapeOf(l->Input(0)) : "", out = l->OutputCount() ? shapeOf(l->Output(0)) : "";
        std::string type = l->type();
        // Convolutions also show the number of the algorithm in use after an "a", with a "t" added
        // when the im2col product runs in its tiled form.
        if (const auto* conv = dynamic_cast<const vexa::ConvLayer*>(l.get()))
            type += " a" + std::to_string(conv->algorithm()) +
                    (conv->algorithm() == vexa::kConvIm2colGemm && conv->productForm() == vexa::kConvFormTiles ? "t" : "");
        // The percentage refers to the sum of the layer medians, not to a separately timed run of
        // the whole net.
        std::printf("    %-16s %-15s %14s -> %-14s %7.3f ms %4.1f %%\n", l->name().c_str(), type.c_str(), in.c_str(),
                    out.c_str(), order[j].first * 1e3, 100.0 * order[j].first / total);
    }
    std::printf("   ");
    for (const auto& [type, sum] : byType) std::printf(" %s %.3f ms", type.c_str(), sum * 1e3);
    std::printf(" (layers %.3f ms)\n", total * 1e3);
}

// Layout: the number of dimensions, four 32-bit sizes, then the raw floats in the machine's byte
// order. A 1 x 3 x 48 x 48 input takes 4 + 16 + 27648 bytes. dims must hold four entries because
// 16 bytes are read from it.
void writeInput(const std::filesystem::path& p, const std::vector<int>& dims, const std::vector<float>& data) {
    std::ofstream f(p, std::ios::binary);
    const int32_t nd = 4;
    f.write(reinterpret_cast<const char*>(&nd), 4);
    f.write(reinterpret_cast<const char*>(dims.data()), 16);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size() * 4));
}

// Returns the engine's median time divided by OpenCV's, so below 1 means the engine is faster, or
// NAN if a file does not load. The caller must have silenced standard output.
double benchModel(const Model& m, const std::filesystem::path& dir, const std::string& cvref) {
    m.builder.write(dir, m.name);
    size_t n = 1;
    for (int d : m.dims) n *= size_t(d);
    std::vector<float> input(n);
    std::mt19937 rng(3);
    // Values run from -1 to 0.998, and the fixed seed repeats them in every run.
    for (auto& x : input) x = float(rng() % 1000) / 500.f - 1.f;
    writeInput(dir / (std::string(m.name) + ".input.f32"), m.dims, input);

    vexa::Net net(0, 0);
    if (!vexa::LoadCaffeNet((dir / (std::string(m.name) + ".def")).string(), &net, true)) return NAN;
    net.Prepare();
    if (!vexa::LoadCaffeModel((dir / (std::string(m.name) + ".model")).string(), &net, true)) return NAN;
    // Filled once, with the same values as the file the child reads, and used for every run below.
    std::copy(input.begin(), input.end(), net.Inputs()[0]->data());
    testing_quiet_end();
    OpenCvChild cv(cvref, dir, m.name);
    for (int i = 0; i < 3; ++i) {
        net.Forward();
        cv.run();
    }
    std::vector<double> ours, theirs;
    // The two sides alternate call by call, so a change in clock speed or load affects both
    // medians alike. Each side times only its own forward run, so the pipe traffic does not count.
    for (int i = 0; i < 20; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        net.Forward();
        const auto t1 = std::chrono::steady_clock::now();
        ours.push_back(std::chrono::duration<double>(t1 - t0).count());
        theirs.push_back(cv.run());
    }
    const double a = medianOf(ours), b = medianOf(theirs);
    std::printf("%-13s %-9s %4dx%-4d ours %8.3f ms  OpenCV %8.3f ms  ratio ours/OpenCV %.2f\n", m.name, m.kind,
                m.dims[3], m.dims[2], a * 1e3, b * 1e3, a / b);
    // A value starting with 1 lists the eight slowest layers; exactly "all" lists every one.
    if (const char* e = std::getenv("VQ_BENCH_LAYERS"); e && (*e == '1' || std::strcmp(e, "all") == 0))
        printLayerTimes(net, std::strcmp(e, "all") == 0);
    std::fflush(stdout);
    return a / b;
}

// One VexaFaceDetProc call on a 640 x 480 bitmap with the stand-in models.
void benchFaceDet(const std::filesystem::path& dir) {
    const auto models = dir / "faceDet";
    facemodel::writeFaceDetModels(models);
    void* h = nullptr;
    if (VexaFaceDetInit(&h, (models.string() + "/").c_str(), 1) != 0) {
        std::printf("VexaFaceDetInit failed\n");
        return;
    }
    const int w = 640, hgt = 480;
    const size_t row = size_t(w) * 3;
    // 54 bytes are the 14-byte file header plus the 40-byte info header. A row of 640 * 3 = 1920
    // bytes is already a multiple of four, so BMP needs no row padding.
    std::vector<uint8_t> bmp(54 + row * hgt, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        // BMP numbers are little-endian: 640 is stored as the bytes 128, 2, 0, 0.
        for (int i = 0; i < 4; ++i) bmp[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, hgt);
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, uint32_t(row * hgt));
    // A positive height means rows are stored bottom-up, so the top picture row is the last one in
    // memory. This paints the upper left quarter white and leaves the rest black.
    for (int y = 0; y < hgt / 2; ++y) std::memset(&bmp[54 + size_t(hgt - 1 - y) * row], 255, row / 2);
    FaceDetResult r{};
    std::vector<double> times;
    for (int i = 0; i < 23; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        VexaFaceDetProc(h, bmp.data(), int32_t(bmp.size()), &r);
        const auto t1 = std::chrono::steady_clock::now();
        if (i >= 3) times.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
    // Released while output is still silenced, so anything the library logs on the way out stays
    // hidden too.
    VexaFaceDetUninit(h);
    testing_quiet_end();
    std::printf("VexaFaceDetProc 640x480 (stand-in models): %.3f ms, face count %d\n", medianOf(times) * 1e3, r.count);
}

}  // namespace

int main() {
    // Ours and the OpenCV child (which inherits this) take turns on one core,
    // so that both see the same core, clock and neighbours.
    const int cpu = sched_getcpu();
    // Without a known cpu number the run goes on unpinned.
    if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        if (sched_setaffinity(0, sizeof(set), &set) == 0) std::printf("pinned to cpu %d\n", cpu);
    }
    const int level = vexa::ProbeProcessorLevel();
    std::printf("processor level %d\n", level);
    benchSgemm(level);

    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    const std::string cvref = exe + "/../program/cvref";
    if (!std::filesystem::exists(cvref)) {
        // Returns here, so the face detection timing at the end does not run either.
        std::printf("cvref not found beside the build; skipping the OpenCV comparison\n");
        return 0;
    }
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char tmpl[] = "/tmp/vqfacebench.XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    // The builders take width before height where they take both, while the dimensions list height
    // first.
    const Model models[] = {
        {"detector", "ssd", facemodel::detectorNet(320, 240), {1, 3, 240, 320}},
        {"detector640", "ssd", facemodel::detectorNet(640, 480), {1, 3, 480, 640}},
        {"ssd300", "ssd", facebench::ssdNet(300), {1, 3, 300, 300}},
        {"landmark", "landmark", facemodel::landmarkNet(), {1, 3, 48, 48}},
        {"output48", "landmark", facebench::outputNet(), {1, 3, 48, 48}},
        {"refine24", "landmark", facebench::refineNet(), {1, 3, 24, 24}},
        {"proposal640", "ssd", facebench::proposalNet(640, 480), {1, 3, 480, 640}},
        {"feature", "residual", facemodel::featureNet(), {1, 3, 64, 64}},
        {"residual112", "residual", facebench::residualNet(112, 64, 4), {1, 3, 112, 112}},
        {"residual96", "residual", facebench::residualNet(96, 32, 3), {1, 3, 96, 96}},
        {"mobile112", "residual", facebench::mobileNet(112), {1, 3, 112, 112}},
    };
    // Goals for ours/OpenCV by kind of net (fully convolutional proposal
    // stages are held to the detector goal).
    struct Goal {
        const char* kind;
        // Largest accepted ratio: 0.40 means the engine may take at most 40 % of OpenCV's time.
        double limit;
    };
    const Goal goals[] = {{"residual", 0.40}, {"landmark", 0.60}, {"ssd", 0.60}};
    double logSum = 0;
    std::vector<std::pair<const Model*, double>> ratios;
    testing_quiet_begin();
    // VQ_BENCH_NETS=name,name runs only those nets.
    const char* only = std::getenv("VQ_BENCH_NETS");
    for (const Model& m : models) {
        // Commas around both the list and the name make only whole names match: "detector" is not
        // selected by "detector640".
        if (only && *only && ("," + std::string(only) + ",").find("," + std::string(m.name) + ",") == std::string::npos)
            continue;
        const double r = benchModel(m, dir, cvref);
        testing_quiet_begin();
        ratios.emplace_back(&m, r);
        // Averaging logarithms gives the geometric mean, in which ratios of 0.5 and 2 balance out
        // to 1; the plain mean would be 1.25.
        logSum += std::log(r);
    }
    testing_quiet_end();
    std::printf("geometric mean ratio %.2f\n", std::exp(logSum / double(ratios.size())));
    for (const Goal& g : goals) {
        double worst = 0;
        const char* worstName = "";
        for (const auto& [m, r] : ratios)
            if (std::strcmp(m->kind, g.kind) == 0 && r > worst) {
                worst = r;
                worstName = m->name;
            }
        if (!*worstName) continue;   // no net of this kind ran
        std::printf("goal %-9s ours/OpenCV <= %.2f: worst %.2f (%s) %s\n", g.kind, g.limit, worst, worstName,
                    worst <= g.limit ? "met" : "NOT met");
    }
    std::fflush(stdout);
    // benchFaceDet restores the output itself before it prints its result.
    testing_quiet_begin();
    benchFaceDet(dir);
    std::filesystem::remove_all(dir);
    return 0;
}
