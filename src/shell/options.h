#pragma once
// The command line, read into the settings record.
#include <string>
#include <vector>

#include "meteors/options.h"

namespace zerath {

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
