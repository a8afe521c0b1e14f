#pragma once
// Text files as the results log needs them.
#include <string>
#include <string_view>

namespace zerath {

// Appends data to the file at path, creating it when missing, in one step;
// an existing file is never truncated.  Every write and the close are
// checked.  On failure returns false and says why (the system's reason).
bool appendToFile(const std::string& path, std::string_view data, std::string& why);

// Whether a file could be made in folder: the folder, or where it is
// missing the nearest folder above it that exists, can be written.  False
// with the system's reason ("... at FOLDER" when it is a folder above).
bool folderWritable(const std::string& folder, std::string& why);

// Writes all of data to the file descriptor; false with the system's reason
// when it cannot.
bool writeAll(int fd, std::string_view data, std::string& why);

// Writes data to standard output and flushes it; false with a reason on failure.
bool writeToStandardOutput(std::string_view data, std::string& why);
// The same on standard error, the last place a block can go.
bool writeToStandardError(std::string_view data, std::string& why);

}  // namespace zerath
