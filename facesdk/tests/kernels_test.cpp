#include <gtest/gtest.h>
#include "facesdk/kernels/kernels.h"
TEST(Kernels, Placeholder) { EXPECT_GE(vexa::ProbeProcessorLevel(), 0); }
