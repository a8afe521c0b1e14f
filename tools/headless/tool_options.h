#pragma once
// The command line of zerath-headless:
//   zerath-headless [tool options] [--] [zerath options]
// The first word that is not a tool option (or the word after "--") starts
// the program's own options, which are passed on unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/key_script.h"
#include "platform/headless/shot_plan.h"

namespace zerath {

struct ToolOptions {
  std::optional<uint64_t> seed;
  KeyScript keys;
  bool realTime = false;
  std::vector<WaitShot> waitShots;
  std::vector<TickShot> tickShots;
  std::string finalShot;
  double timeoutSeconds = 600;  // 0: no timeout
  std::string traceFile;
  bool noGraphics = false;
  bool journal = false;
  std::optional<Date> date;
  std::optional<int64_t> timeOfDayMicros;
  std::vector<std::string> programArgs;
};

enum class ToolCommand { Run, Help, Error };

// Pure: fills options, or returns Error with a one-line reason.
ToolCommand parseToolOptions(const std::vector<std::string>& args, ToolOptions& options,
                             std::string& error);

// The text of --help, every option described.
std::string toolHelpText();

}  // namespace zerath
