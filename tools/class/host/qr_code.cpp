#include "class/host/qr_code.h"

#include <qrencode.h>

namespace zerath::classroom {

namespace {

// Readers want four light modules around the code.
constexpr int kQuietZone = 4;

// A solid rectangle in one colour, drawn line by line so that the
// program's own fill settings stay as they are.
void fill(Raster& raster, int x1, int y1, int x2, int y2, int colour) {
  const int saved = raster.getColor();
  const int thickness = raster.getLineThickness();
  raster.setLineStyle(1);
  raster.setColor(colour);
  for (int y = y1; y <= y2; ++y) raster.line(x1, y, x2, y);
  raster.setColor(saved);
  raster.setLineStyle(thickness);
}

}  // namespace

QrCode makeQrCode(const std::string& text) {
  QrCode code;
  QRcode* q = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
  if (q == nullptr) return code;
  code.width = q->width;
  code.dark.resize(static_cast<size_t>(q->width) * static_cast<size_t>(q->width));
  for (size_t i = 0; i < code.dark.size(); ++i) code.dark[i] = (q->data[i] & 1) != 0;
  QRcode_free(q);
  return code;
}

int qrPixels(const QrCode& code, int scale) {
  return code.width == 0 ? 0 : (code.width + 2 * kQuietZone) * scale;
}

void drawQrCode(Raster& raster, const QrCode& code, int x, int y, int scale, int lightColour) {
  if (code.width == 0) return;
  const int size = qrPixels(code, scale);
  fill(raster, x, y, x + size - 1, y + size - 1, lightColour);
  const int x0 = x + kQuietZone * scale, y0 = y + kQuietZone * scale;
  for (int my = 0; my < code.width; ++my)
    for (int mx = 0; mx < code.width; ++mx)
      if (code.at(mx, my))
        fill(raster, x0 + mx * scale, y0 + my * scale, x0 + (mx + 1) * scale - 1,
             y0 + (my + 1) * scale - 1, 0);
}

}  // namespace zerath::classroom
