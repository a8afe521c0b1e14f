#pragma once
// What the program reports about itself while it runs: the trace of the
// headless tool, screenshots at given ticks.  The default does nothing.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace zerath {

struct TraceField {
  const char* key;
  std::variant<int64_t, double, bool, std::string> value;
  TraceField(const char* k, int v) : key(k), value(int64_t{v}) {}
  TraceField(const char* k, long v) : key(k), value(int64_t{v}) {}
  TraceField(const char* k, long long v) : key(k), value(int64_t{v}) {}
  TraceField(const char* k, double v) : key(k), value(v) {}
  TraceField(const char* k, bool v) : key(k), value(v) {}
  TraceField(const char* k, const char* v) : key(k), value(std::string(v)) {}
  TraceField(const char* k, std::string v) : key(k), value(std::move(v)) {}
};

class Observer {
 public:
  virtual ~Observer() = default;
  // One event: its name, the run (0 the calibration, then 1, 2, ...), the
  // tick (currentTick) and further fields in order.
  virtual void event(const char* /*name*/, int32_t /*run*/, int32_t /*tick*/,
                     std::initializer_list<TraceField> /*fields*/) {}
  // Called after the drawing and waiting of every engine tick, before the
  // end-of-run test clears the screen.
  virtual void tickDone(int32_t /*run*/, int32_t /*tick*/) {}
};

}  // namespace zerath
