// Writes small Caffe nets of our own: the definition and the weights as
// binary NetParameter (plain and scrambled, blobs with shapes) and the same
// net as a text prototxt that OpenCV's Caffe importer reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "facesdk/caffe.pb.h"

namespace facemodel {

class NetBuilder {
public:
    explicit NetBuilder(std::string name, uint32_t seed = 1) : name_(std::move(name)), rng_(seed) {}

    // Declares an input blob (Caffe order: batch, channels, height, width).
    void input(const std::string& name, int n, int c, int h, int w);
    caffe::LayerParameter& layer(const std::string& type, const std::string& name,
                                 const std::vector<std::string>& bottoms, const std::vector<std::string>& tops);
    // Appends a weight blob with uniform values in [-scale, scale].
    void randomBlob(caffe::LayerParameter& l, const std::vector<int64_t>& shape, float scale);
    void blob(caffe::LayerParameter& l, const std::vector<int64_t>& shape, const std::vector<float>& data);

    // Common layers with random weights (scale 1/sqrt(fan-in)); return the top name.
    std::string conv(const std::string& name, const std::string& bottom, int cin, int cout, int k, int stride,
                     int pad, bool bias = true);
    std::string relu(const std::string& name, const std::string& blob);  // in place
    std::string prelu(const std::string& name, const std::string& blob, int channels);
    std::string maxPool(const std::string& name, const std::string& bottom, int k, int stride, int pad = 0);
    std::string innerProduct(const std::string& name, const std::string& bottom, int k, int m);

    caffe::NetParameter definition() const;  // layers without blobs
    caffe::NetParameter weights() const;     // layer name, type and blobs only
    std::string prototxt() const;

    // Writes <base>.def and <base>.model (scrambled), <base>.def.plain and
    // <base>.caffemodel (plain) and <base>.prototxt into dir.
    void write(const std::filesystem::path& dir, const std::string& base) const;

    // Writes the scrambled definition and weights under the given file names.
    void writePair(const std::filesystem::path& dir, const std::string& netFile, const std::string& modelFile) const;
    const std::string& name() const { return name_; }
    caffe::NetParameter& net() { return net_; }
    std::mt19937& rng() { return rng_; }

private:
    std::string name_;
    std::mt19937 rng_;
    caffe::NetParameter net_;
};

std::string serialize(const caffe::NetParameter& p, bool scrambled);

// Nets shaped like the face models.
NetBuilder detectorNet(int width, int height, uint32_t seed = 7);
// The detector with prior boxes on both heads and an SSD detection output
// ("detection_out"); location weights are scaled by locScale.
NetBuilder ssdDetectorNet(int width, int height, float locScale = 1.f, uint32_t seed = 7);
NetBuilder landmarkNet(uint32_t seed = 11);
NetBuilder featureNet(uint32_t seed = 13);

// Stand-ins for trained face models, with known behaviour:
// a detector on a 32 x 32 input whose face confidence follows the mean
// brightness of each image quadrant (a white quadrant is a face, its box the
// quadrant), and an aligner on 16 x 16 that gives fixed landmarks, the pose
// (poseA, poseB - 6, poseC) and the alignment score given.
NetBuilder brightnessDetectorNet();
NetBuilder fixedAlignerNet(float score, float poseA = 10.f, float poseB = 14.f, float poseC = -5.f);
// VexaFDN.bin, VexaFDM.bin, VexaFAN.bin and VexaFAM.bin into dir.
void writeFaceDetModels(const std::filesystem::path& dir, float alignScore = 0.9f);

}  // namespace facemodel
