// zerath-stats for the page (score.js): the results files stored in the
// browser go in, and out come the report of the stats tool's own code
// (stats/page_report.h) and its plot, drawn by its own drawPlot.
#include <cstdint>
#include <string>
#include <vector>

#include "core/raster.h"
#include "stats/page_report.h"
#include "stats/plot.h"

namespace {

struct StatsPage {
  std::vector<zerath::stats::NamedText> files;
  std::string json;
  zerath::Raster plot;
  uint32_t rgba[zerath::kColours] = {};
  bool drawn = false;
};

}  // namespace

extern "C" {

StatsPage* zerath_stats_new() { return new StatsPage; }

void zerath_stats_delete(StatsPage* page) { delete page; }

// name in UTF-8; the file's bytes as they are stored.
void zerath_stats_add(StatsPage* page, const char* name, const char* bytes, int length) {
  page->files.push_back({name, std::string(bytes, static_cast<size_t>(length))});
}

// Analyses the files added; the report stays valid until the page is deleted.
const char* zerath_stats_report(StatsPage* page) {
  const zerath::stats::Analysis analysis = zerath::stats::analyseTexts(page->files);
  page->json = zerath::stats::pageReportJson(analysis);
  page->drawn = !analysis.blocks.empty();
  if (page->drawn) {
    zerath::stats::drawPlot(page->plot, analysis);
    // The bytes R, G, B, A of ImageData, as a little-endian word.
    for (int c = 0; c < zerath::kColours; ++c) {
      const zerath::Rgb6 rgb = page->plot.shownColour(c);
      page->rgba[c] = 0xff000000u | uint32_t{zerath::to8Bit(rgb.blue)} << 16 |
                      uint32_t{zerath::to8Bit(rgb.green)} << 8 | uint32_t{zerath::to8Bit(rgb.red)};
    }
  }
  return page->json.c_str();
}

// The plot's 640 x 480 colour numbers and its 16 colours, once drawn.
const uint8_t* zerath_stats_plot_pixels(StatsPage* page) {
  return page->drawn ? page->plot.pixels().data() : nullptr;
}
const uint32_t* zerath_stats_plot_palette(StatsPage* page) { return page->rgba; }

}  // extern "C"
