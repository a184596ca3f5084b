// Headless Chromium driven over the DevTools protocol through a pipe
// (--remote-debugging-pipe: file descriptors 3 and 4, messages ending in NUL).
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

function findChromium() {
  for (const name of [process.env.CHROMIUM, "/usr/bin/chromium", "/usr/bin/chromium-browser"]) {
    if (name && fs.existsSync(name)) return name;
  }
  throw new Error("no Chromium found (apt-get install chromium, or set CHROMIUM)");
}

class Browser {
  // Chromium's sandbox refuses root, and needs user namespaces a container
  // may not give: then the browser runs without it, and says so.
  static async launch() {
    const asRoot = process.getuid && process.getuid() === 0;
    try {
      return await Browser.start(asRoot);
    } catch (e) {
      if (asRoot || !/sandbox/i.test(e.message)) throw e;
      console.log("Chromium has no usable sandbox here: the test runs it with --no-sandbox");
      return Browser.start(true);
    }
  }

  static async start(noSandbox) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tessarin-chromium-"));
    const args = ["--headless=new", "--remote-debugging-pipe", `--user-data-dir=${profile}`,
      "--no-first-run", "--no-default-browser-check", "--disable-gpu",
      "--disable-background-networking", "--disable-component-update", "--disable-sync", "--disable-quic", "--mute-audio", "--disable-dev-shm-usage",
      "--autoplay-policy=no-user-gesture-required", "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows", "about:blank"];
    if (noSandbox) args.unshift("--no-sandbox");
    const child = spawn(findChromium(), args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    const browser = new Browser(child, profile);
    child.stderr.on("data", d => { browser.log += d; });
    try {
      await browser.send("Target.setDiscoverTargets", { discover: true });
    } catch (e) {
      await browser.close();
      throw e;
    }
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.log = "";
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.buffer = Buffer.alloc(0);
    this.out = child.stdio[3];
    child.stdio[4].on("data", chunk => this.receive(chunk));
    child.on("exit", code => {
      for (const { reject } of this.pending.values()) reject(new Error(`Chromium ended (${code}): ${this.log.slice(-500)}`));
      this.pending.clear();
    });
  }

  receive(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    let end;
    while ((end = this.buffer.indexOf(0)) >= 0) {
      const message = JSON.parse(this.buffer.subarray(0, end).toString());
      this.buffer = this.buffer.subarray(end + 1);
      if (message.id && this.pending.has(message.id)) {
        const { resolve, reject } = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.out.write(JSON.stringify(message) + "\0");
    });
  }

  on(listener) { this.listeners.push(listener); }

  // `failOn`: a console line that, once the page has printed it, fails
  // every wait on the page at once (Page.fault).
  async newPage(url, failOn = null) {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId, failOn);
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    await page.send("Emulation.setDeviceMetricsOverride", { width: 1000, height: 700, deviceScaleFactor: 1, mobile: false });
    if (url) await page.goto(url);
    return page;
  }

  async close() {
    try { await Promise.race([this.send("Browser.close"), new Promise(r => setTimeout(r, 3000))]); } catch { /* gone */ }
    if (this.child.exitCode === null) {
      const ended = new Promise(resolve => this.child.once("exit", resolve));
      this.child.kill("SIGKILL");
      await ended;
    }
    try { fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 3 }); } catch { /* left in tmp */ }
  }
}

// How long the page may take to answer an expression: a page whose thread
// never comes free fails then instead of holding the test.
const ANSWER_SECONDS = 60;

class Page {
  constructor(browser, sessionId, targetId, failOn) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    this.fault = null;
    browser.on(message => {
      if (message.sessionId !== sessionId) return;
      if (message.method === "Runtime.consoleAPICalled") {
        const text = message.params.args.map(a => a.value).join(" ");
        this.console.push(text);
        if (failOn && !this.fault && failOn.test(text)) this.fault = text;
      }
      if (message.method === "Runtime.exceptionThrown")
        this.console.push("exception: " + JSON.stringify(message.params.exceptionDetails).slice(0, 400));
    });
  }
  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async goto(url) {
    const loaded = new Promise(resolve => {
      const listener = message => { if (message.sessionId === this.sessionId && message.method === "Page.loadEventFired") resolve(); };
      this.browser.on(listener);
    });
    await this.send("Page.navigate", { url });
    await loaded;
  }

  async evaluate(expression) {
    let timer = null;
    const late = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error(`the page gave no answer for ${ANSWER_SECONDS} s: ` +
        "its thread is held (a program that does not give the page its turn)")), ANSWER_SECONDS * 1000);
    });
    let result;
    try {
      result = await Promise.race([this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true }), late]);
    } finally {
      clearTimeout(timer);
    }
    if (result.exceptionDetails) throw new Error("page: " + JSON.stringify(result.exceptionDetails).slice(0, 400));
    return result.result.value;
  }

  // Waits for an expression to be true, polling; fails after `seconds`, or
  // at once with the page's fault.
  async waitFor(expression, seconds = 30, what = expression) {
    const giveUp = Date.now() + seconds * 1000;
    for (;;) {
      if (this.fault) throw new Error(this.fault);
      if (await this.evaluate(expression)) return;
      if (Date.now() > giveUp) throw new Error(`timed out waiting for ${what}`);
      await new Promise(r => setTimeout(r, 20));
    }
  }

  mouse(type, x, y, button = "left") {
    return this.send("Input.dispatchMouseEvent", { type, x, y, button, clickCount: 1 });
  }
  async key(key, code, modifiers = 0, text) {
    const base = { key, code, modifiers, windowsVirtualKeyCode: 0 };
    await this.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", text, ...base });
    await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...base });
  }
}

module.exports = { Browser };
