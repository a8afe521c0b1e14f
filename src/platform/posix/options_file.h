#pragma once
// The settings file: the user's preferred options of zerath and
// zerath-class, the program's own option words on one line, kept in
// $XDG_CONFIG_HOME/zerath/options (~/.config/zerath/options when unset).
#include <string>
#include <vector>

namespace zerath {

// The file's path; "" when neither XDG_CONFIG_HOME nor a home folder is known.
std::string optionsFilePath();

// The words of the file at path, split at blanks, tabs and line ends.  A
// missing file is no fault: it holds no words.  False with the system's
// reason when the file is there but cannot be read.
bool readOptionsFile(const std::string& path, std::vector<std::string>& words, std::string& why);

// Puts the words on one line in the file at path, whole or not at all,
// making its folder when missing.  False with the system's reason.
bool writeOptionsFile(const std::string& path, const std::vector<std::string>& words,
                      std::string& why);

}  // namespace zerath
