// The page's store at its edges: a database that never answers or refuses
// every transaction, what stored() promises, damaged records met in a row,
// and writes refused while the game moves.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import {
  killable,
  open,
  phone,
  runNative,
  settle,
  snap,
  solveLevel,
  textOf,
  touchButton,
  touchObject,
  useBrowser,
} from './lib.mjs';

const env = useBrowser();

const notices = (page) => page.locator('.notice').allInnerTexts();

// The record in IndexedDB under `key`, or null.
const idbGet = (page, key) =>
  page.evaluate(async (k) => {
    const db = await new Promise((r) => (indexedDB.open('surati', 1).onsuccess = (e) => r(e.target.result)));
    const table = db.transaction('progress').objectStore('progress');
    const v = await new Promise((r) => (table.get(k).onsuccess = (e) => r(e.target.result ?? null)));
    db.close();
    return v;
  }, key);

const idbPut = (page, key, value) =>
  page.evaluate(
    async ([k, v]) => {
      const db = await new Promise((r) => (indexedDB.open('surati', 1).onsuccess = (e) => r(e.target.result)));
      const t = db.transaction('progress', 'readwrite');
      t.objectStore('progress').put(v, k);
      await new Promise((r) => (t.oncomplete = r));
      db.close();
    },
    [key, value],
  );

async function reload(page) {
  await page.reload();
  await page.evaluate(() => window.surati.ready);
}

test('a database that never answers, or refuses every transaction: the game starts and localStorage keeps the progress', async () => {
  const cases = [
    {
      name: 'an open that never answers',
      init: () => Object.defineProperty(window, 'indexedDB', { value: { open: () => ({}) } }),
      said: /არ პასუხობს/,
    },
    {
      name: 'an open that never answers, and no localStorage',
      init: () => {
        Object.defineProperty(window, 'indexedDB', { value: { open: () => ({}) } });
        Object.defineProperty(window, 'localStorage', {
          get() {
            throw new DOMException('blocked', 'SecurityError');
          },
        });
      },
      said: /ვერ ინახება/,
      kept: false,
    },
    {
      name: 'every transaction refused',
      init: () => {
        IDBDatabase.prototype.transaction = () => {
          throw new DOMException('refused', 'InvalidStateError');
        };
      },
      said: /არ პასუხობს/,
    },
    {
      name: 'every write aborted',
      init: () => {
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (...args) {
          const r = put.apply(this, args);
          this.transaction.abort();
          return r;
        };
      },
      said: null,
    },
  ];
  for (const c of cases) {
    const context = await phone(env.browser);
    await context.addInitScript(c.init);
    // A page that waits for the database without a limit never starts.
    const page = await Promise.race([
      open(context, `${env.server.url}?sw=off`),
      new Promise((_, reject) => setTimeout(() => reject(new Error(`${c.name}: the game did not start`)), 30000)),
    ]);
    await solveLevel(page);
    assert.equal(textOf(await snap(page), 'NumberQ'), 'Lv. 2', c.name);
    const said = await notices(page);
    if (c.said) {
      assert.equal(said.length, 1, `${c.name}: ${said}`);
      assert.match(said[0], c.said, c.name);
    } else assert.deepEqual(said, [], c.name);
    assert.equal(await page.evaluate(() => window.surati.stored()), false, `${c.name}: nothing is in IndexedDB`);
    await reload(page);
    assert.equal((await snap(page)).prefs.NumberQ, c.kept === false ? undefined : 1, c.name);
    assert.deepEqual(page.errors, [], c.name);
    await context.close();
  }
});

test('stored() is true only once every step is in IndexedDB', async () => {
  const blockAll = () => {
    Object.defineProperty(window, 'localStorage', {
      get() {
        throw new DOMException('blocked', 'SecurityError');
      },
    });
    IDBFactory.prototype.open = () => {
      throw new DOMException('blocked', 'SecurityError');
    };
  };
  const noIndexedDB = () => Object.defineProperty(window, 'indexedDB', { value: undefined });
  for (const [name, init, want] of [
    ['a healthy store', null, true],
    ['no storage at all', blockAll, false],
    ['localStorage alone', noIndexedDB, false],
  ]) {
    const context = await phone(env.browser);
    if (init) await context.addInitScript(init);
    const page = await open(context, `${env.server.url}?sw=off`);
    await solveLevel(page);
    assert.equal(await page.evaluate(() => window.surati.stored()), want, name);
    await context.close();
  }

  // The tab without the lock, and a tab whose site data was cleared under it.
  const context = await phone(env.browser);
  const first = await open(context, `${env.server.url}?sw=off`);
  const second = await open(context, `${env.server.url}?sw=off`);
  await second.bringToFront();
  await solveLevel(second);
  assert.equal(await second.evaluate(() => window.surati.stored()), false, 'the tab without the lock');
  await second.close();
  await first.bringToFront();
  await solveLevel(first);
  assert.equal(await first.evaluate(() => window.surati.stored()), true);
  const cdp = await context.newCDPSession(first);
  await cdp.send('Storage.clearDataForOrigin', { origin: new URL(env.server.url).origin, storageTypes: 'all' });
  await touchObject(first, 'Kletka3');
  assert.equal(await first.evaluate(() => window.surati.stored()), false, 'after the site data was cleared');
  await context.close();
});

test('a damaged record with an older copy behind it: the notice says the game goes on from the older copy', async () => {
  const context = await phone(env.browser);
  const page = await open(context, `${env.server.url}?sw=off`);
  await page.evaluate(() => localStorage.setItem('surati.progress', '{"rev":5,"prefs":{"NumberQ":2,"Almaz":42}}'));
  await idbPut(page, 'surati.progress', '{"rev":40,"prefs":{"NumberQ":30,"Alm');
  await reload(page);
  const s = await snap(page);
  assert.equal(s.prefs.NumberQ, 2, 'the older copy is what plays');
  const said = await notices(page);
  assert.equal(said.length, 1, `${said}`);
  assert.match(said[0], /ძველი ასლიდან \(Lv\. 3\)/);
  assert.doesNotMatch(said[0], /თავიდან/, 'it does not say the game starts from the beginning');
  await context.close();
});

test('damaged records met one after another are each kept, the newest three', async () => {
  const context = await phone(env.browser);
  const page = await open(context, `${env.server.url}?sw=off`);
  const damaged = (n) => `{"rev":${n},"prefs":[${n}`;
  for (let n = 1; n <= 4; n++) {
    await idbPut(page, 'surati.progress', damaged(n));
    await reload(page);
    await page.evaluate(() => window.surati.stored());
  }
  assert.equal(await idbGet(page, 'surati.progress.damaged'), damaged(4));
  assert.equal(await idbGet(page, 'surati.progress.damaged.2'), damaged(3));
  assert.equal(await idbGet(page, 'surati.progress.damaged.3'), damaged(2));
  assert.equal(await idbGet(page, 'surati.progress.damaged.4'), null, 'no more than three');
  // localStorage's copies likewise.
  for (let n = 5; n <= 6; n++) {
    await page.evaluate((raw) => localStorage.setItem('surati.progress', raw), damaged(n));
    await reload(page);
  }
  assert.deepEqual(
    await page.evaluate(() =>
      [1, 2].map((n) => localStorage.getItem(`surati.progress.damaged${n > 1 ? `.${n}` : ''}`)),
    ),
    [damaged(6), damaged(5)],
  );
  await context.close();
});

test('while IndexedDB refuses writes they are tried again less and less often, and nothing is lost once it takes them', async () => {
  const context = await phone(env.browser);
  const page = await open(context, `${env.server.url}?sw=off`);
  await solveLevel(page);
  assert.equal(await page.evaluate(() => window.surati.stored()), true);
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    window.puts = 0;
    window.restorePut = () => (IDBObjectStore.prototype.put = put);
    IDBObjectStore.prototype.put = function (...args) {
      window.puts += 1;
      const r = put.apply(this, args);
      this.transaction.abort();
      return r;
    };
  });
  const began = Date.now();
  const revision = await page.evaluate(() => window.suratiStore.revision);
  await solveLevel(page, { fromMenu: false }); // seconds of motion, every step refused
  const seconds = (Date.now() - began) / 1000;
  const puts = await page.evaluate(() => window.puts);
  // Doubling waits from 0.2 s: about log2(5 * seconds) tries.
  assert.ok(puts <= 3 + Math.log2(5 * seconds + 1), `${puts} tries in ${seconds.toFixed(1)} s`);
  assert.equal(textOf(await snap(page), 'NumberQ'), 'Lv. 3');
  assert.ok((await page.evaluate(() => window.suratiStore.revision)) > revision);
  await page.evaluate(() => window.restorePut());
  // No step comes: the store tries again on its own.
  let stored = false;
  for (let i = 0; i < 10 && !stored; i++) stored = await page.evaluate(() => window.surati.stored());
  assert.ok(stored, 'stored once IndexedDB takes writes again');
  await reload(page);
  assert.equal((await snap(page)).prefs.NumberQ, 2);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a progress code moves the progress from the page to a fresh profile and to the native program, and back', async () => {
  const context = await phone(env.browser);
  const page = await open(context, `${env.server.url}?sw=off`);
  await solveLevel(page);
  await touchObject(page, 'Kletka5');
  const code = (await page.evaluate(() => window.surati.run('progress-code'))).trim().replace(/^code /, '');
  assert.match(code, /^[2-9A-HJ-NP-Z]{4}(-[2-9A-HJ-NP-Z]{1,4})+$/);
  await context.close();

  // A fresh profile: the code entered as the player confirms it.
  const fresh = await phone(env.browser);
  const there = await open(fresh, `${env.server.url}?sw=off`);
  await there.evaluate((c) => window.surati.run(`import-progress ${c}`), code);
  await settle(there);
  await touchButton(there, 'Play');
  let s = await snap(there);
  assert.equal(textOf(s, 'NumberQ'), 'Lv. 2');
  assert.equal(textOf(s, 'ScoreText'), '102');
  assert.equal(s.prefs.Kletka5, 0);
  assert.equal(await there.evaluate(() => window.surati.stored()), true);
  await reload(there);
  assert.equal((await snap(there)).prefs.NumberQ, 1, 'stored');

  // The page's code in the native program, and the native program's in the page.
  const native = runNative(
    `import-progress ${code}\nframes 3\nclick Play\nwait 1\ntap Kletka9\nwait 1\nprogress-code\ndump -\n`,
    2,
  );
  assert.equal(native.status, 0, native.err);
  const back = /^code (\S+)$/m.exec(native.out)[1];
  assert.notEqual(back, code);
  await there.evaluate((c) => window.surati.run(`import-progress ${c}`), back);
  s = await snap(there);
  assert.equal(s.prefs.NumberQ, 1);
  assert.equal(s.prefs.Kletka9, 0);
  assert.equal(s.prefs.Kletka5, 0);

  // A bad code: one line, nothing changed.
  const before = (await snap(there)).prefs;
  const refused = await there.evaluate((c) => {
    try {
      window.surati.run(`import-progress ${c}`);
      return null;
    } catch (e) {
      return e.message;
    }
  }, `${back}2`);
  assert.match(refused, /^script line 1: the code's check does not match/);
  assert.deepEqual((await snap(there)).prefs, before);
  assert.deepEqual(there.errors, []);
  await fresh.close();
});

test('a start that finds the mark of stored progress but no record says the progress vanished', async () => {
  const context = await phone(env.browser);
  const page = await open(context, `${env.server.url}?sw=off`);
  await solveLevel(page);
  assert.equal(await page.evaluate(() => window.surati.stored()), true);
  assert.ok(Number(await page.evaluate(() => localStorage.getItem('surati.progress.stored'))) > 0);
  await reload(page);
  assert.deepEqual(await notices(page), [], 'the record is there');
  // IndexedDB's folder gone, localStorage kept.
  await page.evaluate(async () => {
    const db = await new Promise((r) => (indexedDB.open('surati', 1).onsuccess = (e) => r(e.target.result)));
    const t = db.transaction('progress', 'readwrite');
    t.objectStore('progress').delete('surati.progress');
    await new Promise((r) => (t.oncomplete = r));
    db.close();
  });
  await reload(page);
  const said = await notices(page);
  assert.equal(said.length, 1, `${said}`);
  assert.match(said[0], /გაქრა/);
  assert.equal((await snap(page)).prefs.NumberQ, undefined);
  // The notice offers the code's entry: the progress screen opens on it.
  await page.locator('.notice button').click();
  await settle(page);
  const s = await snap(page);
  assert.ok(s.objects.find((o) => o.name === 'EntryBackdrop').visible);
  assert.match(s.said, /^კოდის შეყვანა/);
  await page.locator('#code-entry').waitFor({ state: 'visible' });
  assert.deepEqual(await notices(page), []);
  await context.close();
});

test('firefox: a progress code made after a level is played loads in a fresh profile and in the native program', async () => {
  const profiles = [0, 1].map(() => fs.mkdtempSync(path.join(os.tmpdir(), 'surati-code-firefox-')));
  const url = `${env.server.url}?runner&seed=3&sw=off`;
  let b;
  try {
    b = await killable('firefox', profiles[0], url);
    const board = JSON.parse(await b.page.evaluate(() => window.surati.run('frames 1\nclick Play\nwait 1.5\ndump -')));
    const taps = board.game.tar.map((t) => `tap SymbolObj${t}`).join('\n');
    const out = await b.page.evaluate(
      (s) => window.surati.run(s),
      `${taps}\nwait 2\nclick NextTeam\nwait 2\ntap Kletka4\nwait 1\nprogress-code\n`,
    );
    const code = /^code (\S+)$/m.exec(out)[1];
    await b.close();

    b = await killable('firefox', profiles[1], url);
    await b.page.evaluate((c) => window.surati.run(`import-progress ${c}`), code);
    assert.equal(await b.page.evaluate(() => window.surati.stored()), true);
    await b.close();
    b = await killable('firefox', profiles[1], url);
    const s = JSON.parse(await b.page.evaluate(() => window.surati.run('frames 2\ndump -')));
    assert.equal(s.prefs.NumberQ, 1);
    assert.equal(s.prefs.Almaz, 102);
    assert.equal(s.prefs.Kletka4, 0);
    assert.deepEqual(b.errors, []);

    const native = runNative(`import-progress ${code}\nframes 3\nclick Play\nwait 1\ndump -\n`, 3);
    assert.equal(native.status, 0, native.err);
    const n = JSON.parse(native.out.trim().split('\n').pop());
    assert.equal(textOf(n, 'NumberQ'), 'Lv. 2');
    assert.equal(n.prefs.Kletka4, 0);
  } finally {
    await b?.close();
    for (const p of profiles) fs.rmSync(p, { recursive: true, force: true });
  }
});
