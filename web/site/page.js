// zerath in the browser: the page around the program.
//
// The program (zerath.js + zerath.wasm) runs its own blocking main loop; its
// waits return to the browser and the page wakes it again (Asyncify).  The
// page keeps the key queue, paints the canvas at animation frames, plays
// the tone, shows the console, and keeps the results files: in IndexedDB
// (Emscripten's IDBFS, the program's own folder), mirrored into
// localStorage at once, because IndexedDB is written later than a closing
// page may live.
//
// Closing or reloading the page is a quit request: the program is woken at
// once from inside the pagehide handler, every wait returns at once, the
// file name prompt is answered with the name the page shows, and the
// program's own quit path writes the complete results before the page goes.
//
// Test hook, window.zerathTest (read by tests/web, not used by the page):
//   keyWaits    key reads the program has begun, one per character (an
//               extended key is two), as zerath-headless --shot-at-wait
//               counts them
//   waiting     true while the program waits in a key read
//   painted     true when the canvas shows the program's latest picture
//   holdAt      {run, tick}: hold the program after that tick (run 0 is the
//               calibration, 1 the first run) until release(); held says so
//   lastTick    {run, tick, at}: the latest tick and when it ended (ms)
//   runStart    {run, at}: when tick 1 of the latest run ended
//   work        {ticks, totalMs, maxMs}: the program's own time per tick,
//               from waking to its next wait; resetWork() starts it anew
//   paints      {frames, totalMs}: the canvas uploads and their time
//   welcomeAt   when the first picture was painted (ms since navigation)
//   exitStatus  the program's exit status once it has ended
"use strict";

(function () {
  const kWidth = 640;
  const kHeight = 480;
  const kMaxQueuedKeys = 1024;
  const kDefaultName = "zerath-results.txt";
  const kFilePrefix = "zerath-results:";
  const kLastNameKey = "zerath-last-name";
  // PC scan codes of the keys without a character (0 comes first).
  const kScanCodes = {
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68, F12: 134,
    Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79, ArrowDown: 80,
    PageDown: 81, Insert: 82, Delete: 83,
  };
  const kControlCodes = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const image = context.createImageData(kWidth, kHeight);
  const image32 = new Uint32Array(image.data.buffer);
  const consoleText = document.getElementById("console-text");
  const consoleInput = document.getElementById("console-input");
  const resultsList = document.getElementById("results-list");

  const test = {
    keyWaits: 0,
    waiting: false,
    painted: false,
    holdAt: null,
    held: false,
    lastTick: null,
    runStart: null,
    work: { ticks: 0, totalMs: 0, maxMs: 0 },
    paints: { frames: 0, totalMs: 0 },
    welcomeAt: null,
    exitStatus: null,
    release() {
      if (pending && pending.kind === "hold") wakePending();
    },
    resetWork() {
      test.work = { ticks: 0, totalMs: 0, maxMs: 0 };
      test.paints = { frames: 0, totalMs: 0 };
    },
  };
  window.zerathTest = test;

  // The one place the program waits, when it waits: {kind, wake}.
  let pending = null;
  let started = false;
  let ended = false;
  let quitting = false;
  let quitLinesAnswered = 0;
  let canvasOpen = false;
  let keys = [];
  let frame = null;  // {pixels, rgba, version} as the program handed it over
  let paintedVersion = -1;
  let paintRequested = false;
  let line = "";
  let fs = null;
  let folder = "";
  let wokeAt = null;
  const yieldChannel = new MessageChannel();
  let yieldWake = null;
  yieldChannel.port1.onmessage = () => {
    const wake = yieldWake;
    yieldWake = null;
    if (wake) wake();
  };

  // --- waking the program ------------------------------------------------------

  function suspend(kind, wake) {
    pending = { kind, wake };
  }

  // Runs the program on until its next wait; the time it takes is its work.
  function resume(wake, value) {
    pending = null;
    wokeAt = performance.now();
    wake(value);
  }

  function wakePending(value) {
    if (!pending) return;
    const { wake } = pending;
    resume(wake, value);
  }

  function noteWorkEnd() {
    if (wokeAt === null) return;
    const ms = performance.now() - wokeAt;
    wokeAt = null;
    test.work.ticks += 1;
    test.work.totalMs += ms;
    test.work.maxMs = Math.max(test.work.maxMs, ms);
  }

  // --- the canvas ----------------------------------------------------------------

  function showFrame(pixels, rgba, version) {
    frame = { pixels, rgba, version };
    test.painted = paintedVersion === version;
    if (!test.painted && !paintRequested) {
      paintRequested = true;
      requestAnimationFrame(paint);
    }
  }

  // The raster's colour numbers through the palette into the canvas: one
  // upload per animation frame at most, while the program is suspended.
  function paint() {
    paintRequested = false;
    if (!frame || !canvasOpen) return;
    const begun = performance.now();
    const heap = Module.HEAPU8;
    const palette = new Uint32Array(heap.buffer, frame.rgba, 16);
    const pixels = heap.subarray(frame.pixels, frame.pixels + kWidth * kHeight);
    for (let i = 0; i < pixels.length; ++i) image32[i] = palette[pixels[i] & 15];
    context.putImageData(image, 0, 0);
    paintedVersion = frame.version;
    test.painted = true;
    test.paints.frames += 1;
    test.paints.totalMs += performance.now() - begun;
    if (test.welcomeAt === null) test.welcomeAt = performance.now();
  }

  function openCanvas() {
    canvasOpen = true;
    document.body.classList.add("graphics");
    rescale();
    return true;
  }

  function closeCanvas() {
    canvasOpen = false;
    keys = [];
    document.body.classList.remove("graphics");
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  }

  // The largest whole number of device pixels per program pixel that fits.
  function rescale() {
    const stage = document.getElementById("stage");
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement !== null;
    const top = full ? 0 : stage.getBoundingClientRect().top + window.scrollY;
    const width = window.innerWidth * ratio;
    const height = Math.max(window.innerHeight - top, kHeight / ratio) * ratio;
    const scale = Math.max(1, Math.floor(Math.min(width / kWidth, height / kHeight)));
    canvas.style.width = `${(kWidth * scale) / ratio}px`;
    canvas.style.height = `${(kHeight * scale) / ratio}px`;
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      const stage = document.getElementById("stage");
      if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
    }
  }

  // --- keys --------------------------------------------------------------------------

  // The program's codes for a key, as the window gives them; null for keys
  // the program has no code for, which the browser keeps.
  function keyCodes(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return null;
    if (event.key in kControlCodes) return [kControlCodes[event.key]];
    if (event.key in kScanCodes) return [0, kScanCodes[event.key]];
    if (event.key.length === 1) {
      const code = event.key.charCodeAt(0);
      if (code >= 0x20 && code < 0x7f) return [code];
    }
    return null;
  }

  function onKeyDown(event) {
    if (event.target === consoleInput) return;  // the console line takes its own keys
    startAudio();
    if (event.key === "F11") {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (pending && pending.kind === "anykey") {
      event.preventDefault();
      wakePending();
      return;
    }
    if (!canvasOpen) return;
    const codes = keyCodes(event);
    if (!codes) return;
    event.preventDefault();  // no scrolling by Space, no Back by Backspace, no focus move by Tab
    // An extended key is two codes; it goes in whole or not at all.
    if (keys.length + codes.length > kMaxQueuedKeys) return;
    keys.push(...codes);
    if (pending && pending.kind === "key") wakePending();
  }

  function keyWait(begins) {
    test.waiting = begins;
    if (begins) test.keyWaits += 1;
  }

  // --- sound -----------------------------------------------------------------------------

  // Browsers play sound only after a gesture: the first key press starts it.
  let audio = null;
  let toneHz = 0;
  const kRampSeconds = 0.003;
  const kAmplitude = 0.2;

  function startAudio() {
    if (audio === false) return;
    try {
      if (!audio) {
        const Context = window.AudioContext || window.webkitAudioContext;
        const ctx = new Context();
        const oscillator = ctx.createOscillator();
        const gain = ctx.createGain();
        oscillator.type = "square";
        gain.gain.value = 0;
        oscillator.connect(gain).connect(ctx.destination);
        oscillator.start();
        audio = { ctx, oscillator, gain };
        applyTone();
      } else if (audio.ctx.state === "suspended") {
        audio.ctx.resume();
      }
    } catch (e) {
      audio = false;  // no sound on this machine: the speaker stays silent
    }
  }

  // Short ramps, so that switching the tone makes no click.
  function applyTone() {
    if (!audio) return;
    const now = audio.ctx.currentTime;
    const gain = audio.gain.gain;
    gain.cancelScheduledValues(now);
    gain.setValueAtTime(gain.value, now);
    if (toneHz > 0) audio.oscillator.frequency.setValueAtTime(toneHz, now);
    gain.linearRampToValueAtTime(toneHz > 0 ? kAmplitude : 0, now + kRampSeconds);
  }

  function tone(hz) {
    if (hz === toneHz) return;
    toneHz = hz;
    applyTone();
  }

  // --- the console -------------------------------------------------------------------------

  function consoleWrite(text) {
    consoleText.textContent += text;
    consoleText.scrollTop = consoleText.scrollHeight;
  }

  function saveName() {
    try {
      return localStorage.getItem(kLastNameKey) || kDefaultName;
    } catch (e) {
      return kDefaultName;
    }
  }

  function showSaveName() {
    document.getElementById("save-name").textContent = saveName();
  }

  // While the page goes, the name it shows answers the prompt, and the end
  // of input answers any further one (then the block goes to the console).
  function consoleReadLine(wake) {
    if (quitting) {
      quitLinesAnswered += 1;
      const answer = quitLinesAnswered === 1 ? saveName() : null;
      line = answer || "";
      if (answer !== null) consoleWrite(answer + "\n");
      wake(answer);
      return;
    }
    consoleInput.hidden = false;
    consoleInput.value = "";
    consoleInput.focus();
    suspend("line", wake);
  }

  function onConsoleEnter(event) {
    if (event.key !== "Enter" || !pending || pending.kind !== "line") return;
    event.preventDefault();
    line = consoleInput.value;
    consoleInput.value = "";
    consoleInput.hidden = true;
    consoleWrite(line + "\n");
    if (line !== "") {
      try {
        localStorage.setItem(kLastNameKey, line);
      } catch (e) {
        // no storage for the name: the default stays
      }
      showSaveName();
    }
    wakePending(line);
  }

  // --- time ------------------------------------------------------------------------------------

  function sleepUntil(deadline, wake) {
    noteWorkEnd();
    const delay = deadline - performance.now();
    if (quitting || delay <= 0) {
      wokeAt = performance.now();
      wake();
      return;
    }
    suspend("sleep", wake);
    // Timers never fire early when asked for whole milliseconds rounded up.
    setTimeout(() => {
      if (pending && pending.wake === wake) wakePending();
    }, Math.ceil(delay));
  }

  // A turn for the browser without a timer's minimum delay.
  function yieldNow(wake) {
    if (quitting) {
      wake();
      return;
    }
    suspend("yield", wake);
    yieldWake = () => {
      if (pending && pending.wake === wake) wakePending();
    };
    yieldChannel.port2.postMessage(0);
  }

  function holdsAt(run, tick) {
    const now = performance.now();
    test.lastTick = { run, tick, at: now };
    if (tick === 1) test.runStart = { run, at: now };
    const at = test.holdAt;
    if (quitting || !at || at.run !== run || at.tick !== tick) return false;
    test.holdAt = null;
    return true;
  }

  function hold(wake) {
    if (quitting) {
      wake();
      return;
    }
    test.held = true;
    suspend("hold", (value) => {
      test.held = false;
      wake(value);
    });
  }

  // --- results files -----------------------------------------------------------------------

  function bytesToText(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 8192)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return text;
  }

  function textToBytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 255;
    return bytes;
  }

  function storedNames() {
    if (!fs) return [];
    return fs.readdir(folder).filter((name) => {
      if (name === "." || name === "..") return false;
      return fs.isFile(fs.stat(`${folder}/${name}`).mode);
    }).sort();
  }

  // The mirror in localStorage is written in the same moment as the file,
  // so at the next load it is the newer of the two.
  function mirrorFiles() {
    for (const name of storedNames()) {
      try {
        localStorage.setItem(kFilePrefix + name, bytesToText(fs.readFile(`${folder}/${name}`)));
      } catch (e) {
        // storage full or refused: IndexedDB still gets the file
      }
    }
  }

  function restoreMirror() {
    let restored = false;
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (!key.startsWith(kFilePrefix)) continue;
        const name = key.slice(kFilePrefix.length);
        const bytes = textToBytes(localStorage.getItem(key));
        const path = `${folder}/${name}`;
        const same = fs.analyzePath(path).exists && bytesToText(fs.readFile(path)) === localStorage.getItem(key);
        if (!same) {
          fs.writeFile(path, bytes);
          restored = true;
        }
      }
    } catch (e) {
      // no localStorage: IndexedDB alone
    }
    if (restored) syncStorage();
  }

  function syncStorage() {
    if (fs) fs.syncfs(false, () => {});
  }

  function storageReady(FS, path, error, wake) {
    fs = FS;
    folder = path;
    if (error) consoleWrite(`(browser storage is not available: ${error}; results last as long as the page)\n`);
    restoreMirror();
    listResults();
    wake();
  }

  let objectUrls = [];
  function listResults() {
    for (const url of objectUrls) URL.revokeObjectURL(url);
    objectUrls = [];
    resultsList.textContent = "";
    const names = storedNames();
    document.getElementById("results-none").hidden = names.length > 0;
    for (const name of names) {
      const bytes = fs.readFile(`${folder}/${name}`);
      const url = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
      objectUrls.push(url);
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = url;
      link.download = name;
      link.textContent = name;
      const size = document.createElement("span");
      size.textContent = ` (${bytes.length} bytes) `;
      const remove = document.createElement("button");
      remove.type = "button";
      remove.textContent = "Delete";
      remove.addEventListener("click", () => deleteResults(name));
      item.append(link, size, remove);
      resultsList.append(item);
    }
  }

  function deleteResults(name) {
    if (!window.confirm(`Delete the results file ${name} from this browser?`)) return;
    try {
      fs.unlink(`${folder}/${name}`);
    } catch (e) {
      // already gone
    }
    try {
      localStorage.removeItem(kFilePrefix + name);
    } catch (e) {
      // nothing mirrored
    }
    syncStorage();
    listResults();
  }

  // --- the start and the end ---------------------------------------------------------------

  function programEnded(status) {
    ended = true;
    pending = null;
    tone(0);
    if (fs) {
      mirrorFiles();
      syncStorage();
      listResults();
    }
    test.exitStatus = status;
    document.body.dataset.exitStatus = String(status);
    document.getElementById("exit-status").textContent = String(status);
    document.getElementById("ended").hidden = false;
    closeCanvas();
  }

  // Closing or reloading: the program ends by its own quit path, here and
  // now.  Its file is complete in memory by the time it asks the browser to
  // store it (the fsync after the write, which waits for IndexedDB and so
  // outlives the page): the mirror takes it at once.
  function goingAway() {
    if (!started || ended || quitting) return;
    quitting = true;
    if (pending && pending.kind === "line") {
      // The prompt is answered as any prompt is while the page goes.
      const { wake } = pending;
      pending = null;
      consoleInput.hidden = true;
      wokeAt = performance.now();
      consoleReadLine(wake);
    } else {
      wakePending();
    }
    if (fs && !ended) mirrorFiles();
  }

  function commandWords() {
    const text = params.get("args");
    return text === null ? [] : text.split(" ").filter((word) => word !== "");
  }

  // The options form writes the words into the address and starts anew.
  function startWithOptions(event) {
    event.preventDefault();
    const form = event.target;
    const words = [];
    const value = (name) => form.elements[name].value.trim();
    for (const [name, option] of [["s", "-s"], ["r", "-r"], ["v", "-v"], ["pt", "-pt"], ["st", "-st"]])
      if (value(name) !== "") words.push(option, value(name));
    if (value("rpx") !== "" || value("rpy") !== "") words.push("-rp", value("rpx") || "-50", value("rpy") || "50");
    if (form.elements.b.checked) words.push("-b");
    if (form.elements.nc.checked) words.push("-nc");
    const next = new URLSearchParams();
    if (words.length) next.set("args", words.join(" "));
    if (params.has("seed")) next.set("seed", params.get("seed"));
    location.search = next.toString();
  }

  window.Module = {
    arguments: commandWords(),
    print: (text) => consoleWrite(text.replace(/\r$/, "") + "\n"),
    printErr: (text) => consoleWrite(text.replace(/\r$/, "") + "\n"),
    onRuntimeInitialized: () => {
      started = true;
    },
    onAbort: (what) => {
      consoleWrite(`zerath failed: ${what}\n`);
      if (!ended) programEnded(1);
    },
    page: {
      showFrame, openCanvas, closeCanvas,
      keyWaiting: () => keys.length > 0,
      takeKey: () => (keys.length ? keys.shift() : 0),
      waitForKey: (wake) => {
        noteWorkEnd();
        if (quitting || keys.length) wake();
        else suspend("key", wake);
      },
      keyWait,
      quitting: () => quitting,
      tone,
      consoleClear: () => {
        consoleText.textContent = "";
      },
      consoleWrite,
      consoleReadLine,
      takeLine: () => line,
      consoleWaitKey: (wake) => {
        if (quitting) wake();
        else suspend("anykey", wake);
      },
      sleepUntil,
      yieldNow,
      seedText: () => params.get("seed"),
      storageReady,
      holdsAt,
      hold,
      programEnded,
    },
  };

  window.addEventListener("keydown", onKeyDown);
  consoleInput.addEventListener("keydown", onConsoleEnter);
  window.addEventListener("pagehide", goingAway);
  window.addEventListener("resize", rescale);
  document.addEventListener("fullscreenchange", rescale);
  document.getElementById("fullscreen").addEventListener("click", () => {
    toggleFullScreen();
    canvas.focus();
  });
  document.getElementById("restart").addEventListener("click", () => location.reload());
  document.getElementById("options").addEventListener("submit", startWithOptions);
  document.getElementById("args-shown").textContent = commandWords().join(" ") || "(none)";
  showSaveName();
  rescale();

  const script = document.createElement("script");
  script.src = "zerath.js";
  document.body.append(script);
})();
