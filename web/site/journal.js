// The journal of a session: every accepted estimate writes the session's
// results block as it would be written now, synchronously, into one
// localStorage item of this session, so that a closed, reloaded, crashed
// or killed tab needs no code of its own to keep it.  The item is removed
// once the block is stored.
//
// A session is alive while its page holds the Web Lock named after it.  At
// the next load, the journal of a session whose lock is free is appended to
// the file that session last named, and a notice says so.
import { bytesToText, textToBytes } from "./results_store.js";

const kJournalPrefix = "zerath-journal:";
const kLockPrefix = "zerath-session:";
// How long a load waits for the lock of another session: a page that is
// being replaced by this one (a reload) lets its lock go within that time.
const kLockWaitMs = 5000;

function newSessionId() {
  const bytes = new Uint8Array(12);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

function clockTime(ms) {
  const at = new Date(ms);
  return `${at.getHours()}:${String(at.getMinutes()).padStart(2, "0")}`;
}

function readEntry(key) {
  try {
    const text = localStorage.getItem(key);
    return text === null ? null : JSON.parse(text);
  } catch (e) {
    return null;
  }
}

export class Journal {
  constructor(notices) {
    this.notices = notices;
    this.id = newSessionId();
    this.key = kJournalPrefix + this.id;
    this.entry = null;  // {name, at, block} as last kept
    // Held for as long as this page lives; the browser lets it go with the page.
    if (navigator.locks) navigator.locks.request(kLockPrefix + this.id, () => new Promise(() => {}));
  }

  // The session's block as it stands, under the file name it would go to.
  keep(name, bytes) {
    this.entry = { name, at: Date.now(), block: bytesToText(bytes) };
    this.write(bytes);
  }

  // The name the session will store under (a name was typed).
  rename(name) {
    if (!this.entry || this.entry.name === name) return;
    this.entry.name = name;
    this.write(textToBytes(this.entry.block));
  }

  // The page goes: the time of the interruption is now.
  touch() {
    if (!this.entry) return;
    this.entry.at = Date.now();
    this.write(textToBytes(this.entry.block));
  }

  write(bytes) {
    try {
      localStorage.setItem(this.key, JSON.stringify(this.entry));
      this.notices.remove("journal");
    } catch (error) {
      const why = error && error.name === "QuotaExceededError" ? "the browser's storage is full" :
        "the browser's storage refused them";
      this.notices.show(`The estimates of this session are not kept as they are made (${why}): ` +
        "if the page closes before they are stored, they are lost. Here they are as they stand:",
      { id: "journal", download: { name: this.entry.name, bytes } });
    }
  }

  // The block is stored, or the session ended as the user chose.
  forget() {
    this.entry = null;
    this.notices.remove("journal");
    try {
      localStorage.removeItem(this.key);
    } catch (e) {
      // nothing was kept
    }
  }

  // Stores the journals of sessions that are no longer alive (in the
  // background: nothing waits for it).
  recoverOthers(store, defaultName) {
    let keys = [];
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (key.startsWith(kJournalPrefix) && key !== this.key) keys.push(key);
      }
    } catch (e) {
      return Promise.resolve();  // no localStorage: no journals
    }
    return Promise.all(keys.map((key) => this.recoverWhenFree(key, store, defaultName)));
  }

  // Without Web Locks liveness cannot be known; the journal is taken, since
  // a block stored twice is better than a block lost.
  recoverWhenFree(key, store, defaultName) {
    const recover = () => this.recover(key, store, defaultName);
    if (!navigator.locks) return recover();
    const options = typeof AbortSignal.timeout === "function" ?
      { signal: AbortSignal.timeout(kLockWaitMs) } : { ifAvailable: true };
    return navigator.locks.request(kLockPrefix + key.slice(kJournalPrefix.length), options,
      (lock) => (lock ? recover() : null)).catch(() => {});  // alive: its own page keeps it
  }

  async recover(key, store, defaultName) {
    const entry = readEntry(key);
    if (!entry || typeof entry.block !== "string") return;  // taken meanwhile, or not ours
    const name = typeof entry.name === "string" && entry.name !== "" ? entry.name : defaultName;
    const bytes = textToBytes(entry.block);
    const session = key.slice(kJournalPrefix.length);
    // The session's own quit path may have stored the block already.
    const why = await store.append(name, bytes, session, { unlessSession: true });
    const when = clockTime(entry.at);
    if (why !== "") {
      this.notices.show(`The estimates of the session interrupted at ${when} could not be saved to ` +
        `${name} (${why}). Here they are:`, { id: key, download: { name, bytes } });
      return;
    }
    try {
      localStorage.removeItem(key);
    } catch (e) {
      // stays for the next load, which finds the block stored
    }
    this.notices.show(`The estimates of the session interrupted at ${when} were saved to ${name}.`, { id: key });
  }
}
