#pragma once
#include <string>
#include <vector>

#include "engine/audience.h"
#include "platform/platform.h"

namespace zerath {

// The whole program: start-up, main loop and every ending.  args are the
// command-line words without the program name.  Returns the exit status.
// In a class, audience is the room that follows the program.
int runProgram(Platform& platform, const std::vector<std::string>& args,
               Audience* audience = nullptr);

}  // namespace zerath
