// Cross-check helpers: our engine in process, OpenCV through the cvref program.
#include "crosscheck.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>

#include "facesdk/caffe_model_parser.h"
#include "facesdk/net.h"
#include "testing/testkit.h"

namespace crosscheck {

// Runs the same network through the engine in process and through a child program, and measures
// how far the outputs differ. Both runners return blobs keyed by name, and an empty map means that
// the run failed. Tensors travel to and from the child as small binary files in the caller's
// folder, which a TempDir can provide and delete afterwards.
TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "vqfacesdk.XXXXXX").string();
    // mkdtemp replaces the X characters in place, so templ holds the real path after the call.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// A fixed seed repeats the same values, so a failing comparison can be run again.
std::vector<float> randomInput(size_t n, unsigned seed, float lo, float hi) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
    return v;
}

std::map<std::string, Blob> runOurs(const std::filesystem::path& dir, const std::string& base,
                                    const std::vector<float>& input, bool scrambled) {
    vexa::Net net(0, 0);
    const std::string def = (dir / (base + (scrambled ? ".def" : ".def.plain"))).string();
    const std::string model = (dir / (base + (scrambled ? ".model" : ".caffemodel"))).string();
    if (!vexa::LoadCaffeNet(def, &net, scrambled)) return {};
    // The order matters: the definition builds the net, Prepare follows, and only then are weights
    // loaded and inputs looked up.
    net.Prepare();
    if (!vexa::LoadCaffeModel(model, &net, scrambled)) return {};
    auto inputs = net.Inputs();
    if (inputs.empty() || !inputs[0] || size_t(inputs[0]->count()) != input.size()) return {};
    std::copy(input.begin(), input.end(), inputs[0]->data());
    net.Forward();
    std::map<std::string, Blob> out;
    for (const auto& t : net.Outputs()) {
        Blob b;
        const auto* d = t->desc();
        // Descriptors list dims innermost first, so the loop reverses them to batch, channels,
        // height, width. Unused dims are 1, which means that each blob has four entries.
        for (int k = 3; k >= 0; --k) b.dims.push_back(d->dims[k]);
        // Copied because the tensors belong to net, which is destroyed on return.
        b.data.assign(t->data(), t->data() + d->count);
        out[t->name()] = std::move(b);
    }
    return out;
}

namespace {

// Layout: a 32-bit rank, the dims, then the raw floats, all in the machine's byte order.
// readTensor expects the same.
void writeTensor(const std::filesystem::path& p, const std::vector<int>& dims, const std::vector<float>& data) {
    std::ofstream f(p, std::ios::binary);
    const int32_t nd = int32_t(dims.size());
    f.write(reinterpret_cast<const char*>(&nd), 4);
    f.write(reinterpret_cast<const char*>(dims.data()), std::streamsize(4 * dims.size()));
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(4 * data.size()));
}

bool readTensor(const std::filesystem::path& p, Blob* b) {
    std::ifstream f(p, std::ios::binary);
    int32_t nd = 0;
    f.read(reinterpret_cast<char*>(&nd), 4);
    // A rank outside 1 to 8 is taken as a damaged file before anything is sized from it.
    if (!f || nd < 1 || nd > 8) return false;
    b->dims.resize(size_t(nd));
    f.read(reinterpret_cast<char*>(b->dims.data()), std::streamsize(4 * nd));
    size_t n = 1;
    for (int d : b->dims) n *= size_t(d);
    b->data.resize(n);
    f.read(reinterpret_cast<char*>(b->data.data()), std::streamsize(4 * n));
    return bool(f);
}

}  // namespace

std::map<std::string, Blob> runOpenCV(const std::filesystem::path& dir, const std::string& base,
                                      const std::vector<int>& inputDims, const std::vector<float>& input,
                                      const std::vector<std::string>& layers) {
    const auto inPath = dir / (base + ".input.f32");
    writeTensor(inPath, inputDims, input);
    const auto outDir = dir / (base + ".cv");
    std::filesystem::create_directories(outDir);
    const std::string exe = (testkit::buildProgramFolder() / "cvref").string();
    std::vector<std::string> args = {exe, "run", (dir / (base + ".prototxt")).string(),
                                     (dir / (base + ".caffemodel")).string(), inPath.string(), outDir.string()};
    args.insert(args.end(), layers.begin(), layers.end());
    // argv points into the strings of args, so args must not change from here until execv. The
    // closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(exe.c_str(), argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and stream buffers inherited
        // from the parent, and 127 makes the parent return an empty map.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::map<std::string, Blob> out;
    for (const auto& l : layers) {
        Blob b;
        // A layer whose file is missing or cut short is left out of the map, so callers should
        // check for each name.
        if (readTensor(outDir / (l + ".f32"), &b)) out[l] = std::move(b);
    }
    return out;
}

double relativeError(const std::vector<float>& ours, const std::vector<float>& ref) {
    if (ours.size() != ref.size()) return std::numeric_limits<double>::infinity();
    double worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        // Adding 1 keeps the divisor away from zero: near a reference of 0 this is the absolute
        // error, and 2.1 against 2 gives 0.1 / 3, about 0.033.
        const double e = std::fabs(double(ours[i]) - ref[i]) / (1.0 + std::fabs(double(ref[i])));
        // std::max would drop a NaN here and hide it, so it counts as an infinite error.
        if (std::isnan(e)) return std::numeric_limits<double>::infinity();
        worst = std::max(worst, e);
    }
    return worst;
}

}  // namespace crosscheck
