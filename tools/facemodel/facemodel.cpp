// Caffe net writer: binary definition and weights, plain and scrambled, and text prototxt.
#include "facemodel.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "facesdk/caffe_model_parser.h"

namespace facemodel {

void NetBuilder::input(const std::string& name, int n, int c, int h, int w) {
    net_.add_input(name);
    for (int v : {n, c, h, w}) net_.add_input_dim(v);
}

caffe::LayerParameter& NetBuilder::layer(const std::string& type, const std::string& name,
                                         const std::vector<std::string>& bottoms,
                                         const std::vector<std::string>& tops) {
    caffe::LayerParameter* l = net_.add_layer();
    l->set_name(name);
    l->set_type(type);
    for (const auto& b : bottoms) l->add_bottom(b);
    for (const auto& t : tops) l->add_top(t);
    return *l;
}

void NetBuilder::blob(caffe::LayerParameter& l, const std::vector<int64_t>& shape, const std::vector<float>& data) {
    caffe::BlobProto* b = l.add_blobs();
    for (int64_t d : shape) b->mutable_shape()->add_dim(d);
    for (float v : data) b->add_data(v);
}

void NetBuilder::randomBlob(caffe::LayerParameter& l, const std::vector<int64_t>& shape, float scale) {
    size_t n = 1;
    for (int64_t d : shape) n *= size_t(d);
    std::uniform_real_distribution<float> dist(-scale, scale);
    std::vector<float> data(n);
    for (auto& v : data) v = dist(rng_);
    blob(l, shape, data);
}

std::string NetBuilder::conv(const std::string& name, const std::string& bottom, int cin, int cout, int k,
                             int stride, int pad, bool bias) {
    auto& l = layer("Convolution", name, {bottom}, {name});
    auto* p = l.mutable_convolution_param();
    p->set_num_output(uint32_t(cout));
    p->add_kernel_size(uint32_t(k));
    if (stride != 1) p->add_stride(uint32_t(stride));
    if (pad != 0) p->add_pad(uint32_t(pad));
    if (!bias) p->set_bias_term(false);
    const float scale = 1.f / std::sqrt(float(cin * k * k));
    randomBlob(l, {cout, cin, k, k}, scale);
    if (bias) randomBlob(l, {cout}, 0.1f);
    return name;
}

std::string NetBuilder::relu(const std::string& name, const std::string& blob) {
    layer("ReLU", name, {blob}, {blob});
    return blob;
}

std::string NetBuilder::prelu(const std::string& name, const std::string& blobName, int channels) {
    auto& l = layer("PReLU", name, {blobName}, {blobName});
    std::uniform_real_distribution<float> dist(0.05f, 0.4f);
    std::vector<float> slopes(static_cast<size_t>(channels));
    for (auto& s : slopes) s = dist(rng_);
    blob(l, {channels}, slopes);
    return blobName;
}

std::string NetBuilder::maxPool(const std::string& name, const std::string& bottom, int k, int stride, int pad) {
    auto& l = layer("Pooling", name, {bottom}, {name});
    auto* p = l.mutable_pooling_param();
    p->set_pool(caffe::PoolingParameter::MAX);
    p->set_kernel_size(uint32_t(k));
    p->set_stride(uint32_t(stride));
    if (pad) p->set_pad(uint32_t(pad));
    return name;
}

std::string NetBuilder::innerProduct(const std::string& name, const std::string& bottom, int k, int m) {
    auto& l = layer("InnerProduct", name, {bottom}, {name});
    l.mutable_inner_product_param()->set_num_output(uint32_t(m));
    randomBlob(l, {m, k}, 1.f / std::sqrt(float(k)));
    randomBlob(l, {m}, 0.1f);
    return name;
}

caffe::NetParameter NetBuilder::definition() const {
    caffe::NetParameter d = net_;
    d.set_name(name_);
    for (auto& l : *d.mutable_layer()) l.clear_blobs();
    return d;
}

caffe::NetParameter NetBuilder::weights() const {
    caffe::NetParameter w;
    w.set_name(name_);
    for (const auto& l : net_.layer()) {
        if (l.blobs_size() == 0) continue;
        auto* c = w.add_layer();
        c->set_name(l.name());
        c->set_type(l.type());
        for (const auto& b : l.blobs()) *c->add_blobs() = b;
    }
    return w;
}

namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string num(float v) {
    std::ostringstream o;
    o.precision(9);
    o << v;
    return o.str();
}

struct Text {
    std::ostringstream out;
    int depth = 0;
    void line(const std::string& s) { out << std::string(size_t(depth) * 2, ' ') << s << "\n"; }
    void open(const std::string& s) {
        line(s + " {");
        ++depth;
    }
    void close() {
        --depth;
        line("}");
    }
};

void layerText(Text& t, const caffe::LayerParameter& l) {
    t.open("layer");
    t.line("name: " + quoted(l.name()));
    t.line("type: " + quoted(l.type()));
    for (const auto& b : l.bottom()) t.line("bottom: " + quoted(b));
    for (const auto& b : l.top()) t.line("top: " + quoted(b));
    if (l.has_convolution_param()) {
        const auto& p = l.convolution_param();
        t.open("convolution_param");
        t.line("num_output: " + std::to_string(p.num_output()));
        if (p.has_bias_term()) t.line(std::string("bias_term: ") + (p.bias_term() ? "true" : "false"));
        for (auto v : p.pad()) t.line("pad: " + std::to_string(v));
        for (auto v : p.kernel_size()) t.line("kernel_size: " + std::to_string(v));
        for (auto v : p.stride()) t.line("stride: " + std::to_string(v));
        for (auto v : p.dilation()) t.line("dilation: " + std::to_string(v));
        if (p.has_pad_h()) t.line("pad_h: " + std::to_string(p.pad_h()));
        if (p.has_pad_w()) t.line("pad_w: " + std::to_string(p.pad_w()));
        if (p.has_kernel_h()) t.line("kernel_h: " + std::to_string(p.kernel_h()));
        if (p.has_kernel_w()) t.line("kernel_w: " + std::to_string(p.kernel_w()));
        if (p.has_stride_h()) t.line("stride_h: " + std::to_string(p.stride_h()));
        if (p.has_stride_w()) t.line("stride_w: " + std::to_string(p.stride_w()));
        if (p.has_group()) t.line("group: " + std::to_string(p.group()));
        t.close();
    }
    if (l.has_pooling_param()) {
        const auto& p = l.pooling_param();
        t.open("pooling_param");
        const char* names[] = {"MAX", "AVE", "STOCHASTIC"};
        t.line(std::string("pool: ") + names[int(p.pool())]);
        if (p.has_kernel_size()) t.line("kernel_size: " + std::to_string(p.kernel_size()));
        if (p.has_kernel_h()) t.line("kernel_h: " + std::to_string(p.kernel_h()));
        if (p.has_kernel_w()) t.line("kernel_w: " + std::to_string(p.kernel_w()));
        if (p.has_stride()) t.line("stride: " + std::to_string(p.stride()));
        if (p.has_stride_h()) t.line("stride_h: " + std::to_string(p.stride_h()));
        if (p.has_stride_w()) t.line("stride_w: " + std::to_string(p.stride_w()));
        if (p.has_pad()) t.line("pad: " + std::to_string(p.pad()));
        if (p.has_pad_h()) t.line("pad_h: " + std::to_string(p.pad_h()));
        if (p.has_pad_w()) t.line("pad_w: " + std::to_string(p.pad_w()));
        t.close();
    }
    if (l.has_inner_product_param()) {
        const auto& p = l.inner_product_param();
        t.open("inner_product_param");
        t.line("num_output: " + std::to_string(p.num_output()));
        if (p.has_bias_term()) t.line(std::string("bias_term: ") + (p.bias_term() ? "true" : "false"));
        if (p.has_axis()) t.line("axis: " + std::to_string(p.axis()));
        t.close();
    }
    if (l.has_eltwise_param()) {
        const auto& p = l.eltwise_param();
        t.open("eltwise_param");
        const char* names[] = {"PROD", "SUM", "MAX"};
        t.line(std::string("operation: ") + names[int(p.operation())]);
        for (float c : p.coeff()) t.line("coeff: " + num(c));
        t.close();
    }
    if (l.has_concat_param()) {
        const auto& p = l.concat_param();
        t.open("concat_param");
        if (p.has_axis()) t.line("axis: " + std::to_string(p.axis()));
        if (p.has_concat_dim()) t.line("concat_dim: " + std::to_string(p.concat_dim()));
        t.close();
    }
    if (l.has_flatten_param()) {
        const auto& p = l.flatten_param();
        t.open("flatten_param");
        if (p.has_axis()) t.line("axis: " + std::to_string(p.axis()));
        if (p.has_end_axis()) t.line("end_axis: " + std::to_string(p.end_axis()));
        t.close();
    }
    if (l.has_reshape_param()) {
        t.open("reshape_param");
        t.open("shape");
        for (auto d : l.reshape_param().shape().dim()) t.line("dim: " + std::to_string(d));
        t.close();
        t.close();
    }
    if (l.has_softmax_param()) {
        t.open("softmax_param");
        t.line("axis: " + std::to_string(l.softmax_param().axis()));
        t.close();
    }
    if (l.has_elu_param()) {
        t.open("elu_param");
        t.line("alpha: " + num(l.elu_param().alpha()));
        t.close();
    }
    if (l.has_prelu_param()) {
        t.open("prelu_param");
        t.line(std::string("channel_shared: ") + (l.prelu_param().channel_shared() ? "true" : "false"));
        t.close();
    }
    if (l.has_relu_param()) {
        t.open("relu_param");
        t.line("negative_slope: " + num(l.relu_param().negative_slope()));
        t.close();
    }
    if (l.has_permute_param()) {
        t.open("permute_param");
        for (auto o : l.permute_param().order()) t.line("order: " + std::to_string(o));
        t.close();
    }
    if (l.has_prior_box_param()) {
        const auto& p = l.prior_box_param();
        t.open("prior_box_param");
        for (float v : p.min_size()) t.line("min_size: " + num(v));
        for (float v : p.max_size()) t.line("max_size: " + num(v));
        for (float v : p.aspect_ratio()) t.line("aspect_ratio: " + num(v));
        if (p.has_flip()) t.line(std::string("flip: ") + (p.flip() ? "true" : "false"));
        if (p.has_clip()) t.line(std::string("clip: ") + (p.clip() ? "true" : "false"));
        for (float v : p.variance()) t.line("variance: " + num(v));
        if (p.has_img_size()) t.line("img_size: " + std::to_string(p.img_size()));
        if (p.has_img_h()) t.line("img_h: " + std::to_string(p.img_h()));
        if (p.has_img_w()) t.line("img_w: " + std::to_string(p.img_w()));
        if (p.has_step()) t.line("step: " + num(p.step()));
        if (p.has_step_h()) t.line("step_h: " + num(p.step_h()));
        if (p.has_step_w()) t.line("step_w: " + num(p.step_w()));
        if (p.has_offset()) t.line("offset: " + num(p.offset()));
        t.close();
    }
    if (l.has_detection_output_param()) {
        const auto& p = l.detection_output_param();
        t.open("detection_output_param");
        t.line("num_classes: " + std::to_string(p.num_classes()));
        if (p.has_share_location()) t.line(std::string("share_location: ") + (p.share_location() ? "true" : "false"));
        if (p.has_background_label_id()) t.line("background_label_id: " + std::to_string(p.background_label_id()));
        if (p.has_nms_param()) {
            t.open("nms_param");
            t.line("nms_threshold: " + num(p.nms_param().nms_threshold()));
            if (p.nms_param().has_top_k()) t.line("top_k: " + std::to_string(p.nms_param().top_k()));
            t.close();
        }
        const char* codes[] = {"", "CORNER", "CENTER_SIZE", "CORNER_SIZE"};
        if (p.has_code_type()) t.line(std::string("code_type: ") + codes[int(p.code_type())]);
        if (p.has_variance_encoded_in_target())
            t.line(std::string("variance_encoded_in_target: ") + (p.variance_encoded_in_target() ? "true" : "false"));
        if (p.has_keep_top_k()) t.line("keep_top_k: " + std::to_string(p.keep_top_k()));
        if (p.has_confidence_threshold()) t.line("confidence_threshold: " + num(p.confidence_threshold()));
        t.close();
    }
    if (l.has_memory_data_param()) {
        const auto& p = l.memory_data_param();
        t.open("memory_data_param");
        t.line("batch_size: " + std::to_string(p.batch_size()));
        t.line("channels: " + std::to_string(p.channels()));
        t.line("height: " + std::to_string(p.height()));
        t.line("width: " + std::to_string(p.width()));
        t.close();
    }
    t.close();
}

}  // namespace

std::string NetBuilder::prototxt() const {
    Text t;
    t.line("name: " + quoted(name_));
    for (const auto& i : net_.input()) t.line("input: " + quoted(i));
    for (auto d : net_.input_dim()) t.line("input_dim: " + std::to_string(d));
    for (const auto& l : net_.layer()) layerText(t, l);
    return t.out.str();
}

std::string serialize(const caffe::NetParameter& p, bool scrambled) {
    std::string bytes;
    if (!p.SerializeToString(&bytes)) throw std::runtime_error("serialize failed");
    if (scrambled) vexa::Scramble(bytes);
    return bytes;
}

namespace {
void put(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + p.string());
}
}  // namespace

void NetBuilder::writePair(const std::filesystem::path& dir, const std::string& netFile,
                           const std::string& modelFile) const {
    std::filesystem::create_directories(dir);
    put(dir / netFile, serialize(definition(), true));
    put(dir / modelFile, serialize(weights(), true));
}

void NetBuilder::write(const std::filesystem::path& dir, const std::string& base) const {
    std::filesystem::create_directories(dir);
    const auto def = definition();
    const auto w = weights();
    put(dir / (base + ".def"), serialize(def, true));
    put(dir / (base + ".model"), serialize(w, true));
    put(dir / (base + ".def.plain"), serialize(def, false));
    put(dir / (base + ".caffemodel"), serialize(w, false));
    put(dir / (base + ".prototxt"), prototxt());
}

}  // namespace facemodel
