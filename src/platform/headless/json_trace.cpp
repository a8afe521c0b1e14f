#include "platform/headless/json_trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace zerath {
namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when it is not one.
size_t utf8SequenceLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  size_t length;
  uint32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  uint32_t point = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    point = (point << 6) | (byte(i + k) & 0x3F);
  }
  if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

void appendEscapedByte(std::string& out, unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
  out += buffer;
}

void appendValue(std::string& out, const TraceField& field) {
  if (auto* i = std::get_if<int64_t>(&field.value))
    out += std::to_string(*i);
  else if (auto* d = std::get_if<double>(&field.value))
    out += jsonNumber(*d);
  else if (auto* b = std::get_if<bool>(&field.value))
    out += *b ? "true" : "false";
  else
    out += jsonString(std::get<std::string>(field.value));
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      appendEscapedByte(out, c);
    } else if (c >= 0x80) {
      size_t length = utf8SequenceLength(text, i);
      if (length == 0) {
        appendEscapedByte(out, c);
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
  return out;
}

std::string jsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

std::string formatTraceLine(std::string_view name, int32_t run, int32_t tick,
                            std::initializer_list<TraceField> fields) {
  std::string line = "{\"event\":" + jsonString(name) + ",\"run\":" + std::to_string(run) +
                     ",\"tick\":" + std::to_string(tick);
  for (const auto& field : fields) {
    line += ',';
    line += jsonString(field.key);
    line += ':';
    appendValue(line, field);
  }
  line += '}';
  return line;
}

TraceFile::~TraceFile() {
  std::string ignored;
  close(ignored);
}

bool TraceFile::open(const std::string& path, std::string& why) {
  std::lock_guard lock(mutex_);
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    why = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  firstErrno_ = 0;
  return true;
}

void TraceFile::writeLine(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (!file_) return;
  if ((std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
       std::fputc('\n', file_) == EOF || std::fflush(file_) != 0) &&
      firstErrno_ == 0)
    firstErrno_ = errno ? errno : EIO;
}

void TraceFile::flush() {
  std::lock_guard lock(mutex_);
  if (file_) std::fflush(file_);
}

bool TraceFile::close(std::string& why) {
  std::lock_guard lock(mutex_);
  if (!file_) return true;
  if (std::fclose(file_) != 0 && firstErrno_ == 0) firstErrno_ = errno ? errno : EIO;
  file_ = nullptr;
  if (firstErrno_ != 0) {
    why = "cannot write " + path_ + ": " + std::strerror(firstErrno_);
    return false;
  }
  return true;
}

}  // namespace zerath
