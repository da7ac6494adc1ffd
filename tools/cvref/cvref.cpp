// OpenCV reference runner: reads a Caffe net (text prototxt + binary
// weights) with OpenCV's DNN module and runs it on one thread.
//
//   cvref run <prototxt> <caffemodel> <input.f32> <out-folder> <layer>...
//       writes <out-folder>/<layer>.f32 for each layer output
//   cvref color <gray|nv12|nv21|i420|yv12> <width> <height> <in.raw> <out.raw>
//       converts BGR to gray, or a 4:2:0 image to BGR, with cvtColor
//   cvref serve <prototxt> <caffemodel> <input.f32>
//       answers each line "run" on stdin with the forward time in
//       microseconds; "quit" ends
//
// Tensor files: int32 ndims, int32 dims (outermost first), then floats.
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

cv::Mat readTensor(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    int32_t nd = 0;
    f.read(reinterpret_cast<char*>(&nd), 4);
    if (!f || nd < 1 || nd > 8) throw std::runtime_error("bad tensor file " + path);
    std::vector<int> dims(static_cast<size_t>(nd));
    f.read(reinterpret_cast<char*>(dims.data()), std::streamsize(4 * nd));
    cv::Mat m(nd, dims.data(), CV_32F);
    f.read(reinterpret_cast<char*>(m.ptr<float>()), std::streamsize(m.total() * 4));
    if (!f) throw std::runtime_error("short tensor file " + path);
    return m;
}

void writeTensor(const std::string& path, const cv::Mat& m) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const int32_t nd = m.dims;
    f.write(reinterpret_cast<const char*>(&nd), 4);
    for (int i = 0; i < nd; ++i) {
        const int32_t d = m.size[i];
        f.write(reinterpret_cast<const char*>(&d), 4);
    }
    cv::Mat c = m.isContinuous() ? m : m.clone();
    f.write(reinterpret_cast<const char*>(c.ptr<float>()), std::streamsize(c.total() * 4));
}

cv::dnn::Net load(const std::string& proto, const std::string& model, bool fusion) {
    cv::dnn::Net net = cv::dnn::readNetFromCaffe(proto, model);
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    net.enableFusion(fusion);
    return net;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        cv::setNumThreads(1);
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "run" && argc >= 6) {
            // Fusion off: every requested layer keeps its own output.
            cv::dnn::Net net = load(argv[2], argv[3], false);
            net.setInput(readTensor(argv[4]));
            std::vector<std::string> names(argv + 6, argv + argc);
            std::vector<cv::Mat> outs;
            net.forward(outs, names);
            for (size_t i = 0; i < names.size(); ++i) writeTensor(std::string(argv[5]) + "/" + names[i] + ".f32", outs[i]);
            return 0;
        }
        if (mode == "color" && argc == 7) {
            const std::string kind = argv[2];
            const int w = std::stoi(argv[3]), h = std::stoi(argv[4]);
            std::ifstream f(argv[5], std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            cv::Mat in, out;
            if (kind == "gray") {
                in = cv::Mat(h, w, CV_8UC3, bytes.data());
                cv::cvtColor(in, out, cv::COLOR_BGR2GRAY);
            } else {
                in = cv::Mat(h * 3 / 2, w, CV_8UC1, bytes.data());
                const int code = kind == "nv12" ? cv::COLOR_YUV2BGR_NV12
                                 : kind == "nv21" ? cv::COLOR_YUV2BGR_NV21
                                 : kind == "i420" ? cv::COLOR_YUV2BGR_I420
                                                  : cv::COLOR_YUV2BGR_YV12;
                cv::cvtColor(in, out, code);
            }
            std::ofstream o(argv[6], std::ios::binary | std::ios::trunc);
            o.write(reinterpret_cast<const char*>(out.data), std::streamsize(out.total() * out.elemSize()));
            return 0;
        }
        if (mode == "serve" && argc == 5) {
            cv::dnn::Net net = load(argv[2], argv[3], true);
            const cv::Mat input = readTensor(argv[4]);
            std::string line;
            while (std::getline(std::cin, line)) {
                if (line != "run") break;
                net.setInput(input);
                const auto t0 = std::chrono::steady_clock::now();
                cv::Mat out = net.forward();
                const auto t1 = std::chrono::steady_clock::now();
                std::cout << std::chrono::duration<double, std::micro>(t1 - t0).count() << std::endl;
            }
            return 0;
        }
        std::fprintf(stderr, "usage: cvref run|serve ...\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cvref: %s\n", e.what());
        return 1;
    }
}
