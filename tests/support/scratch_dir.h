#pragma once
// A folder of a test's own in the system's temporary folder, made fresh by
// mkdtemp so that two copies of the suite running at once never share one.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace zerath::test_support {

// Makes a new empty folder whose name starts with prefix; throws when none
// can be made.
inline std::filesystem::path makeScratchDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a folder like " + pattern);
  return pattern;
}

// A scratch folder that is removed with everything in it at the end of its scope.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix) : path_(makeScratchDir(prefix)) {}
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace zerath::test_support
