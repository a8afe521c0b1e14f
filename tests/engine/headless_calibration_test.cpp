// The calibration as zerath-headless shows it: a screenshot in the middle
// of the loaded stretch has meteors on the star field and the clock.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/raster.h"
#include "display/text.h"
#include "platform/png/png_writer.h"

namespace zerath {
namespace {

namespace fs = std::filesystem;

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool lit(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return rgb[i] | rgb[i + 1] | rgb[i + 2];
  }
  bool white(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return rgb[i] == 255 && rgb[i + 1] == 255 && rgb[i + 2] == 255;
  }
};

Shot readShot(const fs::path& file) {
  Shot s;
  std::string why;
  EXPECT_TRUE(readRgbPng(file.string(), s.width, s.height, s.rgb, why)) << why;
  return s;
}

bool inClockCorner(int x, int y) { return x >= 10 && x <= 73 && y >= 470 && y <= 477; }

TEST(HeadlessCalibration, MidCalibrationShowsMeteorsOnTheStarsAndTheClock) {
  fs::path dir = fs::temp_directory_path() / ("zerath-engine-e2e-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string command = std::string("cd '") + dir.string() +
                        "' && '" ZERATH_HEADLESS_BIN
                        "' --seed 3 --keys Space --shot-at-tick 0:1000:idle.png"
                        " --shot-at-tick 0:3000:loaded.png --trace trace.jsonl"
                        " > out.txt 2> err.txt";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  ASSERT_EQ(WEXITSTATUS(status), 0) << command;

  Shot idle = readShot(dir / "idle.png");
  Shot loaded = readShot(dir / "loaded.png");
  ASSERT_EQ(idle.width, 640);
  ASSERT_EQ(loaded.height, 480);

  // The clock reads the simulated time of the shot's tick, in white.  (In
  // the idle stretch: under load a meteor drawn after it may cross it.)
  Raster expected;
  expected.setColor(15);
  drawText(expected, 10, 470, "00:10:00");
  for (int y = 470; y <= 477; ++y)
    for (int x = 10; x <= 73; ++x)
      EXPECT_EQ(idle.white(x, y), expected.getPixel(x, y) == 15) << x << "," << y;

  // The idle stretch shows the stars alone; under load, meteors cross them.
  int stars = 0, added = 0, starsKept = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (inClockCorner(x, y)) continue;
      stars += idle.lit(x, y);
      added += loaded.lit(x, y) && !idle.lit(x, y);
      starsKept += idle.lit(x, y) && loaded.lit(x, y);
    }
  EXPECT_GT(stars, 300);
  EXPECT_GT(added, 300);
  EXPECT_GT(starsKept, stars * 9 / 10);

  // The trace: shower meteors only, from the end of the idle stretch on,
  // and the calibration's result.
  std::ifstream trace(dir / "trace.jsonl");
  std::string line;
  int creates = 0, calibrated = 0;
  while (std::getline(trace, line)) {
    if (line.find("\"event\":\"create\"") != std::string::npos) {
      ++creates;
      EXPECT_NE(line.find("\"pool\":\"shower\""), std::string::npos) << line;
      EXPECT_NE(line.find("\"run\":0,"), std::string::npos) << line;
    }
    if (line.find("\"event\":\"calibrated\"") != std::string::npos) {
      ++calibrated;
      EXPECT_NE(line.find("\"tick\":4000,"), std::string::npos) << line;
    }
  }
  EXPECT_GT(creates, 1000);
  EXPECT_EQ(calibrated, 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zerath
