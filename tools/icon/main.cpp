// zerath-icon DIR SIZE...: writes DIR/zerath-SIZE.png for every size, the
// icon of the desktop entry.  Run by the build.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/icon.h"
#include "platform/png/png_writer.h"

// Sizes are handled in the order given and the first bad one ends the run, so icons written before
// it stay on disk. Exit code 2 means a wrong command line, 1 a file that could not be written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zerath-icon DIR SIZE...\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (int i = 2; i < argc; ++i) {
    // atoi gives 0 for a word that is no number, which the range check then refuses; "32x" passes
    // as 32.
    const int size = std::atoi(argv[i]);
    if (size < zerath::icon::kSmallest || size > zerath::icon::kLargest) {
      std::fprintf(stderr, "zerath-icon: size %s is not from %d to %d\n", argv[i],
                   zerath::icon::kSmallest, zerath::icon::kLargest);
      return 2;
    }
    const std::string path = dir + "/zerath-" + std::to_string(size) + ".png";
    std::string why;
    if (!zerath::writeRgbaPng(path, size, size, zerath::icon::drawIcon(size), why)) {
      std::fprintf(stderr, "zerath-icon: %s: %s\n", path.c_str(), why.c_str());
      return 1;
    }
  }
  return 0;
}
