// The follower's idea of the trainer's clock and of the tick the trainer's
// window shows now (follow.js).  No page of its own: tests read it in node.
//
// The class server stamps each tick it is told of with its own monotonic
// clock (milliseconds).  The page pings it; the pong carries the server's
// time and the page's own time of the ping, so each round trip gives an
// offset between the two clocks, off by at most half the round trip.  As
// NTP does, the sample with the smallest round trip is kept: among the
// recent ones, so that a drift of either clock is followed in time.

export const kTicksPerSecond = 100;
const kMsPerTick = 1000 / kTicksPerSecond;
// The samples the best is chosen from: a burst of pings at the start and
// again now and then (follow.js), each a few seconds apart at most.
const kSamplesKept = 16;
// Beyond the latest anchor the trainer is assumed to go on for this long
// at most (anchors come every 250 ms): a trainer whose ticks stop coming (a
// paused window, a stalled network) is not run away from.
export const kMaxAheadOfAnchorMs = 500;

export class ClockSync {
  constructor() {
    this.samples = [];  // {offset, rtt}, the latest last
  }

  get synced() {
    return this.samples.length > 0;
  }

  // A pong: sentAt is the page's time the ping carried (t0), at the
  // server's time of the answer, now the page's time at its arrival (t1).
  // Pongs that make no sense (from the future, not numbers) are dropped.
  pong(sentAt, at, now) {
    const rtt = now - sentAt;
    if (!Number.isFinite(rtt) || !Number.isFinite(at) || rtt < 0) return false;
    this.samples.push({ offset: at - (sentAt + now) / 2, rtt });
    if (this.samples.length > kSamplesKept) this.samples.shift();
    return true;
  }

  best() {
    let best = null;
    for (const sample of this.samples) if (!best || sample.rtt < best.rtt) best = sample;
    return best;
  }

  // The best sample's round trip (ms); Infinity before any.
  get roundTrip() {
    const best = this.best();
    return best ? best.rtt : Infinity;
  }

  // The server's time at the page's time `now`; null before any pong.
  serverTime(now) {
    const best = this.best();
    return best ? now + best.offset : null;
  }
}

// The tick the trainer's window shows at server time `serverNow`, from the
// latest tick anchor {tick, at}: ticks since the anchor at 100 per second,
// never before the anchor and never more than kMaxAheadOfAnchorMs past it.
export function trainerTick(anchor, serverNow) {
  const since = Math.min(Math.max(serverNow - anchor.at, 0), kMaxAheadOfAnchorMs);
  return anchor.tick + Math.floor(since / kMsPerTick);
}
