// The page in a real headless Chromium against the native headless host:
// the same steps on both, the canvas compared with the native screenshots
// (all but the clock, which shows the real time in the page: screen_hash.js). Usage:
//   node --no-experimental-fetch browser_test.js WEB_BUILD NATIVE_BUILD
// Prints "N passed, N failed"; exits 1 on any failure, and on anything that
// keeps the test from running at all.
"use strict";
const { spawn, spawnSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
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
// What the page prints when its watchdog finds the program stopped: the
// check that sees it first fails with it, whatever it checked, and every
// wait on that page fails at once after.
const STOPPED = /^Tessarin 2000 stopped: /;
const pages = [];
const faultsSaid = new Set();
function report(name, ok, detail = "") {
  for (const p of pages) {
    if (p.fault && !faultsSaid.has(p.fault)) {
      faultsSaid.add(p.fault);
      ok = false;
      detail = p.fault + (detail ? "; " + detail : "");
    }
  }
  if (ok) passed++; else failed++;
  console.log(`${ok ? "PASS" : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}

// The demo drive's GUESS (slot 5) and the stored game (key o), both on the
// shell's own PC: a guess out of range is answered whatever the number to
// guess is (it comes from the time of day, which the page takes from the
// browser), then Esc ends the game.
const GUESS_STEPS = ["type 0", "key enter", "wait 0.5", "screenshot range.png", "key esc", "wait 1"];
const DOS_SCRIPT = ["wait 9", "screenshot desktop.png", "click 50 133", "wait 1", "screenshot guess.png",
  ...GUESS_STEPS, "screenshot back.png",
  // The stored game: unpacked, a key, and it takes the shell's place.
  "key o", "wait 1", "key space", "wait 1", "screenshot stored.png",
  ...GUESS_STEPS.map(step => step.replace("range.png", "stored-range.png")), ""].join("\n");
// A link that asks the page to open one of its own files, beside the drive.
const OUTSIDE_FILE = "/packed-drive/power.ini";
const OUTSIDE_LINK = `y\r\nBeside the drive\r\nC:\\\r\nxdg-open ${OUTSIDE_FILE}\r\n`;
// A link that plays a sound file its folder does not hold.
const NO_SOUND_LINK = "y\r\nNo sound\r\nC:\\TESSARIN\r\npc nosuch.wav\r\n";

// An expression for the page: `body` runs on the page's IndexedDB store of
// the drive (as `store`) in one transaction, and the promise gives `result`.
function onStore(body) {
  return `new Promise((resolve, reject) => {
    const open = indexedDB.open("/drive");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result, t = db.transaction(["FILE_DATA"], "readwrite"), store = t.objectStore("FILE_DATA");
      let result = null;
      ${body};
      t.oncomplete = () => { db.close(); resolve(result); };
      t.onerror = () => { db.close(); reject(t.error); };
    };
  })`;
}
const countEntries = onStore("store.count().onsuccess = e => { result = e.target.result; }");
// Damaged entries the page must refuse to load, each with how the page
// names it and how it is undone: the change to /drive/TESSARIN changes its
// mode, the others add an entry.
const FILE_MODE = 0o100644;
const DAMAGED = [
  { what: "a folder with mode 0", name: "C:\\TESSARIN", key: "/drive/TESSARIN", damage: () => "e.mode = 0", undo: mode => `e.mode = ${mode}` },
  { what: "a file beside the drive", name: JSON.stringify(OUTSIDE_FILE), key: OUTSIDE_FILE,
    entry: `({ timestamp: new Date(), mode: ${FILE_MODE}, contents: new Uint8Array([111, 102, 102, 61]) })` },
  { what: "a file in no folder", name: "C:\\NOWHERE\\A.TXT", key: "/drive/NOWHERE/A.TXT",
    entry: `({ timestamp: new Date(), mode: ${FILE_MODE}, contents: new Uint8Array([65]) })` },
  { what: "a file without contents", name: "C:\\TESSARIN\\EMPTY.TXT", key: "/drive/TESSARIN/EMPTY.TXT",
    entry: `({ timestamp: new Date(), mode: ${FILE_MODE} })` },
];
// The case's damage done on the store, or undone (`mode`: the entry's
// mode before).
function damage(c, undo, mode) {
  const key = JSON.stringify(c.key);
  if (c.entry) return onStore(undo ? `store.delete(${key})` : `store.put(${c.entry}, ${key})`);
  const change = undo ? c.undo(mode) : c.damage();
  return onStore(`store.get(${key}).onsuccess = g => { const e = g.target.result; ${change}; store.put(e, ${key}); }`);
}
// What the store holds as `key`: its mode, or null.
const modeOf = key => onStore(`store.get(${JSON.stringify(key)}).onsuccess = g => { result = g.target.result ? g.target.result.mode : null; }`);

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

// A text typed in pieces the keyboard buffer (15 keys) holds.
const typedInScript = text => text.match(/.{1,10}/g).map(piece => `type ${piece}\nwait 0.1`).join("\n");
// The link editor's slots, by the centre of their buttons.
const slotAt = slot => [1 + 160 * Math.floor((slot - 1) / 10) + 50, 25 * ((slot - 1) % 10 + 1) + 10];
const rightClickInScript = slot => `move ${slotAt(slot).join(" ")}\nright-down\nwait 0.1\nright-up\nwait 0.3`;
// The walks through the link editor, the sound name prompt and a fatal
// failure (the page's side follows the same steps): each screenshot is a
// screen the page must show.
const WALKS = [
  "wait 8", "screenshot desktop.png",
  // A new link in slot 6, edited, moved to slot 7 and deleted.
  rightClickInScript(6), "key n", "wait 0.3", "screenshot new-link.png",
  typedInScript("Notes"), "key enter", typedInScript("xdg-open readme.txt"), "key enter", "wait 0.1", "key enter",
  "wait 1", "screenshot new.png",
  rightClickInScript(6), "key e", "wait 0.3", typedInScript(" 2"), "key enter", "key enter", "wait 0.1", "key enter",
  "wait 1", "screenshot edited.png",
  rightClickInScript(6), "key m", "wait 0.3", "screenshot moving.png", `click ${slotAt(7).join(" ")}`, "wait 1",
  "screenshot moved.png",
  rightClickInScript(7), "key d", "wait 0.3", "screenshot delete.png", "key y", "wait 1", "screenshot deleted.png",
  // The start sound's name: one that is no file, refused, then one that is.
  "key g", "wait 0.5", "click 410 85", "wait 0.5", "screenshot prompt.png",
  typedInScript("nosuch"), "key enter", "type y", "key enter", "wait 2", "screenshot prompt-refused.png",
  "key x", "wait 0.5", typedInScript("dingdong"), "key enter", "type y", "key enter", "wait 1",
  "screenshot prompt-restart.png", "click 487 360", "wait 0.5", "screenshot prompt-no.png", "key esc", "wait 0.5",
  // A link to a folder that is not there: the dialog says so, a second OK
  // keeps it, and the click on it ends the shell with a fatal failure.
  rightClickInScript(6), "key n", "wait 0.3", typedInScript("Away"), "key enter", typedInScript("guess"), "key enter",
  ...Array(12).fill("key backspace"), typedInScript("C:\\NOWHERE"), "key enter", "wait 0.5", "screenshot away-refused.png",
  "key enter", "wait 1", "screenshot away.png", `click ${slotAt(6).join(" ")}`, "wait 1", "screenshot fatal.png",
  "key x", "wait 1", ""].join("\n");
// The files of the drive the walks change, as the page reads them.
const WALKED_FILES = ["TESSARIN/dat1.cfg", ...Array.from({ length: 40 }, (_, i) => `TESSARIN/desktop/${i + 1}.lnk`)];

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
  // The drive as the page has it by then: GUESS and the stored game played.
  const dosDrive = path.join(work, "dos-drive");
  fs.cpSync(drive, dosDrive, { recursive: true });
  const dos = nativeRun("dos", DOS_SCRIPT, dosDrive);
  // The same with a link to a file beside the drive in its place.
  const outsideDrive = path.join(work, "outside-drive");
  fs.cpSync(drive, outsideDrive, { recursive: true });
  fs.writeFileSync(path.join(outsideDrive, "TESSARIN", "desktop", "5.lnk"), OUTSIDE_LINK);
  fs.writeFileSync(path.join(outsideDrive, "TESSARIN", "desktop", "6.lnk"), NO_SOUND_LINK);
  const outside = nativeRun("outside", ["wait 9", "screenshot desktop.png", "quit", ""].join("\n"), outsideDrive);
  const walksDrive = copyDrive("walks-drive");
  const walks = nativeRun("walks", WALKS, walksDrive);

  // The page's side: a server of its own, stopped by its pid at the end.
  const server = spawn(process.execPath, [path.join(__dirname, "serve.js"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const address = await new Promise((resolve, reject) => {
    server.stdout.once("data", d => resolve(String(d).trim()));
    server.once("exit", code => reject(new Error(`the web server ended (${code})`)));
  });
  await servesAsAHost(address);
  const browser = await Browser.launch();
  const openPage = async url => { const p = await browser.newPage(url, STOPPED); pages.push(p); return p; };
  const opened = [];
  // Tabs open on about:blank and go to their address after.
  browser.on(m => {
    if ((m.method === "Target.targetCreated" || m.method === "Target.targetInfoChanged") && m.params.targetInfo.type === "page")
      opened.push(m.params.targetInfo.url);
  });
  try {
    const page = await openPage(address);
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
    const about = await page.evaluate(`[document.querySelector("h1").textContent, document.getElementById("about").textContent]`);
    report("the page says what it is, its keys and where the drive is kept", about[0] === "Tessarin 2000" &&
      ["Esc", "g the sound settings", "right button on a link", "kept in this browser"].every(t => about[1].replace(/\s+/g, " ").includes(t)),
      JSON.stringify(about));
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
    const again = await openPage(address);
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

    // GUESS from its link, then the stored game, as the native run played them.
    const third = await openPage(address);
    await third.waitFor("window.Module && Module.FS && tessarinWatch.frames > 0", STEP_SECONDS, "the first frame");
    await hashCanvas(third);
    await showsOn(third, "the desktop with GUESS's link", dos.shot("desktop.png"));
    const play = async (what, native) => {
      for (const [k, code, text] of [["0", "Digit0", "0"], ["Enter", "Enter", "\r"]]) {
        await ready(third);
        await third.key(k, code, 0, text);
      }
      await showsOn(third, what, dos.shot(native));
      await ready(third);
      await third.key("Escape", "Escape");
    };
    await clickOn(third, 50, 133);
    await showsOn(third, "GUESS runs in the page", dos.shot("guess.png"));
    await play("GUESS answers a guess out of range", "range.png");
    await showsOn(third, "the desktop comes back when GUESS ends", dos.shot("back.png"));
    await ready(third);
    await third.key("o", "KeyO", 0, "o");
    await ready(third);
    await third.key(" ", "Space", 0, " ");
    await showsOn(third, "the stored game runs in the page", dos.shot("stored.png"));
    await play("the stored game answers a guess out of range", "stored-range.png");
    await third.waitFor("tessarinWatch.exitStatus !== null", STEP_SECONDS, "the end").catch(() => {});
    const gameEnd = await third.evaluate("tessarinWatch.exitStatus");
    report("the stored game's end is the shell's, with its exit status", gameEnd === dos.status && gameEnd === 0,
      `page ${gameEnd}, native ${dos.status}`);

    // xdg-open opens the drive's files only: not the page's own beside it.
    const fourth = await openPage(address);
    await fourth.waitFor("window.Module && Module.FS && tessarinWatch.frames > 0", STEP_SECONDS, "the first frame");
    await fourth.evaluate(`Module.FS.writeFile("/drive/TESSARIN/desktop/5.lnk", ${JSON.stringify(OUTSIDE_LINK)});
      Module.FS.writeFile("/drive/TESSARIN/desktop/6.lnk", ${JSON.stringify(NO_SOUND_LINK)}); tessarinSync()`);
    await fourth.goto(address);
    await fourth.waitFor("window.tessarinWatch && tessarinWatch.frames > 0", STEP_SECONDS, "the reloaded page");
    await hashCanvas(fourth);
    await showsOn(fourth, "the desktop with a link to a file beside the drive", outside.shot("desktop.png"));
    await clickOn(fourth, 50, 133);
    const refused = `xdg-open ${OUTSIDE_FILE}: ${OUTSIDE_FILE} is not on drive C:, and only files of the drive open in a browser (exit status 1)`;
    await fourth.waitFor(`document.title.endsWith(${JSON.stringify(refused)})`, STEP_SECONDS, "the refusal").catch(() => {});
    const refusal = await fourth.evaluate("[document.title, tessarinWatch.opened.length]");
    report("xdg-open refuses a file beside the drive", refusal[0].endsWith(refused) && refusal[1] === 0, JSON.stringify(refusal));
    // The read-me link still opens the drive's file.
    await clickOn(fourth, 50, 33);
    await fourth.waitFor("tessarinWatch.opened.length > 0", STEP_SECONDS, "the read-me's tab").catch(() => {});
    const readMe = await fourth.evaluate("tessarinWatch.opened");
    report("xdg-open opens a file of the drive", readMe.length === 1 && readMe[0].startsWith("blob:"), JSON.stringify(readMe));
    // The demo's "Sound check" (pc dat1.cfg in C:\TESSARIN) plays the file
    // of its link's folder; a sound file that is not there is said missing.
    const checkBefore = await fourth.evaluate("tessarinWatch.audioSound");
    await clickOn(fourth, 50, 83);
    const played = await fourth.waitFor(`tessarinWatch.audioSound > ${checkBefore}`, STEP_SECONDS, "the sound check").then(() => true, () => false);
    report("the sound check link plays its folder's sound file", played && !/exit status/.test(await fourth.evaluate("document.title")),
      await fourth.evaluate("document.title"));
    await clickOn(fourth, 50, 158);
    const missing = "pc nosuch.wav: pc: nosuch.wav does not exist (exit status 1)";
    await fourth.waitFor(`document.title.endsWith(${JSON.stringify(missing)})`, STEP_SECONDS, "the missing sound").catch(() => {});
    report("a missing sound file is said to be missing", (await fourth.evaluate("document.title")).endsWith(missing),
      await fourth.evaluate("document.title"));
    await addsFiles(fourth);
    await fillsTheTab(fourth);
    await ready(fourth);
    await fourth.key("Escape", "Escape");
    await ready(fourth);
    await fourth.key("3", "Digit3", 0, "3");
    await ready(fourth);
    await fourth.key("Escape", "Escape");
    await fourth.waitFor("tessarinWatch.endSynced === true", STEP_SECONDS, "the end").catch(() => {});

    // A damaged entry in the store: the page names it, writes nothing back
    // and does not start the shell; the next case starts from the store as
    // it was. The store is changed from a page of the site without the
    // program, which writes nothing back when it is left.
    const held = fourth, noProgram = address + "no-program";
    for (const c of DAMAGED) {
      await held.goto(noProgram);
      const intact = await held.evaluate(modeOf(c.key));
      await held.evaluate(damage(c, false));
      const before = await held.evaluate(countEntries);
      const modeBefore = await held.evaluate(modeOf(c.key));
      await held.goto(address);
      await held.waitFor("window.tessarinWatch && (tessarinWatch.driveProblems || tessarinWatch.frames > 0)", STEP_SECONDS, "the drive's load")
        .catch(() => {});
      // Time for a write-back, were there one (the page writes every second).
      await new Promise(r => setTimeout(r, 1500));
      const seen = await held.evaluate(`[tessarinWatch.driveProblems || [], document.getElementById("drive-problem").textContent,
        tessarinWatch.frames, tessarinWatch.started === undefined]`);
      const after = await held.evaluate(countEntries);
      const modeAfter = await held.evaluate(modeOf(c.key));
      report(`a damaged entry (${c.what}) is named and the store kept`,
        seen[0].length === 1 && seen[0][0] === c.name && seen[1].includes(c.name) && seen[2] === 0 && seen[3] &&
        after === before && modeAfter === modeBefore, JSON.stringify([...seen, before, after, modeBefore, modeAfter]));
      if (c.key === "/drive/NOWHERE/A.TXT") {
        const saved = await downloaded(held);
        report("a held drive downloads as it is held", saved.includes("NOWHERE/A.TXT:1") && saved.includes("TESSARIN/tsx.ini:3"), `${saved.length} files`);
      }
      if (c === DAMAGED[DAMAGED.length - 1]) break;
      await held.goto(noProgram);
      await held.evaluate(damage(c, true, intact));
    }
    // "Reset drive" starts over with the demo drive.
    const reloaded = new Promise(resolve => browser.on(m => {
      if (m.sessionId === held.sessionId && m.method === "Page.loadEventFired") resolve();
    }));
    // It asks first: the first button alone leaves the store as it is.
    const beforeAsked = await held.evaluate(countEntries);
    await held.evaluate(`document.getElementById("reset").click()`);
    await new Promise(r => setTimeout(r, 500));
    const asked = [await held.evaluate(`document.getElementById("confirm-reset").hidden`), await held.evaluate(countEntries)];
    report("\"Reset drive\" asks before it wipes the drive", asked[0] === false && asked[1] === beforeAsked && beforeAsked > 0,
      JSON.stringify([...asked, beforeAsked]));
    await held.evaluate(`document.getElementById("reset-yes").click()`);
    await reloaded;
    await held.waitFor("window.tessarinWatch && tessarinWatch.frames > 0 && !tessarinWatch.driveProblems", STEP_SECONDS, "the page after the reset")
      .then(() => report("\"Reset drive\" starts the shell on the demo drive", true),
        e => report("\"Reset drive\" starts the shell on the demo drive", false, e.message));
    await walk(held, walks, walksDrive, origin);
    // A page that stopped after its last check.
    for (const p of pages) if (p.fault && !faultsSaid.has(p.fault)) report("the pages keep going to their end", false);
  } finally {
    await browser.close();
    process.kill(server.pid);
  }
}

// The server as a static host: the wasm and the data gzip-compressed to
// a client that takes it, and a port in use said in one line.
async function servesAsAHost(address) {
  const get = (name, gzip) => new Promise((resolve, reject) => {
    http.get(address + name, { headers: gzip ? { "Accept-Encoding": "gzip, deflate" } : {} }, response => {
      const pieces = [];
      response.on("data", d => pieces.push(d));
      response.on("end", () => resolve({ encoding: response.headers["content-encoding"], body: Buffer.concat(pieces) }));
    }).on("error", reject);
  });
  for (const name of ["tessarin.wasm", "tessarin.data"]) {
    const [packed, plain] = [await get(name, true), await get(name, false)];
    const file = fs.readFileSync(path.join(site, name));
    report(`${name} is served gzip-compressed`, packed.encoding === "gzip" && packed.body.length < file.length &&
      zlib.gunzipSync(packed.body).equals(file) && plain.encoding === undefined && plain.body.equals(file),
      `${packed.encoding} ${packed.body.length} of ${file.length}`);
  }
  const port = new URL(address).port;
  const busy = spawnSync(process.execPath, [path.join(__dirname, "serve.js"), site, port], { encoding: "utf8", timeout: 10000 });
  report("a port in use is said in one line", busy.status === 1 && busy.stdout === "" &&
    /^serve\.js: port \d+ is in use: give another with PORT=N/.test(busy.stderr) && busy.stderr.trim().split("\n").length === 1,
    JSON.stringify([busy.status, busy.stderr]));
}

// The drive's files as "NAME:SIZE" lines below C:, in order.
const DRIVE_FILES = `(() => {
  const out = [], FS = Module.FS;
  const walk = d => FS.readdir(d).filter(n => n !== "." && n !== "..").forEach(n => {
    const at = d + "/" + n;
    if (FS.isDir(FS.stat(at).mode)) walk(at); else out.push(at.slice(7) + ":" + FS.stat(at).size);
  });
  walk("/drive");
  return out.sort();
})()`;
// "Download drive": the entries of the .zip it saves, as DRIVE_FILES has them.
async function downloaded(p) {
  await p.evaluate(`tessarinWatch.downloaded = null; document.getElementById("download").click()`);
  await p.waitFor("tessarinWatch.downloaded", STEP_SECONDS, "the download").catch(() => {});
  return p.evaluate(`(() => { const z = fflate.unzipSync(tessarinWatch.downloaded);
    return Object.keys(z).filter(n => !n.endsWith("/")).map(n => n + ":" + z[n].length).sort(); })()`);
}
// Files dropped onto the page: each case's files (a name and its text, or
// a .zip of such), the folder named, the browser's room for the page; what
// lands on the drive, or the refusal said and the drive left as it was.
const ADDS = [
  { what: "a file and a .zip with a folder go into the folder named", folder: "C:\\MINE",
    files: [["NOTE.TXT", "hello"], ["SET.ZIP", { "GAME/": null, "GAME/READ.ME": "abc" }]],
    adds: ["MINE/NOTE.TXT:5", "MINE/GAME/READ.ME:3"], grows: 2, said: "2 files added to C:\\MINE." },
  { what: "a name the drive holds in another case is the drive's", folder: "c:\\mine", files: [["note.txt", "hello!"]],
    adds: ["MINE/NOTE.TXT:6"], grows: 0, said: "1 file added to C:\\MINE." },
  { what: "a name DOS cannot hold", folder: "C:\\", files: [["OK.TXT", "a"], ["a long name.txt", "b"]], refused: "DOS cannot hold" },
  { what: "a .zip holding a name DOS cannot hold", folder: "C:\\", files: [["BAD.ZIP", { "GOOD.TXT": "a", "far too long.text": "b" }]],
    refused: "DOS cannot hold" },
  { what: "more than the browser's quota", folder: "C:\\", room: 10, files: [["BIG.TXT", "x".repeat(100)]], refused: "more than the browser" },
  { what: "a folder DOS cannot name", folder: "C:\\My Files", files: [["OK.TXT", "a"]], refused: "no folder DOS can name" },
];
async function addsFiles(p) {
  for (const c of ADDS) {
    const before = await p.evaluate(DRIVE_FILES);
    await p.evaluate(`(() => {
      const c = ${JSON.stringify(c)}, text = t => new TextEncoder().encode(t);
      const zipOf = o => fflate.zipSync(Object.fromEntries(Object.entries(o).map(([n, t]) => [n, t === null ? {} : text(t)])));
      const files = new DataTransfer();
      for (const [name, what] of c.files) files.items.add(new File([typeof what === "string" ? text(what) : zipOf(what)], name));
      if (c.room) navigator.storage.estimate = () => Promise.resolve({ quota: c.room, usage: 0 });
      document.getElementById("add-folder").value = c.folder;
      tessarinWatch.filesSaid = null;
      document.dispatchEvent(new DragEvent("drop", { dataTransfer: files, bubbles: true, cancelable: true }));
    })()`);
    await p.waitFor("tessarinWatch.filesSaid", STEP_SECONDS, "the page's word").catch(() => {});
    if (c.room) await p.evaluate("delete navigator.storage.estimate");
    const [said, after] = [await p.evaluate("tessarinWatch.filesSaid || ''"), await p.evaluate(DRIVE_FILES)];
    const ok = c.refused ? said.startsWith("Nothing was added") && said.includes(c.refused) && JSON.stringify(after) === JSON.stringify(before)
      : c.adds.every(f => after.includes(f)) && after.length === before.length + c.grows && said.startsWith(c.said);
    report(`Add files: ${c.what}`, ok, said);
  }
  const saved = await downloaded(p);
  const drive = await p.evaluate(DRIVE_FILES);
  report("Download drive saves the whole drive as a .zip", JSON.stringify(saved) === JSON.stringify(drive) && saved.includes("MINE/NOTE.TXT:6"),
    `${saved.length} of ${drive.length}`);
}

// The picture's size on viewports of each kind, and the pointer at its
// corners and middle there; then the fullscreen button and F11.
const VIEWPORTS = [
  { what: "a laptop's", width: 1000, height: 700, css: [640, 480] },
  { what: "a large", width: 1400, height: 1200, css: [1280, 960] },
  { what: "a 4K", width: 2000, height: 1700, css: [1920, 1440] },
  { what: "a phone's", width: 400, height: 700, css: [400, 300] },
];
async function fillsTheTab(p) {
  await p.send("Page.bringToFront");
  const rect = `(() => { const r = document.getElementById("screen").getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()`;
  for (const v of [...VIEWPORTS.slice(1), VIEWPORTS[0]]) {
    await p.send("Emulation.setDeviceMetricsOverride", { width: v.width, height: v.height, deviceScaleFactor: 1, mobile: false });
    await p.waitFor(`${rect}[2] === ${v.css[0]} && ${rect}[3] === ${v.css[1]}`, 5, "the fitted size").catch(() => {});
    const [left, top, width, height] = await p.evaluate(rect);
    const mapped = [];
    for (const [x, y] of [[0, 0], [321, 240], [639, 479]]) {
      await p.mouse("mouseMoved", left + (x + 0.5) * width / 640, top + (y + 0.5) * height / 480);
      mapped.push(await p.evaluate("tessarinWatch.pointer"));
    }
    report(`the picture fills ${v.what} viewport, the pointer exact`, width === v.css[0] && height === v.css[1] &&
      JSON.stringify(mapped) === "[[0,0],[321,240],[639,479]]", JSON.stringify([width, height, mapped]));
  }
  const button = await p.evaluate(`(() => { const r = document.getElementById("fullscreen").getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
  await p.mouse("mousePressed", ...button);
  await p.mouse("mouseReleased", ...button);
  const full = await p.waitFor(`document.fullscreenElement && document.fullscreenElement.id === "stage"`, 5, "fullscreen").then(() => true, () => false);
  await p.evaluate(`document.getElementById("screen").focus()`);
  await p.key("F11", "F11");
  const left = await p.waitFor("!document.fullscreenElement", 5, "the end of fullscreen").then(() => true, () => false);
  report("the fullscreen button shows the picture alone, F11 leaves it", full && left, JSON.stringify([full, left]));
}

// The walks of WALKS on the page, which runs the shell on a fresh demo
// drive: the screens as the native run's, then the same end and files.
async function walk(p, native, nativeDrive, origin) {
  await hashCanvas(p);
  const ready = () => p.waitFor("tessarinWatch.waitingForInput", STEP_SECONDS, "the shell waiting for input");
  const press = async name => {
    await ready();
    const named = { esc: ["Escape", "Escape"], enter: ["Enter", "Enter"], backspace: ["Backspace", "Backspace"] }[name];
    if (named) await p.key(...named);
    else await p.key(name, "", 0, name);
  };
  const type = async text => { for (const c of text) await press(c); };
  const click = async (x, y, button = "left") => {
    await ready();
    await p.mouse("mouseMoved", origin[0] + x + 0.5, origin[1] + y + 0.5);
    await p.mouse("mousePressed", origin[0] + x + 0.5, origin[1] + y + 0.5, button);
    await p.mouse("mouseReleased", origin[0] + x + 0.5, origin[1] + y + 0.5, button);
  };
  const rightClick = slot => click(...slotAt(slot), "right");
  const shows = async (name, shot) => {
    const image = native.shot(shot);
    const want = hashOf(image.rgb, image.width, image.height);
    await p.waitFor(`tessarinHash() === ${JSON.stringify(want)}`, STEP_SECONDS, name)
      .then(() => report(name, true), e => report(name, false, e.message));
  };
  await shows("the walks start on the desktop", "desktop.png");
  await rightClick(6); await press("n");
  await shows("the link editor's new link dialog", "new-link.png");
  await type("Notes"); await press("enter"); await type("xdg-open readme.txt"); await press("enter"); await press("enter");
  await shows("a new link is shown", "new.png");
  await rightClick(6); await press("e"); await type(" 2"); await press("enter"); await press("enter"); await press("enter");
  await shows("an edited link is shown", "edited.png");
  await rightClick(6); await press("m");
  await shows("a link being moved", "moving.png");
  await click(...slotAt(7));
  await shows("a moved link is shown", "moved.png");
  await rightClick(7); await press("d");
  await shows("the question before a delete", "delete.png");
  await press("y");
  await shows("a deleted link is gone", "deleted.png");

  await press("g"); await click(410, 85);
  await shows("the sound name prompt", "prompt.png");
  await type("nosuch"); await press("enter"); await press("y"); await press("enter");
  await shows("the sound name prompt refuses a name that is no file", "prompt-refused.png");
  await press("x"); await type("dingdong"); await press("enter"); await press("y"); await press("enter");
  await shows("a sound name taken asks to restart", "prompt-restart.png");
  await click(487, 360);
  await shows("No goes back to the sound settings", "prompt-no.png");
  await press("esc");

  await rightClick(6); await press("n"); await type("Away"); await press("enter"); await type("guess"); await press("enter");
  for (let i = 0; i < 12; i++) await press("backspace");
  await type("C:\\NOWHERE"); await press("enter");
  await shows("the link dialog refuses a folder that is not there", "away-refused.png");
  await press("enter");
  await shows("a second OK keeps the folder", "away.png");
  await click(...slotAt(6));
  await shows("a fatal failure's report", "fatal.png");
  await press("x");
  await p.waitFor("tessarinWatch.exitStatus !== null", STEP_SECONDS, "the end").catch(() => {});
  const end = await p.evaluate(`[tessarinWatch.exitStatus, document.getElementById("again").hidden]`);
  report("a fatal failure ends the shell with its exit status", end[0] === native.status && end[0] !== 0 && !end[1],
    `page ${JSON.stringify(end)}, native ${native.status}`);
  const files = await p.evaluate(`${JSON.stringify(WALKED_FILES)}.map(f => Array.from(Module.FS.readFile("/drive/" + f)))`);
  const differ = WALKED_FILES.filter((f, i) => !Buffer.from(files[i]).equals(fs.readFileSync(path.join(nativeDrive, f))));
  report("the walks leave the drive as the native run leaves it", differ.length === 0, differ.join(" "));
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
