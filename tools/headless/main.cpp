// zerath-headless: the program on an in-memory backend, driven by a key
// script, for tests, screenshots and traces.
#include <cstdio>
#include <string>
#include <vector>

#include "headless/tool_options.h"
#include "headless_run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  zerath::ToolOptions options;
  std::string error;
  switch (zerath::parseToolOptions(args, options, error)) {
    case zerath::ToolCommand::Help:
      std::fputs(zerath::toolHelpText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case zerath::ToolCommand::Error:
      std::fprintf(stderr, "zerath-headless: %s\n", error.c_str());
      return 2;
    case zerath::ToolCommand::Run: break;
  }
  return zerath::runHeadless(options);
}
