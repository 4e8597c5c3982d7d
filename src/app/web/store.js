// The progress in browser storage. IndexedDB holds the record: each write is
// a transaction with strict durability, on disk a few milliseconds after the
// step that made it, where localStorage reaches the disk up to a minute
// later and a killed browser loses it. localStorage is read at start, for
// the progress of an older release and for browsers without IndexedDB, and
// the copy with the higher revision wins.
//
// A record is the text `{"rev":N,"tab":ID,"prefs":DOCUMENT}`: N counts the
// writes (a BigInt, so it never runs out of exact numbers), ID is the tab
// that wrote it. One tab keeps the progress: the one holding the Web Lock;
// where the browser has no locks, a record written by another tab since
// this one started says the same, and this tab stops storing for good.
//
// index.html's first script opened the database and began reading the
// record, so the read runs while the module compiles; main.js asks for it
// with read().
window.suratiStore = (() => {
  const early = window.suratiEarly.progress;
  const PROGRESS = early.key;
  const DAMAGED = `${PROGRESS}.damaged`;
  const TABLE = early.table;
  const tab = Math.random().toString(36).slice(2, 10);

  const NO_STORAGE = 'ამ ბრაუზერში პროგრესი ვერ ინახება: თამაში გრძელდება, მაგრამ გვერდის დახურვისას დაიკარგება.';
  const OTHER_TAB = 'თამაში სხვა ჩანართშიც არის გახსნილი: აქ თამაში გრძელდება, მაგრამ პროგრესი არ შეინახება.';
  const DAMAGED_NOTICE = 'შენახული პროგრესი დაზიანებული იყო: ის ცალკე ინახება, თამაში კი თავიდან იწყება.';

  // Each notice once a session.
  const shown = new Set();
  function notice(text) {
    if (shown.has(text)) return;
    shown.add(text);
    const el = document.createElement('div');
    el.className = 'notice';
    el.setAttribute('role', 'status');
    el.textContent = text;
    document.body.append(el);
  }

  const db = early.db; // null where the browser has none or refuses it

  const transaction = (d, mode) =>
    d.transaction(TABLE, mode, mode === 'readwrite' ? { durability: 'strict' } : undefined);

  // A record's revision: a whole number, or text of digits past 2^53.
  function revisionOf(rev) {
    if (Number.isSafeInteger(rev) && rev >= 0) return BigInt(rev);
    if (typeof rev === 'string' && /^\d{1,40}$/.test(rev)) return BigInt(rev);
    return 0n;
  }
  const revisionText = (rev) => (rev <= BigInt(Number.MAX_SAFE_INTEGER) ? String(rev) : `"${rev}"`);

  // {rev, tab, prefs} of a stored text; null for none; {damaged} when it is no record.
  function unpack(raw) {
    if (raw === null || raw === undefined) return null;
    try {
      if (typeof raw !== 'string') throw new TypeError('not text');
      const v = JSON.parse(raw);
      if (v && typeof v === 'object' && v.prefs && typeof v.prefs === 'object' && !Array.isArray(v.prefs))
        return {
          rev: revisionOf(v.rev),
          tab: typeof v.tab === 'string' ? v.tab : null,
          prefs: JSON.stringify(v.prefs),
          raw,
        };
    } catch {
      // Deep nesting can run the parser's stack out: damaged too.
    }
    return { damaged: true, raw };
  }

  // What each storage held at start.
  const stored = (async () => {
    const found = { idb: null, local: null, localBlocked: false };
    const d = await db;
    if (d) {
      try {
        found.idb = unpack(await early.record);
      } catch {}
    }
    if (early.local.blocked) found.localBlocked = true;
    else found.local = unpack(early.local.raw);
    return found;
  })();

  const store = {
    writable: true, // false for good once another tab keeps the progress
    revision: 0n, // of the last record written or read
    startRevision: 0n, // of the record read at start
    failing: false, // the last write was refused; the next step tries again
    inFlight: 0, // transactions not yet complete
    lastWrite: Promise.resolve(true), // settles once every write taken so far is on disk or refused
    locked: null, // true: ours; false: another tab's; null: no locks here
    onLost: () => {}, // a write taken was refused later: main.js has the module write again
    d: null,
    record: null, // where the record read at start came from: 'idb' or 'local'

    // Resolves once we know whether this tab keeps the progress; index.html
    // asked for the lock before this script arrived.
    async claim() {
      this.locked = await window.suratiEarly.lock;
      if (this.locked === false) this.otherTab();
      this.d = await db;
    },

    // The progress document to start with ('' for none), set aside when
    // damaged. Call after claim().
    async read() {
      const found = await stored;
      if (!this.d && found.localBlocked) this.refuse();
      const readable = [found.idb, found.local].filter((r) => r && !r.damaged);
      for (const [from, r] of [
        ['idb', found.idb],
        ['local', found.local],
      ])
        if (r?.damaged) await this.setAside(r.raw, from, true);
      if (!readable.length) return '';
      const best = readable.reduce((a, b) => (b.rev > a.rev ? b : a)); // IndexedDB's on a tie
      this.record = best === found.idb ? 'idb' : 'local';
      this.revision = this.startRevision = best.rev;
      this.startTab = best.tab;
      return best.prefs;
    },

    // The module could not take the document read(): kept aside. The record
    // stays: the fresh game's first write has already replaced it.
    async refused() {
      const found = await stored;
      const r = this.record === 'idb' ? found.idb : found.local;
      if (r) await this.setAside(r.raw, this.record);
    },

    // Kept under its own name, and the record cleared (`clear`) so the next
    // start does not meet it again; where it cannot be kept, the record stays.
    async setAside(raw, from, clear = false) {
      console.warn('surati: the stored progress could not be read; it is kept aside');
      notice(DAMAGED_NOTICE);
      if (!this.writable) return;
      // Beside IndexedDB, localStorage holds no live record to keep.
      const clearLocal = clear || this.d;
      if (from === 'local') {
        try {
          localStorage.setItem(DAMAGED, raw);
          if (clearLocal) localStorage.removeItem(PROGRESS);
          return;
        } catch {}
      }
      if (!this.d) return;
      try {
        const t = transaction(this.d, 'readwrite');
        const table = t.objectStore(TABLE);
        table.put(raw, DAMAGED);
        if (from === 'idb' && clear) table.delete(PROGRESS);
        await new Promise((resolve, reject) => {
          t.oncomplete = resolve;
          t.onabort = t.onerror = () => reject(t.error);
        });
        if (from === 'local' && clearLocal) localStorage.removeItem(PROGRESS);
      } catch {}
    },

    // Called by the module after each step that changed something. True
    // when the write is taken: IndexedDB tells later, through onLost, if
    // it was refused. False makes the module try again at the next step.
    write(doc) {
      if (!this.writable) return false;
      // Refused last time: one more try at a time, not one a frame.
      if (this.failing && this.inFlight) return false;
      const rev = this.revision + 1n;
      const text = `{"rev":${revisionText(rev)},"tab":"${tab}","prefs":${doc}}`;
      if (!this.d) return this.writeLocal(text, rev);
      try {
        const t = transaction(this.d, 'readwrite');
        const table = t.objectStore(TABLE);
        if (this.locked === null) {
          // No locks: the record must still be ours, or the one read at start.
          table.get(PROGRESS).onsuccess = (e) => {
            const now = unpack(e.target.result);
            const ours =
              !now || now.damaged || now.tab === tab || (now.rev === this.startRevision && now.tab === this.startTab);
            if (!ours) {
              t.abort();
              this.otherTab();
            } else table.put(text, PROGRESS);
          };
        } else {
          table.put(text, PROGRESS);
        }
        this.inFlight += 1;
        this.lastWrite = new Promise((resolve) => {
          t.oncomplete = () => {
            this.inFlight -= 1;
            this.failing = false;
            resolve(true);
          };
          t.onabort = () => {
            this.inFlight -= 1;
            resolve(false);
            if (!this.writable) return;
            this.refuse();
            this.onLost();
          };
        });
      } catch {
        this.refuse();
        return false;
      }
      this.revision = rev;
      return !this.failing;
    },

    writeLocal(text, rev) {
      try {
        if (this.locked === null) {
          const now = unpack(localStorage.getItem(PROGRESS));
          if (
            now &&
            !now.damaged &&
            now.tab !== tab &&
            !(now.rev === this.startRevision && now.tab === this.startTab)
          ) {
            this.otherTab();
            return false;
          }
        }
        localStorage.setItem(PROGRESS, text);
        this.revision = rev;
        this.failing = false;
        return true;
      } catch {
        this.refuse();
        return false;
      }
    },

    // A write refused: one notice, and the next step tries again.
    refuse() {
      this.failing = true;
      notice(NO_STORAGE);
    },

    otherTab() {
      this.writable = false;
      notice(OTHER_TAB);
    },

    // Asks the browser not to evict the progress under storage pressure.
    persist() {
      if (this.writable && navigator.storage?.persist)
        navigator.storage
          .persisted()
          .then((p) => p || navigator.storage.persist())
          .catch(() => {});
    },

    notice,
    noticeShown: () => shown.size > 0,
    notices: () => [...shown],
  };
  return store;
})();
