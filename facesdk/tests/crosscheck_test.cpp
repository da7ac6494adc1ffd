// Every layer type alone, and whole face-shaped nets, against OpenCV's DNN
// on the same generated Caffe files.
#include <gtest/gtest.h>

#include <functional>

#include "crosscheck.h"

namespace {

using facemodel::NetBuilder;

// Builds Caffe nets with NetBuilder, writes them to a temporary folder and compares the engine's
// outputs with OpenCV's for the same random input. One parameterized suite walks a table of small
// nets, each centred on one layer type; the other walks a table of whole nets and also maps our
// blob names to OpenCV's layer names. A row holds a callback and not a finished net, so a net is
// built inside its own test. The files must be written before either engine runs, since both read
// them from that folder by base name. Results are judged by relative error, as two engines need
// not agree to the last bit.
struct LayerCase {
    const char* name;
    // The test reads exactly four entries by index: their product is the input length, and dims[1]
    // is passed to build as c.
    std::vector<int> dims;  // N, C, H, W
    // Builds the layers after the input "data"; returns the OpenCV layer whose output is the net's output.
    std::function<std::string(NetBuilder&, int c)> build;
};
// Printed by name, so that test listings stay readable.
void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

// The last four numbers are output channels, kernel, stride and pad. Conv3x3Stride2 on a 9 x 7
// input gives (9 + 2 - 3) / 2 + 1 = 5 rows and (7 + 2 - 3) / 2 + 1 = 4 columns.
std::string conv(NetBuilder& b, int c, int cout, int k, int s, int p) { return b.conv("conv", "data", c, cout, k, s, p); }

// The net has one input, so two different operands are made from it with TanH and Sigmoid. Both
// are read again by the Eltwise layer, which leaves "elt" as the single net output the test
// expects.
std::string eltwise(NetBuilder& b, caffe::EltwiseParameter::EltwiseOp op, std::vector<float> coeff) {
    b.layer("TanH", "ta", {"data"}, {"ta"});
    b.layer("Sigmoid", "sb", {"data"}, {"sb"});
    auto& l = b.layer("Eltwise", "elt", {"ta", "sb"}, {"elt"});
    l.mutable_eltwise_param()->set_operation(op);
    // An empty list leaves the field unset, and Caffe then weighs each operand by 1. With {1, -1}
    // the result is ta - sb, so swapped operands would flip its sign.
    for (float v : coeff) l.mutable_eltwise_param()->add_coeff(v);
    return "elt";
}

// Joins three differently transformed copies of the input, so pieces joined in the wrong order
// change the values. From {1, 3, 4, 5}, axis 1 gives 9 channels and axis 2 gives height 12.
std::string concat(NetBuilder& b, int axis) {
    b.layer("TanH", "ta", {"data"}, {"ta"});
    b.layer("Sigmoid", "sb", {"data"}, {"sb"});
    b.layer("ELU", "ec", {"data"}, {"ec"});
    // A negative axis counts from the end: -1 is the width here, which grows from 5 to 15.
    b.layer("Concat", "cat", {"ta", "sb", "ec"}, {"cat"}).mutable_concat_param()->set_axis(axis);
    return "cat";
}

// Caffe rounds the pooled size up. MaxPoolCeil has 7 x 9 inputs with kernel 2 and stride 2, so it
// gives ceil(5 / 2) + 1 = 4 by ceil(7 / 2) + 1 = 5 outputs, the last windows hanging over the
// edge.
std::string pool(NetBuilder& b, caffe::PoolingParameter::PoolMethod m, int k, int s, int p) {
    auto& l = b.layer("Pooling", "pool", {"data"}, {"pool"});
    l.mutable_pooling_param()->set_pool(m);
    l.mutable_pooling_param()->set_kernel_size(uint32_t(k));
    l.mutable_pooling_param()->set_stride(uint32_t(s));
    // Zero leaves the field out of the file, so those cases also cover the default pad.
    if (p) l.mutable_pooling_param()->set_pad(uint32_t(p));
    return "pool";
}

// In Caffe a 0 keeps the input's size at that position and -1 is worked out from the rest.
// Reshape4 turns {1, 4, 6, 3} with {0, 2, -1, 3} into {1, 2, 12, 3}, as 72 / (1 * 2 * 3) = 12.
std::string reshape(NetBuilder& b, std::vector<int> dims) {
    auto& l = b.layer("Reshape", "rs", {"data"}, {"rs"});
    for (int d : dims) l.mutable_reshape_param()->mutable_shape()->add_dim(d);
    return "rs";
}

// Entry i of order names the input axis that becomes output axis i: {0, 2, 3, 1} turns {1, 3, 4,
// 5} into {1, 4, 5, 3}.
std::string permute(NetBuilder& b, std::vector<int> order) {
    auto& l = b.layer("Permute", "perm", {"data"}, {"perm"});
    for (int o : order) l.mutable_permute_param()->add_order(uint32_t(o));
    return "perm";
}

// A new row is a new test without further code. Many shapes have a height unlike their width, so
// that mixing up the two changes the result.
const LayerCase kLayerCases[] = {
    {"Conv3x3Pad1", {1, 5, 13, 11}, [](NetBuilder& b, int c) { return conv(b, c, 7, 3, 1, 1); }},
    {"Conv3x3Stride2", {1, 3, 9, 7}, [](NetBuilder& b, int c) { return conv(b, c, 8, 3, 2, 1); }},
    {"Conv5x5Pad2", {1, 4, 12, 13}, [](NetBuilder& b, int c) { return conv(b, c, 6, 5, 1, 2); }},
    {"Conv1x1", {1, 16, 9, 10}, [](NetBuilder& b, int c) { return conv(b, c, 12, 1, 1, 0); }},
    {"Conv7x7Stride2", {1, 3, 31, 29}, [](NetBuilder& b, int c) { return conv(b, c, 16, 7, 2, 3); }},
    {"ConvBatch2", {2, 3, 10, 9}, [](NetBuilder& b, int c) { return conv(b, c, 5, 3, 1, 1); }},
    {"ConvNoBias", {1, 3, 8, 8}, [](NetBuilder& b, int c) { return b.conv("conv", "data", c, 4, 3, 1, 0, false); }},
    {"ConvDilated", {1, 3, 15, 14},
     [](NetBuilder& b, int c) {
         // Filled in by hand because the conv helper takes no dilation. Dilation 2 spreads the 3
         // taps over 2 * (3 - 1) + 1 = 5 pixels, so pad 2 keeps the 15 x 14 size.
         auto& l = b.layer("Convolution", "conv", {"data"}, {"conv"});
         auto* p = l.mutable_convolution_param();
         p->set_num_output(6);
         p->add_kernel_size(3);
         p->add_pad(2);
         p->add_dilation(2);
         // Caffe finds a layer's blobs by position: weights first, as outputs x inputs x height x
         // width, then one bias per output.
         b.randomBlob(l, {6, c, 3, 3}, 0.3f);
         b.randomBlob(l, {6}, 0.1f);
         return std::string("conv");
     }},
    {"ConvRectangularHW", {1, 2, 11, 12},
     [](NetBuilder& b, int c) {
         // Height and width get different kernels, pads and strides: (11 + 2 - 3) / 2 + 1 = 6 rows
         // and 12 + 4 - 5 + 1 = 12 columns.
         auto& l = b.layer("Convolution", "conv", {"data"}, {"conv"});
         auto* p = l.mutable_convolution_param();
         p->set_num_output(5);
         p->set_kernel_h(3);
         p->set_kernel_w(5);
         p->set_pad_h(1);
         p->set_pad_w(2);
         p->set_stride_h(2);
         p->set_stride_w(1);
         // Kernel height comes before width. A swapped {5, c, 5, 3} would hold as many values, so
         // a size check alone could not tell the two apart.
         b.randomBlob(l, {5, c, 3, 5}, 0.3f);
         b.randomBlob(l, {5}, 0.1f);
         return std::string("conv");
     }},
    {"MaxPoolCeil", {1, 3, 7, 9}, [](NetBuilder& b, int) { return pool(b, caffe::PoolingParameter::MAX, 2, 2, 0); }},
    {"MaxPoolPad", {1, 2, 8, 8}, [](NetBuilder& b, int) { return pool(b, caffe::PoolingParameter::MAX, 3, 2, 1); }},
    {"AvePoolExact", {1, 3, 8, 10}, [](NetBuilder& b, int) { return pool(b, caffe::PoolingParameter::AVE, 2, 2, 0); }},
    {"AvePoolStride1", {1, 2, 9, 9}, [](NetBuilder& b, int) { return pool(b, caffe::PoolingParameter::AVE, 3, 1, 0); }},
    {"InnerProduct", {1, 8, 3, 3}, [](NetBuilder& b, int c) { return b.innerProduct("ip", "data", c * 9, 10); }},
    {"InnerProductBatch2", {2, 6, 2, 2}, [](NetBuilder& b, int c) { return b.innerProduct("ip", "data", c * 4, 5); }},
    {"InnerProductNoBias", {1, 4, 5, 5},
     [](NetBuilder& b, int c) {
         // Without a bias term the layer has a single blob: 9 outputs by 4 * 5 * 5 = 100 inputs.
         auto& l = b.layer("InnerProduct", "ip", {"data"}, {"ip"});
         l.mutable_inner_product_param()->set_num_output(9);
         l.mutable_inner_product_param()->set_bias_term(false);
         b.randomBlob(l, {9, c * 25}, 0.2f);
         return std::string("ip");
     }},
    {"ReLU", {1, 3, 5, 7}, [](NetBuilder& b, int) { b.layer("ReLU", "act", {"data"}, {"act"}); return std::string("act"); }},
    {"ReLUInPlace", {1, 3, 5, 7},
     [](NetBuilder& b, int c) { b.relu("act", conv(b, c, 4, 3, 1, 1)); return std::string("act"); }},
    {"Sigmoid", {1, 3, 5, 7}, [](NetBuilder& b, int) { b.layer("Sigmoid", "act", {"data"}, {"act"}); return std::string("act"); }},
    {"TanH", {1, 3, 5, 7}, [](NetBuilder& b, int) { b.layer("TanH", "act", {"data"}, {"act"}); return std::string("act"); }},
    {"ELU", {1, 3, 5, 7},
     [](NetBuilder& b, int) {
         // An alpha other than Caffe's default of 1 shows whether the parameter is read: -1
         // becomes about -0.316 and not -0.632.
         b.layer("ELU", "act", {"data"}, {"act"}).mutable_elu_param()->set_alpha(0.5f);
         return std::string("act");
     }},
    {"PReLUPerChannel", {1, 4, 5, 7},
     [](NetBuilder& b, int c) {
         // One slope per channel, all different. Four values are listed, so this row's channel
         // count has to stay 4.
         auto& l = b.layer("PReLU", "act", {"data"}, {"act"});
         b.blob(l, {c}, {0.1f, 0.2f, 0.3f, 0.4f});
         return std::string("act");
     }},
    {"PReLUShared", {1, 4, 4, 4},
     [](NetBuilder& b, int) {
         auto& l = b.layer("PReLU", "act", {"data"}, {"act"});
         // A shared slope is a blob with one value, whatever the channel count.
         l.mutable_prelu_param()->set_channel_shared(true);
         b.blob(l, {1}, {0.3f});
         return std::string("act");
     }},
    {"EltwiseSum", {1, 3, 6, 5}, [](NetBuilder& b, int) { return eltwise(b, caffe::EltwiseParameter::SUM, {}); }},
    {"EltwiseSumCoeff", {1, 3, 6, 5}, [](NetBuilder& b, int) { return eltwise(b, caffe::EltwiseParameter::SUM, {1.f, -1.f}); }},
    {"EltwiseProd", {1, 3, 6, 5}, [](NetBuilder& b, int) { return eltwise(b, caffe::EltwiseParameter::PROD, {}); }},
    {"EltwiseMax", {1, 3, 6, 5}, [](NetBuilder& b, int) { return eltwise(b, caffe::EltwiseParameter::MAX, {}); }},
    {"ConcatChannels", {1, 3, 4, 5}, [](NetBuilder& b, int) { return concat(b, 1); }},
    {"ConcatHeight", {1, 3, 4, 5}, [](NetBuilder& b, int) { return concat(b, 2); }},
    {"ConcatWidthNegative", {1, 3, 4, 5}, [](NetBuilder& b, int) { return concat(b, -1); }},
    {"Flatten", {1, 3, 4, 5}, [](NetBuilder& b, int) { b.layer("Flatten", "fl", {"data"}, {"fl"}); return std::string("fl"); }},
    {"FlattenAxis1End2", {1, 3, 4, 5},
     [](NetBuilder& b, int) {
         // Axes 1 to 2 are merged and the last is kept: {1, 3, 4, 5} becomes {1, 12, 5}, where the
         // plain Flatten row gives {1, 60}.
         b.layer("Flatten", "fl", {"data"}, {"fl"}).mutable_flatten_param()->set_end_axis(2);
         return std::string("fl");
     }},
    {"Reshape4", {1, 4, 6, 3}, [](NetBuilder& b, int) { return reshape(b, {0, 2, -1, 3}); }},
    {"Reshape3", {1, 4, 3, 2}, [](NetBuilder& b, int) { return reshape(b, {0, -1, 2}); }},
    {"PermuteChannelLast", {1, 3, 4, 5}, [](NetBuilder& b, int) { return permute(b, {0, 2, 3, 1}); }},
    {"PermuteChannelFirst", {1, 3, 4, 5}, [](NetBuilder& b, int) { return permute(b, {0, 3, 1, 2}); }},
    {"SoftmaxChannels", {1, 5, 3, 4},
     [](NetBuilder& b, int) { b.layer("Softmax", "sm", {"data"}, {"sm"}); return std::string("sm"); }},
    {"SoftmaxBatch2", {2, 4, 2, 3},
     [](NetBuilder& b, int) { b.layer("Softmax", "sm", {"data"}, {"sm"}); return std::string("sm"); }},
};

class FaceLayerCrossCheck : public testing::TestWithParam<LayerCase> {};

TEST_P(FaceLayerCrossCheck, MatchesOpenCV) {
    const LayerCase& c = GetParam();
    crosscheck::TempDir dir;
    NetBuilder b(c.name, 3);
    b.input("data", c.dims[0], c.dims[1], c.dims[2], c.dims[3]);
    // OpenCV is asked by layer name while our results are keyed by blob name. The two differ for
    // ReLUInPlace, where layer "act" writes blob "conv", so build has to return the layer.
    const std::string layer = c.build(b, c.dims[1]);
    b.write(dir.path(), "net");
    const auto input = crosscheck::randomInput(size_t(c.dims[0]) * c.dims[1] * c.dims[2] * c.dims[3], 5, -2.f, 2.f);
    const auto ours = crosscheck::runOurs(dir.path(), "net", input);
    const auto cv = crosscheck::runOpenCV(dir.path(), "net", c.dims, input, {layer});
    // A failed load gives an empty map, so the size checks must come before begin() is
    // dereferenced.
    ASSERT_EQ(ours.size(), 1u);
    ASSERT_EQ(cv.size(), 1u);
    const auto& o = ours.begin()->second;
    const auto& r = cv.begin()->second;
    // Differing element counts give infinity and so fail here as well.
    EXPECT_LT(crosscheck::relativeError(o.data, r.data), 1e-4);
}

// The row name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores only, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(EveryLayerType, FaceLayerCrossCheck, testing::ValuesIn(kLayerCases),
                         [](const testing::TestParamInfo<LayerCase>& i) { return std::string(i.param.name); });

struct NetCase {
    const char* name;
    std::function<NetBuilder()> make;
    std::vector<int> dims;
    // Our blob name -> OpenCV layer producing it.
    std::vector<std::pair<std::string, std::string>> outputs;
};
void PrintTo(const NetCase& c, std::ostream* os) { *os << c.name; }

// The net makers take the sizes in the opposite order to dims: 160, 120 in the call is height 120,
// width 160 in {1, 3, 120, 160}. A mismatch would give the net an input of the wrong shape.
const NetCase kNetCases[] = {
    {"Detector", [] { return facemodel::detectorNet(160, 120); }, {1, 3, 120, 160},
     {{"mbox_conf_flatten", "mbox_conf_flatten"}, {"mbox_loc", "mbox_loc"}}},
    {"SsdDetector", [] { return facemodel::ssdDetectorNet(128, 96, 0.001f); }, {1, 3, 96, 128},
     {{"detection_out", "detection_out"}}},
    {"Landmark", [] { return facemodel::landmarkNet(); }, {1, 3, 48, 48}, {{"landmarks", "landmarks"}, {"pose", "pose"}}},
    {"ResidualFeature", [] { return facemodel::featureNet(); }, {1, 3, 64, 64}, {{"feature", "feature"}}},
};

class FaceNetCrossCheck : public testing::TestWithParam<NetCase> {};

TEST_P(FaceNetCrossCheck, MatchesOpenCV) {
    const NetCase& c = GetParam();
    crosscheck::TempDir dir;
    c.make().write(dir.path(), "net");
    const auto input = crosscheck::randomInput(size_t(c.dims[0]) * c.dims[1] * c.dims[2] * c.dims[3], 9);
    const auto ours = crosscheck::runOurs(dir.path(), "net", input);
    std::vector<std::string> layers;
    for (const auto& [blob, layer] : c.outputs) layers.push_back(layer);
    const auto cv = crosscheck::runOpenCV(dir.path(), "net", c.dims, input, layers);
    // A row has to list all of its net's outputs; an extra unread blob fails here.
    ASSERT_EQ(ours.size(), c.outputs.size());
    for (const auto& [blob, layer] : c.outputs) {
        SCOPED_TRACE(blob);
        // The two checks end the test with a clear message before at() could throw on a missing
        // name.
        ASSERT_TRUE(ours.count(blob));
        ASSERT_TRUE(cv.count(layer));
        // A copy, because the detection case below may shorten it.
        auto ref = cv.at(layer).data;
        if (blob == "detection_out" && ref.size() > ours.at(blob).data.size()) {
            // OpenCV fills the output up to keep_top_k rows with zero rows.
            for (size_t i = ours.at(blob).data.size(); i < ref.size(); ++i) ASSERT_EQ(ref[i], 0.f);
            // Cut only after the surplus is known to be zero; with unequal lengths relativeError
            // would return infinity.
            ref.resize(ours.at(blob).data.size());
            // A detection row has seven values, so this asks for more than ten rows.
            EXPECT_GT(ref.size(), 7u * 10);  // a real number of rows was compared
        }
        EXPECT_LT(crosscheck::relativeError(ours.at(blob).data, ref), 1e-4);
    }
    // The plain files load to the same outputs (the timed algorithm choice may
    // differ between two loads, and with it the last bits).
    const auto plain = crosscheck::runOurs(dir.path(), "net", input, false);
    // The bound is tighter than the one against OpenCV because the same engine computed both
    // sides.
    for (const auto& [blob, layer] : c.outputs)
        EXPECT_LT(crosscheck::relativeError(plain.at(blob).data, ours.at(blob).data), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(FaceShapedNets, FaceNetCrossCheck, testing::ValuesIn(kNetCases),
                         [](const testing::TestParamInfo<NetCase>& i) { return std::string(i.param.name); });

}  // namespace
