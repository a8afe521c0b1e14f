// The trainer's runs as the follower computes them (follow.js): which run is
// followed, the latest tick anchor, and at each animation frame how far the
// program computes and whether it shows what it computed.  No page of its
// own: tests drive it in node with a program and a time of their own.
import { trainerTick } from "./follow_clock.js";

// The ticks computed per call while catching up; a frame asks for more only
// while its time lasts, so that the page stays responsive when far behind.
export const kSliceTicks = 50;
// A frame's time for computing, in milliseconds (a frame is 16.7 ms at
// 60 Hz; the rest is the browser's).
export const kFrameBudgetMs = 12;
// The follower stays behind the trainer by the stream's one-way delay (half
// the best round trip), up to this much: a run's end, which comes over the
// same stream, then mostly arrives before the follower has shown ticks
// past it, and the follower still shows each tick within 100 ms of the
// trainer's window.
export const kMaxLagMs = 40;
// How a run ended, as the program counts it.
export const kEndings = Object.freeze({ key: 0, time: 1, escape: 2 });

export class SkyFollower {
  // program: {start(json) -> bool, advance(tick, present) -> tick,
  //   end(tick, how) -> tick}; clock: a ClockSync; now(): the page's time
  //   (ms); stopAt(run, after): a tick after `after` that must be shown on
  //   its own (the tests' pictures), or Infinity.
  constructor(program, clock, now, stopAt = () => Infinity) {
    this.program = program;
    this.clock = clock;
    this.now = now;
    this.stopAt = stopAt;
    this.run = 0;  // the run followed (0: none yet)
    this.anchor = null;  // {tick, at} of the latest tick event of that run
    this.shown = 0;  // the tick computed last
    this.ended = false;
    this.behind = false;  // the last frame did not get to the trainer's tick
    this.stopped = false;  // the last frame showed a tick that must be shown, before the trainer's
  }

  get following() {
    return this.run !== 0 && !this.ended;
  }

  // `run` {run, start}: a stream sends it again when it is opened anew
  // during the run, which changes nothing.
  runStarted(event) {
    if (!event || !Number.isInteger(event.run) || event.run === this.run) return false;
    if (typeof event.start !== "object" || event.start === null) return false;
    if (!this.program.start(JSON.stringify(event.start))) return false;
    this.run = event.run;
    this.anchor = null;
    this.shown = 0;
    this.ended = false;
    this.behind = false;
    return true;
  }

  // `tick` {run, tick, at}: the latest anchor is kept; one that comes late,
  // after a later one, is not.
  tick(event) {
    if (!this.following || event.run !== this.run || !Number.isFinite(event.tick) ||
        !Number.isFinite(event.at)) return;
    if (this.anchor && event.tick <= this.anchor.tick) return;
    this.anchor = { tick: event.tick, at: event.at };
  }

  // `end` {run, tick, how}: the program ends the run at that tick exactly,
  // whatever it has computed, and shows its last frame.
  runEnded(event) {
    if (!this.following || event.run !== this.run || !Number.isInteger(event.tick)) return false;
    const how = kEndings[event.how] ?? kEndings.key;
    this.shown = this.program.end(event.tick, how);
    this.ended = true;
    this.behind = false;
    return true;
  }

  // The tick the trainer's window showed the stream's delay ago; null while
  // it cannot be known.
  target() {
    if (!this.following || !this.anchor || !this.clock.synced) return null;
    const lag = Math.min(this.clock.roundTrip / 2, kMaxLagMs);
    return trainerTick(this.anchor, this.clock.serverTime(this.now()) - lag);
  }

  // One animation frame: computes towards the trainer's tick, in slices
  // while the frame's time lasts, and shows the last tick only when it got
  // there (or to a tick that must be shown on its own).  Behind, the sky
  // keeps its last picture: never one the trainer did not show.
  frame() {
    const target = this.target();
    if (target === null || target <= this.shown) return;
    const goal = Math.min(target, this.stopAt(this.run, this.shown));
    this.stopped = goal < target;
    const until = this.now() + kFrameBudgetMs;
    while (this.shown < goal) {
      const step = Math.min(goal, this.shown + kSliceTicks);
      const present = step === goal;
      const reached = this.program.advance(step, present ? 1 : 0);
      if (reached <= this.shown) break;  // the program goes no further
      this.shown = reached;
      if (present || this.now() >= until) break;
    }
    this.behind = this.shown < goal;
  }
}
