// Fuzz target: arbitrary bytes as a scrambled net definition, then as a
// weights file for a small fixed net. Must give a refusal, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "facesdk/caffe.pb.h"
#include "facesdk/caffe_model_parser.h"
#include "facesdk/net.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (bool scrambled : {true, false}) {
        std::string copy = bytes;
        caffe::NetParameter param;
        if (!vexa::ParseCaffeBuffer(copy, scrambled, &param)) continue;
        vexa::Net net(0, 0);
        vexa::BuildNetFromCaffe(param, &net);
        // Weights for a net of known, small shapes.
        vexa::Net fixed(0, 0);
        caffe::NetParameter def;
        def.add_input("data");
        for (int d : {1, 2, 4, 4}) def.add_input_dim(d);
        auto* conv = def.add_layer();
        conv->set_name("conv");
        conv->set_type("Convolution");
        conv->add_bottom("data");
        conv->add_top("conv");
        conv->mutable_convolution_param()->set_num_output(2);
        conv->mutable_convolution_param()->add_kernel_size(3);
        if (vexa::BuildNetFromCaffe(def, &fixed)) {
            fixed.Prepare();
            if (vexa::LoadWeightsFromCaffe(param, &fixed)) fixed.Forward();
        }
    }
    return 0;
}
