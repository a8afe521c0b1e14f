// The sky's size and its averaging down, in node: no browser needed.
import assert from "node:assert/strict";
import { test } from "node:test";
import { arrange, averageDown, kHeight, kWidth, reducedSize, skyScale } from "../../web/site/layout.js";

test("whole device pixels per pixel where one fits, the fraction that fits below one", () => {
  const cases = [
    // CSS width, height, ratio -> scale
    [1024, 700, 1, 1], [1280, 960, 1, 2], [1279, 960, 1, 1], [640, 480, 1, 1],
    [844, 356, 3, 2], [390, 800, 3, 1], [320, 600, 1, 0.5], [844, 356, 1, 356 / 480],
  ];
  for (const [width, height, ratio, scale] of cases)
    assert.equal(skyScale(width, height, ratio), scale, `${width} x ${height} at ${ratio}`);
  // The keypad goes where it leaves the larger sky.
  assert.equal(arrange(844, 356, 3, { width: 260, height: 170 }).keypad, "beside");
  assert.equal(arrange(390, 800, 3, { width: 260, height: 170 }).keypad, "below");
  assert.deepEqual(arrange(844, 356, 3, null), { scale: 2, keypad: "none" });
});

test("averaged down, a line one pixel wide still shows in every column and row it crosses", () => {
  const source = new Uint8Array(kWidth * kHeight * 4);
  const white = (x, y) => source.fill(255, (y * kWidth + x) * 4, (y * kWidth + x) * 4 + 3);
  for (let x = 0; x < kWidth; ++x) white(x, 301);  // a row
  for (let y = 0; y < kHeight; ++y) white(97, y);  // a column
  for (const scale of [0.9, 0.74, 0.5, 0.37, 0.2]) {
    const { width, height } = reducedSize(scale);
    const out = new Uint8Array(width * height * 4);
    averageDown(source, width, height, out);
    const at = (x, y) => out[(y * width + x) * 4];
    // The one or two target rows (columns) that cover the line: the brighter
    // holds at least half of its light.
    const brighter = (x, y, dx, dy) => Math.max(at(x, y), at(Math.min(x + dx, width - 1), Math.min(y + dy, height - 1)));
    const row = Math.floor((301 * height) / kHeight);
    const column = Math.floor((97 * width) / kWidth);
    const least = Math.floor((255 * scale) / 2);
    for (let x = 0; x < width; ++x)
      assert.ok(brighter(x, row, 0, 1) >= least, `scale ${scale}: column ${x} of the row`);
    for (let y = 0; y < height; ++y)
      assert.ok(brighter(column, y, 1, 0) >= least, `scale ${scale}: row ${y} of the column`);
    // The light is kept, spread over the pixels it covers: nothing is lost or made.
    let sum = 0;
    for (let i = 0; i < out.length; i += 4) sum += out[i];
    const expected = (255 * (kWidth + kHeight - 1) * width * height) / (kWidth * kHeight);
    assert.ok(Math.abs(sum - expected) < expected * 0.02, `scale ${scale}: ${sum} for ${expected}`);
    assert.equal(out[3], 255);
  }
});
