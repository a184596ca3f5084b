// The user's own files and the drive: "Add files" (the picker, or files or
// a .zip dropped onto the page) puts them on the drive, "Download drive"
// saves the drive as a .zip. Zip files are read and written by fflate
// (fflate.js, from npm). page.js hands over the drive through `page`.
"use strict";
window.tessarinDriveFiles = function (page) {
  const said = document.getElementById("files-said");
  const picker = document.getElementById("file-picker");
  const folderField = document.getElementById("add-folder");
  const KIND = 0o170000, FOLDER = 0o040000, FILE = 0o100000;
  // What the test reads: the last outcome and the last .zip saved.
  const watch = page.watch;

  function say(text, refused) {
    said.textContent = text;
    said.style.color = refused ? "#ffb060" : "";
    said.hidden = false;
    watch.filesSaid = text;
  }

  // A name DOS holds: at most 8 characters, a dot and at most 3 more, of
  // the characters DOS allows in a file name.
  const DOS_CHARACTERS = /^[A-Za-z0-9!#$%&'()\-@^_`{}~]+$/;
  function isDosName(name) {
    const dot = name.indexOf(".");
    const base = dot < 0 ? name : name.slice(0, dot), ext = dot < 0 ? "" : name.slice(dot + 1);
    if (base.length < 1 || base.length > 8 || ext.length > 3 || (dot >= 0 && ext.length === 0)) return false;
    return DOS_CHARACTERS.test(base) && (ext === "" || DOS_CHARACTERS.test(ext));
  }
  // The folder named in the field as names below the drive's root, or null
  // when it is no DOS path on C:.
  function folderNames(text) {
    let rest = text.trim().replace(/\//g, "\\");
    if (/^c:/i.test(rest)) rest = rest.slice(2);
    const names = rest.split("\\").filter(n => n !== "");
    return names.every(isDosName) ? names : null;
  }

  // The files to add, each as its names below the drive's root and its
  // bytes; throws a refusal (a sentence) for the first one the drive
  // cannot take. Zip files are unpacked, their folders kept.
  // `budget`: the bytes the browser leaves (room) and those unpacked so far.
  async function filesToAdd(list, into, budget) {
    const files = [];
    for (const file of list) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (!/\.zip$/i.test(file.name)) {
        if (!isDosName(file.name)) throw `${file.name}: DOS cannot hold this name (at most 8 letters, a dot and 3 more)`;
        files.push({ names: [...into, file.name], bytes });
        continue;
      }
      let entries;
      try { entries = fflate.unzipSync(bytes, { filter: f => (budget.total += f.originalSize) <= budget.room }); }
      catch (e) { throw `${file.name} cannot be read as a .zip (${e.message || e})`; }
      if (budget.total > budget.room)
        throw `${file.name} unpacks to more than the browser lets this page keep (${budget.room} bytes are left)`;
      for (const [name, data] of Object.entries(entries)) {
        const names = name.split("/").filter(n => n !== "");
        const bad = names.find(n => !isDosName(n));
        if (bad !== undefined || !names.length) throw `${file.name}: ${name}: DOS cannot hold the name ${bad || name}`;
        if (!name.endsWith("/")) files.push({ names: [...into, ...names], bytes: data });
      }
    }
    return files;
  }

  // Bytes the browser still lets this page keep; Infinity when it does not say.
  async function roomLeft() {
    if (!navigator.storage || !navigator.storage.estimate) return Infinity;
    try {
      const { quota, usage } = await navigator.storage.estimate();
      return Number.isFinite(quota) ? Math.max(0, quota - (usage || 0)) : Infinity;
    } catch { return Infinity; }
  }

  // Whether the drive can take `files`: no file where a folder is to go,
  // nor a folder where a file is. The refusal, or "".
  // DOS names do not tell case apart: a name the drive holds in another
  // case is taken as the drive has it, and two added names that differ in
  // case only are refused.
  function inDriveCase(FS, names) {
    const out = [];
    for (const name of names) {
      const folder = ["/drive", ...out].join("/");
      const there = FS.analyzePath(folder).exists && FS.isDir(FS.stat(folder).mode) ? FS.readdir(folder) : [];
      out.push(there.find(n => n.toUpperCase() === name.toUpperCase()) || name);
    }
    return out;
  }
  // Why the drive cannot take `files` (their names in the drive's case):
  // a file where a folder is to go, a folder where a file is, one name
  // twice; "" when it can.
  function clashOf(FS, files) {
    const added = new Map();
    for (const { names } of files) {
      for (let i = 1; i <= names.length; i++) {
        const path = names.slice(0, i).join("/"), seen = added.get(path.toUpperCase());
        if (seen !== undefined && (seen !== path || i === names.length))
          return `C:\\${path.replace(/\//g, "\\")} is added twice`;
        added.set(path.toUpperCase(), i === names.length ? path + "\0file" : path);
        const found = FS.analyzePath("/drive/" + path);
        if (!found.exists) continue;
        const isFolder = FS.isDir(found.object.mode);
        if (i < names.length && !isFolder) return `C:\\${path.replace(/\//g, "\\")} is a file, not a folder`;
        if (i === names.length && isFolder) return `C:\\${path.replace(/\//g, "\\")} is a folder`;
      }
    }
    return "";
  }

  // Writes every file, or none: what was written is taken back when one fails.
  function writeAll(FS, files) {
    const made = [], replaced = [];
    try {
      for (const { names, bytes } of files) {
        let at = "/drive";
        for (const name of names.slice(0, -1)) {
          at += "/" + name;
          if (!FS.analyzePath(at).exists) { FS.mkdir(at); made.push(at); }
        }
        at += "/" + names[names.length - 1];
        if (FS.analyzePath(at).exists) replaced.push([at, FS.readFile(at)]);
        else made.push(at);
        FS.writeFile(at, bytes);
      }
    } catch (e) {
      for (const [at, bytes] of replaced.reverse()) try { FS.writeFile(at, bytes); } catch { /* as it was */ }
      for (const at of made.reverse()) try { FS.isDir(FS.stat(at).mode) ? FS.rmdir(at) : FS.unlink(at); } catch { /* gone */ }
      throw `the drive did not take them (${e.message || e.code || e}): it is left as it was`;
    }
  }

  async function add(list) {
    list = Array.from(list || []);
    if (!list.length) return;
    if (page.state() !== "loaded") return say("Nothing was added: files are added only to a drive the shell runs on.", true);
    const into = folderNames(folderField.value);
    if (!into) return say(`Nothing was added: ${folderField.value} is no folder DOS can name on C: (such as C:\\ or C:\\MINE).`, true);
    try {
      const room = await roomLeft();
      const files = await filesToAdd(list, into, { room, total: 0 });
      const bytes = files.reduce((sum, f) => sum + f.bytes.length, 0);
      if (bytes > room) throw `${bytes} bytes are more than the browser lets this page keep (${room} are left)`;
      for (const file of files) file.names = inDriveCase(page.FS(), file.names);
      const clash = clashOf(page.FS(), files);
      if (clash) throw clash;
      writeAll(page.FS(), files);
      page.changed();
      page.sync(() => {});
      const where = "C:\\" + inDriveCase(page.FS(), into).join("\\");
      say(`${files.length} file${files.length === 1 ? "" : "s"} added to ${where}. The desktop's links see them at once.`, false);
    } catch (refusal) {
      say(`Nothing was added: ${typeof refusal === "string" ? refusal : refusal.message || refusal}.`, true);
    }
  }

  document.getElementById("add-files").addEventListener("click", () => picker.click());
  picker.addEventListener("change", () => { add(picker.files).finally(() => { picker.value = ""; }); });
  document.addEventListener("dragover", e => { e.preventDefault(); document.body.classList.add("dropping"); });
  document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
  document.addEventListener("drop", e => {
    e.preventDefault();
    document.body.classList.remove("dropping");
    add(e.dataTransfer && e.dataTransfer.files);
  });

  // The zip's time for an entry: zip files hold 1980 to 2099 only.
  const zipTime = t => new Date(Math.min(Math.max(t.getTime(), Date.UTC(1980, 0, 2)), Date.UTC(2099, 11, 30)));
  // The drive as the browser keeps it, written back first while the shell
  // runs on it; a held drive as it is held, since the store is what it is.
  function download() {
    page.sync(() => tessarinDriveStore.entries(page.IDBFS(), "/drive", (error, entries) => {
      if (error) return say(`The drive cannot be read: ${error.message || error}.`, true);
      const zip = {};
      let left = 0;
      for (const [key, entry] of entries) {
        const name = typeof key === "string" && key.startsWith("/drive/") ? key.slice(7) : null;
        const kind = entry && Number.isInteger(entry.mode) ? entry.mode & KIND : 0;
        const time = entry && entry.timestamp instanceof Date && isFinite(entry.timestamp) ? entry.timestamp : new Date();
        if (name === null || name.split("/").some(n => n === "" || n === "." || n === "..")) { left++; continue; }
        if (kind === FOLDER) zip[name] = [{}, { mtime: zipTime(time) }];
        else if (kind === FILE && ArrayBuffer.isView(entry.contents))
          zip[name] = [new Uint8Array(entry.contents.buffer, entry.contents.byteOffset, entry.contents.byteLength), { mtime: zipTime(time) }];
        else left++;
      }
      const bytes = fflate.zipSync(zip, { level: 6 });
      watch.downloaded = bytes;
      const a = document.createElement("a");
      a.href = URL.createObjectURL(new Blob([bytes], { type: "application/zip" }));
      a.download = "tessarin-drive.zip";
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
      say(`The drive is saved as tessarin-drive.zip (${Object.keys(zip).length} files and folders` +
        (left ? `; ${left} stored entr${left === 1 ? "y" : "ies"} that name no file of the drive left out` : "") + ").", false);
    }));
  }
  document.getElementById("download").addEventListener("click", download);
  return { add, download };
};
