#pragma once
// The screenshots the headless tool was asked for, and which of them have
// been taken.  Every shot is a PNG of the raster with its palette applied.
#include <cstdint>
#include <string>
#include <vector>

#include "core/raster.h"

namespace zerath {

struct WaitShot {
  int wait;  // the K-th blocking key read, counted from 1
  std::string file;
};

struct TickShot {
  int32_t run;  // 0 is the calibration
  int32_t tick;
  std::string file;
};

class ShotPlan {
 public:
  ShotPlan(const Raster& raster, std::vector<WaitShot> waits, std::vector<TickShot> ticks,
           std::string finalFile);
  // The start of a blocking key read (counted here).
  void beforeWait();
  // The end of an engine tick.
  void tickDone(int32_t run, int32_t tick);
  // The program's last screen; only the first call takes it.
  void finalScreen();
  bool finalTaken() const { return finalDone_; }
  // One line per shot that was never taken or could not be written.
  std::vector<std::string> problems() const;

 private:
  void take(const std::string& file);
  const Raster& raster_;
  std::vector<WaitShot> waits_;
  std::vector<TickShot> ticks_;
  std::string final_;
  std::vector<bool> waitDone_, tickDone_;
  bool finalDone_ = false;
  int waitCount_ = 0;
  std::vector<std::string> writeErrors_;
};

}  // namespace zerath
