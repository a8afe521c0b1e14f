/*
 * Turns each event into one trace line, formatted only when the trace file is open.
 */
#include "platform/headless/headless_observer.h"

namespace zerath {

void HeadlessObserver::event(const char* name, int32_t run, int32_t tick,
                             std::initializer_list<TraceField> fields) {
  if (trace_.isOpen()) trace_.writeLine(formatTraceLine(name, run, tick, fields));
}

}  // namespace zerath
