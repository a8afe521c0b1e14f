#pragma once
// The display of the headless tool and the tests: nothing is shown, but the
// last screen can be kept as a PNG when the surface closes, and the presents
// are counted.
#include <functional>
#include <string>

#include "platform/display.h"

namespace zerath {

class HeadlessDisplay : public Display {
 public:
  HeadlessDisplay() = default;
  // failReason non-empty: the surface cannot be opened (tests that path).
  // onClose is called at the first close of an open surface, before it closes.
  HeadlessDisplay(std::string failReason, std::function<void()> onClose)
      : failReason_(std::move(failReason)), onClose_(std::move(onClose)) {}
  bool open(std::string& why) override;
  void present() override { ++presents_; }
  void close() override;
  bool isOpen() const override { return open_; }
  // Whether the surface counts as seen, asked once per tick of a run: a
  // test stands in for a hidden page or a minimised window with it.
  bool shown() override { return !shownCheck_ || shownCheck_(); }
  void setShownCheck(std::function<bool()> check) { shownCheck_ = std::move(check); }
  // From now on the surface cannot be opened, for the reason given.
  void failOpening(std::string why) { failReason_ = std::move(why); }
  // How often the raster was presented.
  int presents() const { return presents_; }

 private:
  std::string failReason_;
  std::function<void()> onClose_;
  std::function<bool()> shownCheck_;
  bool open_ = false;
  bool closedOnce_ = false;
  int presents_ = 0;
};

}  // namespace zerath
