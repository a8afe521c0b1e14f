// The sky's size and its averaging down, in node: no browser needed.
import assert from "node:assert/strict";
import { test } from "node:test";
import { arrange, averageDown, keypadRoom, kHeight, kWidth, reducedSize, skyPlace, skyScale } from "../../web/site/layout.js";

test("whole device pixels per pixel where two or more fit, else the factor that fits", () => {
  const cases = [
    // CSS width, height, ratio -> scale
    [1280, 960, 1, 2], [1400, 1000, 1, 2], [1920, 1080, 1, 2],  // whole on a screen of one pixel per CSS pixel
    [1279, 960, 1, 1279 / 640], [1024, 700, 1, 700 / 480], [640, 480, 1, 1],  // from one to two: all the room
    [1366, 768, 1, 1.6],  // a laptop in full screen
    [390, 600, 3, 390 * 3 / 640],  // an iPhone 13 in portrait
    [768, 1024, 2, 2.4],  // a tablet upright: 2 of 2.4 would leave a sixth
    [1366, 768, 2, 3.2], [1600, 732, 2, 3],  // 3 of 3.2 would leave a sixteenth, 3 of 3.05 a sixtieth
    [844, 390, 3, 390 * 3 / 480],  // a phone held sideways: 2 of 2.44 would leave a sixth
    [320, 600, 1, 0.5], [844, 356, 1, 356 / 480],  // below one
  ];
  for (const [width, height, ratio, scale] of cases)
    assert.ok(Math.abs(skyScale(width, height, ratio) - scale) < 1e-9, `${width} x ${height} at ${ratio}: ${skyScale(width, height, ratio)}`);
  // The keypad goes where it leaves the larger sky.
  assert.equal(arrange(844, 356, 3, { width: 260, height: 340 }).keypad, "beside");
  assert.equal(arrange(390, 800, 3, { width: 260, height: 340 }).keypad, "below");
  assert.deepEqual(arrange(844, 356, 3, null), { scale: 356 * 3 / 480, keypad: "none" });
  // The keypad beside the sky takes what the sky leaves at the full height,
  // between three keys of 48 pixels and 260.
  assert.equal(keypadRoom(844, 390).width, 260);
  assert.equal(keypadRoom(640, 360).width, 180);
  assert.equal(keypadRoom(700, 390).width, 180);
  assert.equal(keypadRoom(740, 390).width, 220);
  // A short screen gives the sky its whole height, the header above it.
  assert.deepEqual(skyPlace(844, 390, 30), { width: 844, height: 390 });
  assert.deepEqual(skyPlace(1024, 768, 30), { width: 1024, height: 738 });
});

// A picture with the faintest grey the program draws on its sky (palette
// entry 2: 1 of 63, 4 of 255) in a line one pixel wide, across and down.
function faintLines(grey) {
  const source = new Uint8Array(kWidth * kHeight * 4);
  const set = (x, y) => source.fill(grey, (y * kWidth + x) * 4, (y * kWidth + x) * 4 + 3);
  for (let x = 0; x < kWidth; ++x) set(x, 301);
  for (let y = 0; y < kHeight; ++y) set(97, y);
  return source;
}

test("averaged down, the faintest line one pixel wide keeps three quarters of its grey in every pixel it crosses", () => {
  for (const grey of [4, 255]) {
    const source = faintLines(grey);
    for (const scale of [0.9, 0.74, 0.5, 0.37, 0.2]) {
      const { width, height } = reducedSize(scale);
      const out = new Uint8Array(width * height * 4);
      averageDown(source, width, height, out);
      const at = (x, y) => out[(y * width + x) * 4];
      const least = Math.round(grey * 0.75);
      const row = Math.floor((301 * height) / kHeight);
      const column = Math.floor((97 * width) / kWidth);
      for (let x = 0; x < width; ++x) assert.ok(at(x, row) >= least, `grey ${grey} at ${scale}: column ${x} of the row`);
      for (let y = 0; y < height; ++y) assert.ok(at(column, y) >= least, `grey ${grey} at ${scale}: row ${y} of the column`);
      // Away from the lines the sky stays black, and nothing is brighter than the line.
      assert.equal(at(Math.min(column + 3, width - 1), Math.min(row + 3, height - 1)), 0, `grey ${grey} at ${scale}`);
      for (let i = 0; i < out.length; i += 4) assert.ok(out[i] <= grey);
      assert.equal(out[3], 255);
    }
  }
});

test("averaged down, an area is its mean, or three quarters of its brightest pixel where that is more", () => {
  // Columns alternately 200 and 0: halved, every pixel covers one of each.
  const source = new Uint8Array(kWidth * kHeight * 4);
  for (let i = 0; i < kWidth * kHeight; ++i) if (i % 2 === 0) source.fill(200, i * 4, i * 4 + 3);
  const out = new Uint8Array(320 * 240 * 4);
  averageDown(source, 320, 240, out);
  // The mean is 100, three quarters of the brightest 150: the brightest wins.
  assert.equal(out[0], 150);
  const flat = new Uint8Array(kWidth * kHeight * 4).fill(120);
  averageDown(flat, 320, 240, out);
  assert.equal(out[(100 * 320 + 100) * 4], 120);
});
