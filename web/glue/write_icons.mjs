// node write_icons.mjs ICON-MODULE DIR SIZE...: writes DIR/zerath-SIZE.png,
// the page's icons, drawn by the program's own icon code (icon_pixels.cpp
// compiled for node) and written as PNG with node's zlib.
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import zlib from "node:zlib";

const [modulePath, dir, ...sizes] = process.argv.slice(2);

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// 8-bit RGBA, no interlace; every row filtered with "none".
function png(size, rgba) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const stride = size * 4;
  const rows = Buffer.alloc(size * (stride + 1));
  for (let y = 0; y < size; ++y) rows.set(rgba.subarray(y * stride, (y + 1) * stride), y * (stride + 1) + 1);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(rows, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}

const createModule = createRequire(import.meta.url)(path.resolve(modulePath));
const icon = await createModule();
fs.mkdirSync(dir, { recursive: true });
for (const text of sizes) {
  const size = Number(text);
  const bytes = size * size * 4;
  const at = icon._malloc(bytes);
  if (!icon._zerath_icon_rgba(size, at)) throw new Error(`the icon is not drawn at ${text} pixels`);
  fs.writeFileSync(path.join(dir, `zerath-${size}.png`), png(size, icon.HEAPU8.slice(at, at + bytes)));
  icon._free(at);
}
