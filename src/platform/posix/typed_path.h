#pragma once
// File names as a person types them, and paths as messages show them.
#include <string>
#include <string_view>

namespace zerath {

// The user's home folder: HOME, or the password database's entry when HOME
// is unset or empty; "" when neither knows one.
std::string homeFolder();

// The name typed in answer to a question: blanks and tabs before and after
// it dropped (nobody means a file " results.txt"), and a leading "~/" the
// home folder, as a shell would read it.  "~" alone is the home folder too.
std::string typedPath(std::string_view typed);

// path as it is when absolute, else below the working folder: the whole
// path, for messages that must say exactly where.
std::string absolutePath(const std::string& path);

}  // namespace zerath
