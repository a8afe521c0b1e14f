/*
 * Writes a small RGB image and a whole raster to PNG files, reads them back and compares the
 * pixels, then gives reader and writer input they must refuse. The fixture makes a scratch folder
 * before each test and removes it with its contents afterwards, so the tests leave their files
 * lying.
 */
#include "platform/png/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zerath {
namespace {

namespace fs = std::filesystem;

class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so two tests running at once do not delete each
    // other's files.
    dir_ = fs::temp_directory_path() /
           ("zerath-png-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  static std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

TEST_F(PngTest, RgbRoundTripKeepsEveryByteAndIsDeterministic) {
  const int w = 7, h = 3;
  std::vector<uint8_t> rgb(w * h * 3);
  // Steps of 37 wrap at 256 (233 is followed by 14) and give 63 different bytes, so swapped
  // channels, pixels or rows show up.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37 + 11);
  std::string why;
  ASSERT_TRUE(writeRgbPng(path("a.png"), w, h, rgb, why)) << why;
  ASSERT_TRUE(writeRgbPng(path("b.png"), w, h, rgb, why)) << why;
  EXPECT_EQ(bytesOf(path("a.png")), bytesOf(path("b.png")));

  int rw = 0, rh = 0;
  std::vector<uint8_t> back;
  ASSERT_TRUE(readRgbPng(path("a.png"), rw, rh, back, why)) << why;
  EXPECT_EQ(rw, w);
  EXPECT_EQ(rh, h);
  EXPECT_EQ(back, rgb);
}

TEST_F(PngTest, RasterIsWrittenWithItsPaletteApplied) {
  Raster raster;
  raster.setRgbPalette(3, 63, 31, 0);
  raster.setPalette(3, 3);
  raster.putPixel(5, 2, 3);
  raster.putPixel(639, 479, 3);
  std::string why;
  ASSERT_TRUE(writeRasterPng(path("r.png"), raster, why)) << why;
  int w = 0, h = 0;
  std::vector<uint8_t> back, expected;
  ASSERT_TRUE(readRgbPng(path("r.png"), w, h, back, why)) << why;
  raster.toRgb(expected);
  ASSERT_EQ(w, kScreenWidth);
  ASSERT_EQ(h, kScreenHeight);
  EXPECT_EQ(back, expected);
  // Rows run from the top with three bytes a pixel: at width 640, pixel (5, 2) starts at (2 * 640
  // + 5) * 3 = 3855.
  size_t at = (2 * kScreenWidth + 5) * 3;
  EXPECT_EQ(back[at], 255);
  EXPECT_EQ(back[at + 1], to8Bit(31));
  EXPECT_EQ(back[at + 2], 0);
}

TEST_F(PngTest, FailuresSayWhy) {
  std::string why;
  // These 48 bytes fit 4 x 4 but not 4 x 5, which needs 60.
  std::vector<uint8_t> rgb(4 * 4 * 3);
  EXPECT_FALSE(writeRgbPng(path("short.png"), 4, 5, rgb, why));
  EXPECT_FALSE(why.empty());
  // Cleared before the next call, so that an old reason cannot pass for a new one.
  why.clear();
  EXPECT_FALSE(writeRgbPng(path("no/such/dir.png"), 4, 4, rgb, why));
  EXPECT_NE(why.find("no/such/dir.png"), std::string::npos) << why;

  int w = 0, h = 0;
  std::vector<uint8_t> back;
  why.clear();
  EXPECT_FALSE(readRgbPng(path("missing.png"), w, h, back, why));
  EXPECT_FALSE(why.empty());
  // The signature is right, so the refusal has to come from what follows it. The temporary stream
  // closes at the end of the statement, before the file is read.
  std::ofstream(path("junk.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
  why.clear();
  EXPECT_FALSE(readRgbPng(path("junk.png"), w, h, back, why));
  EXPECT_FALSE(why.empty());
  // A truncated real file fails cleanly too.
  ASSERT_TRUE(writeRgbPng(path("whole.png"), 4, 4, rgb, why)) << why;
  std::string bytes = bytesOf(path("whole.png"));
  std::ofstream(path("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  why.clear();
  EXPECT_FALSE(readRgbPng(path("cut.png"), w, h, back, why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace zerath
