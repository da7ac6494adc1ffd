// Net shapes for the engine benchmark.
#include "bench_nets.h"

#include <string>
#include <vector>

namespace facebench {
namespace {

using facemodel::NetBuilder;

// Builds Caffe-style network descriptions layer by layer, with each layer naming the blobs it
// reads. Small helpers add recurring groups and return the name of their last output, which the
// caller passes on as the next input. The builders also track channels and side length by hand,
// because a fully connected layer needs its exact input size. A changed stride, padding or kernel
// therefore has to be followed through to that number. Blobs that no later layer reads are the
// outputs of the net.
std::string convPrelu(NetBuilder& b, const std::string& name, const std::string& bottom, int cin, int cout, int k,
                      int stride, int pad) {
    b.conv(name, bottom, cin, cout, k, stride, pad);
    return b.prelu(name + "_prelu", name, cout);
}

// Eltwise adds its inputs by default, so x and y must have the same channels, height and width.
std::string add(NetBuilder& b, const std::string& name, const std::string& x, const std::string& y) {
    b.layer("Eltwise", name, {x, y}, {name});
    return name;
}

// Location and confidence heads, permuted to channel-last and flattened.
void head(NetBuilder& b, const std::string& tag, const std::string& from, int cin, int anchors,
          std::vector<std::string>* locs, std::vector<std::string>* confs) {
    // Two passes over the same feature map: four box values per anchor, then two class scores per
    // anchor. With 3 anchors that gives 12 and 6 channels.
    for (int kind = 0; kind < 2; ++kind) {
        const std::string base = tag + (kind == 0 ? "_loc" : "_conf");
        b.conv(base, from, cin, anchors * (kind == 0 ? 4 : 2), 3, 1, 1);
        auto& perm = b.layer("Permute", base + "_perm", {base}, {base + "_perm"});
        // Moves channels last, so the values of one anchor lie next to each other after
        // flattening. The reshape to pairs in ssdNet depends on this.
        for (int o : {0, 2, 3, 1}) perm.mutable_permute_param()->add_order(uint32_t(o));
        b.layer("Flatten", base + "_flat", {base + "_perm"}, {base + "_flat"});
        (kind == 0 ? locs : confs)->push_back(base + "_flat");
    }
}

}  // namespace

NetBuilder residualNet(int size, int width, int stages) {
    NetBuilder b("residual" + std::to_string(size), 21);
    b.input("data", 1, 3, size, size);
    std::string x = convPrelu(b, "stem", "data", 3, width, 3, 2, 1);
    // A 3 x 3 convolution with stride 2 and pad 1 halves the side, rounding up: 112 becomes 56 and
    // 75 becomes 38.
    int ch = width, side = (size + 1) / 2;
    for (int s = 1; s <= stages; ++s) {
        const std::string t = "s" + std::to_string(s);
        std::string y = convPrelu(b, t + "a1", x, ch, ch, 3, 1, 1);
        y = convPrelu(b, t + "a2", y, ch, ch, 3, 1, 1);
        x = add(b, t + "a_sum", x, y);
        // The last stage ends after its identity block, so there is one halving fewer than stages.
        if (s == stages) break;
        y = convPrelu(b, t + "b1", x, ch, ch * 2, 3, 2, 1);
        b.conv(t + "b2", y, ch * 2, ch * 2, 3, 1, 1);
        // The 1 x 1 stride-2 shortcut without padding also rounds the side up, so it matches the
        // main branch for odd and even sizes, as the sum requires.
        b.conv(t + "b_short", x, ch, ch * 2, 1, 2, 0);
        x = add(b, t + "b_sum", t + "b_short", t + "b2");
        x = b.prelu(t + "b_prelu", x, ch * 2);
        ch *= 2;
        side = (side + 1) / 2;
    }
    // For size 112, width 64 and 4 stages the side goes 56, 28, 14, 7 and the channels reach 512,
    // so the layer takes 512 * 7 * 7 = 25088 values.
    b.innerProduct("embedding", x, ch * side * side, 128);
    return b;
}

NetBuilder mobileNet(int size) {
    NetBuilder b("mobile" + std::to_string(size), 23);
    b.input("data", 1, 3, size, size);
    std::string x = convPrelu(b, "stem", "data", 3, 32, 3, 2, 1);
    int ch = 32, side = (size + 1) / 2;
    const int blocks[] = {1, 2, 2, 1};
    for (int s = 0; s < 4; ++s) {
        for (int i = 0; i < blocks[s]; ++i) {
            const std::string t = "s" + std::to_string(s) + "_" + std::to_string(i);
            // Halves the channels for the 3 x 3 convolution; the expansion restores them so that
            // the sum with x fits.
            std::string y = convPrelu(b, t + "_reduce", x, ch, ch / 2, 1, 1, 0);
            y = convPrelu(b, t + "_conv", y, ch / 2, ch / 2, 3, 1, 1);
            b.conv(t + "_expand", y, ch / 2, ch, 1, 1, 0);
            x = b.prelu(t + "_prelu", add(b, t + "_sum", x, t + "_expand"), ch);
        }
        // No downsampling follows the last stage, so ch and side describe the input of the
        // widening layer.
        if (s == 3) break;
        x = convPrelu(b, "down" + std::to_string(s), x, ch, ch * 2, 3, 2, 1);
        ch *= 2;
        side = (side + 1) / 2;
    }
    x = convPrelu(b, "wide", x, ch, ch * 2, 1, 1, 0);
    // The widening layer doubles the channels without updating ch, hence ch * 2. For size 112 this
    // is 512 * 7 * 7.
    b.innerProduct("embedding", x, ch * 2 * side * side, 128);
    return b;
}

NetBuilder proposalNet(int width, int height) {
    NetBuilder b("proposal" + std::to_string(width), 25);
    // Blob order is height before width, the reverse of the parameters. With no fully connected
    // layer, the net accepts other picture sizes without a change in its weights.
    b.input("data", 1, 3, height, width);
    std::string x = convPrelu(b, "conv1", "data", 3, 10, 3, 1, 0);
    x = b.maxPool("pool1", x, 2, 2);
    x = convPrelu(b, "conv2", x, 10, 16, 3, 1, 0);
    x = convPrelu(b, "conv3", x, 16, 32, 3, 1, 0);
    b.conv("score", x, 32, 2, 1, 1, 0);
    b.conv("box", x, 32, 4, 1, 1, 0);
    return b;
}

NetBuilder refineNet() {
    NetBuilder b("refine24", 27);
    b.input("data", 1, 3, 24, 24);
    std::string x = convPrelu(b, "conv1", "data", 3, 28, 3, 1, 0);   // 22
    // Pooling rounds up, as Caffe does: (22 - 3) / 2 becomes 10, plus 1 gives 11. Rounding down
    // would end in a smaller map than the 3 x 3 that the fc layer expects.
    x = b.maxPool("pool1", x, 3, 2);                                  // 11
    x = convPrelu(b, "conv2", x, 28, 48, 3, 1, 0);                    // 9
    x = b.maxPool("pool2", x, 3, 2);                                  // 4
    x = convPrelu(b, "conv3", x, 48, 64, 2, 1, 0);                    // 3
    b.innerProduct("fc", x, 64 * 3 * 3, 128);
    x = b.prelu("fc_prelu", "fc", 128);
    b.innerProduct("score", x, 128, 2);
    b.innerProduct("box", x, 128, 4);
    return b;
}

NetBuilder outputNet() {
    NetBuilder b("output48", 29);
    b.input("data", 1, 3, 48, 48);
    std::string x = convPrelu(b, "conv1", "data", 3, 32, 3, 1, 0);   // 46
    x = b.maxPool("pool1", x, 3, 2);                                  // 23
    x = convPrelu(b, "conv2", x, 32, 64, 3, 1, 0);                    // 21
    x = b.maxPool("pool2", x, 3, 2);                                  // 10
    x = convPrelu(b, "conv3", x, 64, 64, 3, 1, 0);                    // 8
    x = b.maxPool("pool3", x, 2, 2);                                  // 4
    x = convPrelu(b, "conv4", x, 64, 128, 2, 1, 0);                   // 3
    // The 3 x 3 here is the side noted after conv4; changing any kernel or stride above changes
    // it.
    b.innerProduct("fc", x, 128 * 3 * 3, 256);
    x = b.prelu("fc_prelu", "fc", 256);
    b.innerProduct("landmarks", x, 256, 10);
    b.innerProduct("box", x, 256, 4);
    b.innerProduct("score", x, 256, 2);
    return b;
}

NetBuilder ssdNet(int size) {
    NetBuilder b("ssd" + std::to_string(size), 31);
    b.input("data", 1, 3, size, size);
    std::string x = convPrelu(b, "conv1", "data", 3, 24, 3, 2, 1);
    x = convPrelu(b, "conv2", x, 24, 32, 3, 2, 1);
    x = convPrelu(b, "conv3", x, 32, 64, 3, 1, 1);
    x = convPrelu(b, "conv4", x, 64, 64, 3, 2, 1);
    // For size 300 the four maps have sides 38, 19, 10 and 5.
    const std::string map1 = convPrelu(b, "conv5", x, 64, 128, 3, 1, 1);
    x = convPrelu(b, "conv6", map1, 128, 128, 3, 2, 1);
    const std::string map2 = convPrelu(b, "conv7", x, 128, 256, 1, 1, 0);
    x = convPrelu(b, "conv8_1", map2, 256, 128, 1, 1, 0);
    const std::string map3 = convPrelu(b, "conv8_2", x, 128, 256, 3, 2, 1);
    x = convPrelu(b, "conv9_1", map3, 256, 64, 1, 1, 0);
    const std::string map4 = convPrelu(b, "conv9_2", x, 64, 128, 3, 2, 1);
    std::vector<std::string> locs, confs;
    // The heads add their outputs in the same order to both lists, so box n and score pair n
    // belong to the same anchor. For size 300 there are 4332 + 2166 + 600 + 100 = 7198 anchors.
    head(b, "head1", map1, 128, 3, &locs, &confs);
    head(b, "head2", map2, 256, 6, &locs, &confs);
    head(b, "head3", map3, 256, 6, &locs, &confs);
    head(b, "head4", map4, 128, 4, &locs, &confs);
    b.layer("Concat", "mbox_loc", locs, {"mbox_loc"}).mutable_concat_param()->set_axis(1);
    b.layer("Concat", "mbox_conf", confs, {"mbox_conf"}).mutable_concat_param()->set_axis(1);
    auto& rs = b.layer("Reshape", "mbox_conf_reshape", {"mbox_conf"}, {"mbox_conf_reshape"});
    // 0 keeps the batch size, -1 is worked out from the rest, and 2 is the number of classes:
    // 14396 scores become 7198 x 2.
    for (int d : {0, -1, 2}) rs.mutable_reshape_param()->mutable_shape()->add_dim(d);
    // Axis 2 holds the two classes, so each anchor's pair of scores sums to 1.
    b.layer("Softmax", "mbox_conf_softmax", {"mbox_conf_reshape"}, {"mbox_conf_softmax"})
        .mutable_softmax_param()
        ->set_axis(2);
    b.layer("Flatten", "mbox_conf_flatten", {"mbox_conf_softmax"}, {"mbox_conf_flatten"});
    return b;
}

}  // namespace facebench
