#include <gtest/gtest.h>
#include "attendance/rules.h"
TEST(Rules, Placeholder) {}
