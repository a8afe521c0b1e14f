#pragma once
// The observer of the headless tool: the JSON Lines trace (when a file was
// given) and the screenshots after given ticks.
#include "platform/headless/json_trace.h"
#include "platform/headless/shot_plan.h"
#include "platform/observer.h"

namespace zerath {

class HeadlessObserver : public Observer {
 public:
  // trace may be closed (no --trace): events are then dropped.
  HeadlessObserver(TraceFile& trace, ShotPlan& shots) : trace_(trace), shots_(shots) {}
  void event(const char* name, int32_t run, int32_t tick,
             std::initializer_list<TraceField> fields) override;
  void tickDone(int32_t run, int32_t tick) override { shots_.tickDone(run, tick); }

 private:
  TraceFile& trace_;
  ShotPlan& shots_;
};

}  // namespace zerath
