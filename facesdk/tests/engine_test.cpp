// Tensors, memory, the layer factory, the net and the Caffe loader.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "crosscheck.h"
#include "facesdk/caffe.pb.h"
#include "facesdk/caffe_model_parser.h"
#include "facesdk/layers/layers.h"
#include "facesdk/net.h"
#include "facesdk/ops/ops.h"

namespace {

using namespace vexa;

// Checks the engine from its small parts up: tensor descriptors, status texts, aligned memory,
// tensor storage, the layer factory, the net and the Caffe loader. Many errors are reported on
// standard output, so tests run such calls under a capture and search the text; GoogleTest allows
// one capture at a time, so these must not be nested. Net tests mostly build from a NetBuilder,
// with Prepare called before the weights are loaded. The convolution tests then compare outputs
// bit for bit with a second net or a separately run operator, while other tests use exact values
// or a small tolerance.
std::string captured(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Looks for a part and not for equality, because the output may hold further lines and line ends.
bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Dimensions run from the innermost outwards and strides count elements, not bytes. For 3, 4, 5, 2
// the strides are 1, 3, 12 and 60, the count is 120 and the size 120 * 4 = 480 bytes.
TEST(FaceTensorDesc, FourAndTwoDimensionalForms) {
    TensorDesc d{};
    ASSERT_EQ(TensorDescSet4D(&d, kFloatType, 3, 4, 5, 2), 0);
    EXPECT_EQ(d.strides[1], 3);
    EXPECT_EQ(d.strides[2], 12);
    EXPECT_EQ(d.strides[3], 60);
    EXPECT_EQ(d.count, 120);
    EXPECT_EQ(d.byteSize, 480);
    // The descriptor is reused on purpose of the check: the old sizes 5 and 2 have to be
    // overwritten with 1, and the strides of the unused dimensions become the full count, 6 * 7 =
    // 42.
    ASSERT_EQ(TensorDescSet2D(&d, kFloatType, 6, 7), 0);
    EXPECT_EQ(d.dims[2], 1);
    EXPECT_EQ(d.dims[3], 1);
    EXPECT_EQ(d.strides[1], 6);
    EXPECT_EQ(d.strides[2], 42);
    EXPECT_EQ(d.strides[3], 42);
}

// A refused call reports a code and leaves the descriptor as it was. One to four dimensions fit; 0
// and 5 lie just outside.
TEST(FaceTensorDesc, RefusesBadCountsAndStrides) {
    TensorDesc d{};
    TensorDescSet4D(&d, kFloatType, 3, 4, 5, 2);
    // Kept for the byte comparison after the two refused calls.
    const TensorDesc before = d;
    const int32_t dims[5] = {1, 2, 3, 4, 5}, strides[5] = {1, 1, 2, 6, 24};
    EXPECT_EQ(TensorDescSet(&d, kFloatType, 0, dims, strides), kDimensionMismatch);
    EXPECT_EQ(TensorDescSet(&d, kFloatType, 5, dims, strides), kDimensionMismatch);
    EXPECT_EQ(0, std::memcmp(&d, &before, sizeof d));
    // With a row length of 3, a stride of 2 would make neighbouring rows overlap, so these strides
    // are refused.
    const int32_t d2[2] = {3, 4}, s2[2] = {1, 2};
    EXPECT_EQ(TensorDescSet(&d, kFloatType, 2, d2, s2), kInvalidArguments);
    EXPECT_EQ(TensorDescSet(nullptr, kFloatType, 2, d2, s2), kNullPointer);
    TensorDesc* created = nullptr;
    ASSERT_EQ(TensorDescCreate(&created), 0);
    // A new descriptor already has the float type, whose code is 100, but describes no elements.
    EXPECT_EQ(created->type, 100);
    EXPECT_EQ(created->count, 0);
    TensorDescRelease(created);
    EXPECT_EQ(TensorDescCreate(nullptr), kNullPointer);
}

// Unknown codes still give a text and not a null pointer. 13 follows directly on the last code of
// the run, 255 stands apart from it, and -1 covers negative values.
TEST(FaceStatus, EveryCodeHasItsText) {
    struct Row {
        int32_t code;
        const char* text;
    };
    const Row rows[] = {{0, "Success"},
                        {1, "Not supported"},
                        {2, "Invalid device"},
                        {3, "Null pointer"},
                        {4, "Invalid arguments"},
                        {5, "Out of bound"},
                        {6, "Dimension mismatch"},
                        {7, "Operation is not permitted"},
                        {8, "Allocation failed"},
                        {9, "Execution failed"},
                        {10, "IO error"},
                        {11, "Not initialized"},
                        {12, "Already initialized"},
                        {255, "Other internal error"},
                        {13, "Other undefined error"},
                        {-1, "Other undefined error"}};
    for (const Row& r : rows) EXPECT_STREQ(StatusName(r.code), r.text) << r.code;
    // Type codes grouped by the bytes one element takes. An unknown code such as 101 has size 0,
    // so a caller can tell it from a valid type.
    const int32_t one[] = {0, 10, 50}, two[] = {20, 60, 90}, four[] = {30, 70, 100}, eight[] = {40, 80, 110};
    for (int32_t t : one) EXPECT_EQ(ElementSize(t), 1);
    for (int32_t t : two) EXPECT_EQ(ElementSize(t), 2);
    for (int32_t t : four) EXPECT_EQ(ElementSize(t), 4);
    for (int32_t t : eight) EXPECT_EQ(ElementSize(t), 8);
    EXPECT_EQ(ElementSize(101), 0);
    EXPECT_EQ(FloatTypeCode(), 100);
}

// Sizes are rounded up to whole blocks of 64 bytes: 1 takes 64, 65 takes 128, and 4096 is a
// multiple already and stays.
TEST(FaceAlignedAlloc, RoundsToSixtyFourBytes) {
    for (size_t bytes : {size_t(1), size_t(65), size_t(4096)}) {
        void* p = nullptr;
        ASSERT_EQ(AlignedAlloc(&p, bytes), 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        // Asks the allocator how much of the block can be used, which may exceed the request but
        // must cover the rounded size.
        EXPECT_GE(malloc_usable_size(p), (bytes + 63) / 64 * 64);
        EXPECT_EQ(AlignedFree(p), 0);
    }
    // Freeing null succeeds, so cleanup code needs no check of its own.
    EXPECT_EQ(AlignedFree(nullptr), 0);
    void* p = nullptr;
    EXPECT_EQ(AlignedAlloc(&p, SIZE_MAX), kAllocationFailed);  // the rounding would wrap
    EXPECT_EQ(p, nullptr);
#if !defined(__SANITIZE_ADDRESS__)
    // Here the rounding does not wrap: SIZE_MAX - 64 + 63 still fits, so the huge request reaches
    // the allocator, which turns it down. AddressSanitizer by default stops the program on such a
    // request, hence the guard.
    EXPECT_EQ(AlignedAlloc(&p, SIZE_MAX - 64), kAllocationFailed);
    EXPECT_EQ(p, nullptr);
#endif
    // The level is passed to both calls, so the block is released the way it was allocated.
    ASSERT_EQ(AlignedAlloc(0, &p, 10), 0);  // level 0: plain allocation
    EXPECT_EQ(AlignedFree(0, p), 0);
}

// Follows one tensor through 32, 8 and 100 elements. Storage is kept while the new count fits and
// replaced by zeroed storage when it does not.
TEST(FaceTensor, StorageGrowsZeroedAndShrinksInPlace) {
    Tensor t;
    // -1 stands for no device yet; the first Reshape sets it through its last argument.
    EXPECT_EQ(t.device(), -1);
    t.Reshape(4, 4, 2, 1, 0);
    ASSERT_NE(t.data(), nullptr);
    // Values start at 1, so none of them can be mistaken for zeroed memory later.
    for (int i = 0; i < 32; ++i) t.data()[i] = float(i + 1);
    float* before = t.data();
    // 2 * 2 * 2 = 8 elements fit into the 32 already held, so pointer and contents stay: element 7
    // is still 8.
    t.Reshape(2, 2, 2, 1, 0);
    EXPECT_EQ(t.data(), before);
    EXPECT_EQ(t.data()[7], 8.f);
    EXPECT_EQ(t.count(), 8);
    // 100 elements exceed the 32 held. The old values are not carried over, so a caller must fill
    // the tensor after it has grown.
    t.Reshape(10, 10, 1, 1, 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(t.data()[i], 0.f);
    // A tensor stays on its first device; asking for another prints a message, and the memory
    // remains on device 0.
    const std::string out = captured([&] { t.Reshape(2, 2, 1, 1, 1); });
    EXPECT_TRUE(contains(out, "Device type does not match"));
    EXPECT_EQ(t.memory()->device(), 0);
}

TEST(FaceTensor, ForeignStorageIsNeverReleased) {
    std::vector<float> foreign(16, 3.f);
    {
        Tensor t;
        t.Reshape(16, 0);
        // Takes just the pointer, without a length, so the buffer has to be large enough for the
        // tensor's shape, here 16 values.
        t.ShareData(foreign.data());
        EXPECT_EQ(t.data(), foreign.data());
        EXPECT_FALSE(t.memory()->owns());
        t.Reshape(64, 0);  // grows: storage of its own again
        EXPECT_NE(t.data(), foreign.data());
        EXPECT_TRUE(t.memory()->owns());
        // Shares the buffer once more, so that the tensor is destroyed while it holds storage it
        // does not own.
        t.ShareData(foreign.data());
    }
    // The vector still owns its buffer here and frees it at the end of the test; a release by the
    // tensor would make that a second free.
    EXPECT_EQ(foreign[0], 3.f);
}

TEST(FaceLayerFactory, RegistrationAndCreation) {
    LayerFactory& f = LayerFactory::Registry();
    // The rejected creator would return null, so the real Concat layer made below shows that the
    // first registration was kept.
    const std::string out = captured([&] { EXPECT_FALSE(f.Register("Concat", +[]() -> Layer* { return nullptr; })); });
    EXPECT_TRUE(contains(out, "Layer Concat is already registered"));
    std::unique_ptr<Layer> concat(f.Create("Concat"));
    ASSERT_TRUE(concat);
    EXPECT_EQ(concat->type(), "Concat");
    EXPECT_TRUE(contains(captured([&] { EXPECT_FALSE(f.Register("Nothing", nullptr)); }), "Layer function point is NULL"));
    // Names are matched with their case, and a type without a creator gives null. That includes
    // Input and Dropout, which are ordinary Caffe layer types.
    for (const char* t : {"Input", "Dropout", "BatchNorm", "relu", "RELU"}) EXPECT_EQ(f.Create(t), nullptr) << t;
}

// Three strings per layer: the key it is created by, its default name and the type it reports.
// They are not interchangeable: DetectionOutput reports DetectionOutputSSD, and Permute keeps its
// capital in the default name.
TEST(FaceLayerFactory, FreshLayersHaveTheirDefaults) {
    struct Row {
        const char* type;
        const char* name;
        const char* typeText;
    };
    const Row rows[] = {{"Concat", "concat", "Concat"},   {"Convolution", "conv", "Convolution"},
                        {"Eltwise", "eltwise", "Eltwise"}, {"ELU", "elu", "ELU"},
                        {"Flatten", "flatten", "Flatten"}, {"InnerProduct", "ip", "InnerProduct"},
                        {"Permute", "Permute", "Permute"}, {"Pooling", "pool", "Pooling"},
                        {"PReLU", "prelu", "PReLU"},       {"ReLU", "relu", "ReLU"},
                        {"Reshape", "reshape", "Reshape"}, {"Sigmoid", "sigmoid", "Sigmoid"},
                        {"Softmax", "softmax", "Softmax"}, {"Split", "split", "Split"},
                        {"TanH", "tanh", "TanH"},         {"DetectionOutput", "det_ssd", "DetectionOutputSSD"},
                        {"PriorBox", "prior_box", "PriorBox"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        std::unique_ptr<Layer> l(LayerFactory::Registry().Create(r.type));
        ASSERT_TRUE(l);
        EXPECT_EQ(l->name(), r.name);
        EXPECT_EQ(l->type(), r.typeText);
        // Until a net has set the layer up it has no device, inputs, outputs or weights.
        EXPECT_EQ(l->device(), -1);
        EXPECT_EQ(l->InputCount(), 0u);
        EXPECT_EQ(l->OutputCount(), 0u);
        EXPECT_EQ(l->WeightCount(), 0);
    }
    std::unique_ptr<Layer> relu(LayerFactory::Registry().Create("ReLU"));
    EXPECT_FALSE(relu->NeedsWorkspace());
    // An index past the end prints a message and gives an empty pointer, so callers have to test
    // the result.
    TensorPtr got;
    EXPECT_TRUE(contains(captured([&] { got = relu->Input(0); }), "Out of input tensors' boundary"));
    EXPECT_FALSE(got);
    EXPECT_TRUE(contains(captured([&] { got = relu->Output(3); }), "Out of output tensors' boundary"));
}

// A net built straight from a builder's definition and weights.
std::unique_ptr<Net> buildNet(const facemodel::NetBuilder& b, bool prepare = true) {
    auto net = std::make_unique<Net>(0, 0);
    // Null tells the caller that the definition could not be built or, further down, that the
    // weights did not fit.
    if (!BuildNetFromCaffe(b.definition(), net.get())) return nullptr;
    if (prepare) {
        net->Prepare();
        if (!LoadWeightsFromCaffe(b.weights(), net.get())) return nullptr;
    }
    return net;
}

// Keeps the order in which the net lists its outputs, since the order is part of what is tested.
std::vector<std::string> outputNames(Net& net) {
    std::vector<std::string> names;
    for (const auto& t : net.Outputs()) names.push_back(t->name());
    return names;
}

// Three graphs: a chain, where "a" is read by the next layer and drops out; two readers of one
// input; and a layer working in place.
TEST(FaceNet, OutputsAreUnreadBlobsInNameOrder) {
    facemodel::NetBuilder chain("chain");
    chain.input("data", 1, 2, 4, 4);
    chain.layer("TanH", "a", {"data"}, {"a"});
    chain.layer("Sigmoid", "b", {"a"}, {"b"});
    auto net = buildNet(chain);
    ASSERT_TRUE(net);
    EXPECT_EQ(outputNames(*net), std::vector<std::string>{"b"});

    facemodel::NetBuilder two("two");
    two.input("data", 1, 2, 4, 4);
    // "zeta" is added before "alpha", so a list in order of creation would differ from the sorted
    // one expected here.
    two.layer("TanH", "first", {"data"}, {"zeta"});
    two.layer("Sigmoid", "second", {"data"}, {"alpha"});
    net = buildNet(two);
    EXPECT_EQ(outputNames(*net), (std::vector<std::string>{"alpha", "zeta"}));

    facemodel::NetBuilder inplace("inplace");
    inplace.input("data", 1, 2, 5, 5);
    // The ReLU reads and writes the blob "conv". Although a layer reads it, it is still the net's
    // output, because that same layer writes it last.
    inplace.relu("relu", inplace.conv("conv", "data", 2, 3, 3, 1, 1));
    net = buildNet(inplace);
    EXPECT_EQ(outputNames(*net), std::vector<std::string>{"conv"});
}

// A convolution whose input shape changes after its weights are loaded packs
// them again when the product layout changes (few output pixels take the
// transposed product): the result is that of a net made for the new shape.
TEST(FaceNet, ConvolutionRepacksItsWeightsForANewShape) {
    // The two nets differ in the side alone. The bit comparison at the end relies on equal builder
    // arguments giving equal weights.
    auto builder = [](int side) {
        facemodel::NetBuilder b("strided", 5);
        b.input("data", 1, 64, side, side);
        b.conv("conv", "data", 64, 256, 3, 2, 1);   // stride 2: im2col + GEMM only
        return b;
    };
    auto small = buildNet(builder(13));   // 7 x 7 outputs
    auto large = buildNet(builder(80));   // 40 x 40 outputs
    ASSERT_TRUE(small && large);
    std::vector<float> x(size_t(80) * 80 * 64);
    // A repeatable pattern of 101 values from -1 to 1 in steps of 0.02, with both signs present.
    for (size_t i = 0; i < x.size(); ++i) x[i] = float((i * 37) % 101) / 50.f - 1.f;
    std::copy(x.begin(), x.end(), large->Inputs()[0]->data());
    large->Forward();

    const TensorPtr in = small->Inputs()[0];
    // Sizes go width, height, channels, batch, then device. The tensor grows here and gets new
    // zeroed storage, so the data must be copied in afterwards and through a fresh data() pointer.
    in->Reshape(80, 80, 64, 1, 0);
    std::copy(x.begin(), x.end(), in->data());
    // The layer is driven by hand from here. Reshape has to come first, as it adapts the layer to
    // the new input, then the workspace is sized and set, and then Forward can run.
    const LayerPtr conv = small->Layers()[0];
    conv->Reshape();
    void* ws = nullptr;
    // Asked for after Reshape, so that the size is that of the 80 x 80 input and not of the 13 x
    // 13 one.
    ASSERT_EQ(AlignedAlloc(&ws, conv->WorkspaceSize()), 0);
    conv->SetWorkspace(ws);
    conv->Forward();
    const TensorPtr a = large->Outputs()[0], b = conv->Output(0);
    ASSERT_EQ(a->count(), b->count());
    // Both sides should do the same arithmetic in the same order, so even the last bit of the 40 *
    // 40 * 256 values has to agree.
    EXPECT_EQ(std::memcmp(a->data(), b->data(), size_t(a->count()) * sizeof(float)), 0);
    // The test allocated the workspace and frees it itself, after the last Forward that uses it.
    AlignedFree(ws);
}

// The same for F(4x4,3x3), whose weights take the tiles-as-rows layout on a
// 12 x 12 output and the usual one on 16 x 16. Both nets choose their
// algorithm by timing; the comparison holds when both chose F(4x4,3x3).
TEST(FaceNet, WinogradConvolutionPreparesItsWeightsForANewShape) {
    // Stride 1 and pad 1 keep the size, so a 12 x 12 output has 9 tiles of 4 x 4 and a 16 x 16
    // output has 16.
    auto builder = [](int side) {
        facemodel::NetBuilder b("winograd", 7);
        b.input("data", 1, 128, side, side);
        b.conv("conv", "data", 128, 128, 3, 1, 1);
        return b;
    };
    auto small = buildNet(builder(12));
    auto large = buildNet(builder(16));
    ASSERT_TRUE(small && large);
    const auto* smallConv = dynamic_cast<const ConvLayer*>(small->Layers()[0].get());
    const auto* largeConv = dynamic_cast<const ConvLayer*>(large->Layers()[0].get());
    ASSERT_TRUE(smallConv && largeConv);
    // Another algorithm rounds differently, so its bits could not be compared. The test is then
    // skipped, and the message gives both choices.
    if (smallConv->algorithm() != kConvWinogradF4 || largeConv->algorithm() != kConvWinogradF4)
        GTEST_SKIP() << "timed choice: " << smallConv->algorithm() << " and " << largeConv->algorithm();
    std::vector<float> x(size_t(16) * 16 * 128);
    for (size_t i = 0; i < x.size(); ++i) x[i] = float((i * 37) % 101) / 50.f - 1.f;
    std::copy(x.begin(), x.end(), large->Inputs()[0]->data());
    large->Forward();

    const TensorPtr in = small->Inputs()[0];
    in->Reshape(16, 16, 128, 1, 0);
    std::copy(x.begin(), x.end(), in->data());
    const LayerPtr conv = small->Layers()[0];
    // Comes after the input got its new shape and before the workspace size is read, for the same
    // reasons as in the test above.
    conv->Reshape();
    void* ws = nullptr;
    ASSERT_EQ(AlignedAlloc(&ws, conv->WorkspaceSize()), 0);
    conv->SetWorkspace(ws);
    conv->Forward();
    const TensorPtr a = large->Outputs()[0], b = conv->Output(0);
    ASSERT_EQ(a->count(), b->count());
    EXPECT_EQ(std::memcmp(a->data(), b->data(), size_t(a->count()) * sizeof(float)), 0);
    AlignedFree(ws);
}

// A PReLU or ReLU in place after a convolution runs in the convolution's
// output pass when the convolution sums in register tiles or by F(4x4,3x3);
// whether fused or not, in place or not, the net gives the bits of the
// convolution followed by the activation operator.
TEST(FaceNet, ActivationAfterAConvolutionKeepsTheBitsOfTheSeparatePass) {
    struct Row {
        const char* name;
        int side, cin, cout, k, stride, pad;
        // inPlace lets the activation write the blob "conv" itself, shared gives PReLU one slope
        // for all channels, and relu selects ReLU, for which shared has no effect.
        bool inPlace, shared, relu;
    };
    // Rows cover kernels 1 and 3, strides 1 and 2, and odd and even sides. The two separateTop
    // rows write the activation to a blob of its own and so must not fuse.
    const Row rows[] = {{"strided", 41, 5, 24, 3, 2, 1, true, false, false},
                        {"fewChannels", 30, 3, 28, 3, 2, 0, true, false, false},
                        {"sharedSlope", 25, 4, 16, 3, 2, 1, true, true, false},
                        {"separateTop", 33, 5, 24, 3, 2, 1, false, false, false},
                        {"pointwiseStrided", 20, 16, 32, 1, 2, 0, true, false, false},
                        {"stride1", 40, 16, 32, 3, 1, 1, true, false, false},
                        {"stride1Odd", 29, 8, 12, 3, 1, 1, true, true, false},
                        {"reluStrided", 41, 5, 24, 3, 2, 1, true, false, true},
                        {"reluStride1", 40, 16, 32, 3, 1, 1, true, false, true},
                        {"reluSeparateTop", 33, 5, 24, 3, 2, 1, false, false, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Called with false it gives the convolution alone, from the same arguments, to serve as
        // the reference net.
        auto builder = [&](bool withActivation) {
            facemodel::NetBuilder b("fused", 11);
            b.input("data", 1, r.cin, r.side, r.side);
            const std::string c = b.conv("conv", "data", r.cin, r.cout, r.k, r.stride, r.pad);
            // Using the convolution's blob as the top is what makes the activation in place.
            const std::string top = r.inPlace ? c : std::string("act");
            if (withActivation && r.relu) {
                b.layer("ReLU", "conv_act", {c}, {top});
            } else if (withActivation) {
                auto& l = b.layer("PReLU", "conv_act", {c}, {top});
                l.mutable_prelu_param()->set_channel_shared(r.shared);
                // Slopes rise by 0.03 per channel from 0.05, so 24 channels end at 0.74; a slope
                // applied to the wrong channel changes the result.
                std::vector<float> slopes(size_t(r.shared ? 1 : r.cout));
                for (size_t i = 0; i < slopes.size(); ++i) slopes[i] = 0.05f + 0.03f * float(i);
                b.blob(l, {int64_t(slopes.size())}, slopes);
            }
            return b;
        };
        // Kept in a variable because the slopes are read back from its weights further down.
        const facemodel::NetBuilder full = builder(true);
        auto net = buildNet(full);
        auto plain = buildNet(builder(false));
        ASSERT_TRUE(net && plain);
        std::vector<float> x(size_t(r.side) * r.side * r.cin);
        for (size_t i = 0; i < x.size(); ++i) x[i] = float((i * 37) % 101) / 50.f - 1.f;
        for (Net* n : {net.get(), plain.get()}) {
            std::copy(x.begin(), x.end(), n->Inputs()[0]->data());
            n->Forward();
        }
        const auto* conv = dynamic_cast<const ConvLayer*>(net->Layers()[0].get());
        ASSERT_TRUE(conv);
        // The algorithm is chosen when the net is set up, so whether a row can fuse is worked out
        // from the choice made and not fixed in the table. The remaining condition, working in
        // place, is added in the checks below.
        const bool fusable = (conv->algorithm() == kConvIm2colGemm && conv->productForm() == kConvFormTiles) ||
                             (conv->algorithm() == kConvWinogradF4 && r.k == 3);
        if (r.relu) {
            const auto* relu = dynamic_cast<const ReluLayer*>(net->Layers()[1].get());
            ASSERT_TRUE(relu);
            EXPECT_EQ(relu->fused(), r.inPlace && fusable);
        } else {
            const auto* prelu = dynamic_cast<const PreluLayer*>(net->Layers()[1].get());
            ASSERT_TRUE(prelu);
            EXPECT_EQ(prelu->fused(), r.inPlace && fusable);
        }
        // The reference: the convolution alone, then the activation operator.
        const TensorPtr y = plain->Outputs()[0];
        // A copy, since the operator below reads and writes the same buffer and should leave the
        // plain net's output alone.
        std::vector<float> expect(y->data(), y->data() + y->count());
        // Takes the level from the tested net, so that the separate operator runs at the same
        // level as the net's layers.
        const ComputeContext ctx{0, net->context()->level};
        if (r.relu) {
            ASSERT_EQ(ActivationForward(&ctx, 1, 0.f, y->desc(), expect.data(), y->desc(), expect.data()), 0);
        } else {
            // slopeBlob refers into this local message, which therefore has to stay alive until
            // the slopes are copied. Layer 1 is the activation, added after the convolution.
            const caffe::NetParameter weights = full.weights();
            const auto& slopeBlob = weights.layer(1).blobs(0);
            std::vector<float> slopes(slopeBlob.data().begin(), slopeBlob.data().end());
            TensorDesc sd{};
            TensorDescSet1D(&sd, kFloatType, int32_t(slopes.size()));
            ASSERT_EQ(PreluForward(&ctx, r.shared, y->desc(), expect.data(), &sd, slopes.data(), y->desc(),
                                   expect.data()),
                      0);
        }
        // An in-place activation leaves its result under the convolution's name; otherwise it is
        // in "act".
        const TensorPtr got = net->TensorByName(r.inPlace ? "conv" : "act");
        ASSERT_EQ(size_t(got->count()), expect.size());
        EXPECT_EQ(std::memcmp(got->data(), expect.data(), expect.size() * sizeof(float)), 0);
    }
}

// A split hands out its input's storage only when no later layer writes the
// input or one of its outputs; with an in-place writer on one output the
// other output keeps the values of the input.
TEST(FaceNet, SplitSharesItsInputOnlyWithoutLaterWriters) {
    // Three graphs with the same split: both outputs just read, one output overwritten directly,
    // and one overwritten through a flatten that shares its storage.
    enum Case { kReaders, kInPlace, kInPlaceOnFlattened };
    for (Case c : {kReaders, kInPlace, kInPlaceOnFlattened}) {
        const bool writer = c != kReaders;
        SCOPED_TRACE(c == kReaders ? "readers only" : c == kInPlace ? "in-place writer" : "writer behind a flatten");
        Net net(0, 0);
        net.AddInput("data", 5, 3, 2, 1);
        net.AddLayer("data", {"s0", "s1"}, new SplitLayer("split"));
        if (c == kInPlace) {
            net.AddLayer("s0", {"s0"}, new ReluLayer);
        } else if (c == kInPlaceOnFlattened) {
            // The flatten hands out the storage of s0; the in-place ReLU on it
            // would write the split's input if the split shared it.
            net.AddLayer("s0", {"f0"}, new FlattenLayer);
            net.AddLayer("f0", {"f0"}, new ReluLayer);
        } else {
            net.AddLayer("s0", {"r0"}, new ReluLayer);
        }
        net.AddLayer("s1", {"t1"}, new TanhLayer);
        net.Prepare();
        const TensorPtr data = net.TensorByName("data");
        std::vector<float> x(size_t(data->count()));
        // Values run from -3 to 3, so ReLU changes some of them and a write into shared storage
        // becomes visible.
        for (size_t i = 0; i < x.size(); ++i) x[i] = float(i % 7) - 3.f;
        std::copy(x.begin(), x.end(), data->data());
        net.Forward();
        const auto* split = dynamic_cast<const SplitLayer*>(net.Layers()[0].get());
        ASSERT_TRUE(split);
        // The split gives up sharing as soon as a later layer writes, even if that layer reaches
        // the storage through another blob.
        EXPECT_EQ(split->shared(), !writer);
        const TensorPtr s0 = net.TensorByName("s0"), s1 = net.TensorByName("s1");
        // The blob with the ReLU result depends on the case: s0 itself, r0, or f0 behind the
        // flatten.
        const TensorPtr r0 = net.TensorByName(c == kInPlace ? "s0" : c == kReaders ? "r0" : "f0");
        const TensorPtr t1 = net.TensorByName("t1");
        if (!writer) {
            EXPECT_EQ(s0->data(), data->data());
            EXPECT_EQ(s1->data(), data->data());
        }
        // Checked after the whole net has run. For x = -3 the input and s1 still hold -3, the ReLU
        // blob holds 0, and t1 holds tanh(-3), about -0.995, and not tanh(0).
        for (size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(data->data()[i], x[i]) << i;
            EXPECT_EQ(s1->data()[i], x[i]) << i;
            EXPECT_EQ(r0->data()[i], std::max(x[i], 0.f)) << i;
            EXPECT_FLOAT_EQ(t1->data()[i], std::tanh(x[i])) << i;
        }
    }
}

// Mistakes made while building a net are printed and do not stop the program, so the same net is
// used on to show what is left of it.
TEST(FaceNet, ReportsDuplicatesAndMissingNames) {
    Net net(0, 0);
    net.AddInput("data", 4, 4, 1, 1);
    EXPECT_TRUE(contains(captured([&] { net.AddInput("data", 8, 8, 1, 1); }), "Input data is alread in net"));
    EXPECT_TRUE(contains(captured([&] { net.AddLayer("ghost", {"out"}, new ReluLayer); }), "Tensor ghost is not in net"));
    net.AddLayer("data", {"r"}, new TanhLayer);
    // The layer reading a missing blob is never run; the rest is.
    captured([&] { net.Prepare(); });
    // Still 4: the second AddInput with size 8 was refused and changed nothing.
    EXPECT_EQ(net.TensorByName("data")->desc()->dims[0], 4);
    // 4 * 4 * 1 * 1 = 16 values, so the valid layer got its shape in spite of the broken one
    // beside it.
    EXPECT_EQ(net.TensorByName("r")->count(), 16);
    captured([&] { net.Forward(); });
    TensorPtr none;
    EXPECT_TRUE(contains(captured([&] { none = net.TensorByName("nope"); }), "Tensor nope is not found in net"));
    EXPECT_FALSE(none);

    Net empty(0, 0);
    // The type is written out because AddLayer also takes a single input name, and bare braces
    // could stand for either.
    empty.AddLayer(std::vector<std::string>{}, {"x"}, new ReluLayer);
    EXPECT_TRUE(contains(captured([&] { empty.Prepare(); }), "Net input tensor name or dims is empty"));
}

// Six layers become eight: "data" has three readers and "t2" two, so each gets a split, while "t1"
// has one reader and stays.
TEST(FaceLoader, SplitInsertionFollowsCaffe) {
    facemodel::NetBuilder b("splits");
    b.input("data", 1, 2, 4, 4);
    b.layer("TanH", "t1", {"data"}, {"t1"});
    b.layer("TanH", "t2", {"data"}, {"t2"});
    b.layer("TanH", "t3", {"data"}, {"t3"});
    b.layer("Sigmoid", "s", {"t1"}, {"s"});
    b.layer("ReLU", "r1", {"t2"}, {"r1"});
    b.layer("ReLU", "r2", {"t2"}, {"r2"});
    caffe::NetParameter out;
    InsertSplits(b.definition(), &out);
    ASSERT_EQ(out.layer_size(), 8);
    // The split of a net input goes before all layers; that of a layer's output goes straight
    // after the layer.
    const auto& inSplit = out.layer(0);
    EXPECT_EQ(inSplit.type(), "Split");
    // Built from the blob, the layer producing it and the index of its top, with "input" in place
    // of the layer for a net input. Each output of the split adds its own number.
    EXPECT_EQ(inSplit.name(), "data_input_0_split");
    ASSERT_EQ(inSplit.top_size(), 3);
    // Readers get the split's outputs in layer order: t1 the first, t2 the second and t3 the
    // third.
    EXPECT_EQ(out.layer(1).bottom(0), "data_input_0_split_0");
    EXPECT_EQ(out.layer(2).bottom(0), "data_input_0_split_1");
    const auto& t2split = out.layer(3);
    EXPECT_EQ(t2split.name(), "t2_t2_0_split");
    EXPECT_EQ(t2split.top(0), "t2_t2_0_split_0");
    EXPECT_EQ(t2split.top(1), "t2_t2_0_split_1");
    // This is t3, moved back one place by the split inserted after t2.
    EXPECT_EQ(out.layer(4).bottom(0), "data_input_0_split_2");
    EXPECT_EQ(out.layer(5).bottom(0), "t1");  // read once: no split
    EXPECT_EQ(out.layer(6).bottom(0), "t2_t2_0_split_0");
    EXPECT_EQ(out.layer(7).bottom(0), "t2_t2_0_split_1");
}

// Loads one net with its weights in order, then reversed, then with a value too many. The files
// are rewritten in the same folder, while the definition stays the same.
TEST(FaceLoader, WeightsAreMatchedByNameAndCounted) {
    crosscheck::TempDir dir;
    facemodel::NetBuilder b("w", 5);
    b.input("data", 1, 3, 6, 6);
    b.conv("c1", "data", 3, 4, 3, 1, 1);
    b.conv("c2", "c1", 4, 2, 3, 1, 1);
    b.write(dir.path(), "net");
    // 3 * 6 * 6 = 108 values for the one input.
    const auto input = crosscheck::randomInput(108, 1);
    const auto ref = crosscheck::runOurs(dir.path(), "net", input);
    ASSERT_EQ(ref.size(), 1u);

    // Reversed layer order in the weights file: the same result.
    caffe::NetParameter w = b.weights(), reversed;
    for (int i = w.layer_size() - 1; i >= 0; --i) *reversed.add_layer() = w.layer(i);
    // Written scrambled, as runOurs expects by default. The stream is a temporary, so the file is
    // flushed and closed at the end of this statement, before it is read.
    std::ofstream(dir.path() / "net.model", std::ios::binary) << facemodel::serialize(reversed, true);
    // A tolerance and not equal bits, because two loads may time their way to different
    // algorithms.
    EXPECT_LT(crosscheck::relativeError(crosscheck::runOurs(dir.path(), "net", input).at("c2").data, ref.at("c2").data),
              1e-5);

    // One extra value is refused.
    w.mutable_layer(0)->mutable_blobs(1)->add_data(1.f);
    // Holds five bias values for the four outputs of c1, with the layers back in their first
    // order.
    std::ofstream(dir.path() / "net.model", std::ios::binary) << facemodel::serialize(w, true);
    // The steps are run one by one because runOurs would hide the return value and the message
    // behind an empty map.
    Net net(0, 0);
    ASSERT_TRUE(LoadCaffeNet((dir.path() / "net.def").string(), &net, true));
    net.Prepare();
    // Starts as true, so the false expected below can only come from the call.
    bool ok = true;
    EXPECT_TRUE(contains(captured([&] { ok = LoadCaffeModel((dir.path() / "net.model").string(), &net, true); }),
                         "Caffe model size does not match"));
    EXPECT_FALSE(ok);
}

// Each row runs one failing load and lists the texts it must print. File errors print two, one
// from reading the file and one from the step that needed it.
TEST(FaceLoader, ErrorCasesPrintTheirMessages) {
    crosscheck::TempDir dir;
    facemodel::NetBuilder good("g");
    good.input("data", 1, 1, 4, 4);
    good.conv("c", "data", 1, 2, 3, 1, 1);
    good.write(dir.path(), "good");
    const std::string def = (dir.path() / "good.def").string(), plain = (dir.path() / "good.def.plain").string();

    struct Row {
        const char* name;
        std::function<bool(Net&)> run;
        std::vector<std::string> messages;
    };
    // The blob "data" comes from a layer here, so the definition declares no net input and is
    // refused.
    facemodel::NetBuilder memoryOnly("m");
    memoryOnly.layer("MemoryData", "mem", {}, {"data"}).mutable_memory_data_param()->set_batch_size(1);
    memoryOnly.layer("ReLU", "r", {"data"}, {"r"});
    facemodel::NetBuilder unknown("u");
    unknown.input("data", 1, 1, 4, 4);
    unknown.layer("BatchNorm", "bn", {"data"}, {"bn"});
    facemodel::NetBuilder badDims("d");
    badDims.input("data", 1, 1, 4, 4);
    auto badDef = badDims.definition();
    // A fifth number after the four of the input; 5 is not a multiple of 4.
    badDef.add_input_dim(7);
    // The callbacks hold references to the builders and paths above, which live until the end of
    // the test.
    const Row rows[] = {
        {"missingDefinition", [&](Net& n) { return LoadCaffeNet(def + ".none", &n, true); },
         {"Open caffe prototxt file failed", "Read caffe net prototxt failed"}},
        {"missingWeights", [&](Net& n) { return LoadCaffeModel(def + ".none", &n, true); },
         {"Open caffe model file failed", "Read caffe model failed"}},
        {"plainReadAsScrambled", [&](Net& n) { return LoadCaffeNet(plain, &n, true); },
         {"Parse caffe prototxt file failed", "Read caffe net prototxt failed"}},
        {"noInputs", [&](Net& n) { return BuildNetFromCaffe(memoryOnly.definition(), &n); },
         {"Net input is less than 1 or input dim is not a multiple of 4"}},
        {"inputDimsNotFour", [&](Net& n) { return BuildNetFromCaffe(badDef, &n); },
         {"Net input is less than 1 or input dim is not a multiple of 4"}},
        {"unknownType", [&](Net& n) { return BuildNetFromCaffe(unknown.definition(), &n); },
         {"Layer BatchNorm is not registered"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new net for each row, so nothing left over from a failed load can affect the next.
        Net net(0, 0);
        bool ok = true;
        const std::string out = captured([&] { ok = r.run(net); });
        EXPECT_FALSE(ok);
        for (const auto& m : r.messages) EXPECT_TRUE(contains(out, m)) << out;
    }
    // The counterpart of plainReadAsScrambled: the same file loads when read as plain, so the
    // failure above came from the flag and not from the contents.
    Net net(0, 0);
    EXPECT_TRUE(LoadCaffeNet(plain, &net, false));
}

// 37 bytes cover all three parts: two blocks of 16, two pairs, and a single byte at index 36.
TEST(FaceScramble, BlocksPairsAndLastByte) {
    std::string plain(37, '\0');
    // Gives 1, 8, 15 and so on up to 253, all different, so any moved byte shows.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = char(i * 7 + 1);
    std::string s = plain;
    Scramble(s);
    EXPECT_NE(s.substr(0, 32), plain.substr(0, 32));
    EXPECT_NE(s.substr(32, 4), plain.substr(32, 4));
    EXPECT_EQ(s[36], plain[36]);  // a last single byte stays
    Descramble(s);
    EXPECT_EQ(s, plain);
    // Each block permutes only within itself.
    std::string a = plain, b = plain;
    // Changes one byte of the first block and nothing else between the two inputs.
    b[3] = char(b[3] + 1);
    Scramble(a);
    Scramble(b);
    int differ = 0;
    // A difference inside the first 16 bytes counts 1 and one beyond them 100, so a sum of exactly
    // 1 means that a single byte changed and that it stayed in its block.
    for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i] ? (i < 16 ? 1 : 100) : 0;
    EXPECT_EQ(differ, 1);
}

}  // namespace
