/*
 * Converts between pixel buffers and PNG files through libpng. The write functions all end in
 * writePng, which checks the size, builds a table of row pointers, opens the file and hands both
 * to writeRows; readRgbPng does the same around readRows. The two row functions own the libpng
 * structures, while their callers own the file, the buffers and the error text. Failures come back
 * as false with a reason in why.
 */
#include "platform/png/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace zerath {
namespace {

// Larger than any image this program writes or compares; it keeps a broken
// or hostile file from asking for gigabytes.
constexpr png_uint_32 kMaxSide = 16384;

// libpng reports errors through a callback that must not return; the
// message is kept here and control goes back to the setjmp of the caller.
struct PngErrors {
  // Stays empty when libpng fails without a message; the callers then put in a text of their own.
  char message[256] = "";
};

void onPngError(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  // A longer message is cut to 255 characters and still ends in a zero.
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped; without this callback libpng would print them to standard error.
void onPngWarning(png_structp, png_const_charp) {}

// Reads errno, so it must run before another call can change it.
std::string systemReason(const std::string& path, const char* doing) {
  return std::string("cannot ") + doing + " " + path + ": " + std::strerror(errno);
}

// The libpng part of writing; everything it touches is set up by the caller
// before setjmp, so a longjmp out of libpng skips no destructor.
bool writeRows(FILE* file, int width, int height, int colourType, png_bytepp rows,
               PngErrors& errors) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, onPngError, onPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 on the first pass; an error in any later libpng call lands here again with 1,
  // and the structures are released in this one place.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // Fixed settings and no time chunk: the same pixels give the same bytes.
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

struct ReadResult {
  png_uint_32 width = 0, height = 0;
};

// Reads any 8-bit (or expandable) PNG and turns it into 8-bit RGB.
bool readRows(FILE* file, std::vector<uint8_t>& rgb, std::vector<png_bytep>& rows,
              ReadResult& result, PngErrors& errors) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, onPngError, onPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  // Must come before png_read_info, which checks the header against these limits.
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  int depth = png_get_bit_depth(png, info);
  int type = png_get_color_type(png, info);
  // From here on the transforms bring each row down to three bytes per pixel: 16-bit samples lose
  // their low byte, palette and grey become RGB, and an alpha channel is dropped.
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
  // Lets png_read_image make all the passes that an interlaced file needs.
  png_set_interlace_handling(png);
  // Makes the row size asked for below reflect the transforms instead of the stored format.
  png_read_update_info(png, info);
  result.width = png_get_image_width(png, info);
  result.height = png_get_image_height(png, info);
  // The buffer is laid out for exactly three bytes per pixel; a longer row would make libpng write
  // past its end.
  if (png_get_rowbytes(png, info) != size_t{result.width} * 3) {
    std::snprintf(errors.message, sizeof errors.message, "unsupported pixel format");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  rgb.assign(size_t{result.width} * result.height * 3, 0);
  rows.resize(result.height);
  // At a width of 320, row 2 starts at byte 2 * 320 * 3 = 1920.
  for (png_uint_32 y = 0; y < result.height; ++y) rows[y] = &rgb[size_t{y} * result.width * 3];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Writes 8-bit pixels of `channels` bytes each (3: RGB, 4: RGBA).
bool writePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels, std::string& why) {
  // Checked before the file is opened, so a bad call does not empty an existing file. A 320 by 200
  // RGB image must bring exactly 192000 bytes.
  if (width <= 0 || height <= 0 || static_cast<png_uint_32>(width) > kMaxSide ||
      static_cast<png_uint_32>(height) > kMaxSide ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) *
                           static_cast<size_t>(channels)) {
    why = "image size does not match its pixels";
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  // libpng wants pointers to non-const rows even for writing, but it does not change the pixels.
  for (int y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] =
        const_cast<png_bytep>(&pixels[static_cast<size_t>(y) * rowBytes]);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    why = systemReason(path, "create");
    return false;
  }
  PngErrors errors;
  const int colourType = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  bool ok = writeRows(file, width, height, colourType, rows.data(), errors);
  // Flushing brings out errors of data still held in the stdio buffer, such as a full disk, which
  // libpng cannot have seen.
  bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  int savedErrno = errno;
  bool closed = std::fclose(file) == 0;
  // libpng's own failure is reported first, since it names the earlier cause.
  if (!ok) {
    why = "cannot write " + path + ": " + (errors.message[0] ? errors.message : "libpng failed");
    return false;
  }
  if (!flushed || !closed) {
    errno = savedErrno;
    why = systemReason(path, "write");
    return false;
  }
  return true;
}

}  // namespace

bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string& why) {
  return writePng(path, width, height, 3, rgb, why);
}

bool writeRgbaPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string& why) {
  return writePng(path, width, height, 4, rgba, why);
}

// writePng refuses the image unless toRgb filled exactly three bytes for each pixel of the screen.
bool writeRasterPng(const std::string& path, const Raster& raster, std::string& why) {
  std::vector<uint8_t> rgb;
  raster.toRgb(rgb);
  return writeRgbPng(path, kScreenWidth, kScreenHeight, rgb, why);
}

bool readRgbPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb,
                std::string& why) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    why = systemReason(path, "open");
    return false;
  }
  PngErrors errors;
  // Declared out here, so that a jump out of libpng inside readRows skips no destructor.
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  ReadResult result;
  bool ok = readRows(file, pixels, rows, result, errors);
  std::fclose(file);
  if (!ok) {
    why = "cannot read " + path + ": " + (errors.message[0] ? errors.message : "not a PNG file");
    return false;
  }
  // The caller's variables change only on success. The side limit of 16384 keeps both casts in
  // range.
  width = static_cast<int>(result.width);
  height = static_cast<int>(result.height);
  rgb = std::move(pixels);
  return true;
}

}  // namespace zerath
