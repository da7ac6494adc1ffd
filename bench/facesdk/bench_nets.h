// Net shapes face models use, built for the engine benchmark: residual
// feature nets with stride-2 blocks, mobile-style bottlenecks without
// depthwise convolutions, cascade stages and landmark nets with PReLU
// everywhere, and SSD-style detectors, on inputs from 24 x 24 to 640 x 480.
#pragma once

#include "facemodel.h"

namespace facebench {

// Residual feature net: stride-2 stem, per stage one identity block and one
// stride-2 block with a 1 x 1 stride-2 shortcut; PReLU after every conv.
facemodel::NetBuilder residualNet(int size, int width, int stages);
// Bottleneck blocks (1 x 1 reduce, 3 x 3, 1 x 1 expand) with identity
// shortcuts, stride-2 3 x 3 convolutions between stages.
facemodel::NetBuilder mobileNet(int size);
// Cascade stages: the fully convolutional proposal net on a whole picture,
// the 24 x 24 refinement net and the 48 x 48 output (landmark) net.
facemodel::NetBuilder proposalNet(int width, int height);
facemodel::NetBuilder refineNet();
facemodel::NetBuilder outputNet();
// SSD-style detector with stride-2 convolutions and four heads.
facemodel::NetBuilder ssdNet(int size);

}  // namespace facebench
