#pragma once
#include "headless/tool_options.h"

namespace zerath {

// Runs the program on the in-memory backend as the options say; returns
// the tool's exit status.
int runHeadless(const ToolOptions& options);

}  // namespace zerath
