// Caffe model loader: descrambling, protobuf-lite parsing, split insertion,
// net building and weight loading.
#include "facesdk/caffe_model_parser.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <climits>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "facesdk/caffe.pb.h"
#include "facesdk/layers/layers.h"

namespace vexa {
namespace {

// Turns a Caffe network, stored as a binary NetParameter message, into a Net and fills in its
// weights. LoadCaffeNet reads the definition, has InsertSplits add a Split layer for blobs with
// more than one use, then adds the inputs and layers to the Net. LoadCaffeModel must follow on the
// same Net, since it asks the Net for its layer names and weight count and picks the values from
// the file by name. Both read through ReadCaffeFile and return false on failure, with a message
// logged under kSource.
constexpr const char* kSource = "caffe_model_parser";

// Output byte i of a 16-byte block is input byte kPerm[i] minus kBlockSub[i];
// a tail pair swaps its bytes and subtracts kPairSub.
constexpr uint8_t kPerm[16] = {5, 12, 2, 9, 0, 14, 7, 3, 11, 1, 15, 6, 10, 4, 13, 8};
constexpr uint8_t kBlockSub[16] = {0x3a, 0x91, 0x07, 0xc4, 0x5e, 0x22, 0xb8, 0x6d,
                                   0x13, 0xf0, 0x49, 0x8c, 0x27, 0xd5, 0x6a, 0x0b};
constexpr uint8_t kPairSub[2] = {0x5c, 0xa3};

}  // namespace

// Works in place, block by block; each block is copied first because the permutation would
// otherwise read bytes already overwritten. A single byte left at the end stays as it is: of 37
// bytes, 32 go as blocks, 4 as two pairs and the last is untouched.
void Descramble(std::string& bytes) {
    auto* b = reinterpret_cast<uint8_t*>(bytes.data());
    const size_t n = bytes.size(), blocks = n / 16;
    for (size_t k = 0; k < blocks; ++k) {
        uint8_t in[16];
        std::copy(b + 16 * k, b + 16 * k + 16, in);
        for (int i = 0; i < 16; ++i) b[16 * k + i] = uint8_t(in[kPerm[i]] - kBlockSub[i]);
    }
    for (size_t i = blocks * 16; i + 1 < n; i += 2) {
        const uint8_t first = b[i], second = b[i + 1];
        b[i] = uint8_t(second - kPairSub[0]);
        b[i + 1] = uint8_t(first - kPairSub[1]);
    }
}

// Exact inverse of Descramble: where that reads from kPerm[i] and subtracts, this adds and writes
// to kPerm[i], modulo 256. The two must be changed together.
void Scramble(std::string& bytes) {
    auto* b = reinterpret_cast<uint8_t*>(bytes.data());
    const size_t n = bytes.size(), blocks = n / 16;
    for (size_t k = 0; k < blocks; ++k) {
        uint8_t out[16];
        for (int i = 0; i < 16; ++i) out[kPerm[i]] = uint8_t(b[16 * k + i] + kBlockSub[i]);
        std::copy(out, out + 16, b + 16 * k);
    }
    for (size_t i = blocks * 16; i + 1 < n; i += 2) {
        const uint8_t first = b[i], second = b[i + 1];
        // The offsets cross over with the swap: Descramble takes kPairSub[0] off the second byte
        // to get the first, so here the first plain byte gets it and goes second.
        b[i] = uint8_t(second + kPairSub[1]);
        b[i + 1] = uint8_t(first + kPairSub[0]);
    }
}

// Descrambles inside the caller's string, so bytes is changed, and a second call with descramble
// set would not start from the same input.
bool ParseCaffeBuffer(std::string& bytes, bool descramble, caffe::NetParameter* out) {
    if (bytes.size() > size_t(INT_MAX)) return false;
    if (descramble) Descramble(bytes);
    google::protobuf::io::ArrayInputStream stream(bytes.data(), int(bytes.size()));
    google::protobuf::io::CodedInputStream coded(&stream);
    coded.SetTotalBytesLimit(INT_MAX);
    return out->ParseFromCodedStream(&coded);
}

bool ReadCaffeFile(const std::string& path, caffe::NetParameter* out, bool descramble, CaffeFileKind kind) {
    const bool def = kind == CaffeFileKind::Definition;
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        VQ_ERROR(kSource, def ? "Open caffe prototxt file failed" : "Open caffe model file failed");
        return false;
    }
    f.seekg(0, std::ios::end);
    const std::streamoff len = f.tellg();
    f.seekg(0, std::ios::beg);
    std::string bytes;
    bool ok = len >= 0 && len <= INT_MAX;
    if (ok) {
        bytes.resize(size_t(len));
        ok = bool(f.read(bytes.data(), len)) || len == 0;
    }
    f.close();
    if (ok) ok = ParseCaffeBuffer(bytes, descramble, out);
    if (!ok) VQ_ERROR(kSource, def ? "Parse caffe prototxt file failed" : "Parse caffe model file failed");
    return ok;
}

namespace {

// Blob data of layer input at index 0 gives data_input_0_split; splitBlobName then adds the number
// of the copy, as in data_input_0_split_1.
std::string splitLayerName(const std::string& layer, const std::string& blob, int index) {
    return blob + "_" + layer + "_" + std::to_string(index) + "_split";
}

std::string splitBlobName(const std::string& layer, const std::string& blob, int index, int splitIndex) {
    return splitLayerName(layer, blob, index) + "_" + std::to_string(splitIndex);
}

void addSplitLayer(const std::string& layer, const std::string& blob, int index, int count, float lossWeight,
                   caffe::LayerParameter* split) {
    split->Clear();
    split->add_bottom(blob);
    split->set_name(splitLayerName(layer, blob, index));
    split->set_type("Split");
    for (int m = 0; m < count; ++m) {
        split->add_top(splitBlobName(layer, blob, index, m));
        // The whole loss weight goes to the first copy and 0 to the rest, so the loss counts once.
        if (lossWeight != 0.f) split->add_loss_weight(m == 0 ? lossWeight : 0.f);
    }
}

}  // namespace

// Gives each use of a shared blob its own copy. The first pass links each bottom to the top or
// input that produced it and counts the uses; the later ones write the layers with renamed bottoms
// and a Split after each producer used more than once. If conv1 is made by layer conv1 and read
// twice, the readers get conv1_conv1_0_split_0 and conv1_conv1_0_split_1. in and out must be
// different messages, since out loses its layers before those of in are read.
void InsertSplits(const caffe::NetParameter& in, caffe::NetParameter* out) {
    using Idx = std::pair<int, int>;
    out->CopyFrom(in);
    out->clear_layer();
    // Holds the latest producer of a name, so when a layer writes its result under its bottom's
    // name, later readers link to that layer.
    std::map<std::string, Idx> lastTop;
    std::map<Idx, Idx> bottomSource;
    std::map<Idx, int> useCount;
    std::map<Idx, float> lossWeight;
    std::map<Idx, int> splitIndex;
    std::map<int, std::string> layerName;
    // Net inputs act as the tops of a layer numbered -1.
    layerName[-1] = "input";
    for (int i = 0; i < in.input_size(); ++i) lastTop[in.input(i)] = {-1, i};
    for (int i = 0; i < in.layer_size(); ++i) {
        const caffe::LayerParameter& l = in.layer(i);
        layerName[i] = l.name();
        for (int j = 0; j < l.bottom_size(); ++j) {
            auto it = lastTop.find(l.bottom(j));
            if (it == lastTop.end()) {
                // Not counted: the net reports the name when it connects the layer.
                VQ_ERROR(kSource, "Unknown bottom blob " + l.bottom(j) + ", layer " + l.name());
                continue;
            }
            bottomSource[{i, j}] = it->second;
            ++useCount[it->second];
        }
        // Entered after the bottoms are resolved; otherwise a layer with equal bottom and top
        // names would be linked to itself.
        for (int j = 0; j < l.top_size(); ++j) lastTop[l.top(j)] = {i, j};
        const int n = std::min(l.loss_weight_size(), l.top_size());
        for (int j = 0; j < n; ++j) {
            lossWeight[{i, j}] = l.loss_weight(j);
            // A nonzero loss weight is a use of its own: with one reader the count is 2 and a
            // Split is made.
            if (l.loss_weight(j) != 0.f) ++useCount[{i, j}];
        }
    }
    for (int i = 0; i < in.input_size(); ++i) {
        const auto it = useCount.find({-1, i});
        if (it != useCount.end() && it->second > 1)
            addSplitLayer("input", in.input(i), i, it->second, 0.f, out->add_layer());
    }
    for (int i = 0; i < in.layer_size(); ++i) {
        caffe::LayerParameter* copy = out->add_layer();
        copy->CopyFrom(in.layer(i));
        for (int j = 0; j < copy->bottom_size(); ++j) {
            const auto src = bottomSource.find({i, j});
            if (src == bottomSource.end()) continue;
            // The counter grows with each reader, in layer order, so no two readers share a copy.
            if (useCount[src->second] > 1)
                copy->set_bottom(j, splitBlobName(layerName[src->second.first], copy->bottom(j), src->second.second,
                                                  splitIndex[src->second]++));
        }
        for (int j = 0; j < copy->top_size(); ++j) {
            const Idx top{i, j};
            const auto uc = useCount.find(top);
            if (uc == useCount.end() || uc->second <= 1) continue;
            const float w = lossWeight.count(top) ? lossWeight[top] : 0.f;
            addSplitLayer(copy->name(), copy->top(j), j, uc->second, w, out->add_layer());
            if (w != 0.f) {
                copy->clear_loss_weight();
                // Copy 0 carries the loss, so the readers start at copy 1.
                ++splitIndex[top];
            }
        }
    }
}

bool BuildNetFromCaffe(const caffe::NetParameter& param, Net* net) {
    caffe::NetParameter split;
    InsertSplits(param, &split);
    if (split.input_size() == 0 || split.input_dim_size() == 0 || split.input_dim_size() % 4 != 0 ||
        split.input_dim_size() < 4 * split.input_size()) {
        VQ_ERROR(kSource, "Net input is less than 1 or input dim is not a multiple of 4");
        return false;
    }
    // The dims come as batch, channels, height, width and are passed in reverse: 1, 3, 48, 64
    // becomes 64, 48, 3, 1.
    for (int i = 0; i < split.input_size(); ++i)
        net->AddInput(split.input(i), split.input_dim(4 * i + 3), split.input_dim(4 * i + 2),
                      split.input_dim(4 * i + 1), split.input_dim(4 * i));
    for (const caffe::LayerParameter& l : split.layer()) {
        const std::string& type = l.type();
        if (type == "MemoryData" || type == "Data") {
            if (l.top_size() == 0) continue;
            const caffe::MemoryDataParameter& m = l.memory_data_param();
            net->AddInput(l.top(0), int32_t(m.width()), int32_t(m.height()), int32_t(m.channels()),
                          int32_t(m.batch_size()));
        } else if (type == "Split") {
            if (l.bottom_size() == 0) {
                VQ_ERROR(kSource, "Split layer " + l.name() + " has no bottom");
                continue;
            }
            std::vector<std::string> tops(l.top().begin(), l.top().end());
            net->AddLayer(l.bottom(0), tops, new SplitLayer(l.name()));
        } else {
            Layer* layer = LayerFactory::Registry().Create(type);
            if (!layer) {
                VQ_ERROR(kSource, "Layer " + type + " is not registered");
                return false;
            }
            std::vector<std::string> bottoms, tops;
            layer->SetupFromCaffe(l, &bottoms, &tops);
            net->AddLayer(bottoms, tops, layer);
        }
    }
    return true;
}

bool LoadWeightsFromCaffe(const caffe::NetParameter& param, Net* net) {
    const int64_t total = net->WeightCount();
    std::map<std::string, const caffe::LayerParameter*> byName;
    // emplace() keeps the first layer when a name occurs twice.
    for (const caffe::LayerParameter& l : param.layer()) byName.emplace(l.name(), &l);
    std::vector<const caffe::LayerParameter*> found;
    int64_t gathered = 0;
    // The order of the Net decides, not that of the file, because SetWeights is given one flat
    // array; a name absent from the file adds nothing.
    for (const std::string& name : net->LayerNames()) {
        auto it = byName.find(name);
        found.push_back(it == byName.end() ? nullptr : it->second);
        if (found.back())
            for (const caffe::BlobProto& b : found.back()->blobs()) gathered += b.data_size();
    }
    // Checked before any weight is set: with 1000 expected and 900 gathered, SetWeights is not
    // called.
    if (gathered != total) {
        VQ_ERROR(kSource, "Caffe model size does not match");
        return false;
    }
    std::vector<float> weights;
    weights.reserve(size_t(total));
    for (const caffe::LayerParameter* l : found)
        if (l)
            for (const caffe::BlobProto& b : l->blobs()) weights.insert(weights.end(), b.data().begin(), b.data().end());
    if (weights.empty()) weights.push_back(0.f);  // a net without weights still gets a valid array
    net->SetWeights(weights.data());
    return true;
}

bool LoadCaffeNet(const std::string& path, Net* net, bool descramble) {
    caffe::NetParameter param;
    if (!ReadCaffeFile(path, &param, descramble, CaffeFileKind::Definition)) {
        VQ_ERROR(kSource, "Read caffe net prototxt failed");
        return false;
    }
    return BuildNetFromCaffe(param, net);
}

bool LoadCaffeModel(const std::string& path, Net* net, bool descramble) {
    caffe::NetParameter param;
    if (!ReadCaffeFile(path, &param, descramble, CaffeFileKind::Weights)) {
        VQ_ERROR(kSource, "Read caffe model failed");
        return false;
    }
    return LoadWeightsFromCaffe(param, net);
}

}  // namespace vexa
