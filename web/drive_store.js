// The drive's entries in IndexedDB, checked before the page loads them
// (page.js): the shell starts only on a drive that loads whole. An entry
// the page could not load, or one that would land outside the drive, is
// named, and the store is then kept exactly as it is.
"use strict";
window.tessarinDriveStore = (function () {
  const KIND = 0o170000, FOLDER = 0o040000, FILE = 0o100000;

  // Why the entry kept as `key` cannot be loaded onto the drive at `root`,
  // or "" when it can. `store`: every entry by its key.
  function problemOf(root, key, entry, store) {
    if (typeof key !== "string" || !key.startsWith(root + "/")) return "it lies outside the drive";
    const names = key.slice(root.length + 1).split("/");
    if (names.some(n => n === "" || n === "." || n === ".." || n.includes("\0"))) return "its name is no file name";
    if (!entry || typeof entry !== "object" || !Number.isInteger(entry.mode)) return "it holds no file or folder";
    if (!(entry.timestamp instanceof Date) || !isFinite(entry.timestamp.getTime())) return "it has no time";
    const kind = entry.mode & KIND;
    if (kind !== FOLDER && kind !== FILE) return "it is neither a file nor a folder";
    // Bytes, as the page's files keep them (a Uint8Array or an Int8Array).
    const bytes = entry.contents;
    if (kind === FILE && !(ArrayBuffer.isView(bytes) && bytes.BYTES_PER_ELEMENT === 1)) return "its contents are missing";
    const folder = key.slice(0, key.lastIndexOf("/"));
    if (folder === root) return "";
    if (!store.has(folder)) return "its folder is missing";
    // A damaged folder is named itself; what it holds is not.
    const above = store.get(folder);
    return above && Number.isInteger(above.mode) && (above.mode & KIND) === FILE ? "its folder is a file" : "";
  }

  // How the user knows the entry: its DOS name on drive C:, or the key as
  // it is stored when it has none.
  function nameOf(root, key) {
    const names = typeof key === "string" && key.startsWith(root + "/") ? key.slice(root.length + 1) : null;
    if (names !== null && /^[\x20-\x7e]+$/.test(names)) return "C:\\" + names.replace(/\//g, "\\");
    return JSON.stringify(key);
  }

  // Every entry of the store IDBFS keeps for `root`, read in one transaction.
  function readAll(IDBFS, root, done) {
    IDBFS.getDB(root, (error, db) => {
      if (error) return done(error);
      const entries = [];
      try {
        const transaction = db.transaction([IDBFS.DB_STORE_NAME], "readonly");
        transaction.onerror = () => done(transaction.error || new Error("the store cannot be read"));
        transaction.oncomplete = () => done(null, entries);
        transaction.objectStore(IDBFS.DB_STORE_NAME).openCursor().onsuccess = event => {
          const cursor = event.target.result;
          if (!cursor) return;
          entries.push([cursor.primaryKey, cursor.value]);
          cursor.continue();
        };
      } catch (e) {
        done(e);
      }
    });
  }

  // done(error, problems): the entries that cannot be loaded, each with
  // its name and why; none when the whole store can be.
  function check(IDBFS, root, done) {
    readAll(IDBFS, root, (error, entries) => {
      if (error) return done(error, []);
      const store = new Map(entries);
      const problems = [];
      for (const [key, entry] of entries) {
        const why = problemOf(root, key, entry, store);
        if (why) problems.push({ name: nameOf(root, key), why });
      }
      done(null, problems);
    });
  }

  // entries(IDBFS, root, done): done(error, [key, entry] of every entry).
  return { check, entries: readAll };
})();
