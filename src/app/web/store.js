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
// with read(). A database that does not answer in time, or that refuses
// its transactions, leaves the steps to localStorage; IndexedDB is tried
// again, less often the longer it refuses.
window.suratiStore = (() => {
  const early = window.suratiEarly.progress;
  const PROGRESS = early.key;
  const DAMAGED = `${PROGRESS}.damaged`;
  // The revision last on disk, kept apart from the record (localStorage beside
  // IndexedDB): a start that finds it and no record knows progress vanished.
  const MARK = `${PROGRESS}.stored`;
  const TABLE = early.table;
  const tab = Math.random().toString(36).slice(2, 10);

  const NO_ANSWER = 'ბრაუზერის საცავი არ პასუხობს: თამაში გრძელდება, პროგრესი კი დროებით სხვაგან ინახება.';
  const VANISHED =
    'შენახული პროგრესი გაქრა: ბრაუზერმა საიტის მონაცემები წაშალა, თამაში კი თავიდან იწყება. პროგრესის კოდი თუ გაქვს, შეიყვანე.';
  const OTHER_TAB = 'თამაში სხვა ჩანართშიც არის გახსნილი: აქ თამაში გრძელდება, მაგრამ პროგრესი არ შეინახება.';
  const DAMAGED_NOTICE = 'შენახული პროგრესი დაზიანებული იყო: ის ცალკე ინახება, თამაში კი თავიდან იწყება.';
  const OLDER_NOTICE = (level) =>
    `შენახული პროგრესი დაზიანებული იყო: ის ცალკე ინახება, თამაში კი გრძელდება უფრო ძველი ასლიდან${level ? ` (Lv. ${level})` : ''}.`;
  // Damaged copies kept, the newest under DAMAGED, older ones under DAMAGED.2 and on.
  const KEPT_DAMAGED = 3;
  const damagedKey = (n) => (n === 1 ? DAMAGED : `${DAMAGED}.${n}`);
  // While IndexedDB refuses, it is tried again after these waits, doubling.
  const RETRY_FIRST_MS = 200;
  const RETRY_LAST_MS = 5000;

  // Each notice once a session.
  const shown = new Set();
  // `action`, where the notice offers one: a button's label and what it does.
  function notice(text, action) {
    if (shown.has(text)) return;
    shown.add(text);
    const el = document.createElement('div');
    el.className = 'notice';
    el.setAttribute('role', 'status');
    el.textContent = text;
    if (action) {
      const b = document.createElement('button');
      b.textContent = action.label;
      b.addEventListener('click', () => {
        el.remove();
        action.run();
      });
      el.append(b);
    }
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
  const record = (rev, doc) => `{"rev":${revisionText(rev)},"tab":"${tab}","prefs":${doc}}`;

  // The level a progress document holds, as the player counts it; null when it cannot tell.
  function levelOf(prefs) {
    try {
      const q = JSON.parse(prefs).NumberQ;
      return Number.isInteger(q) && q >= 0 && q < 415 ? q + 1 : null;
    } catch {
      return null;
    }
  }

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
    const found = { idb: null, local: null, localBlocked: false, idbUnread: false };
    const d = await db;
    if (d) {
      try {
        found.idb = unpack(await early.record);
      } catch {
        // Unread (refused, or no answer in time): writing would replace what it holds.
        found.idbUnread = true;
      }
    }
    if (early.local.blocked) found.localBlocked = true;
    else found.local = unpack(early.local.raw);
    return found;
  })();

  const store = {
    writable: true, // false for good once another tab keeps the progress
    revision: 0n, // of the last record written or read
    startRevision: 0n, // of the record read at start
    failing: false, // the last write was refused (IndexedDB's, where there is one)
    inFlight: 0, // transactions not yet complete
    lastWrite: Promise.resolve(true), // settles once every write taken so far is on disk or refused
    onDisk: true, // every document handed over so far is in IndexedDB
    latest: null, // the last document handed over, written again when IndexedDB is retried
    retryAt: 0, // IndexedDB is not tried before this time (performance.now())
    retryWait: 0, // the wait before the next try, while it refuses
    retry: null, // {timer, promise, resolve} of the next try
    locked: null, // true: ours; false: another tab's; null: no locks here
    onLost: () => {}, // a write taken was refused later: main.js has the module write again
    d: null,
    localBlocked: false,
    record: null, // where the record read at start came from: 'idb' or 'local'
    notKept: '', // the notice that progress is not kept: the module's, set before read()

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
      this.localBlocked = found.localBlocked;
      if (found.idbUnread) this.d = null;
      if (!this.d && found.localBlocked) this.refuse();
      else if (!this.d && (early.late || found.idbUnread)) notice(NO_ANSWER);
      const readable = [found.idb, found.local].filter((r) => r && !r.damaged);
      const best = readable.length ? readable.reduce((a, b) => (b.rev > a.rev ? b : a)) : null; // IndexedDB's on a tie
      // What the player meets instead of the damaged copy is said as it is.
      let said = DAMAGED_NOTICE;
      if (best) {
        const level = levelOf(best.prefs);
        said = OLDER_NOTICE(level);
      }
      for (const [from, r] of [
        ['idb', found.idb],
        ['local', found.local],
      ])
        if (r?.damaged) await this.setAside(r.raw, from, true, said);
      if (!best) {
        let mark = null;
        try {
          mark = found.localBlocked ? null : localStorage.getItem(MARK);
        } catch {}
        if (mark && !found.idb && !found.local && !found.idbUnread)
          notice(VANISHED, { label: 'კოდის შეყვანა', run: () => this.onEnterCode?.() });
        return '';
      }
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

    // Kept under its own name, the older damaged copies moved one name on
    // (KEPT_DAMAGED at most), and the record cleared (`clear`) so the next
    // start does not meet it again; where it cannot be kept, the record stays.
    async setAside(raw, from, clear = false, said = DAMAGED_NOTICE) {
      console.warn('surati: the stored progress could not be read; it is kept aside');
      notice(said);
      if (!this.writable) return;
      // Beside IndexedDB, localStorage holds no live record to keep.
      const clearLocal = clear || this.d;
      if (from === 'local') {
        try {
          if (localStorage.getItem(DAMAGED) !== raw) {
            for (let n = KEPT_DAMAGED; n > 1; n--) {
              const older = localStorage.getItem(damagedKey(n - 1));
              if (older !== null) localStorage.setItem(damagedKey(n), older);
            }
            localStorage.setItem(DAMAGED, raw);
          }
          if (clearLocal) localStorage.removeItem(PROGRESS);
          return;
        } catch {}
      }
      if (!this.d) return;
      try {
        const t = transaction(this.d, 'readwrite');
        const table = t.objectStore(TABLE);
        const kept = [];
        const got = (n) => {
          table.get(damagedKey(n)).onsuccess = (e) => {
            kept[n] = e.target.result;
            if (n < KEPT_DAMAGED - 1) return got(n + 1);
            if (kept[1] === raw) return;
            for (let k = KEPT_DAMAGED; k > 1; k--) if (kept[k - 1] !== undefined) table.put(kept[k - 1], damagedKey(k));
            table.put(raw, DAMAGED);
          };
        };
        got(1);
        if (from === 'idb' && clear) table.delete(PROGRESS);
        await new Promise((resolve, reject) => {
          t.oncomplete = resolve;
          t.onabort = t.onerror = () => reject(t.error);
        });
        if (from === 'local' && clearLocal) localStorage.removeItem(PROGRESS);
      } catch {}
    },

    // Called by the module after each step that changed something. True
    // when the document is taken: by IndexedDB, which says later whether it
    // is on disk, or by localStorage while IndexedDB refuses. False makes the
    // module try again at the next step.
    write(doc) {
      if (!this.writable) {
        this.onDisk = false;
        return false;
      }
      this.latest = doc;
      this.onDisk = false;
      if (!this.d) return this.writeLocal(doc);
      // Refused lately: localStorage keeps the steps until IndexedDB is tried again.
      if (this.failing && (this.inFlight || performance.now() < this.retryAt)) {
        this.retryLater();
        return this.writeLocal(doc, false);
      }
      return this.writeIdb(doc);
    },

    writeIdb(doc) {
      const rev = this.revision + 1n;
      const text = record(rev, doc);
      let t;
      try {
        t = transaction(this.d, 'readwrite');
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
      } catch {
        try {
          t?.abort();
        } catch {}
        this.backOff();
        return this.writeLocal(doc, false);
      }
      this.revision = rev;
      this.inFlight += 1;
      this.lastWrite = new Promise((resolve) => {
        t.oncomplete = () => {
          this.inFlight -= 1;
          this.failing = false;
          this.retryWait = 0;
          if (this.latest === doc) this.onDisk = true;
          try {
            if (!this.localBlocked) localStorage.setItem(MARK, String(rev));
          } catch {}
          resolve(true);
        };
        t.onabort = () => {
          this.inFlight -= 1;
          resolve(false);
          if (!this.writable) return;
          // Kept in localStorage meanwhile; IndexedDB gets it at the next
          // try, and the module writes again at its next step.
          this.backOff();
          if (this.latest === doc) this.writeLocal(doc, false);
          this.onLost();
        };
      });
      return true;
    },

    // `alone`: localStorage is the store (no IndexedDB); else it stands in
    // while IndexedDB refuses, and `failing` stays IndexedDB's.
    writeLocal(doc, alone = true) {
      const rev = this.revision + 1n;
      try {
        if (this.localBlocked) throw new DOMException('blocked', 'SecurityError');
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
        localStorage.setItem(PROGRESS, record(rev, doc));
        this.revision = rev;
        if (alone) this.failing = false;
        return true;
      } catch {
        if (alone) this.failing = true;
        notice(this.notKept);
        return false;
      }
    },

    // IndexedDB refused: the next try waits, twice as long each time.
    backOff() {
      this.failing = true;
      this.retryWait = Math.min(RETRY_LAST_MS, this.retryWait ? this.retryWait * 2 : RETRY_FIRST_MS);
      this.retryAt = performance.now() + this.retryWait;
      this.retryLater();
    },

    // The last document goes to IndexedDB once its wait is over, whether or
    // not another step comes.
    retryLater() {
      if (this.retry || !this.d) return;
      let resolve;
      const promise = new Promise((r) => (resolve = r));
      const timer = setTimeout(
        () => {
          this.retry = null;
          if (this.writable && this.latest !== null && !this.onDisk && !this.inFlight) this.writeIdb(this.latest);
          resolve();
        },
        Math.max(0, this.retryAt - performance.now()),
      );
      this.retry = { timer, promise };
    },

    // Resolves true once every document handed over so far is on disk, in
    // IndexedDB; false when one is not (kept in localStorage or memory only,
    // or refused), after waiting out the next try of a refusing IndexedDB.
    async stored() {
      let waited = false;
      for (;;) {
        const last = this.lastWrite;
        const ok = await last;
        if (last !== this.lastWrite) continue;
        if (!this.onDisk && this.retry && !waited) {
          waited = true;
          await this.retry.promise;
          continue;
        }
        return ok && this.onDisk && this.writable;
      }
    },

    // Nothing at all can be written: one notice.
    refuse() {
      this.failing = true;
      notice(this.notKept);
    },

    otherTab() {
      this.writable = false;
      notice(OTHER_TAB);
    },

    // Asks the browser not to evict the progress under storage pressure;
    // resolves to whether it keeps it for good (null when it cannot say).
    persist() {
      if (!navigator.storage?.persisted) return Promise.resolve(null);
      return navigator.storage
        .persisted()
        .then((p) => p || (this.writable && navigator.storage.persist ? navigator.storage.persist() : false))
        .catch(() => null);
    },

    notice,
    noticeShown: () => shown.size > 0,
    notices: () => [...shown],
  };
  return store;
})();
