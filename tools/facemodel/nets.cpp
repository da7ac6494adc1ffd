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

NetBuilder ssdDetectorNet(int width, int height, float locScale, uint32_t seed) {
    NetBuilder b = detectorNet(width, height, seed);
    for (auto& l : *b.net().mutable_layer())
        if (l.name().size() > 4 && l.name().compare(l.name().size() - 4, 4, "_loc") == 0)
            for (auto& blob : *l.mutable_blobs())
                for (auto& v : *blob.mutable_data()) v *= locScale;
    struct Head {
        const char* name;
        const char* map;
        float step, minSize, maxSize;
    };
    // conv4 is a quarter of the input, conv6 an eighth.
    const Head heads[] = {{"head1", "conv4", 4.f, 16.f, 0.f}, {"head2", "conv6", 8.f, 32.f, 48.f}};
    std::vector<std::string> priors;
    for (const Head& h : heads) {
        auto& l = b.layer("PriorBox", std::string(h.name) + "_priorbox", {h.map, "data"},
                          {std::string(h.name) + "_priorbox"});
        auto* p = l.mutable_prior_box_param();
        p->add_min_size(h.minSize);
        if (h.maxSize > 0) p->add_max_size(h.maxSize);
        p->add_aspect_ratio(2.f);
        p->set_flip(false);
        p->set_clip(true);
        for (float v : {0.1f, 0.1f, 0.2f, 0.2f}) p->add_variance(v);
        p->set_img_w(uint32_t(width));
        p->set_img_h(uint32_t(height));
        p->set_step(h.step);
        p->set_offset(0.5f);
        priors.push_back(std::string(h.name) + "_priorbox");
    }
    b.layer("Concat", "mbox_priorbox", priors, {"mbox_priorbox"}).mutable_concat_param()->set_axis(2);
    auto& d = b.layer("DetectionOutput", "detection_out", {"mbox_loc", "mbox_conf_flatten", "mbox_priorbox"},
                      {"detection_out"});
    auto* dp = d.mutable_detection_output_param();
    dp->set_num_classes(2);
    dp->set_share_location(true);
    dp->set_background_label_id(0);
    dp->mutable_nms_param()->set_nms_threshold(0.45f);
    dp->mutable_nms_param()->set_top_k(100);
    dp->set_code_type(caffe::PriorBoxParameter::CENTER_SIZE);
    dp->set_keep_top_k(50);
    dp->set_confidence_threshold(0.3f);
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

NetBuilder brightnessDetectorNet() {
    NetBuilder b("brightness_detector");
    b.input("data", 1, 3, 32, 32);
    // Mean of each 16 x 16 quadrant over the three channels.
    auto& cell = b.layer("Convolution", "cell", {"data"}, {"cell"});
    cell.mutable_convolution_param()->set_num_output(1);
    cell.mutable_convolution_param()->add_kernel_size(16);
    cell.mutable_convolution_param()->add_stride(16);
    b.blob(cell, {1, 3, 16, 16}, std::vector<float>(768, 1.f / 768.f));
    b.blob(cell, {1}, {0.f});
    // Background falls and face rises with brightness.
    auto& conf = b.layer("Convolution", "conf", {"cell"}, {"conf"});
    conf.mutable_convolution_param()->set_num_output(2);
    conf.mutable_convolution_param()->add_kernel_size(1);
    b.blob(conf, {2, 1, 1, 1}, {-5.f, 5.f});
    b.blob(conf, {2}, {0.f, 0.f});
    auto& loc = b.layer("Convolution", "loc", {"cell"}, {"loc"});
    loc.mutable_convolution_param()->set_num_output(4);
    loc.mutable_convolution_param()->add_kernel_size(1);
    b.blob(loc, {4, 1, 1, 1}, {0.f, 0.f, 0.f, 0.f});
    b.blob(loc, {4}, {0.f, 0.f, 0.f, 0.f});
    for (const char* head : {"loc", "conf"}) {
        const std::string h = head;
        auto& perm = b.layer("Permute", h + "_perm", {h}, {h + "_perm"});
        for (int o : {0, 2, 3, 1}) perm.mutable_permute_param()->add_order(uint32_t(o));
        b.layer("Flatten", h + "_flat", {h + "_perm"}, {h + "_flat"});
    }
    auto& rs = b.layer("Reshape", "conf_reshape", {"conf_flat"}, {"conf_reshape"});
    for (int d : {0, -1, 2}) rs.mutable_reshape_param()->mutable_shape()->add_dim(d);
    b.layer("Softmax", "conf_softmax", {"conf_reshape"}, {"conf_softmax"}).mutable_softmax_param()->set_axis(2);
    b.layer("Flatten", "conf_out", {"conf_softmax"}, {"conf_out"});
    auto& pb = b.layer("PriorBox", "priors", {"cell", "data"}, {"priors"});
    auto* pp = pb.mutable_prior_box_param();
    pp->add_min_size(16.f);
    pp->set_flip(false);
    for (float v : {0.1f, 0.1f, 0.2f, 0.2f}) pp->add_variance(v);
    pp->set_img_w(32);
    pp->set_img_h(32);
    pp->set_step(16.f);
    pp->set_offset(0.5f);
    auto& d = b.layer("DetectionOutput", "detection_out", {"loc_flat", "conf_out", "priors"}, {"detection_out"});
    auto* dp = d.mutable_detection_output_param();
    dp->set_num_classes(2);
    dp->set_background_label_id(0);
    dp->mutable_nms_param()->set_nms_threshold(0.45f);
    dp->mutable_nms_param()->set_top_k(10);
    dp->set_keep_top_k(10);
    dp->set_confidence_threshold(0.1f);
    return b;
}

NetBuilder fixedAlignerNet(float score, float poseA, float poseB, float poseC) {
    NetBuilder b("fixed_aligner");
    b.input("data", 1, 3, 16, 16);
    std::vector<float> landmarks;
    for (int i = 0; i < 21; ++i) {
        landmarks.push_back(2.f + float(i % 7) * 2.f);
        landmarks.push_back(3.f + float(i / 7) * 4.f);
    }
    struct Out {
        const char* name;
        std::vector<float> bias;
    };
    const Out outs[] = {{"a_landmarks", landmarks}, {"b_pose", {poseA, poseB, poseC}}, {"c_score", {1.f - score, score}}};
    for (const Out& o : outs) {
        auto& l = b.layer("InnerProduct", o.name, {"data"}, {o.name});
        const int m = int(o.bias.size());
        l.mutable_inner_product_param()->set_num_output(uint32_t(m));
        b.blob(l, {m, 768}, std::vector<float>(size_t(m) * 768, 0.f));
        b.blob(l, {m}, o.bias);
    }
    return b;
}

void writeFaceDetModels(const std::filesystem::path& dir, float alignScore) {
    brightnessDetectorNet().writePair(dir, "VexaFDN.bin", "VexaFDM.bin");
    fixedAlignerNet(alignScore).writePair(dir, "VexaFAN.bin", "VexaFAM.bin");
}

}  // namespace facemodel
