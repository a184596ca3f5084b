// The page's figures in headless Chromium on this machine, each beside its
// target (a benchmark: nothing here passes or fails). Usage:
//   node --no-experimental-fetch web_bench.js WEB_BUILD NATIVE_BUILD
// With TESSARIN_BENCH_PROCESSOR_ONLY=1 it gives only the processor's figures
// (a minute rather than the whole bench's many).
// The 30 s sounds are the bench's own: written into the drive of the
// bench's browser profile, never into the page's demo drive.
"use strict";
const { spawn, spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { Browser } = require("../tests/web/devtools.js");
const { readPng } = require("../tests/web/png.js");
const { hashOf, hashCanvas } = require("../tests/web/screen_hash.js");

const webBuild = path.resolve(process.argv[2] || "build-web");
const nativeBuild = path.resolve(process.argv[3] || "build-web-native");
const site = path.join(webBuild, "site");
const CYCLES = Number(process.env.TESSARIN_BENCH_CYCLES || 3000);
const line = (what, figure, target) => console.log(`${what.padEnd(44)} ${String(figure).padEnd(16)} target ${target}`);
const sleep = ms => new Promise(r => setTimeout(r, ms));

// When the native headless run first shows the complete desktop, in its
// virtual time: the first moment whose screenshot shows what one at 12 s
// shows, found by halving, each a run of its own with one screenshot (a
// script's screenshot falls where the shell waits; during its sounds the
// shell takes no script actions, so one then runs at their end). The same
// steps as the page's: a click at 0.1 s (the page's first click, for sound).
function nativeDesktop(work) {
  const shotAt = seconds => {
    const drive = path.join(work, "drive");
    fs.rmSync(drive, { recursive: true, force: true });
    fs.cpSync(path.join(webBuild, "page-drive"), drive, { recursive: true });
    fs.writeFileSync(path.join(work, "script.txt"), ["wait 0.1", "click 600 300", `wait ${(seconds - 0.1).toFixed(4)}`, "screenshot shot.png", "quit", ""].join("\n"));
    const run = spawnSync(path.join(nativeBuild, "tessarin"), ["--headless", "--no-config", "--script", "script.txt", "--drive", `C=${drive}`],
      { cwd: work, timeout: 120000 });
    if (run.error || run.status !== 0) throw new Error(`the native run failed: ${run.error || run.stderr}`);
    const png = readPng(fs.readFileSync(path.join(work, "shot.png")));
    return hashOf(png.rgb, png.width, png.height);
  };
  const desktop = shotAt(12);
  let before = 0.2, after = 12;
  while (after - before > 0.005) {
    const middle = (before + after) / 2;
    if (shotAt(middle) === desktop) after = middle; else before = middle;
  }
  return { hash: desktop, seconds: after };
}

// An 8-bit mono WAV of `seconds` at 22050 Hz, as the drive's sounds are: a tone.
function toneWave(seconds) {
  const rate = 22050, count = rate * seconds;
  const wave = Buffer.alloc(44 + count);
  wave.write("RIFF", 0); wave.writeUInt32LE(36 + count, 4); wave.write("WAVEfmt ", 8);
  wave.writeUInt32LE(16, 16); wave.writeUInt16LE(1, 20); wave.writeUInt16LE(1, 22);
  wave.writeUInt32LE(rate, 24); wave.writeUInt32LE(rate, 28); wave.writeUInt16LE(1, 32); wave.writeUInt16LE(8, 34);
  wave.write("data", 36); wave.writeUInt32LE(count, 40);
  for (let i = 0; i < count; i++) wave[44 + i] = 128 + Math.round(60 * Math.sin(2 * Math.PI * 440 * i / rate));
  return wave;
}

// Notes when the canvas first shows the complete desktop (`want`): in the
// page's first turn after a draw that shows it, the time of that draw, from
// the program's start. tessarinDesktop.at holds it.
const WATCH_DESKTOP = want => `(() => {
  const host = Module.tessarin, draw = host.draw;
  const d = window.tessarinDesktop = { at: null, lastDraw: 0 };
  let pending = false;
  host.draw = function () {
    draw.apply(host, arguments);
    d.lastDraw = performance.now();
    if (pending || d.at !== null) return;
    pending = true;
    queueMicrotask(() => {
      pending = false;
      if (d.at === null && tessarinHash() === ${JSON.stringify(want)}) d.at = d.lastDraw - tessarinWatch.started;
    });
  };
  return true;
})()`;

// Counts, for each piece of sound the program hands to Web Audio, whether
// it had to start later than the one before ended (Web Audio ran dry: a
// gap) and how much was still queued; tessarinAudio holds the counts.
const WATCH_AUDIO = `(() => {
  const host = Module.tessarin, audio = host.audio;
  const a = window.tessarinAudio = { pieces: 0, firstLoud: -1, lastLoud: -1, gaps: [], leastAhead: [] };
  host.audio = function (frames, count) {
    const gapsBefore = tessarinWatch.audioGaps || 0, loudBefore = tessarinWatch.audioSound;
    const ahead = host.audioAhead();
    audio.apply(host, arguments);
    const i = a.pieces++;
    if ((tessarinWatch.audioGaps || 0) > gapsBefore) a.gaps.push(i);
    if (tessarinWatch.audioSound > loudBefore) { if (a.firstLoud < 0) a.firstLoud = i; a.lastLoud = i; }
    a.leastAhead.push(ahead);
  };
  return true;
})()`;

// The processor on cpu_bench's loops, on the page's main thread between
// two of the program's turns.
async function processorFigures(page) {
  for (const [index, name] of ["AluLoop", "StringCopy", "CallsAndPorts"].entries()) {
    const mips = await page.evaluate(`Module._tessarin_cpu_bench(${index}, 2)`);
    line(`processor, ${name}`, `${mips.toFixed(0)} M instructions/s`, ">= 60 M");
  }
}

async function processorOnly() {
  const server = spawn(process.execPath, [path.join(__dirname, "..", "tests", "web", "serve.js"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const address = await new Promise(resolve => server.stdout.once("data", d => resolve(String(d).trim())));
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage(address);
    await page.waitFor("window.tessarinWatch && tessarinWatch.frames > 0", 30);
    await processorFigures(page);
  } finally {
    await browser.close();
    process.kill(server.pid);
  }
}

async function main() {
  if (process.env.TESSARIN_BENCH_PROCESSOR_ONLY === "1") return processorOnly();
  const wasm = fs.readFileSync(path.join(site, "tessarin.wasm"));
  line("wasm", `${Math.round(wasm.length / 1024)} KB`, "<= 600 KB");
  line("wasm gzipped, with the processor", `${Math.round(zlib.gzipSync(wasm, { level: 9 }).length / 1024)} KB`, "<= 260 KB");

  const work = fs.mkdtempSync(path.join(os.tmpdir(), "tessarin-web-bench-"));
  let native;
  try { native = nativeDesktop(work); } finally { fs.rmSync(work, { recursive: true, force: true }); }

  const server = spawn(process.execPath, [path.join(__dirname, "..", "tests", "web", "serve.js"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const address = await new Promise(resolve => server.stdout.once("data", d => resolve(String(d).trim())));
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage(address);
    await page.waitFor("window.tessarinWatch && tessarinWatch.frames > 0", 30);
    await hashCanvas(page);
    await page.evaluate(WATCH_DESKTOP(native.hash));
    const origin = await page.evaluate(`(() => { const r = document.getElementById("screen").getBoundingClientRect(); return [r.left, r.top]; })()`);
    await page.mouse("mousePressed", origin[0] + 600, origin[1] + 300);
    await page.mouse("mouseReleased", origin[0] + 600, origin[1] + 300);
    line("first frame after the files loaded", `${Math.round(await page.evaluate("tessarinWatch.firstFrame - tessarinWatch.started"))} ms`, "<= 300 ms");
    // The desktop, once the loading screen and the start sound are over.
    await sleep(9000);
    await page.waitFor("tessarinWatch.waitingForInput", 60);
    const desktopAt = await page.evaluate("tessarinDesktop.at");
    line("desktop complete, page against native", `${desktopAt === null ? "never" : (desktopAt / 1000).toFixed(2) + " s"} / ${native.seconds.toFixed(2)} s`,
         "the same moment (page: from the program's start)");

    // Idle: the share of a core the page's process takes on the desktop.
    await sleep(1000);
    const metrics = async () => Object.fromEntries((await page.send("Performance.getMetrics")).metrics.map(m => [m.name, m.value]));
    await page.send("Performance.enable");
    const before = await metrics();
    await sleep(10000);
    const after = await metrics();
    const busy = (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
    line("idle desktop", `${(busy * 100).toFixed(2)} % of a core`, "<= 0.5 %");

    // The pointer moving at 60 frames a second for 3 s.
    await page.evaluate("tessarinWatch.longestBusy = 0; true");
    for (let i = 0; i < 180; i++) {
      const x = 100 + (i * 3) % 400, y = 100 + (i * 2) % 300;
      await page.mouse("mouseMoved", origin[0] + x, origin[1] + y);
      await sleep(16);
    }
    line("longest time without yielding, pointer moving", `${(await page.evaluate("tessarinWatch.longestBusy")).toFixed(1)} ms`, "<= 16 ms");

    // Menu -> dialog -> cancel, many times: the program's memory stays flat.
    const memory = () => page.evaluate("HEAP8.length");
    const heap = async () => (await page.send("Runtime.getHeapUsage")).usedSize;
    const ready = () => page.waitFor("tessarinWatch.waitingForInput", 30);
    const cycle = async () => {
      await ready(); await page.mouse("mousePressed", origin[0] + 50, origin[1] + 465); await page.mouse("mouseReleased", origin[0] + 50, origin[1] + 465);
      await ready(); await page.mouse("mousePressed", origin[0] + 50, origin[1] + 390); await page.mouse("mouseReleased", origin[0] + 50, origin[1] + 390);
      await ready(); await page.key("Escape", "Escape");
    };
    for (let i = 0; i < 50; i++) await cycle();
    const memoryBefore = await memory(), heapBefore = await heap();
    const started = Date.now();
    for (let i = 50; i < CYCLES; i++) await cycle();
    await page.send("HeapProfiler.collectGarbage").catch(() => {});
    const memoryAfter = await memory(), heapAfter = await heap();
    line(`${CYCLES} cycles menu -> dialog -> cancel`, `${((Date.now() - started) / 1000).toFixed(0)} s`, "-");
    line("  wasm memory after 50 and after all", `${memoryBefore >> 20} MB -> ${memoryAfter >> 20} MB`, "flat");
    line("  page's JS heap after 50 and after all", `${(heapBefore / 1048576).toFixed(1)} MB -> ${(heapAfter / 1048576).toFixed(1)} MB`, "flat");

    // A 30 s start sound on the speaker, then on the card: the bench's own
    // dat1.cfg and device in its profile's drive, the page reloaded.
    const wave = toneWave(30).toString("base64");
    for (const [device, name] of [["1", "speaker"], ["2", "sound card"]]) {
      const ini = await page.evaluate(`new TextDecoder("latin1").decode(Module.FS.readFile("/drive/TESSARIN/tessarin.ini"))`);
      const newIni = ini.replace(/\[sound\]\r\n[^\r]*\r\n/, `[sound]\r\n${device}\r\n`);
      await page.evaluate(`(() => {
        const FS = Module.FS, home = "/drive/TESSARIN/";
        FS.writeFile(home + "dat1.cfg", Uint8Array.from(atob(${JSON.stringify(wave)}), c => c.charCodeAt(0)));
        FS.writeFile(home + "tessarin.ini", ${JSON.stringify(newIni)});
        return tessarinSync();
      })()`);
      await page.goto(address);
      await page.waitFor("window.tessarinWatch && tessarinWatch.frames > 0", 30);
      await hashCanvas(page);
      await page.evaluate(WATCH_AUDIO);
      await page.mouse("mousePressed", origin[0] + 600, origin[1] + 300);
      await page.mouse("mouseReleased", origin[0] + 600, origin[1] + 300);
      await page.waitFor("tessarinAudio.firstLoud >= 0", 30);
      await sleep(29000);
      // The desktop follows the start sound.
      await page.waitFor(`tessarinHash() === ${JSON.stringify(native.hash)}`, 60);
      const a = await page.evaluate("tessarinAudio");
      const gaps = a.gaps.filter(i => i > a.firstLoud && i <= a.lastLoud).length;
      const seconds = (a.lastLoud - a.firstLoud + 1) * 1024 / 44100;
      const least = Math.min(...a.leastAhead.slice(a.firstLoud + 1, a.lastLoud + 1));
      line(`audio gaps, 30 s sound on the ${name}`, `${gaps} in ${seconds.toFixed(1)} s`, "0");
      line("  least sound queued ahead meanwhile", `${least.toFixed(0)} ms`, "> 0 ms");
    }

    await processorFigures(page);
  } finally {
    await browser.close();
    process.kill(server.pid);
  }
}

main().catch(error => { console.error(`bench-web: ${error.stack || error}`); process.exit(1); });
