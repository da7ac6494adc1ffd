// The report pages stand on the shared paged grid: its filter, statements,
// paging figures and CSV are reached as reports:: names.
#pragma once

#include "foundation/grid/grid.h"

namespace reports {
using namespace grid;
}  // namespace reports
