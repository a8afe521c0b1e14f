#pragma once
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zerath {

// The whole program: start-up, main loop and every ending.  args are the
// command-line words without the program name.  Returns the exit status.
int runProgram(Platform& platform, const std::vector<std::string>& args);

}  // namespace zerath
