// Stands in for zerath.js in the follower page's own test: the follow calls
// of the program, with a picture that tells run and tick apart (every pixel
// a function of both) and a cost per tick the test chooses (?tickcost=MS in
// the page's address), so that the page's pacing, catching up, painting and
// test hooks are seen without the program itself.
(() => {
  const M = window.Module;
  const kWidth = 640;
  const kHeight = 480;
  const kBands = kWidth * kHeight * 4;
  const heap = new Uint8Array(kBands + 16);
  const bands = new Int32Array(heap.buffer, kBands, 4);
  const cost = Number(new URLSearchParams(location.search).get("tickcost") || 0);
  const calls = { starts: [], ends: [], presents: 0, computed: 0 };
  let run = 0;
  let tick = 0;
  let end = Infinity;
  let version = 0;
  M.HEAPU8 = heap;
  window.programDouble = calls;

  function compute(to) {
    const ticks = Math.max(0, to - tick);
    const until = performance.now() + ticks * cost;
    while (performance.now() < until) {
      // the program's work, as long as the test says a tick takes
    }
    calls.computed += ticks;
    tick = Math.max(tick, to);
  }

  // The same picture as programDouble.picture in the test: grey levels
  // made of x, y, run and tick.
  function present() {
    for (let y = 0; y < kHeight; ++y) {
      for (let x = 0; x < kWidth; ++x) {
        const at = (y * kWidth + x) * 4;
        const grey = (x * 7 + y * 3 + run * 50 + tick) & 255;
        heap[at] = grey;
        heap[at + 1] = (grey + 85) & 255;
        heap[at + 2] = (grey + 170) & 255;
        heap[at + 3] = 255;
      }
    }
    bands.set([0, kHeight - 1, 0, kWidth - 1]);
    calls.presents += 1;
    M.page.showFrame(0, kBands, 1, ++version);
    M.page.holdsAt(run, tick);
  }

  function start(json) {
    let description;
    try {
      description = JSON.parse(json);
    } catch {
      return 0;
    }
    if (!Number.isInteger(description.run)) return 0;
    calls.starts.push(description);
    run = description.run;
    tick = 0;
    end = Infinity;
    return 1;
  }

  M.ccall = (name, returns, types, args) => (name === "zerath_follow_start" ? start(args[0]) : 0);
  M._zerath_follow_advance = (to, shown) => {
    compute(Math.min(to, end));
    if (shown) present();
    return tick;
  };
  M._zerath_follow_end = (at, how) => {
    calls.ends.push({ run, tick: at, how, computedBefore: tick });
    end = at;
    tick = at;
    present();
    return tick;
  };
  M._zerath_follow_tick = () => tick;
  setTimeout(() => M.onRuntimeInitialized(), 0);
})();
