// The observer's score beside the results list: the block just stored as
// a table, and over every block stored in this browser the personal
// calibration in the words and the picture of zerath-stats.  Both come
// from the stats tool's own code compiled for the page (zerath_stats.js).
let statsModule = null;

function stats() {
  statsModule ||= import("./zerath_stats.js").then((module) => module.default());
  return statsModule;
}

// The stats tool's report and plot for these files ([{name, bytes}]).
async function analyse(files) {
  const m = await stats();
  const page = m._zerath_stats_new();
  try {
    for (const { name, bytes } of files) {
      const nameSize = m.lengthBytesUTF8(name) + 1;
      const nameAt = m._malloc(nameSize);
      const bytesAt = m._malloc(Math.max(1, bytes.length));
      m.stringToUTF8(name, nameAt, nameSize);
      m.HEAPU8.set(bytes, bytesAt);
      m._zerath_stats_add(page, nameAt, bytesAt, bytes.length);
      m._free(nameAt);
      m._free(bytesAt);
    }
    const report = JSON.parse(m.UTF8ToString(m._zerath_stats_report(page)));
    const pixelsAt = m._zerath_stats_plot_pixels(page);
    if (pixelsAt) {
      const paletteAt = m._zerath_stats_plot_palette(page);
      report.plot = {
        pixels: m.HEAPU8.slice(pixelsAt, pixelsAt + 640 * 480),
        palette: new Uint32Array(m.HEAPU8.slice(paletteAt, paletteAt + 64).buffer),
      };
    }
    return report;
  } finally {
    m._zerath_stats_delete(page);
  }
}

function element(tag, text, attributes = {}) {
  const node = document.createElement(tag);
  if (text !== undefined) node.textContent = text;
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  return node;
}

const percent = (value) => `${value.toFixed(1)} %`;

function blockTable(block) {
  const [y, mo, d, h, mi, s] = block.when;
  const table = element("table", undefined, { id: "score-block" });
  table.append(element("caption", `The session of ${y}/${mo}/${d} ${h}:${String(mi).padStart(2, "0")}:` +
    `${String(s).padStart(2, "0")}, stored in ${block.file}`));
  const head = element("tr");
  for (const title of ["simulated", "estimated", "error"]) head.append(element("th", title, { scope: "col" }));
  const thead = element("thead");
  thead.append(head);
  table.append(thead);
  const body = element("tbody");
  for (const [simulated, estimated, error] of block.rows) {
    const row = element("tr");
    row.append(element("td", simulated.toFixed(1)), element("td", estimated.toFixed(1)), element("td", percent(error)));
    body.append(row);
  }
  const foot = element("tfoot");
  for (const [what, value] of [["mean error", block.mean], ["RMS error", block.rms]]) {
    const row = element("tr");
    row.append(element("th", what, { scope: "row", colspan: "2" }), element("td", percent(value)));
    foot.append(row);
  }
  table.append(body, foot);
  return table;
}

function plotCanvas(plot) {
  const canvas = element("canvas", undefined, { id: "score-plot", width: "640", height: "480" });
  canvas.setAttribute("aria-label", "your estimates against the simulated rates, and the RMS error of each session");
  const context = canvas.getContext("2d");
  const image = context.createImageData(640, 480);
  const words = new Uint32Array(image.data.buffer);
  for (let i = 0; i < plot.pixels.length; ++i) words[i] = plot.palette[plot.pixels[i] & 15];
  context.putImageData(image, 0, 0);
  return canvas;
}

export class Score {
  constructor(section) {
    this.section = section;
    this.shown = 0;  // the latest of the calls, so that an older one never wins
  }

  // files: [{name, bytes}], every results file in the browser; latest: the
  // file just stored to, whose last block is shown as a table, or null.
  async show(files, latest) {
    const call = ++this.shown;
    if (!files.length) {
      // No stats module to load for nothing (a first visit on a slow link).
      this.section.hidden = true;
      this.section.dataset.ready = String(call);
      return;
    }
    const report = await analyse(files);
    if (call !== this.shown) return;
    this.section.replaceChildren();
    const ours = report.blocks.filter((block) => block.file === latest);
    if (ours.length) {
      const block = ours[ours.length - 1];
      // Against what the sky showed, and the noise a perfect counter would have had.
      this.section.append(blockTable(block), element("pre", block.shown, { id: "score-shown" }));
    }
    if (report.blocks.length) {
      const count = report.blocks.length;
      this.section.append(element("h3", `Your personal calibration, over the ${count === 1 ? "one block" :
        `${count} blocks`} stored in this browser`), element("pre", report.calibration, { id: "score-words" }));
      if (report.plot) this.section.append(plotCanvas(report.plot));
    }
    this.section.hidden = report.blocks.length === 0;
    this.section.dataset.ready = String(call);
  }
}
