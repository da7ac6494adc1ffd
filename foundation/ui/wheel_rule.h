// The wheel over a form: a combo, date or spin box takes the wheel only while
// it has the keyboard focus; otherwise the wheel goes on to what holds the box
// (a scrolled form scrolls) and the box keeps its value.
#pragma once

namespace app {

// Installs the rule on the application once; later calls do nothing.
void installWheelRule();

}  // namespace app
