#include "class/host/projector.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "display/palette.h"
#include "display/screens.h"
#include "display/text.h"
#include "platform/png/png_writer.h"

namespace zerath::classroom {
namespace {

// What a phone's camera reads from the screen, by Debian's zbarimg.
std::string readQrCodes(const Raster& raster) {
  const std::string png = (std::filesystem::temp_directory_path() /
                           ("zerath-qr-" + std::to_string(::getpid()) + ".png"))
                              .string();
  std::string why;
  if (!writeRasterPng(png, raster, why)) return "cannot write: " + why;
  std::string out;
  if (FILE* p = ::popen(("zbarimg --raw -q " + png + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  std::filesystem::remove(png);
  return out;
}

TEST(ClassProjector, TheQrCodeOnTheInstructionsScreenReadsAsTheAddress) {
  if (std::system("command -v zbarimg >/dev/null") != 0) GTEST_SKIP() << "zbarimg is missing";
  Raster raster;
  loadGreyPalette(raster);
  class NoConsole : public Console {
    void clear() override {}
    void write(std::string_view) override {}
    std::optional<std::string> readLine() override { return std::nullopt; }
    void waitKey() override {}
  } console;
  showScreen(Screen::Instructions, raster, console);
  const auto before = raster.pixels();
  const std::string address = "http://192.168.178.23:8080/";
  drawJoinSign(raster, makeJoinSign({address, "http://10.0.0.5:8080/"}), {"Ann", "Bob", "José"});
  EXPECT_EQ(readQrCodes(raster), address + "\n");
  // Nothing of the instructions' own texts is covered.
  for (int y = 0; y < kJoinSignTop; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      ASSERT_EQ(raster.getPixel(x, y), before[static_cast<size_t>(y) * kScreenWidth + x])
          << x << "," << y;
}

TEST(ClassProjector, TheSignNamesTheLatestInTheProgramsFont) {
  Raster shown, text;
  drawJoinSign(shown, makeJoinSign({}), {"Ann", "Zo\u00eb"});
  text.setColor(15);
  const int row = kJoinSignTop + 120;
  drawText(text, 200, static_cast<int16_t>(row), "Ann, Zo?");
  for (int y = row; y < row + 8; ++y)
    for (int x = 200; x < 470; ++x)
      ASSERT_EQ(shown.getPixel(x, y), text.getPixel(x, y)) << x << "," << y;
}

TEST(ClassProjector, AnswersLieOnTheLineFromZeroToTheLargest) {
  EXPECT_EQ(answerLineX(0, 40), 40);
  EXPECT_EQ(answerLineX(40, 40), 600);
  EXPECT_EQ(answerLineX(20, 40), 320);
  Raster raster;
  drawClosedScreen(raster, 3, 23.4, {20, 40}, 4);
  // The true rate's mark stands across the line; the answers sit above it.
  EXPECT_NE(raster.getPixel(answerLineX(23.4, 40), kAnswerLineY - 100), 0);
  EXPECT_NE(raster.getPixel(answerLineX(20, 40), kAnswerLineY - 8), 0);
  EXPECT_NE(raster.getPixel(answerLineX(40, 40), kAnswerLineY - 8), 0);
  EXPECT_EQ(raster.getPixel(answerLineX(30, 40), kAnswerLineY - 8), 0);
}

}  // namespace
}  // namespace zerath::classroom
