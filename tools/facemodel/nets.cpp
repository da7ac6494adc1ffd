// Nets shaped like the face models: an SSD-style detector without its
// output layers, a landmark regressor and a residual PReLU feature net.
#include "facemodel.h"

namespace facemodel {
namespace {

// One SSD head on a feature map: location and confidence convolutions,
// each permuted to channel-last and flattened.
void ssdHead(NetBuilder& b, const std::string& tag, const std::string& from, int cin, int anchors,
             std::vector<std::string>* locs, std::vector<std::string>* confs) {
    for (int kind = 0; kind < 2; ++kind) {
        const std::string base = tag + (kind == 0 ? "_loc" : "_conf");
        b.conv(base, from, cin, anchors * (kind == 0 ? 4 : 2), 3, 1, 1);
        auto& perm = b.layer("Permute", base + "_perm", {base}, {base + "_perm"});
        for (int o : {0, 2, 3, 1}) perm.mutable_permute_param()->add_order(uint32_t(o));
        b.layer("Flatten", base + "_flat", {base + "_perm"}, {base + "_flat"});
        (kind == 0 ? locs : confs)->push_back(base + "_flat");
    }
}

}  // namespace

NetBuilder detectorNet(int width, int height, uint32_t seed) {
    NetBuilder b("detector", seed);
    b.input("data", 1, 3, height, width);
    b.relu("relu1", b.conv("conv1", "data", 3, 16, 3, 2, 1));
    b.relu("relu2", b.conv("conv2", "conv1", 16, 32, 3, 1, 1));
    b.maxPool("pool1", "conv2", 2, 2);
    b.relu("relu3", b.conv("conv3", "pool1", 32, 64, 3, 1, 1));
    b.relu("relu4", b.conv("conv4", "conv3", 64, 64, 3, 1, 1));
    b.maxPool("pool2", "conv4", 2, 2);
    b.relu("relu5", b.conv("conv5", "pool2", 64, 128, 3, 1, 1));
    b.relu("relu6", b.conv("conv6", "conv5", 128, 128, 1, 1, 0));
    std::vector<std::string> locs, confs;
    ssdHead(b, "head1", "conv4", 64, 2, &locs, &confs);
    ssdHead(b, "head2", "conv6", 128, 3, &locs, &confs);
    b.layer("Concat", "mbox_loc", locs, {"mbox_loc"}).mutable_concat_param()->set_axis(1);
    b.layer("Concat", "mbox_conf", confs, {"mbox_conf"}).mutable_concat_param()->set_axis(1);
    auto& rs = b.layer("Reshape", "mbox_conf_reshape", {"mbox_conf"}, {"mbox_conf_reshape"});
    for (int d : {0, -1, 2}) rs.mutable_reshape_param()->mutable_shape()->add_dim(d);
    b.layer("Softmax", "mbox_conf_softmax", {"mbox_conf_reshape"}, {"mbox_conf_softmax"})
        .mutable_softmax_param()
        ->set_axis(2);
    b.layer("Flatten", "mbox_conf_flatten", {"mbox_conf_softmax"}, {"mbox_conf_flatten"});
    return b;
}

NetBuilder landmarkNet(uint32_t seed) {
    NetBuilder b("landmark", seed);
    b.input("data", 1, 3, 48, 48);
    b.relu("relu1", b.conv("conv1", "data", 3, 16, 3, 1, 0));
    b.maxPool("pool1", "conv1", 2, 2);
    b.relu("relu2", b.conv("conv2", "pool1", 16, 32, 3, 1, 0));
    b.maxPool("pool2", "conv2", 2, 2);
    b.relu("relu3", b.conv("conv3", "pool2", 32, 64, 3, 1, 0));
    b.maxPool("pool3", "conv3", 2, 2);
    b.relu("relu4", b.innerProduct("fc1", "pool3", 64 * 5 * 5, 128));
    b.innerProduct("landmarks", "fc1", 128, 42);
    b.innerProduct("pose_fc", "fc1", 128, 3);
    b.layer("TanH", "pose", {"pose_fc"}, {"pose"});
    return b;
}

NetBuilder featureNet(uint32_t seed) {
    NetBuilder b("feature", seed);
    b.input("data", 1, 3, 64, 64);
    b.prelu("prelu1", b.conv("conv1", "data", 3, 32, 3, 2, 1), 32);
    std::string x = "conv1";
    int ch = 32;
    for (int stage = 2; stage <= 3; ++stage) {
        const std::string s = std::to_string(stage);
        b.prelu("prelu" + s + "a", b.conv("conv" + s + "a", x, ch, ch, 3, 1, 1), ch);
        b.prelu("prelu" + s + "b", b.conv("conv" + s + "b", "conv" + s + "a", ch, ch, 3, 1, 1), ch);
        b.layer("Eltwise", "res" + s, {x, "conv" + s + "b"}, {"res" + s});
        b.prelu("prelu" + s + "d", b.conv("down" + s, "res" + s, ch, ch * 2, 3, 2, 1), ch * 2);
        x = "down" + s;
        ch *= 2;
    }
    b.innerProduct("feature", x, ch * 8 * 8, 128);
    return b;
}

}  // namespace facemodel
