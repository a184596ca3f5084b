// The page in a real headless Chromium against the native headless host:
// the same steps on both, the canvas compared with the native screenshots
// (all but the clock, which shows the real time in the page: screen_hash.js). Usage:
//   node --no-experimental-fetch browser_test.js WEB_BUILD NATIVE_BUILD
// Prints "N passed, N failed"; exits 1 on any failure, and on anything that
// keeps the test from running at all.
"use strict";
const { spawn, spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { Browser } = require("./devtools.js");
const { readPng } = require("./png.js");
const { hashOf, hashCanvas } = require("./screen_hash.js");

const [webBuild, nativeBuild] = process.argv.slice(2).map(p => path.resolve(p));
const site = path.join(webBuild, "site");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "tessarin-browser-test-"));
// One step's limit, in real time: far beyond what any step takes.
const STEP_SECONDS = 30;

let passed = 0, failed = 0;
let keep = false;
function report(name, ok, detail = "") {
  if (ok) passed++; else failed++;
  console.log(`${ok ? "PASS" : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}

// A link to the drive's DOS game, which only the Linux version can run.
const DOS_LINK = "y\r\nNumber game\r\nC:\\GAMES\r\nguess\r\n";

// The native run of a script on a copy of the page's own drive.
function nativeRun(name, script, drive, extra = []) {
  const folder = path.join(work, name);
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, "script.txt"), script);
  const run = spawnSync(path.join(nativeBuild, "tessarin"),
    ["--headless", "--no-config", "--script", "script.txt", "--drive", `C=${drive}`, ...extra],
    { cwd: folder, encoding: "utf8", timeout: 120000 });
  if (run.error) throw run.error;
  return { folder, status: run.status, stderr: run.stderr,
           shot: file => { const png = readPng(fs.readFileSync(path.join(folder, file))); return png; } };
}

function copyDrive(name) {
  const drive = path.join(work, name);
  fs.cpSync(path.join(webBuild, "page-drive"), drive, { recursive: true });
  return drive;
}

async function main() {
  if (!fs.existsSync(path.join(site, "tessarin.wasm"))) throw new Error(`no page in ${site} (make web)`);

  // The native side first: three runs on the page's drive.
  const drive = copyDrive("drive");
  const first = nativeRun("first", [
    "wait 0.1", "click 600 300", "wait 7.9", "screenshot desktop.png",
    "click 50 465", "wait 0.5", "screenshot menu.png", "click 50 465", "wait 0.5", "screenshot closed.png",
    "key g", "wait 0.5", "screenshot sound.png", "key esc", "wait 0.5", "screenshot cancelled.png",
    "key esc", "wait 0.5", "screenshot shutdown.png", "key 4", "wait 0.3", "screenshot choice.png",
    "key esc", "wait 9", "screenshot restarted.png",
    // The other sound device, the restart question and the restart.
    "key g", "wait 0.5", "click 325 135", "wait 0.5", "screenshot device.png", "click 325 310", "wait 1",
    "screenshot question.png", "click 262 360", "wait 9", "screenshot card.png", "quit", ""].join("\n"), drive);
  const tsxAfterFirst = fs.readFileSync(path.join(drive, "TESSARIN", "tsx.ini"), "latin1");
  const iniAfterFirst = fs.readFileSync(path.join(drive, "TESSARIN", "tessarin.ini"), "latin1");
  const second = nativeRun("second", [
    "wait 5", "key esc", "wait 0.5", "screenshot stored.png", "key 3", "wait 0.3", "key esc", "wait 5", ""].join("\n"),
    drive, ["--final-screenshot", "final.png"]);
  const broken = nativeRun("break", ["wait 1", "key ctrl-break", "wait 1", "screenshot break.png", "key x", "wait 1", ""].join("\n"),
    copyDrive("break-drive"));
  // The drive as the page has it by then, with a link to a DOS program.
  const dosDrive = path.join(work, "dos-drive");
  fs.cpSync(drive, dosDrive, { recursive: true });
  fs.writeFileSync(path.join(dosDrive, "TESSARIN", "desktop", "5.lnk"), DOS_LINK);
  const dos = nativeRun("dos", ["wait 9", "screenshot desktop.png", "quit", ""].join("\n"), dosDrive);

  // The page's side: a server of its own, stopped by its pid at the end.
  const server = spawn(process.execPath, [path.join(__dirname, "serve.js"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const address = await new Promise((resolve, reject) => {
    server.stdout.once("data", d => resolve(String(d).trim()));
    server.once("exit", code => reject(new Error(`the web server ended (${code})`)));
  });
  const browser = await Browser.launch();
  const opened = [];
  // Tabs open on about:blank and go to their address after.
  browser.on(m => {
    if ((m.method === "Target.targetCreated" || m.method === "Target.targetInfoChanged") && m.params.targetInfo.type === "page")
      opened.push(m.params.targetInfo.url);
  });
  try {
    const page = await browser.newPage(address);
    await hashCanvas(page);
    const origin = await page.evaluate(`(() => { const r = document.getElementById("screen").getBoundingClientRect(); return [r.left, r.top]; })()`);
    // Input goes in only once the shell waits for it, as the native
    // script's waits make sure of. Every tab has the same layout.
    const ready = p => p.waitFor("tessarinWatch.waitingForInput", STEP_SECONDS, "the shell waiting for input");
    const clickOn = async (p, x, y) => { await ready(p); await p.mouse("mousePressed", origin[0] + x + 0.5, origin[1] + y + 0.5); await p.mouse("mouseReleased", origin[0] + x + 0.5, origin[1] + y + 0.5); };
    const click = (x, y) => clickOn(page, x, y);
    const keys = { esc: ["Escape", "Escape"], g: ["g", "KeyG", "g"], 4: ["4", "Digit4", "4"], 3: ["3", "Digit3", "3"], x: ["x", "KeyX", "x"] };
    const key = async name => { await ready(page); await page.key(keys[name][0], keys[name][1], 0, keys[name][2]); };
    // Waits until the canvas shows what the native screenshot shows.
    const showsOn = async (p, name, image) => {
      const want = hashOf(image.rgb, image.width, image.height);
      try {
        await p.waitFor(`window.tessarinHash && tessarinHash() === ${JSON.stringify(want)}`, STEP_SECONDS, name);
        report(name, true);
      } catch (e) {
        // What the page showed instead, kept for a look.
        const shot = await p.send("Page.captureScreenshot", { format: "png" });
        const file = path.join(work, name.replace(/[^a-z0-9]+/gi, "-") + ".png");
        fs.writeFileSync(file, Buffer.from(shot.data, "base64"));
        keep = true;
        report(name, false, `${e.message} (the page: ${file})`);
      }
    };
    const shows = (name, image) => showsOn(page, name, image);

    await page.waitFor("window.tessarinWatch && tessarinWatch.frames > 0", STEP_SECONDS, "the first frame");
    // The first click lets the page play sound; the loading screen takes no input.
    await page.mouse("mousePressed", origin[0] + 600, origin[1] + 300);
    await page.mouse("mouseReleased", origin[0] + 600, origin[1] + 300);
    await shows("the loading screen ends on the desktop", first.shot("desktop.png"));
    await page.waitFor("tessarinWatch.audioSound > 0", 5, "the start sound").then(() => report("the start sound reaches Web Audio", true),
      e => report("the start sound reaches Web Audio", false, e.message));
    await click(50, 465);
    await shows("the start menu", first.shot("menu.png"));
    await click(50, 465);
    await shows("the start menu closes", first.shot("closed.png"));
    await key("g");
    await shows("the sound settings dialog", first.shot("sound.png"));
    await key("esc");
    await shows("the sound settings dialog closes", first.shot("cancelled.png"));
    await key("esc");
    await shows("the shutdown dialog", first.shot("shutdown.png"));
    await key("4");
    await shows("the shutdown dialog's choice", first.shot("choice.png"));
    await key("esc");
    await shows("the shell restarts", first.shot("restarted.png"));

    // The sound card in place of the speaker: stored, asked about, restarted
    // with, its start sound played.
    await key("g");
    await click(325, 135);
    await shows("the sound device dialog", first.shot("device.png"));
    await click(325, 310);
    await shows("the restart question after the device choice", first.shot("question.png"));
    const soundBefore = await page.evaluate("tessarinWatch.audioSound");
    await click(262, 360);
    await shows("the shell restarts with the sound card", first.shot("card.png"));
    await page.waitFor(`tessarinWatch.audioSound > ${soundBefore}`, 5, "the card's start sound").then(
      () => report("the card's start sound reaches Web Audio", true), e => report("the card's start sound reaches Web Audio", false, e.message));

    // A link whose command is a web address opens it in a new tab.
    await click(50, 58);
    await page.waitFor(`tessarinWatch.opened.length > 0`, STEP_SECONDS, "a new tab").then(() => {}, () => {});
    for (let turn = 0; turn < 250 && !opened.some(u => u.startsWith("https://example.org")); turn++)
      await new Promise(r => setTimeout(r, 20));
    const url = await page.evaluate("tessarinWatch.opened[0] || ''");
    report("a link opens its web address in a tab", url === "https://example.org/" && opened.some(u => u.startsWith("https://example.org")), `${url} ${opened.join(" ")}`);

    // The drive survives a reload: the choice and the device stored are still there.
    await page.evaluate("tessarinSync()");
    await page.goto(address);
    await page.waitFor("window.Module && Module.FS && tessarinWatch.frames > 0", STEP_SECONDS, "the reloaded page");
    const stored = await page.evaluate(`["tsx.ini", "tessarin.ini"].map(f => new TextDecoder("latin1").decode(Module.FS.readFile("/drive/TESSARIN/" + f)))`);
    report("the drive survives a reload", stored[0] === tsxAfterFirst && stored[0] === "4\r\n" && stored[1] === iniAfterFirst &&
           stored[1].includes("[sound]\r\n2\r\n[end sound]"), JSON.stringify(stored[0]));
    await hashCanvas(page);
    await shows("the reloaded desktop", first.shot("desktop.png"));
    await key("esc");
    await shows("the shutdown dialog keeps the stored choice", second.shot("stored.png"));
    await key("3");
    await key("esc");
    await page.waitFor("tessarinWatch.exitStatus !== null", STEP_SECONDS, "the end").catch(() => {});
    const status = await page.evaluate("tessarinWatch.exitStatus");
    report("leaving the shell ends it with its exit status", status === second.status && status === 0, `page ${status}, native ${second.status}`);
    await shows("the last screen stays", second.shot("final.png"));

    // Ctrl+Break during the loading screen, then a key: exit status 1.
    const again = await browser.newPage(address);
    await hashCanvas(again);
    await again.waitFor("window.tessarinWatch && tessarinWatch.frames > 0", STEP_SECONDS, "the first frame");
    // Pressed once "Loading desktop" shows, as in the native run.
    const want = broken.shot("break.png");
    await again.waitFor(`tessarinHash(32, 48) === ${JSON.stringify(hashOf(want.rgb, want.width, want.height, 32, 48))}`, STEP_SECONDS, "the loading screen");
    await again.key("Pause", "Pause", 2);
    await again.waitFor(`tessarinHash(32) === ${JSON.stringify(hashOf(want.rgb, want.width, want.height, 32))}`, STEP_SECONDS, "*Break*")
      .then(() => report("Ctrl+Break ends the loading screen", true), e => report("Ctrl+Break ends the loading screen", false, e.message));
    await again.key("x", "KeyX", 0, "x");
    await again.waitFor("tessarinWatch.exitStatus !== null", STEP_SECONDS, "the end").catch(() => {});
    const broke = await again.evaluate("tessarinWatch.exitStatus");
    report("Ctrl+Break's end has its exit status", broke === broken.status && broke === 1, `page ${broke}, native ${broken.status}`);

    // A link to a DOS program ends the shell: the page cannot run it.
    const third = await browser.newPage(address);
    await third.waitFor("window.Module && Module.FS && tessarinWatch.frames > 0", STEP_SECONDS, "the first frame");
    await third.evaluate(`Module.FS.writeFile("/drive/TESSARIN/desktop/5.lnk", ${JSON.stringify(DOS_LINK)}); tessarinSync()`);
    await third.goto(address);
    await third.waitFor("window.tessarinWatch && tessarinWatch.frames > 0", STEP_SECONDS, "the reloaded page");
    await hashCanvas(third);
    await showsOn(third, "the desktop with a DOS program's link", dos.shot("desktop.png"));
    await clickOn(third, 50, 133);
    const said = "GUESS is a DOS program: DOS programs need the Linux version of Tessarin 2000";
    await third.waitFor(`document.title.endsWith(${JSON.stringify(said)})`, STEP_SECONDS, "the DOS program's message").catch(() => {});
    await ready(third);
    await third.key("x", "KeyX", 0, "x");
    await third.waitFor("tessarinWatch.exitStatus !== null", STEP_SECONDS, "the end").catch(() => {});
    const dosEnd = await third.evaluate(`[tessarinWatch.exitStatus, document.getElementById("status").textContent, document.getElementById("again").hidden]`);
    report("a DOS program's link ends the shell, saying why", dosEnd[0] === 1 && dosEnd[1].endsWith(said) && !dosEnd[2], JSON.stringify(dosEnd));
  } finally {
    await browser.close();
    process.kill(server.pid);
  }
}

main().then(() => {
  if (!keep) fs.rmSync(work, { recursive: true, force: true });
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}, error => {
  console.log(`FAIL the browser test could not run: ${error.stack || error}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
