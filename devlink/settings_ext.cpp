// Image and video, access control and input/output, recognition and display
// settings: the members that adjust or check their records.
#include "settings_ext.h"

namespace devlink {}  // namespace devlink
