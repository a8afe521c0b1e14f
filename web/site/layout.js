// The size of the sky on the page.  The program's 640 x 480 pixels are
// shown at the largest whole number of device pixels each, two or more,
// that fits (sharp squares).  Where not even two fit, the picture takes the
// whole place at the factor that fits: from one up each device pixel shows
// its nearest program pixel; below one the picture is averaged down (each
// screen pixel the mean of the program pixels it covers, and at least three
// quarters of the brightest of them), so that the faintest meteor, a line
// one pixel wide, still shows where dropping rows and columns would lose it.
// On a screen of two or more device pixels per CSS pixel, squares of uneven
// size are too small to see: there a whole factor that would leave more
// than a twentieth of the place empty gives way to the factor that fits.
export const kWidth = 640;
export const kHeight = 480;
const kLeastFill = 0.95;

// Device pixels per program pixel for an area of width x height CSS
// pixels at this device pixel ratio.
export function skyScale(width, height, ratio) {
  const fit = Math.min((width * ratio) / kWidth, (height * ratio) / kHeight);
  if (!(fit > 0)) return 1;
  if (fit < 2) return fit;
  const whole = Math.floor(fit);
  return ratio < 2 || whole >= fit * kLeastFill ? whole : fit;
}

// The place the sky may take in a viewport of width x height CSS pixels,
// below a header `above` pixels tall: on a short screen (a phone held
// sideways) the whole height, the header scrolled away above it.
export const kShortScreen = 540;
export function skyPlace(width, height, above) {
  return { width, height: height < kShortScreen ? height : height - above };
}

// The room the touch keypad takes beside the sky (width) or below it
// (height), in CSS pixels, on a viewport of width x height: beside, no
// wider than the sky leaves free at the full height, down to 180 (three
// keys of 48 pixels and their gaps), up to 260.
export function keypadRoom(width, height) {
  const free = Math.floor(width - (height * kWidth) / kHeight);
  return { width: Math.max(180, Math.min(260, free)), height: 340 };
}

// Where the keypad goes beside the sky, when it is shown: the place that
// leaves the larger sky (beside it on a wide screen, below on a tall one).
// keypad is {width, height}: CSS pixels it takes beside or below.
export function arrange(width, height, ratio, keypad) {
  if (!keypad) return { scale: skyScale(width, height, ratio), keypad: "none" };
  const beside = skyScale(width - keypad.width, height, ratio);
  const below = skyScale(width, height - keypad.height, ratio);
  if (beside >= below) return { scale: beside, keypad: "beside" };
  return { scale: below, keypad: "below" };
}

// The picture's size in device pixels at a scale below one.
export function reducedSize(scale) {
  return {
    width: Math.max(1, Math.floor(kWidth * scale)),
    height: Math.max(1, Math.floor(kHeight * scale)),
  };
}

// For each of n target pixels, the source pixels it covers out of m and
// their shares: [first, share, share, ...], the shares adding up to 1.
function coverage(m, n) {
  const step = m / n;
  const spans = [];
  for (let i = 0; i < n; ++i) {
    const from = i * step;
    const to = Math.min(m, (i + 1) * step);
    const span = [Math.floor(from)];
    for (let x = Math.floor(from); x < to; ++x)
      span.push((Math.min(to, x + 1) - Math.max(from, x)) / step);
    spans.push(span);
  }
  return spans;
}

// Averages an RGBA picture (bytes, kWidth x kHeight) down to width x height
// into out (bytes, width x height x 4): columns first, then rows.  Each
// screen pixel is the mean of what it covers, and no less than three
// quarters of the brightest pixel it covers (per channel).
const kLeastOfBrightest = 0.75;
export function averageDown(source, width, height, out) {
  const columns = coverage(kWidth, width);
  const rows = coverage(kHeight, height);
  const across = new Float32Array(kHeight * width * 3);
  const brightest = new Uint8Array(kHeight * width * 3);
  for (let y = 0; y < kHeight; ++y) {
    for (let x = 0; x < width; ++x) {
      const span = columns[x];
      let r = 0, g = 0, b = 0, mr = 0, mg = 0, mb = 0;
      for (let k = 1, s = (y * kWidth + span[0]) * 4; k < span.length; ++k, s += 4) {
        r += source[s] * span[k];
        g += source[s + 1] * span[k];
        b += source[s + 2] * span[k];
        if (span[k] > 0) {
          mr = Math.max(mr, source[s]);
          mg = Math.max(mg, source[s + 1]);
          mb = Math.max(mb, source[s + 2]);
        }
      }
      const t = (y * width + x) * 3;
      across[t] = r;
      across[t + 1] = g;
      across[t + 2] = b;
      brightest[t] = mr;
      brightest[t + 1] = mg;
      brightest[t + 2] = mb;
    }
  }
  for (let y = 0; y < height; ++y) {
    const span = rows[y];
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      for (let c = 0; c < 3; ++c) {
        let sum = 0, most = 0;
        for (let k = 1, s = (span[0] * width + x) * 3 + c; k < span.length; ++k, s += width * 3) {
          sum += across[s] * span[k];
          if (span[k] > 0) most = Math.max(most, brightest[s]);
        }
        out[o + c] = Math.round(Math.max(sum, most * kLeastOfBrightest));
      }
      out[o + 3] = 255;
    }
  }
}
