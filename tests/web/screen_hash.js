// One hash of a screen's picture for the browser test and the bench, the
// same over a native screenshot (RGB) and over the page's canvas (RGBA).
// The clock in the task bar shows the time of day: left out. `top`: rows
// above it are left out too (the loading bar, whose length depends on the
// moment).
"use strict";

const HASH = `(rgb, width, height, top = 0, bottom = height) => {
  let h = 0x811c9dc5;
  for (let y = top; y < bottom; y++) for (let x = 0; x < width; x++) {
    if (x >= 596 && y >= 452) continue;
    const i = (y * width + x) * STRIDE;
    for (let c = 0; c < 3; c++) { h ^= rgb[i + c]; h = Math.imul(h, 0x01000193) >>> 0; }
  }
  return width + "x" + height + ":" + h;
}`;

// The hash of a native screenshot as tests/web/png.js reads it.
const hashOf = eval(HASH.replace(/STRIDE/g, "3"));

// Defines tessarinHash(top, bottom) in the page, the same over its canvas.
const hashCanvas = page => page.evaluate(`window.tessarinHash = (top, bottom) => { const c = document.getElementById("screen");
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  return (${HASH.replace(/STRIDE/g, "4")})(d, c.width, c.height, top, bottom); }; true`);

module.exports = { hashOf, hashCanvas };
