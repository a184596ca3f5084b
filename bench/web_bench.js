// The page's figures in headless Chromium on this machine, each beside its
// target (a benchmark: nothing here passes or fails). Usage:
//   node --no-experimental-fetch web_bench.js WEB_BUILD
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { Browser } = require("../tests/web/devtools.js");

const site = path.join(path.resolve(process.argv[2] || "build-web"), "site");
const CYCLES = Number(process.env.TESSARIN_BENCH_CYCLES || 3000);
const line = (what, figure, target) => console.log(`${what.padEnd(44)} ${String(figure).padEnd(16)} target ${target}`);
const sleep = ms => new Promise(r => setTimeout(r, ms));

async function main() {
  const wasm = fs.readFileSync(path.join(site, "tessarin.wasm"));
  line("wasm", `${Math.round(wasm.length / 1024)} KB`, "<= 600 KB");
  line("wasm gzipped", `${Math.round(zlib.gzipSync(wasm, { level: 9 }).length / 1024)} KB`, "<= 200 KB");

  const server = spawn(process.execPath, [path.join(__dirname, "..", "tests", "web", "serve.js"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const address = await new Promise(resolve => server.stdout.once("data", d => resolve(String(d).trim())));
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage(address);
    await page.waitFor("window.tessarinWatch && tessarinWatch.frames > 0", 30);
    const origin = await page.evaluate(`(() => { const r = document.getElementById("screen").getBoundingClientRect(); return [r.left, r.top]; })()`);
    await page.mouse("mousePressed", origin[0] + 600, origin[1] + 300);
    await page.mouse("mouseReleased", origin[0] + 600, origin[1] + 300);
    line("first frame after the files loaded", `${Math.round(await page.evaluate("tessarinWatch.firstFrame - tessarinWatch.started"))} ms`, "<= 300 ms");
    // The desktop, once the loading screen and the start sound are over.
    await sleep(9000);
    await page.waitFor("tessarinWatch.waitingForInput", 60);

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

    // Audio: gaps between the pieces handed to Web Audio, over all sound so far.
    const audio = await page.evaluate("[tessarinWatch.audioPieces, tessarinWatch.audioGaps || 0]");
    line("audio gaps (start sound, all pieces)", `${audio[1]} in ${audio[0]} pieces`, "0 over a 30 s sound (not measured: no 30 s sound on the drive)");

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
  } finally {
    await browser.close();
    process.kill(server.pid);
  }
}

main().catch(error => { console.error(`bench-web: ${error.stack || error}`); process.exit(1); });
