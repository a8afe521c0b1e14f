// The results files in this browser: each file is the blocks appended to
// it (block_db.js), read in the order stored.  The page lists every file as
// a download of its exact bytes, with a way to delete it.  The list is read
// once the storage answers; the program never waits for that.
//
// For the rest of the page:
//   store.ready          resolves once the storage has answered (or failed)
//   store.loaded         true once the files were read
//   store.names()        the stored file names, sorted
//   store.bytes(name)    a file's whole content (Uint8Array), text(name) the
//                        same as a string of char codes 0..255
//   store.files()        every file: [{name, bytes}], sorted by name
//   "zerath:stored"      event on window after a block was stored (or found
//                        stored already by the session that made it),
//                        detail {name, bytes}: the block and its file
import { BlockDb } from "./block_db.js";

// The desktop's limits on a file name: at most 255 bytes, no NUL; and,
// since the page keeps no folders, no "/" and no "." or "..".
const kMaxNameBytes = 255;
// Files of earlier versions of this page, one localStorage item each.
const kOldFilePrefix = "zerath-results:";

// Bytes as a string of char codes 0..255 and back: localStorage keeps
// strings, and the files are bytes (CR LF line ends included).
export function bytesToText(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  return text;
}

export function textToBytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 255;
  return bytes;
}

// Why a name (as UTF-8 bytes) cannot be a results file, or "" when it can.
export function nameProblem(nameBytes) {
  if (nameBytes.length > kMaxNameBytes) return "File name too long";
  if (nameBytes.includes(0)) return "a file name cannot hold a NUL character";
  if (nameBytes.includes(0x2f)) return "the page keeps results files by name only, in no folder";
  const name = new TextDecoder().decode(nameBytes);
  if (name === "." || name === "..") return "Is a directory";
  return "";
}

function joined(parts) {
  const all = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
  let at = 0;
  for (const part of parts) {
    all.set(part, at);
    at += part.length;
  }
  return all;
}

export class ResultsStore {
  // list: the <ul> of links; none: the line shown while there is no file;
  // notices: where failures are reported.
  constructor(list, none, notices) {
    this.list = list;
    this.none = none;
    this.notices = notices;
    this.db = new BlockDb();
    this.blocks = [];  // {key, name, bytes, session} as last read, in the order stored
    this.loaded = false;
    this.urls = [];
    // Other tabs of the page say when they stored or deleted.
    this.channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("zerath-results") : null;
    if (this.channel) this.channel.onmessage = () => this.load();
    this.ready = this.importOldFiles().then(() => this.load());
  }

  // Reads every block again and shows the list; a failure is a notice.
  async load() {
    try {
      const read = await this.db.all();
      // A block this page stored while the reading was under way stays listed.
      const last = read.length ? read[read.length - 1].key : -Infinity;
      this.blocks = read.concat(this.blocks.filter((block) => block.key > last));
      this.loaded = true;
      this.notices.remove("store-read");
    } catch (why) {
      this.notices.show(`The results files stored in this browser cannot be shown: ${why}.`, { id: "store-read" });
    }
    this.show();
  }

  // Whole files kept by an earlier version of the page become one block each.
  async importOldFiles() {
    let keys = [];
    try {
      for (let i = 0; i < localStorage.length; ++i)
        if (localStorage.key(i).startsWith(kOldFilePrefix)) keys.push(localStorage.key(i));
    } catch (e) {
      keys = [];  // no localStorage: nothing of old
    }
    for (const key of keys) {
      try {
        await this.db.add({ name: key.slice(kOldFilePrefix.length), bytes: textToBytes(localStorage.getItem(key)), session: key });
        localStorage.removeItem(key);
      } catch (why) {
        return;  // kept where it is, for the next load
      }
    }
  }

  names() {
    return [...new Set(this.blocks.map((block) => block.name))].sort();
  }

  bytes(name) {
    return joined(this.blocks.filter((block) => block.name === name).map((block) => block.bytes));
  }

  text(name) {
    return bytesToText(this.bytes(name));
  }

  files() {
    return this.names().map((name) => ({ name, bytes: this.bytes(name) }));
  }

  // Appends a block to the named file.  Resolves with "" once it is stored,
  // or with the reason it is not; never rejects.  unlessSession: not when
  // this session has stored a block already.
  async append(name, bytes, session, { unlessSession = false } = {}) {
    const record = { name, bytes, session };
    let key;
    try {
      key = await this.db.add(record, { unlessSession });
    } catch (why) {
      return why;
    }
    if (key === null) {
      await this.load();  // stored before, perhaps after this page read the list
    } else {
      this.blocks.push({ key, ...record });
      this.show();
    }
    if (this.channel) this.channel.postMessage("stored");
    window.dispatchEvent(new CustomEvent("zerath:stored", { detail: { name, bytes } }));
    return "";
  }

  // Deletes the blocks of the file that this page has read, and no others:
  // a block another tab stored since then stays.
  async remove(name) {
    if (!window.confirm(`Delete the results file ${name} from this browser?`)) return;
    const keys = this.blocks.filter((block) => block.name === name).map((block) => block.key);
    try {
      await this.db.remove(keys);
    } catch (why) {
      this.notices.show(`The results file ${name} could not be deleted: ${why}.`);
      return;
    }
    const gone = new Set(keys);
    this.blocks = this.blocks.filter((block) => !gone.has(block.key));
    this.show();
    if (this.channel) this.channel.postMessage("deleted");
  }

  show() {
    for (const url of this.urls) URL.revokeObjectURL(url);
    this.urls = [];
    this.list.textContent = "";
    const names = this.names();
    // "Loading…" until the storage has answered, one way or the other.
    this.none.textContent = "None yet.";
    this.none.hidden = names.length > 0;
    for (const name of names) {
      const bytes = this.bytes(name);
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
}
