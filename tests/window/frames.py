#!/usr/bin/env python3
"""Pictures for the window test: X server dumps (xwd) against the headless
tool's PNGs, with nothing but the Python standard library.

  frames.py compare WINDOW.xwd EXPECTED.png [--diff OUT.png]
      The window's content, scaled down by the whole number the window
      uses, must equal the 640x480 PNG pixel for pixel.  Every block of
      scale x scale window pixels must be of one colour (nearest-neighbour
      scaling), and a letterbox around the picture must be black.
  frames.py clock WINDOW.xwd SHOT.png TEXT [SHOT.png TEXT ...]
      Reads the simulated clock (mm:ss:hh, lower left corner) from the
      window; the glyphs are learnt from headless shots whose clock shows
      the given texts.  Prints the time in hundredths of a second.
  frames.py topng WINDOW.xwd OUT.png
      Saves a dump as PNG, for looking at a failure.
Exit status 0 when it holds, 1 when it does not, 2 on unreadable input.
"""
import struct
import sys
import zlib

WIDTH, HEIGHT = 640, 480
CLOCK_X, CLOCK_Y, CELL, CLOCK_CHARS = 10, 470, 8, 8


class BadInput(Exception):
    """A file that cannot be read as what it should be."""


class Mismatch(Exception):
    """The window does not show what it should."""


class Picture:
    """Three planes of bytes (red, green, blue), row after row."""

    def __init__(self, width, height, planes):
        self.width, self.height, self.planes = width, height, planes

    def pixel(self, x, y):
        i = y * self.width + x
        return tuple(p[i] for p in self.planes)

    def row(self, plane, y, start=0, stop=None, step=1):
        base = y * self.width
        stop = self.width if stop is None else stop
        return self.planes[plane][base + start:base + stop:step]


# --- xwd ----------------------------------------------------------------------

XWD_FIELDS = ("header_size file_version pixmap_format pixmap_depth width height "
              "xoffset byte_order bitmap_unit bitmap_bit_order bitmap_pad "
              "bits_per_pixel bytes_per_line visual_class red_mask green_mask "
              "blue_mask bits_per_rgb colormap_entries ncolors").split()
DIRECT_COLOR = 5
Z_PIXMAP = 2


def byte_index(mask, byte_order):
    """Which byte of a 32-bit pixel holds the channel of this mask."""
    for shift in (0, 8, 16, 24):
        if mask == 0xff << shift:
            return shift // 8 if byte_order == 0 else 3 - shift // 8
    raise BadInput(f"colour mask {mask:#x} is not one whole byte")


def read_xwd(path):
    data = open(path, "rb").read()
    if len(data) < 100:
        raise BadInput(f"{path}: too short for an xwd dump")
    h = dict(zip(XWD_FIELDS, struct.unpack(">20I", data[:80])))
    if h["file_version"] != 7 or h["pixmap_format"] != Z_PIXMAP or h["bits_per_pixel"] != 32:
        raise BadInput(f"{path}: only 32-bit ZPixmap xwd dumps are read")
    cmap_at = h["header_size"]
    pixels_at = cmap_at + 12 * h["ncolors"]
    w, ht, stride = h["width"], h["height"], h["bytes_per_line"]
    if len(data) < pixels_at + stride * ht:
        raise BadInput(f"{path}: truncated")
    pixels = b"".join(data[pixels_at + y * stride:pixels_at + y * stride + 4 * w]
                      for y in range(ht))
    masks = ("red_mask", "green_mask", "blue_mask")
    planes = [pixels[byte_index(h[m], h["byte_order"])::4] for m in masks]
    # A DirectColor visual looks every channel up in the colour map.
    if h["visual_class"] == DIRECT_COLOR and h["ncolors"] >= 256:
        tables = [bytearray(range(256)) for _ in range(3)]
        for i in range(h["ncolors"]):
            pix, *rgb = struct.unpack(">IHHH", data[cmap_at + 12 * i:cmap_at + 12 * i + 10])
            for c, m in enumerate(masks):
                shift = (h[m] & -h[m]).bit_length() - 1
                tables[c][(pix >> shift) & 255] = rgb[c] >> 8
        planes = [p.translate(bytes(t)) for p, t in zip(planes, tables)]
    return Picture(w, ht, planes)


# --- png ----------------------------------------------------------------------

def unfilter_line(kind, line, prev, bpp):
    if kind == 0:
        return line
    if kind == 2:
        return bytearray((a + b) & 255 for a, b in zip(line, prev))
    for i in range(len(line)):
        a = line[i - bpp] if i >= bpp else 0
        if kind == 1:
            line[i] = (line[i] + a) & 255
        elif kind == 3:
            line[i] = (line[i] + (a + prev[i]) // 2) & 255
        elif kind == 4:
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        else:
            raise BadInput(f"bad PNG filter {kind}")
    return line


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise BadInput(f"{path}: not a PNG")
    pos, idat, palette, head = 8, b"", b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if not head:
        raise BadInput(f"{path}: no IHDR")
    w, h, depth, ctype, _, _, interlace = head
    bpp = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(ctype)
    if depth != 8 or interlace or bpp is None:
        raise BadInput(f"{path}: only 8-bit, non-interlaced PNGs are read")
    raw = zlib.decompress(idat)
    stride = w * bpp
    prev, rows = bytearray(stride), []
    for y in range(h):
        at = y * (stride + 1)
        prev = unfilter_line(raw[at], bytearray(raw[at + 1:at + 1 + stride]), prev, bpp)
        rows.append(bytes(prev))
    px = b"".join(rows)
    if ctype == 3:
        planes = [px.translate(bytes(palette[3 * i + c] if 3 * i + c < len(palette) else 0
                                     for i in range(256))) for c in range(3)]
    elif ctype in (0, 4):
        planes = [px[0::bpp]] * 3
    else:
        planes = [px[c::bpp] for c in range(3)]
    return Picture(w, h, planes)


def write_png(path, pic):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))
    rgb = bytearray(3 * pic.width * pic.height)
    for c in range(3):
        rgb[c::3] = pic.planes[c]
    stride = 3 * pic.width
    raw = b"".join(b"\0" + rgb[y * stride:(y + 1) * stride] for y in range(pic.height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", pic.width, pic.height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


# --- the window's picture -------------------------------------------------------

def surface_of(window):
    """The 640x480 picture inside the window, scaled down, and the scale."""
    scale = min(window.width // WIDTH, window.height // HEIGHT)
    if scale < 1:
        raise Mismatch(f"window {window.width}x{window.height} is smaller than {WIDTH}x{HEIGHT}")
    left = (window.width - scale * WIDTH) // 2
    top = (window.height - scale * HEIGHT) // 2
    right, bottom = left + scale * WIDTH, top + scale * HEIGHT
    planes = []
    for c in range(3):
        rows = []
        for y in range(HEIGHT):
            small = window.row(c, top + scale * y, left, right, scale)
            wide = bytearray(scale * WIDTH)
            for dx in range(scale):
                wide[dx::scale] = small
            for dy in range(scale):
                if window.row(c, top + scale * y + dy, left, right) != wide:
                    raise Mismatch(f"window row {top + scale * y + dy} is not the surface row {y} "
                                   f"scaled {scale} times: not an exact whole-number scaling")
            rows.append(small)
        planes.append(b"".join(rows))
        check_letterbox(window, c, left, top, right, bottom)
    return Picture(WIDTH, HEIGHT, planes), scale


def check_letterbox(window, c, left, top, right, bottom):
    for y in range(window.height):
        parts = [window.row(c, y)] if not top <= y < bottom else \
            [window.row(c, y, 0, left), window.row(c, y, right)]
        if any(parts_byte for part in parts for parts_byte in part):
            raise Mismatch(f"the border around the picture is not black in window row {y}")


def compare(args):
    diff_path = None
    if "--diff" in args:
        i = args.index("--diff")
        diff_path = args[i + 1]
        args = args[:i] + args[i + 2:]
    window = read_xwd(args[0])
    expected = read_png(args[1])
    if (expected.width, expected.height) != (WIDTH, HEIGHT):
        raise BadInput(f"{args[1]} is {expected.width}x{expected.height}")
    shown, scale = surface_of(window)
    if shown.planes == expected.planes:
        print(f"same picture (window at scale {scale})")
        return 0
    wrong = [i for i in range(WIDTH * HEIGHT)
             if any(s[i] != e[i] for s, e in zip(shown.planes, expected.planes))]
    x, y = wrong[0] % WIDTH, wrong[0] // WIDTH
    print(f"{len(wrong)} pixels differ (window at scale {scale}); first at ({x},{y}): "
          f"window {shown.pixel(x, y)}, expected {expected.pixel(x, y)}")
    if diff_path:
        marked = [bytearray(p) for p in shown.planes]
        for i in wrong:
            for c, v in enumerate((255, 0, 0)):
                marked[c][i] = v
        write_png(diff_path, Picture(WIDTH, HEIGHT, [bytes(p) for p in marked]))
    return 1


# --- the clock ------------------------------------------------------------------

def cell(pic, i):
    """The 8x8 cell of the i-th clock character as a tuple of on/off bits."""
    return tuple(pic.pixel(CLOCK_X + CELL * i + dx, CLOCK_Y + dy) != (0, 0, 0)
                 for dy in range(CELL) for dx in range(CELL))


def read_clock(args):
    shown, _ = surface_of(read_xwd(args[0]))
    glyphs = {}
    for png, text in zip(args[1::2], args[2::2]):
        pic = read_png(png)
        for i, ch in enumerate(text):
            glyphs[cell(pic, i)] = ch
    text = ""
    for i in range(CLOCK_CHARS):
        ch = glyphs.get(cell(shown, i))
        if ch is None:
            raise Mismatch(f"clock character {i} is not a known glyph (read so far: {text!r})")
        text += ch
    mm, ss, hh = (int(part) for part in text.split(":"))
    print((mm * 60 + ss) * 100 + hh)
    return 0


def to_png(args):
    write_png(args[1], read_xwd(args[0]))
    return 0


def main(argv):
    commands = {"compare": (compare, 2), "clock": (read_clock, 3), "topng": (to_png, 2)}
    if len(argv) < 2 or argv[1] not in commands or len(argv) - 2 < commands[argv[1]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        return commands[argv[1]][0](argv[2:])
    except Mismatch as e:
        print(f"frames.py: {e}")
        return 1
    except (BadInput, OSError, zlib.error, struct.error, ValueError) as e:
        print(f"frames.py: {e}")
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
