// Any list of words on the command line: the parser either rejects it or
// leaves every setting inside its range and a radiant geometry that
// describes the screen (the properties are in options_property.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "options_property.h"

namespace {

// Words are separated by NUL bytes or line ends in the input.
std::vector<std::string> words(const uint8_t* data, size_t size) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 || data[i] == '\n')
      out.emplace_back();
    else
      out.back() += static_cast<char>(data[i]);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!zerath::fuzz::optionsFault(words(data, size)).empty()) __builtin_trap();
  return 0;
}
