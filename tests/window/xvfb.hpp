// A private X server for the window tests: Xvfb on a free display number
// (chosen by the server itself), started once for the test binary and
// stopped at the end.
#pragma once

#include <string>

namespace window_test {

// The display to use (":N"), or empty with `why` set when none can be made.
const std::string& display(std::string* why = nullptr);

// Whether a display was made (a window may have been opened).
bool display_made();

// Runs a command (argv) with DISPLAY set; returns its exit status and output.
int run(const std::string& command, std::string* output = nullptr);

}  // namespace window_test
