// Reader of scrambled Caffe model files (a net definition and a weights
// file, both binary NetParameter) and the builder of a Net from them.
#pragma once

#include <cstdint>
#include <string>

#include "facesdk/net.h"

namespace caffe {
class NetParameter;
}

namespace vexa {

// In-place transforms of a whole file image; Descramble(Scramble(x)) == x.
void Descramble(std::string& bytes);
void Scramble(std::string& bytes);

enum class CaffeFileKind { Definition, Weights };

// Parses a file image (descrambled first when asked) as one NetParameter.
bool ParseCaffeBuffer(std::string& bytes, bool descramble, caffe::NetParameter* out);
bool ReadCaffeFile(const std::string& path, caffe::NetParameter* out, bool descramble, CaffeFileKind kind);
void InsertSplits(const caffe::NetParameter& in, caffe::NetParameter* out);
bool BuildNetFromCaffe(const caffe::NetParameter& param, Net* net);
bool LoadWeightsFromCaffe(const caffe::NetParameter& param, Net* net);

bool LoadCaffeNet(const std::string& path, Net* net, bool descramble);
bool LoadCaffeModel(const std::string& path, Net* net, bool descramble);

}  // namespace vexa
