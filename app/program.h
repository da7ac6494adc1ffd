// The program body after the single-instance check: the data module, the
// login window and, after a successful login, the main window.
#pragma once

namespace app {

// Runs the login window and the main window modally; returns when the
// program is to end. The data module lives for the whole call.
void runProgram();

// Says (log and message box) that the settings file exists but cannot be
// read, so that the operator knows the defaults stand in for it; runProgram
// does this once, first. True when it did.
bool reportUnreadableSettings();

}  // namespace app
