/*
 * Reduces the program's trace events to counters, so that a session of hundreds of thousands of
 * ticks leaves only a few map entries behind. Each event arrives in CountingObserver::event, which
 * looks up the fields it needs by key; tests read the totals afterwards, or from the onTick hook
 * while the run goes on. The other helpers measure the process itself, parse the saved table and
 * give a test an empty folder.
 */
#include "robust_support.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
#define ZERATH_ROBUST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Kept in a nested #if because a preprocessor without __has_feature could not parse the call on
// the #elif line.
#define ZERATH_ROBUST_ASAN 1
#endif
#endif
#ifdef ZERATH_ROBUST_ASAN
// The sanitizer runtime's count of live heap bytes (not every compiler
// ships the header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zerath::robust {

namespace fs = std::filesystem;

Keys toMenu(int menuKey) {
  Keys k;
  k.key(' ').key(' ', 1).key(menuKey, 1);
  return k;
}

namespace {

// Null both when the key is absent and when its value has another type. The pointer leads into the
// caller's list, so copy the value before the event returns.
const std::string* stringField(std::initializer_list<TraceField> fields, const char* key) {
  for (const auto& f : fields)
    if (std::string(f.key) == key) return std::get_if<std::string>(&f.value);
  return nullptr;
}

// The type must match exactly: an int64_t stored under the key is not converted for field<double>,
// which then yields null.
template <typename T>
const T* field(std::initializer_list<TraceField> fields, const char* key) {
  for (const auto& f : fields)
    if (std::string(f.key) == key) return std::get_if<T>(&f.value);
  return nullptr;
}

}  // namespace

void CountingObserver::event(const char* name, int32_t, int32_t,
                             std::initializer_list<TraceField> fields) {
  const std::string n = name;
  ++counts_[n];
  if (n == "create" || n == "remove") {
    const std::string* pool = stringField(fields, "pool");
    const std::string p = pool ? *pool : "?";
    int& live = live_[p];
    live += n == "create" ? 1 : -1;
    // Runs on a remove too, where it leaves the peak as it was but makes sure that each pool in
    // live_ has an entry for restartPeaks.
    peak_[p] = std::max(peak_[p], live);
  } else if (n == "accept") {
    if (const double* v = field<double>(fields, "value")) accepted.push_back(*v);
  } else if (n == "menu") {
    if (const int64_t* k = field<int64_t>(fields, "key")) menuKeys.push_back(static_cast<int>(*k));
  } else if (n == "end") {
    if (const std::string* how = stringField(fields, "how")) endHow = *how;
    if (const int64_t* s = field<int64_t>(fields, "status")) endStatus = static_cast<int>(*s);
  }
}

void CountingObserver::tickDone(int32_t run, int32_t tick) {
  if (onTick) onTick(run, tick);
}

int CountingObserver::count(const std::string& name) const {
  auto it = counts_.find(name);
  return it == counts_.end() ? 0 : it->second;
}

int CountingObserver::live(const std::string& pool) const {
  auto it = live_.find(pool);
  return it == live_.end() ? 0 : it->second;
}

int CountingObserver::peak(const std::string& pool) const {
  auto it = peak_.find(pool);
  return it == peak_.end() ? 0 : it->second;
}

void CountingObserver::restartPeaks() {
  // Not zero: with 7 records live and none created afterwards, the next stretch still peaks at 7.
  for (auto& [pool, peak] : peak_) peak = live(pool);
}

LeanPlatform::LeanPlatform(const Keys& keys, int64_t trailingHoldMicros, uint64_t seed)
    : clock(test_support::kEveningMicros, test_support::kTestDate, seed),
      keyboard(clock, keys.keys(), trailingHoldMicros),
      platform(platformWith(keyboard, clock, observer, SessionStore::none(), files)) {}

std::vector<Row> resultRows(const std::string& block) {
  std::vector<Row> rows;
  std::istringstream in(block);
  for (std::string line; std::getline(in, line);) {
    if (line.find('|') == std::string::npos || line.find("simulated") != std::string::npos)
      continue;
    Row r{};
    char bar = 0;
    std::istringstream fields(line);
    // "12.5 | 4.0" gives 12.5 and 4.0, and later columns are ignored. A row that does not parse is
    // dropped silently, so callers check the row count.
    if (fields >> r.simulated >> bar >> r.estimated) rows.push_back(r);
  }
  return rows;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

bool underAddressSanitizer() {
#ifdef ZERATH_ROBUST_ASAN
  return true;
#else
  return false;
#endif
}

size_t heapInUse() {
#ifdef ZERATH_ROBUST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  // Both fields count pages, not bytes: 2500 resident pages of 4096 bytes make 10240000.
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

void ScratchDir::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir = fs::temp_directory_path() / ("zerath-robust-" + std::to_string(::getpid()) + "-" +
                                     info->test_suite_name() + "." + info->name());
  // A killed run may have left a folder under a process id that is now in use again.
  fs::remove_all(dir);
  fs::create_directories(dir);
}

void ScratchDir::TearDown() {
  std::error_code ignored;
  // A test may have taken write permission from the folder, which would block the removal of its
  // contents.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(dir, ignored);
}

}  // namespace zerath::robust
