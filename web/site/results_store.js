// The results files in the browser: the program's own folder on Emscripten's
// IDBFS (IndexedDB), each file also mirrored into localStorage at once,
// because IndexedDB is written later than a closing page may live.  At the
// next load the mirror is the newer of the two.  The page lists every file
// as a download of its exact bytes, with a way to delete it.
const kFilePrefix = "zerath-results:";

// Bytes as a string of char codes 0..255 and back: localStorage keeps
// strings, and the files are bytes (CR LF line ends included).
function bytesToText(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  return text;
}

function textToBytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 255;
  return bytes;
}

export class ResultsStore {
  constructor(list, none) {
    this.list = list;  // the <ul> of links
    this.none = none;  // the line shown while there is no file
    this.fs = null;
    this.folder = "";
    this.urls = [];
  }

  // The folder is mounted and read from IndexedDB.
  attach(fs, folder) {
    this.fs = fs;
    this.folder = folder;
    this.restoreMirror();
    this.show();
  }

  names() {
    if (!this.fs) return [];
    return this.fs.readdir(this.folder).filter((name) =>
      name !== "." && name !== ".." && this.fs.isFile(this.fs.stat(this.path(name)).mode)).sort();
  }

  path(name) {
    return `${this.folder}/${name}`;
  }

  mirror() {
    for (const name of this.names()) {
      try {
        localStorage.setItem(kFilePrefix + name, bytesToText(this.fs.readFile(this.path(name))));
      } catch (e) {
        // storage full or refused: IndexedDB still gets the file
      }
    }
  }

  restoreMirror() {
    let restored = false;
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (!key.startsWith(kFilePrefix)) continue;
        const path = this.path(key.slice(kFilePrefix.length));
        const text = localStorage.getItem(key);
        if (this.fs.analyzePath(path).exists && bytesToText(this.fs.readFile(path)) === text) continue;
        this.fs.writeFile(path, textToBytes(text));
        restored = true;
      }
    } catch (e) {
      // no localStorage: IndexedDB alone
    }
    if (restored) this.sync();
  }

  // Writes the folder to IndexedDB (in the background).
  sync() {
    if (this.fs) this.fs.syncfs(false, () => {});
  }

  // After the program wrote: mirrored, stored and listed.
  saved() {
    if (!this.fs) return;
    this.mirror();
    this.sync();
    this.show();
  }

  show() {
    for (const url of this.urls) URL.revokeObjectURL(url);
    this.urls = [];
    this.list.textContent = "";
    const names = this.names();
    this.none.hidden = names.length > 0;
    for (const name of names) {
      const bytes = this.fs.readFile(this.path(name));
      const url = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
      this.urls.push(url);
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = url;
      link.download = name;
      link.textContent = name;
      const size = document.createElement("span");
      size.textContent = ` (${bytes.length} bytes) `;
      const remove = document.createElement("button");
      remove.type = "button";
      remove.textContent = "Delete";
      remove.addEventListener("click", () => this.remove(name));
      item.append(link, size, remove);
      this.list.append(item);
    }
  }

  remove(name) {
    if (!window.confirm(`Delete the results file ${name} from this browser?`)) return;
    try {
      this.fs.unlink(this.path(name));
    } catch (e) {
      // already gone
    }
    try {
      localStorage.removeItem(kFilePrefix + name);
    } catch (e) {
      // nothing mirrored
    }
    this.sync();
    this.show();
  }
}
