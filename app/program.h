// The program body after the single-instance check: the data module, the
// login window and, after a successful login, the main window.
#pragma once

namespace app {

// Runs the login window and the main window modally; returns when the
// program is to end. The data module lives for the whole call.
void runProgram();

}  // namespace app
