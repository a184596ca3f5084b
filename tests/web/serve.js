// A static web server for the page's folder, on 127.0.0.1 only:
//   node serve.js FOLDER [PORT]
// prints "http://127.0.0.1:PORT/" once it listens (PORT 0: any free one;
// none: 8000), or one line saying the port is taken. The page's files go
// gzip-compressed to a browser that takes it, as a static host sends them.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const root = path.resolve(process.argv[2] || ".");
const portText = process.argv[3] || "8000";
const port = Number(portText);
if (!/^\d+$/.test(portText) || port > 65535) {
  console.error(`serve.js: ${portText} is no port number (0 to 65535)`);
  process.exit(2);
}
const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png",
};
// PNG is compressed already.
const packed = new Set([".html", ".js", ".wasm", ".data"]);
// Each file's compressed bytes, kept while the file is unchanged.
const compressed = new Map();
function gzipOf(file, data, stat) {
  const kept = compressed.get(file);
  if (kept && kept.mtimeMs === stat.mtimeMs && kept.size === stat.size) return kept.bytes;
  const bytes = zlib.gzipSync(data, { level: 9 });
  compressed.set(file, { mtimeMs: stat.mtimeMs, size: stat.size, bytes });
  return bytes;
}
const takesGzip = request => /\bgzip\b/.test(request.headers["accept-encoding"] || "");

const server = http.createServer((request, response) => {
  let name;
  try { name = decodeURIComponent(new URL(request.url, "http://x").pathname); } catch { name = "/"; }
  if (name.endsWith("/")) name += "index.html";
  const file = path.join(root, path.normalize(name));
  // Nothing outside the folder is served.
  if (file !== root && !file.startsWith(root + path.sep)) { response.writeHead(403); response.end(); return; }
  fs.stat(file, (statError, stat) => {
    if (statError || !stat.isFile()) { response.writeHead(404); response.end("not found"); return; }
    fs.readFile(file, (error, data) => {
      if (error) { response.writeHead(404); response.end("not found"); return; }
      const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" };
      let body = data;
      if (packed.has(path.extname(file))) {
        headers.Vary = "Accept-Encoding";
        if (takesGzip(request)) { body = gzipOf(file, data, stat); headers["Content-Encoding"] = "gzip"; }
      }
      headers["Content-Length"] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === "HEAD" ? undefined : body);
    });
  });
});
server.on("error", error => {
  if (error.code === "EADDRINUSE") console.error(`serve.js: port ${port} is in use: give another with PORT=N (make serve-web PORT=8080)`);
  else if (error.code === "EACCES") console.error(`serve.js: port ${port} may not be used by this user: give another with PORT=N`);
  else console.error(`serve.js: cannot serve on port ${port}: ${error.message}`);
  process.exit(1);
});
server.listen(port, "127.0.0.1", () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
