#pragma once
// The settings record, filled once from the command line.
#include <cstdint>
#include <string>
#include <vector>

namespace zerath {

struct Options {
  double radx = -50.0;  // option units; pixels (meteor frame) after deriveRadiantGeometry
  double rady = 50.0;
  int16_t speed = 1;
  int16_t num_stars = 300;
  double r = 2.0;
  int16_t v = 50;
  double dur = 3.0;
  bool show_clock = true;
  bool beep = false;
};

enum class ParseOutcome {
  Valid,
  Help,     // the first invalid word was "-help"
  Invalid,  // any other invalid command line
};

// Number grammars of the command line; the whole word must be consumed.
bool parseIntegerWord(const std::string& word, long& value);
bool parseRealWord(const std::string& word, double& value);

// Fills options from the words (the program name is not a word).  Pure: no
// output, and the radiant is not yet converted.
ParseOutcome parseOptionWords(const std::vector<std::string>& words, Options& options);

}  // namespace zerath
