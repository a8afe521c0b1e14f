/*
 * Takes screenshots at chosen moments and reports the ones that failed or never came. beforeWait
 * counts blocking reads and tickDone is told the run and tick; both compare these with the
 * requests and mark a match as done before writing it. The done flags run parallel to the request
 * lists, and problems() reads them, so it is meaningful only after the program has ended.
 */
#include "platform/headless/shot_plan.h"

#include "platform/png/png_writer.h"

namespace zerath {

// The flags take their sizes from the members, not the moved-from parameters; this needs waits_
// and ticks_ declared before them.
ShotPlan::ShotPlan(const Raster& raster, std::vector<WaitShot> waits, std::vector<TickShot> ticks,
                   std::string finalFile)
    : raster_(raster),
      waits_(std::move(waits)),
      ticks_(std::move(ticks)),
      final_(std::move(finalFile)),
      waitDone_(waits_.size(), false),
      tickDone_(ticks_.size(), false) {}

// A shot that could not be written counts as taken: its failure is kept
// and reported once, not retried at every later wait or tick.
void ShotPlan::take(const std::string& file) {
  std::string why;
  if (!writeRasterPng(file, raster_, why)) writeErrors_.push_back(why);
}

void ShotPlan::beforeWait() {
  ++waitCount_;
  // No early exit: several shots may name the same wait.
  for (size_t i = 0; i < waits_.size(); ++i) {
    if (waitDone_[i] || waits_[i].wait != waitCount_) continue;
    waitDone_[i] = true;
    take(waits_[i].file);
  }
}

void ShotPlan::tickDone(int32_t run, int32_t tick) {
  for (size_t i = 0; i < ticks_.size(); ++i) {
    if (tickDone_[i] || ticks_[i].run != run || ticks_[i].tick != tick) continue;
    tickDone_[i] = true;
    take(ticks_[i].file);
  }
}

void ShotPlan::finalScreen() {
  // An empty name means that no final shot was asked for.
  if (final_.empty() || finalDone_) return;
  finalDone_ = true;
  take(final_);
}

std::vector<std::string> ShotPlan::problems() const {
  std::vector<std::string> lines = writeErrors_;
  for (size_t i = 0; i < waits_.size(); ++i)
    if (!waitDone_[i])
      lines.push_back("no shot " + waits_[i].file + ": the program made only " +
                      std::to_string(waitCount_) + " blocking key reads, not " +
                      std::to_string(waits_[i].wait));
  for (size_t i = 0; i < ticks_.size(); ++i)
    if (!tickDone_[i])
      lines.push_back("no shot " + ticks_[i].file + ": run " + std::to_string(ticks_[i].run) +
                      " never finished tick " + std::to_string(ticks_[i].tick));
  if (!final_.empty() && !finalDone_)
    lines.push_back("no shot " + final_ + ": the graphics surface was never open");
  return lines;
}

}  // namespace zerath
