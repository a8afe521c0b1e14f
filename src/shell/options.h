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

// The words a program runs with: the settings file's first, then the
// command line's, so that an option on the command line wins (the last
// occurrence of an option counts).  The file's words count only when they
// are valid options by themselves; fileValid says whether they were.
std::vector<std::string> preferredThenGiven(const std::vector<std::string>& fileWords,
                                            const std::vector<std::string>& given, bool& fileValid);

}  // namespace zerath
