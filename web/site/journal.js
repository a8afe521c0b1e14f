// The journal of a session: every accepted estimate writes the session's
// results block as it would be written now into two places.  One
// localStorage item of this session, synchronously, so that a closed,
// reloaded or crashed tab needs no code of its own to keep it; and the
// session's record in IndexedDB (block_db.js) with strict durability, which
// the estimate prompt waits for, since browsers write localStorage to disk
// only a while later and a browser killed in between would lose it.  Both
// go once the block is stored.
//
// A session is alive while its page holds the Web Lock named after it.  At
// the next load, the journal of a session whose lock is free is appended to
// the file that session last named (from whichever copy holds more
// estimates, once), and a notice says how many estimates were saved.
import { kReasons } from "./block_db.js";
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

// The estimates in a block: its rows are the lines with a column bar, after
// the one header line.
export function estimateCount(blockText) {
  return Math.max(0, blockText.split("\r\n").filter((line) => line.includes("|")).length - 1);
}

function estimatesSaved(count, when, name) {
  if (count === 1) return `The one estimate of the session interrupted at ${when} was saved to ${name}.`;
  return `The ${count} estimates of the session interrupted at ${when} were saved to ${name}.`;
}

// A journal as found, {name, at, text}, or null when it is none of ours.
function usable(entry, text) {
  if (!entry || typeof text !== "string") return null;
  return { name: typeof entry.name === "string" ? entry.name : "", at: Number(entry.at) || Date.now(), text };
}

export class Journal {
  // db: the results' BlockDb, which keeps the journals on disk too.
  constructor(notices, db) {
    this.notices = notices;
    this.db = db;
    this.id = newSessionId();
    this.key = kJournalPrefix + this.id;
    this.entry = null;  // {name, at, block} as last kept
    // Held for as long as this page lives; the browser lets it go with the page.
    if (navigator.locks) navigator.locks.request(kLockPrefix + this.id, () => new Promise(() => {}));
  }

  // The session's block as it stands, under the file name it would go to.
  // Resolves once it is on disk (true), or once that failed or took more
  // than 2 s (then true when localStorage has it, and a notice says so);
  // never rejects.
  keep(name, bytes) {
    this.entry = { name, at: Date.now(), block: bytesToText(bytes) };
    const inStorage = this.write(bytes);
    return this.writeToDisk(bytes).then(() => {
      this.notices.remove("journal-disk");
      return true;
    }, (why) => {
      if (inStorage) {
        this.notices.show(`The estimates of this session are not yet on disk (${why}): if the browser ` +
          "stops before the next few seconds are over, the last of them may be lost.", { id: "journal-disk" });
      }
      return inStorage;
    });
  }

  // The name the session will store under (a name was typed).
  rename(name) {
    if (!this.entry || this.entry.name === name) return;
    this.entry.name = name;
    this.rewrite();
  }

  // The page goes: the time of the interruption is now.
  touch() {
    if (!this.entry) return;
    this.entry.at = Date.now();
    this.rewrite();
  }

  // Both copies again, without waiting for the disk.
  rewrite() {
    const bytes = textToBytes(this.entry.block);
    this.write(bytes);
    this.writeToDisk(bytes).catch(() => {});
  }

  writeToDisk(bytes) {
    const { name, at } = this.entry;
    try {
      return this.db.keepJournal({ session: this.id, name, at, block: bytes });
    } catch (error) {
      return Promise.reject(kReasons.refused);
    }
  }

  // True when localStorage took the block.
  write(bytes) {
    try {
      localStorage.setItem(this.key, JSON.stringify(this.entry));
      this.notices.remove("journal");
      return true;
    } catch (error) {
      const why = error && error.name === "QuotaExceededError" ? "the browser's storage is full" :
        "the browser's storage refused them";
      this.notices.show(`The estimates of this session are not kept as they are made (${why}): ` +
        "if the page closes before they are stored, they are lost. Here they are as they stand:",
      { id: "journal", download: { name: this.entry.name, bytes } });
      return false;
    }
  }

  // The block is stored, or the session ended as the user chose.
  forget() {
    this.entry = null;
    this.notices.remove("journal");
    this.notices.remove("journal-disk");
    try {
      localStorage.removeItem(this.key);
    } catch (e) {
      // nothing was kept
    }
    this.db.forgetJournal(this.id).catch(() => {});  // a later load finds the block stored
  }

  // Stores the journals of sessions that are no longer alive (in the
  // background: nothing waits for it).  Resolves once each was dealt with.
  async recoverOthers(store, defaultName) {
    const sessions = new Set();
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (key.startsWith(kJournalPrefix)) sessions.add(key.slice(kJournalPrefix.length));
      }
    } catch (e) {
      // no localStorage: the database's journals only
    }
    try {
      for (const entry of await this.db.journals()) sessions.add(entry.session);
    } catch (e) {
      // no database: the localStorage journals only
    }
    sessions.delete(this.id);
    await Promise.all([...sessions].map((session) => this.recoverWhenFree(session, store, defaultName)));
  }

  // Without Web Locks liveness cannot be known; the journal is taken, since
  // a block stored twice is better than a block lost.
  recoverWhenFree(session, store, defaultName) {
    const recover = () => this.recover(session, store, defaultName);
    if (!navigator.locks) return recover();
    const options = typeof AbortSignal.timeout === "function" ?
      { signal: AbortSignal.timeout(kLockWaitMs) } : { ifAvailable: true };
    return navigator.locks.request(kLockPrefix + session, options,
      (lock) => (lock ? recover() : null)).catch(() => {});  // alive: its own page keeps it
  }

  // The copy with more estimates; of two alike, the later.
  async fullestCopy(session) {
    const local = readEntry(kJournalPrefix + session);
    let disk = null;
    try {
      disk = await this.db.journal(session);
    } catch (e) {
      // not readable now: the other copy
    }
    const copies = [usable(local, local && local.block), usable(disk, disk && disk.block && bytesToText(disk.block))]
      .filter((copy) => copy !== null);
    copies.sort((a, b) => estimateCount(b.text) - estimateCount(a.text) || b.at - a.at);
    return copies[0] || null;
  }

  async recover(session, store, defaultName) {
    const copy = await this.fullestCopy(session);
    if (!copy) return;  // taken meanwhile, or not ours
    const key = kJournalPrefix + session;
    const name = copy.name !== "" ? copy.name : defaultName;
    const bytes = textToBytes(copy.text);
    // The session's own quit path may have stored the block already; then
    // no second one is appended.
    const why = await store.append(name, bytes, session, { unlessSession: true });
    const when = clockTime(copy.at);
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
    await this.db.forgetJournal(session).catch(() => {});
    this.notices.show(estimatesSaved(estimateCount(copy.text), when, name), { id: key });
  }
}
