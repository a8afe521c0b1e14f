#pragma once
// A world on the test platform as the dialogues find it after start-up:
// solid fill in force, default options with the radiant in pixels.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "display/palette.h"
#include "platform/headless/scripted_keyboard.h"
#include "support/test_platform.h"

namespace zerath::test_support {

// Keys of a script: a string types its characters; the named codes stand alone.
inline std::deque<ScriptedKey> keys(std::initializer_list<std::string> parts) {
  std::deque<ScriptedKey> out;
  for (const std::string& part : parts) {
    if (part == "Enter")
      out.push_back({kKeyEnter});
    else if (part == "Esc")
      out.push_back({kKeyEscape});
    else if (part == "Bksp")
      out.push_back({kKeyBackspace});
    else
      for (char c : part) out.push_back({static_cast<unsigned char>(c)});
  }
  return out;
}

struct DialogueWorld {
  explicit DialogueWorld(std::deque<ScriptedKey> script = {}, uint64_t seed = 7)
      : tp(std::move(script)), world(tp.platform) {
    world.random.reseed(seed);
    world.options.radx = -180;  // -rp -50 50 in pixels of the meteor frame
    world.options.rady = 740;
    world.calibrationPhase = CalibrationPhase::Calibrated;
    setSolidFill(tp.raster);
  }
  std::vector<std::string> promptTexts() const {
    std::vector<std::string> out;
    for (const auto& e : tp.observer.events)
      if (e.name == "prompt") out.push_back(std::get<std::string>(e.fields.at(0).value));
    return out;
  }
  TestPlatform tp;
  World world;
};

}  // namespace zerath::test_support
