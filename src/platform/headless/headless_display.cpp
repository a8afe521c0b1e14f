/*
 * Turns open and close into a flag; closedOnce_ is set before the callback, so a nested close()
 * cannot repeat it.
 */
#include "platform/headless/headless_display.h"

namespace zerath {

bool HeadlessDisplay::open(std::string& why) {
  if (!failReason_.empty()) {
    why = failReason_;
    return false;
  }
  open_ = true;
  return true;
}

void HeadlessDisplay::close() {
  if (open_ && !closedOnce_) {
    closedOnce_ = true;
    if (onClose_) onClose_();
  }
  open_ = false;
}

}  // namespace zerath
