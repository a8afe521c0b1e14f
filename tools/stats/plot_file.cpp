// The plot as a PNG file (--plot), apart from its drawing so that the page
// draws the same picture without a PNG writer.
#include "platform/png/png_writer.h"
#include "stats/plot.h"

namespace zerath::stats {

bool writePlot(const std::string& path, const Analysis& analysis, std::string& why) {
  Raster raster;
  drawPlot(raster, analysis);
  return writeRasterPng(path, raster, why);
}

}  // namespace zerath::stats
