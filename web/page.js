// The page's half of the browser host (src/host/web/web_host.cpp calls
// Module.tessarin): the canvas, the page's events, Web Audio, the drive
// kept in IndexedDB, and the end of the program.
"use strict";
(function () {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const status = document.getElementById("status");
  const events = [];
  let wake = null;
  let ended = false;
  let notice = "";
  // The drive: "loading" until IndexedDB's copy is in, then "loaded";
  // "held" when that copy could not be loaded whole: the shell does not
  // start, and nothing is written back, so the store keeps what it has;
  // "gone" when another tab reset it: this one's copy is no longer it.
  let drive = "loading";
  let syncing = false;
  let resetting = false;
  let scale = 1;
  let image = null;
  const RATE = 44100;
  let audio = null;
  let audioNext = 0;
  // What the test and the bench read.
  const watch = { frames: 0, audioPieces: 0, audioSound: 0, exitStatus: null, opened: [] };
  window.tessarinWatch = watch;

  // The picture as large as the room under the page's text allows: a whole
  // number of times its size where once fits, else shrunk to fit (the
  // canvas keeps its pixels crisp either way). 640 x 400 is shown 1.2
  // times as high, as a monitor shows it.
  const stage = document.getElementById("stage");
  function fit() {
    const w = canvas.width, h = canvas.height * (canvas.height === 400 || canvas.height === 200 ? 1.2 : 1);
    const room = Math.min(stage.clientWidth / w, stage.clientHeight / h);
    scale = room >= 1 ? Math.floor(room) : Math.max(room, 0.05);
    canvas.style.width = Math.round(w * scale) + "px";
    canvas.style.height = Math.round(h * scale) + "px";
  }
  new ResizeObserver(fit).observe(stage);
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (stage.requestFullscreen) stage.requestFullscreen().then(() => canvas.focus(), () => {});
  }
  document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);

  function push(event) {
    events.push(event);
    if (wake) { const w = wake; wake = null; w(); }
  }
  function startAudio() {
    if (audio) { if (audio.state === "suspended") audio.resume(); return; }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context({ sampleRate: RATE });
    audio.resume().then(() => { if (!ended && drive === "loaded") status.textContent = "Sound is on."; });
  }
  function place(e) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - r.left) * 640 / r.width);
    const y = Math.floor((e.clientY - r.top) * 480 / r.height);
    return [Math.max(0, Math.min(639, x)), Math.max(0, Math.min(479, y))];
  }
  // Pointer events: their places are fractions of a pixel, so a picture
  // shrunk below its size still maps each place to the pixel shown there.
  // A second button pressed or let go while another is held comes as a
  // move with that button (a chord).
  const BUTTON_BITS = [1, 4, 2];
  canvas.addEventListener("pointermove", e => {
    const [x, y] = place(e); watch.pointer = [x, y]; push([PAGE_EVENT.PointerMove, x, y, 0]);
    if (e.button >= 0 && e.button <= 2)
      push([e.buttons & BUTTON_BITS[e.button] ? PAGE_EVENT.ButtonDown : PAGE_EVENT.ButtonUp, x, y, e.button === 2 ? 2 : 1]);
  });
  canvas.addEventListener("pointerdown", e => {
    startAudio(); canvas.focus();
    const [x, y] = place(e); push([PAGE_EVENT.ButtonDown, x, y, e.button === 2 ? 2 : 1]); e.preventDefault();
  });
  window.addEventListener("pointerup", e => { const [x, y] = place(e); push([PAGE_EVENT.ButtonUp, x, y, e.button === 2 ? 2 : 1]); });
  canvas.addEventListener("contextmenu", e => e.preventDefault());
  window.addEventListener("keydown", e => {
    if (e.target !== canvas && e.target !== document.body) return;
    startAudio();
    if (e.ctrlKey && e.key === "F5") { e.preventDefault(); saveScreenshot(); return; }
    if (e.key === "F11" && !e.ctrlKey && !e.altKey) { e.preventDefault(); toggleFullscreen(); return; }
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    push([PAGE_EVENT.Key, modifiers, 0, 0, e.key]);
    e.preventDefault();
  });
  document.getElementById("break").addEventListener("click", () => { startAudio(); push([PAGE_EVENT.CtrlBreak, 0, 0, 0]); canvas.focus(); });
  document.getElementById("screenshot").addEventListener("click", saveScreenshot);
  document.getElementById("again").addEventListener("click", () => location.reload());
  // "Reset drive" asks first: the drive is wiped only on the second button.
  const confirmReset = document.getElementById("confirm-reset");
  document.getElementById("reset").addEventListener("click", () => { confirmReset.hidden = false; });
  document.getElementById("reset-no").addEventListener("click", () => { confirmReset.hidden = true; canvas.focus(); });
  document.getElementById("reset-yes").addEventListener("click", () => {
    resetting = true;
    // The page's own connection would hold the deletion up until the reload.
    const db = window.Module && Module.IDBFS && Module.IDBFS.dbs["/drive"];
    if (db) { db.close(); delete Module.IDBFS.dbs["/drive"]; }
    const request = indexedDB.deleteDatabase("/drive");
    request.onsuccess = request.onerror = request.onblocked = () => location.reload();
  });

  function saveScreenshot() {
    canvas.toBlob(blob => {
      const a = document.createElement("a");
      a.href = URL.createObjectURL(blob);
      a.download = "tessarin-screenshot.png";
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    }, "image/png");
  }

  // Writes the drive back to IndexedDB; one write at a time. Asked for while
  // one runs, another follows it: what changed meanwhile may not be in it.
  // Only a drive loaded whole is written back: the write-back makes the
  // store what the drive holds, and removes what it lacks.
  let driveChanged = false;
  let syncAgain = null;
  function syncDrive(done) {
    if (resetting || drive !== "loaded") { if (done) done(); return; }
    if (syncing) {
      syncAgain = syncAgain || [];
      if (done) syncAgain.push(done);
      return;
    }
    syncing = true;
    driveChanged = false;
    Module.FS.syncfs(false, () => {
      syncing = false;
      watch.synced = (watch.synced || 0) + 1;
      if (done) done();
      const waiting = syncAgain;
      syncAgain = null;
      if (waiting) syncDrive(() => waiting.forEach(f => f()));
    });
  }
  document.addEventListener("visibilitychange", () => { if (document.hidden) syncDrive(); });
  window.addEventListener("pagehide", () => syncDrive());
  setInterval(() => { if (driveChanged) syncDrive(); }, 1000);
  // A file written and closed, renamed or removed on the drive marks it for
  // the next write-back.
  function watchDriveChanges(FS) {
    const onDrive = p => typeof p === "string" && p.startsWith("/drive");
    const close = FS.close, rename = FS.rename, unlink = FS.unlink, rmdir = FS.rmdir, mkdir = FS.mkdir;
    FS.close = function (stream) { if (stream && onDrive(stream.path) && (stream.flags & 3)) driveChanged = true; return close.apply(this, arguments); };
    FS.rename = function (from, to) { if (onDrive(from) || onDrive(to)) driveChanged = true; return rename.apply(this, arguments); };
    FS.unlink = function (p) { if (onDrive(p)) driveChanged = true; return unlink.apply(this, arguments); };
    FS.rmdir = function (p) { if (onDrive(p)) driveChanged = true; return rmdir.apply(this, arguments); };
    FS.mkdir = function (p) { if (onDrive(p)) driveChanged = true; return mkdir.apply(this, arguments); };
  }
  window.tessarinSync = () => new Promise(resolve => syncDrive(resolve));
  tessarinDriveFiles({
    watch, state: () => drive, FS: () => Module.FS, IDBFS: () => Module.IDBFS,
    sync: syncDrive, changed: () => { driveChanged = true; },
  });

  function openInTab(url) {
    watch.opened.push(url);
    window.open(url, "_blank", "noopener");
  }
  // A file on the drive in a tab of its own, a text file as text.
  function openFile(path) {
    const data = Module.FS.readFile(path);
    const text = /\.(txt|ini|lnk|bat)$/i.test(path);
    const blob = new Blob([data], { type: text ? "text/plain;charset=utf-8" : "application/octet-stream" });
    openInTab(URL.createObjectURL(blob));
  }

  // A turn for the page without the 4 ms that nested timers wait.
  const channel = new MessageChannel();
  const soonQueue = [];
  channel.port1.onmessage = () => { const f = soonQueue.shift(); if (f) f(); };
  function soon(f) { soonQueue.push(f); channel.port2.postMessage(0); }

  const host = watchCalls({
    takeEvent(fields, name, nameSize) {
      const e = events.shift();
      if (!e) return 0;
      HEAP32[(fields >> 2)] = e[1]; HEAP32[(fields >> 2) + 1] = e[2]; HEAP32[(fields >> 2) + 2] = e[3];
      Module.stringToUTF8(e[4] || "", name, nameSize);
      return e[0];
    },
    draw(rgba, width, height, x, y, w, h) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width; canvas.height = height; image = null; fit();
      }
      if (!image || image.width !== w || image.height !== h) image = context.createImageData(w, h);
      image.data.set(HEAPU8.subarray(rgba, rgba + w * h * 4));
      context.putImageData(image, x, y);
      if (watch.frames++ === 0) watch.firstFrame = performance.now();
    },
    pointer(visible) { canvas.style.cursor = visible ? "default" : "none"; },
    // Milliseconds of sound handed over and not yet played; -1 while the
    // page may not play.
    audioAhead() {
      if (!audio || audio.state !== "running") return -1;
      return Math.max(0, (audioNext - audio.currentTime) * 1000);
    },
    // `fresh`: the first piece after silence, which starts the queue again;
    // any other piece that finds the queue run dry is a gap heard.
    audio(frames, count, fresh) {
      if (!audio || audio.state !== "running") return;
      const buffer = audio.createBuffer(2, count, RATE);
      const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
      const samples = HEAP16.subarray(frames >> 1, (frames >> 1) + count * 2);
      let loud = false;
      for (let i = 0; i < count; i++) {
        left[i] = samples[2 * i] / 32768; right[i] = samples[2 * i + 1] / 32768;
        if (samples[2 * i] !== 0 || samples[2 * i + 1] !== 0) loud = true;
      }
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      const at = Math.max(audioNext, audio.currentTime + 0.01);
      if (!fresh && audioNext > 0 && at > audioNext + 0.001) watch.audioGaps = (watch.audioGaps || 0) + 1;
      source.start(at);
      audioNext = at + count / RATE;
      watch.audioPieces++;
      if (loud) watch.audioSound++;
    },
    inputWait(waiting) { watch.waitingForInput = waiting !== 0; },
    notice(text) { notice = text; document.title = text ? "Tessarin 2000: " + text : "Tessarin 2000"; },
    ending(exitStatus) {
      ended = true;
      watch.exitStatus = exitStatus;
      // What the shell last said (why it ended) stays on the page.
      status.textContent = "The shell ended with exit status " + exitStatus + "." + (notice ? " " + notice : "");
      document.getElementById("again").hidden = false;
      syncDrive(() => { watch.endSynced = true; });
    },
    wait(milliseconds) {
      const started = performance.now();
      // How long the program ran since the page last had its turn.
      if (watch.lastYield) watch.longestBusy = Math.max(watch.longestBusy || 0, started - watch.lastResume);
      return new Promise(resolve => {
        let timer = null;
        const done = () => {
          if (timer !== null) clearTimeout(timer);
          wake = null;
          resolve();
        };
        if (events.length || milliseconds <= 0) { soon(done); return; }
        wake = done;
        timer = setTimeout(done, milliseconds);
      }).then(() => { watch.lastYield = started; watch.lastResume = performance.now(); });
    },
    openUrl(url) { openInTab(url); },
    openFile(path) { openFile(path); },
  });

  // The watchdog. The program gives the page its turn at least every 16 ms
  // while it runs, and goes on soon after each wait ends. When it has done
  // neither for STALL_SECONDS, it stopped without a word: an unwind that did
  // not come back (a function missing from the build's list of those that
  // can wait), or a trap or an exception that left it. The page says so
  // under the canvas, with the program's last call, and offers "Start again".
  const STALL_SECONDS = 5;
  // The program's last call into the page, and whether it is inside a wait.
  const progress = { call: "its start", at: 0, waiting: false };
  function watchCalls(calls) {
    for (const name of Object.keys(calls)) {
      const call = calls[name];
      calls[name] = function () {
        progress.call = name;
        progress.at = performance.now();
        return call.apply(this, arguments);
      };
    }
    const wait = calls.wait;
    calls.wait = milliseconds => {
      const what = "a wait of " + Math.round(milliseconds) + " ms" + (watch.waitingForInput ? " for input" : "");
      progress.waiting = true;
      return wait(milliseconds).then(() => {
        progress.waiting = false;
        progress.call = "the end of " + what;
        progress.at = performance.now();
      });
    };
    return calls;
  }
  function running() { return watch.started !== undefined && !ended; }
  // What the page can tell of a program that stopped: its unwinding state
  // when the runtime shows it.
  function unwindState() {
    const names = ["", ", stopped while unwinding its stack", ", stopped while rewinding its stack"];
    return typeof Asyncify === "object" && Asyncify ? names[Asyncify.state] || "" : "";
  }
  function sayStopped(what) {
    if (!running()) return;
    ended = true;
    watch.stopped = what;
    console.error("Tessarin 2000 stopped: " + what);
    status.textContent = "The shell stopped.";
    const stopped = document.getElementById("stopped");
    stopped.textContent = `The shell stopped: ${what}. "Start again" starts it anew.`;
    stopped.hidden = false;
    document.getElementById("again").hidden = false;
  }
  setInterval(() => {
    if (!running() || progress.waiting) return;
    const quiet = (performance.now() - progress.at) / 1000;
    if (quiet >= STALL_SECONDS)
      sayStopped(`no word from the program for ${Math.floor(quiet)} s since ${progress.call}${unwindState()}`);
  }, 500);
  // The error's text and the first places of its stack.
  const errorText = e => ((e && (e.stack || e.message)) || String(e)).split("\n").slice(0, 3).join(" ").replace(/\s+/g, " ");
  // A layout note of the browser's (a resize that came late) is no error of the program.
  window.addEventListener("error", e => /^ResizeObserver loop/.test(e.message || "") ||
    sayStopped("an error left the program: " + errorText(e.error || e.message)));
  window.addEventListener("unhandledrejection", e => {
    // The runtime ends the program by throwing its exit status.
    if (e.reason && e.reason.name === "ExitStatus") return;
    sayStopped("an error left the program: " + errorText(e.reason));
  });

  // The drive could not be loaded whole: said on the page, with the entries
  // at fault, and kept as it is until "Reset drive".
  function holdDrive(error, problems) {
    drive = "held";
    watch.driveProblems = problems.map(p => p.name);
    const shown = problems.slice(0, 5).map(p => `${p.name} (${p.why})`);
    if (problems.length > shown.length) shown.push(`${problems.length - shown.length} more`);
    const what = shown.length ? shown.join("; ") : "reading it failed (" + (error && error.message || error) + ")";
    status.textContent = "The shell does not start.";
    sayOfDrive(`The drive kept in this browser cannot be loaded whole: ${what}. It is left as it is. ` +
      "\"Reset drive\" replaces it by the demo drive, and the shell starts on that.");
  }
  function sayOfDrive(text) {
    const problem = document.getElementById("drive-problem");
    problem.textContent = text;
    problem.hidden = false;
  }
  // "Reset drive" in another tab deletes the store: this tab lets go of it
  // (else the deletion waits for this tab to close) and writes nothing more.
  function letGoOnReset() {
    const db = Module.IDBFS.dbs["/drive"];
    if (!db) return;
    db.onversionchange = () => {
      db.close();
      delete Module.IDBFS.dbs["/drive"];
      if (drive === "held" || resetting) return;
      drive = "gone";
      sayOfDrive("The drive was reset in another tab: nothing of this one is kept any more. \"Start again\" loads the new drive.");
      document.getElementById("again").hidden = false;
    };
  }
  // Loads the drive from IndexedDB once its entries were found sound; the
  // program starts only then (the first start, on an empty drive, fills it).
  function loadDrive() {
    Module.FS.mkdir("/drive");
    Module.FS.mount(Module.IDBFS, {}, "/drive");
    Module.addRunDependency("drive");
    tessarinDriveStore.check(Module.IDBFS, "/drive", (error, problems) => {
      letGoOnReset();
      if (error || problems.length) return holdDrive(error, problems);
      Module.FS.syncfs(true, error => {
        if (error) return holdDrive(error, []);
        if (drive === "gone") return;
        drive = "loaded";
        watchDriveChanges(Module.FS);
        Module.removeRunDependency("drive");
      });
    });
  }

  window.Module = {
    tessarin: host,
    preRun: [loadDrive],
    print: text => console.log(text),
    printErr: text => console.warn(text),
    onRuntimeInitialized() {
      status.textContent = "Click the screen or press a key for sound.";
      canvas.focus();
      watch.started = performance.now();
      watch.lastResume = watch.started;
      progress.at = watch.started;
      Module.callMain([]);
    },
    onAbort(what) { sayStopped("the program aborted: " + errorText(what)); },
  };
  fit();
})();
