// Runs one generated Caffe net through our engine and, in a child process,
// through OpenCV's DNN (tools/cvref), for side-by-side comparison.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "facemodel.h"

namespace crosscheck {

struct Blob {
    std::vector<int> dims;  // outermost first
    std::vector<float> data;
};

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::vector<float> randomInput(size_t n, unsigned seed, float lo = -1.f, float hi = 1.f);

// Loads <base>.def/.model (scrambled) from dir, runs the input, returns every
// net output by blob name. Empty map when loading failed.
std::map<std::string, Blob> runOurs(const std::filesystem::path& dir, const std::string& base,
                                    const std::vector<float>& input, bool scrambled = true);
// Runs cvref on <base>.prototxt/.caffemodel and returns the named layer outputs.
std::map<std::string, Blob> runOpenCV(const std::filesystem::path& dir, const std::string& base,
                                      const std::vector<int>& inputDims, const std::vector<float>& input,
                                      const std::vector<std::string>& layers);
// Largest |a - b| / (1 + |b|) over all elements; infinity on a size mismatch.
double relativeError(const std::vector<float>& ours, const std::vector<float>& ref);

}  // namespace crosscheck
