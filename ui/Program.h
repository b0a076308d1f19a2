#pragma once
// The program's start, shared by main() and the tests: connects the
// application object's hooks to the windows, runs the open sequence and
// arranges the close event for the quit.
namespace Program {

// False when a loader stopped the start (the program must end, non-zero).
bool start();

}  // namespace Program
