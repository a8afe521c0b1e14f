// The results files in IndexedDB, as records of appended blocks: one record
// per block {name, bytes, session}, in the order stored (the key grows), so
// that a file is never rewritten and two tabs appending to one name keep
// both blocks.  Beside them, the journal of each session that has not
// stored its block yet, {session, name, at, block}, written with strict
// durability so that its transaction completes only once it is on disk.
// Every operation answers within kDeadlineMs, or is given up and reported
// as not answered: a storage that never answers (a database that does not
// open) makes nothing wait for good.

const kDatabase = "zerath-results";
const kVersion = 2;
const kBlocks = "blocks";
const kJournals = "journals";
const kDeadlineMs = 2000;

export const kReasons = {
  full: "the browser's storage is full",
  refused: "the browser's storage refused it",
  silent: "the browser's storage did not answer in 2 seconds",
};

function reasonOf(error) {
  return error && error.name === "QuotaExceededError" ? kReasons.full : kReasons.refused;
}

export class BlockDb {
  constructor() {
    this.opening = null;
  }

  // The open database; a refusal is not kept, so a later operation asks again.
  open() {
    if (!this.opening) {
      this.opening = new Promise((resolve, reject) => {
        let request;
        try {
          request = indexedDB.open(kDatabase, kVersion);
        } catch (error) {
          reject(reasonOf(error));  // no IndexedDB at all, or refused outright
          return;
        }
        request.onupgradeneeded = (event) => {
          const db = request.result;
          if (event.oldVersion < 1)
            db.createObjectStore(kBlocks, { autoIncrement: true }).createIndex("session", "session");
          if (event.oldVersion < 2) db.createObjectStore(kJournals, { keyPath: "session" });
        };
        request.onsuccess = () => {
          const db = request.result;
          // A newer page that needs another layout must not wait for this one.
          db.onversionchange = () => {
            db.close();
            this.opening = null;
          };
          resolve(db);
        };
        request.onerror = () => reject(reasonOf(request.error));
      });
      this.opening.catch(() => {
        this.opening = null;
      });
    }
    return this.opening;
  }

  // One transaction on the blocks (or the journals): work(objectStore,
  // setResult) issues the requests.  Resolves with the result once the
  // transaction is complete (durable as the browser makes it, on disk with
  // durability "strict"); rejects with one of kReasons.
  run(mode, work, { store = kBlocks, durability = "default" } = {}) {
    return new Promise((resolve, reject) => {
      let settled = false;
      let transaction = null;
      const settle = (how, value) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        how(value);
      };
      // Given up in time: a transaction that has not committed never will.
      const timer = setTimeout(() => {
        try {
          if (transaction) transaction.abort();
        } catch (e) {
          // finished meanwhile
        }
        settle(reject, kReasons.silent);
      }, kDeadlineMs);
      this.open().then((db) => {
        if (settled) return;
        try {
          transaction = db.transaction(store, mode, { durability });
          let result;
          transaction.oncomplete = () => settle(resolve, result);
          transaction.onabort = () => settle(reject, reasonOf(transaction.error));
          work(transaction.objectStore(store), (value) => {
            result = value;
          });
        } catch (error) {
          try {
            if (transaction) transaction.abort();
          } catch (e) {
            // not started
          }
          settle(reject, reasonOf(error));
        }
      }, (why) => settle(reject, why));
    });
  }

  // Every block: [{key, name, bytes, session}] in the order stored.
  all() {
    return this.run("readonly", (blocks, setResult) => {
      const found = [];
      setResult(found);
      blocks.openCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (!cursor) return;
        found.push({ key: cursor.key, ...cursor.value });
        cursor.continue();
      };
    });
  }

  // Appends one block; resolves with its key.  With unlessSession, a
  // session that has a block stored already gets no second one (resolves
  // with null): the check and the append are one transaction, so it holds
  // against another tab doing the same.
  add(record, { unlessSession = false } = {}) {
    return this.run("readwrite", (blocks, setResult) => {
      const append = () => {
        blocks.add(record).onsuccess = (event) => setResult(event.target.result);
      };
      if (!unlessSession) {
        append();
        return;
      }
      setResult(null);
      blocks.index("session").getKey(record.session).onsuccess = (event) => {
        if (event.target.result === undefined) append();
      };
    });
  }

  // Removes exactly these blocks.
  remove(keys) {
    return this.run("readwrite", (blocks) => {
      for (const key of keys) blocks.delete(key);
    });
  }

  // The journal of a session, in place of the one kept before; resolves once
  // it is on disk.
  keepJournal(entry) {
    return this.run("readwrite", (journals) => journals.put(entry), { store: kJournals, durability: "strict" });
  }

  // Every session's journal: [{session, name, at, block}].
  journals() {
    return this.run("readonly", (journals, setResult) => {
      journals.getAll().onsuccess = (event) => setResult(event.target.result);
    }, { store: kJournals });
  }

  // The journal of one session, or undefined.
  journal(session) {
    return this.run("readonly", (journals, setResult) => {
      journals.get(session).onsuccess = (event) => setResult(event.target.result);
    }, { store: kJournals });
  }

  forgetJournal(session) {
    return this.run("readwrite", (journals) => journals.delete(session), { store: kJournals });
  }
}
