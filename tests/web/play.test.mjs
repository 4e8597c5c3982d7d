// The browser build played by touch in a phone profile of headless Chromium.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  controlled,
  object,
  open,
  phone,
  root,
  settle,
  snap,
  solveLevel,
  textOf,
  touchButton,
  touchObject,
  useBrowser,
  webDir,
} from './lib.mjs';

const env = useBrowser();

test('from the menu, level 1 solved by taps reaches "Lv. 2" with 102; a reload keeps the progress', async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  await solveLevel(page);
  let s = await snap(page);
  assert.equal(textOf(s, 'NumberQ'), 'Lv. 2');
  assert.equal(s.prefs.Almaz, 102);
  assert.equal(textOf(s, 'ScoreText'), '102');

  // Two cover cells opened on level 2: the openings and the cells are progress too.
  await touchObject(page, 'Kletka7');
  await touchObject(page, 'Kletka12');
  const before = await snap(page);
  assert.equal(before.game.clickVandak, 3);
  const isOpen = (o) => /^Kletka\d+$/.test(o.name) && o.visible && o.image.alpha === 0;
  const opened = before.objects.filter(isOpen).map((o) => o.name);
  assert.deepEqual(opened.sort(), ['Kletka12', 'Kletka7']);

  await page.reload();
  await page.evaluate(() => window.surati.ready);
  await settle(page);
  await touchButton(page, 'Play');
  const after = await snap(page);
  assert.deepEqual(after.prefs, before.prefs);
  assert.equal(textOf(after, 'NumberQ'), 'Lv. 2');
  assert.equal(textOf(after, 'ScoreText'), '102');
  assert.equal(after.game.clickVandak, 3);
  assert.deepEqual(
    after.objects
      .filter(isOpen)
      .map((o) => o.name)
      .sort(),
    opened,
  );
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a keyboard types the word, Backspace takes a letter back and Enter advances', async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  await touchButton(page, 'Play');
  const s = await snap(page);
  const letters = s.game.tar.map((t) => s.objects.find((o) => o.path.endsWith(`/SymbolObj${t}/Text`)).text.text);
  // A Georgian layout's keys, as the browser reports them (Playwright would
  // insert text with no key event for a letter off its own layout).
  const cdp = await context.newCDPSession(page);
  const type = async (letter) => {
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: letter, text: letter });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: letter });
  };
  await type(letters[0]);
  await settle(page);
  assert.equal((await snap(page)).game.lettersPressed, 1);
  await page.keyboard.press('Backspace');
  await settle(page);
  assert.equal((await snap(page)).game.lettersPressed, 0);
  for (const l of letters) {
    await type(l);
    await settle(page);
  }
  assert.equal((await snap(page)).game.win, true);
  await page.keyboard.press('Enter');
  await settle(page);
  assert.equal(textOf(await snap(page), 'NumberQ'), 'Lv. 2');
  await context.close();
});

test("the canvas has the screen's pixels, and a turned screen letterboxes the game with taps still landing", async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  const size = () =>
    page.evaluate(() => {
      const c = document.getElementById('game');
      return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight, dpr: devicePixelRatio };
    });
  let c = await size();
  assert.ok(c.dpr > 2);
  assert.equal(c.w, Math.round(c.cw * c.dpr));
  assert.equal(c.h, Math.round(c.ch * c.dpr));
  await page.setViewportSize({ width: 915, height: 412 });
  await page.waitForFunction(() => document.getElementById('game').width > document.getElementById('game').height);
  await settle(page);
  c = await size();
  assert.equal(c.w, Math.round(915 * c.dpr));
  await touchButton(page, 'Play');
  assert.equal(object(await snap(page), 'BgGame').cx, 0, 'the play button took the tap');
  await context.close();
});

// index.html fetches the menu's pictures before the page's scripts arrive: a
// picture missing from its list holds the first frame back, one too many is
// fetched for nothing.
test('the pictures fetched ahead are those of the first frame', async () => {
  const context = await phone(env.browser, { serviceWorkers: 'block' });
  const page = await open(context, env.server.url);
  const r = await page.evaluate(() => ({
    ahead: [...window.suratiEarly.pictures.keys()].sort(),
    first: window.surati.firstPictures().sort(),
  }));
  assert.deepEqual(r.ahead, r.first);
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The module asks the page for a picture's size as the game first names it,
// not for all 415 at the start: the stored level's picture is still set up and
// drawn.
test("picture sizes are asked for as they are named: the stored level's picture is drawn", async () => {
  const context = await phone(env.browser, { serviceWorkers: 'block' });
  await context.addInitScript(() => localStorage.setItem('surati.progress', '{"rev":1,"prefs":{"NumberQ":37}}'));
  const page = await open(context, env.server.url);
  const level = (names) => names.filter((r) => r.startsWith('Sprites/Teams/'));
  let asked = await page.evaluate(() => window.surati.sizesAsked());
  assert.deepEqual(level(asked.first), ['Sprites/Teams/37'], 'only the stored level picture, before the first frame');
  assert.ok(asked.first.length < 30, `${asked.first.length} sizes asked before the first frame`);
  assert.equal(new Set(asked.first).size, asked.first.length, 'each asked once');
  await touchButton(page, 'Play');
  const s = await snap(page);
  assert.equal(object(s, 'Nkary').image.picture, 'Sprites/Teams/37');
  assert.equal(textOf(s, 'NumberQ'), 'Lv. 38');
  const held = await page.evaluate(() => window.surati.picturesHeld());
  assert.ok(held.includes('Sprites/Teams/37') && held.includes('Sprites/Teams/38'), held.join(', '));
  asked = await page.evaluate(() => window.surati.sizesAsked());
  assert.equal(
    new Set([...asked.first, ...asked.later]).size,
    asked.first.length + asked.later.length,
    'none asked twice',
  );
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a reload with the network cut plays on', async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  await controlled(page);
  // Level 1's picture is used once online, so the offline copy has it.
  await touchButton(page, 'Play');
  await touchButton(page, 'BackToMenu');
  await context.setOffline(true);
  await page.reload();
  await page.evaluate(() => window.surati.ready);
  await page.waitForFunction(() => window.surati.framesDrawn() > 0);
  await settle(page);
  await solveLevel(page);
  const s = await snap(page);
  assert.equal(textOf(s, 'NumberQ'), 'Lv. 2');
  assert.equal(s.ads.network, false);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a new release keeps the level pictures it did not change, offline too, and the progress stays', async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  await controlled(page);
  await solveLevel(page); // level 2 on screen: pictures 0, 1 and 2 (ahead) cached
  const scope = await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).scope);
  const pictures = ['pictures/Sprites/Teams/0.webp', 'pictures/Sprites/Teams/1.webp', 'pictures/Sprites/Teams/2.webp'];
  const cached = (name) =>
    page.evaluate(
      async (n) => (await (await caches.open(n)).keys()).map((r) => new URL(r.url).pathname.slice(1)),
      name,
    );
  const [old] = await page.evaluate(() => caches.keys());
  for (const p of pictures) assert.ok((await cached(old)).includes(p), p);
  // The next release: the same worker under another version, for this test only.
  // The level pictures are off the server meanwhile, so only what the worker
  // carried over can be in its cache.
  const file = path.join(webDir, 'sw.js');
  const sw = fs.readFileSync(file, 'utf8');
  const version = /const VERSION = '([0-9a-f]+)'/.exec(sw)[1];
  const levels = path.join(webDir, 'pictures/Sprites/Teams');
  try {
    fs.renameSync(levels, `${levels}.away`);
    fs.writeFileSync(file, sw.replace(version, 'f'.repeat(16)));
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      const worker = registration.installing ?? registration.waiting;
      if (worker && worker.state !== 'activated')
        await new Promise((r) => worker.addEventListener('statechange', () => worker.state === 'activated' && r()));
    });
    await page.waitForTimeout(300); // the page's own fetches through the new worker, which fail
  } finally {
    fs.writeFileSync(file, sw);
    fs.renameSync(`${levels}.away`, levels);
  }
  const name = `surati-${'f'.repeat(16)} ${scope}`;
  assert.deepEqual(await page.evaluate(() => caches.keys()), [name]);
  const kept = await cached(name);
  for (const p of pictures) assert.ok(kept.includes(p), `${p} is in the new release's cache`);
  await context.setOffline(true);
  await page.reload();
  await page.evaluate(() => window.surati.ready);
  await settle(page);
  await touchButton(page, 'Play');
  const s = await snap(page);
  assert.equal(s.prefs.NumberQ, 1);
  assert.equal(s.prefs.Almaz, 102);
  assert.deepEqual(await page.evaluate(() => window.surati.missingPictures()), [], 'level 2 is drawn offline');
  await context.close();
});

// The game's back key closes whatever panel is open and slides to the menu;
// on the menu it does nothing, and the page is never left.
test('the back gesture closes an open panel and goes to the menu, and never leaves the page', async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  await touchButton(page, 'Play');
  await touchButton(page, 'Advice');
  let s = await snap(page);
  assert.equal(object(s, 'HushumMenu').cx, 0, 'the hints panel is open');

  await page.goBack();
  await settle(page);
  s = await snap(page);
  assert.notEqual(object(s, 'HushumMenu').cx, 0, 'the panel closed');
  assert.equal(object(s, 'BgMenu').cx, 0, 'on the menu');

  await page.goBack();
  await settle(page);
  s = await snap(page);
  assert.equal(object(s, 'BgMenu').cx, 0, 'still on the menu');
  assert.equal(new URL(page.url()).origin, new URL(env.server.url).origin, 'still on the page');
  assert.equal(await page.evaluate(() => window.surati.framesDrawn() > 0), true);

  // Escape is the back key too.
  await touchButton(page, 'Play');
  assert.equal(object(await snap(page), 'BgGame').cx, 0);
  await page.keyboard.press('Escape');
  await settle(page);
  assert.equal(object(await snap(page), 'BgMenu').cx, 0);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a module that cannot start shows one notice, not a black canvas', async () => {
  const context = await phone(env.browser);
  await context.route('**/surati.wasm', (route) =>
    route.fulfill({ contentType: 'application/wasm', body: 'not a module' }),
  );
  const page = await context.newPage();
  await page.goto(`${env.server.url}?sw=off`);
  await page.locator('.notice').waitFor();
  assert.equal(await page.locator('.notice').count(), 1);
  assert.match(await page.locator('.notice').innerText(), /ვერ ჩაირთო/);
  await context.close();
});

// A start that throws half way (the module's page object already made) is
// not run a second time over the first: the page says it cannot start.
test('a start that throws is called once and shows the one notice for a module that cannot start', async () => {
  const context = await phone(env.browser);
  await context.addInitScript(() => {
    window.starts = 0;
    let real;
    Object.defineProperty(window, 'createSurati', {
      configurable: true,
      get: () => real,
      set(create) {
        real = (options) =>
          create(options).then((module) => {
            const start = module._surati_start;
            const failing = (config) => {
              window.starts += 1;
              start(config);
              if (window.starts === 1) throw new WebAssembly.RuntimeError('unreachable');
              return 0;
            };
            // The glue puts the bare export in place of its own wrapper at the first call.
            Object.defineProperty(module, '_surati_start', { get: () => failing, set() {} });
            return module;
          });
      },
    });
  });
  const page = await context.newPage();
  await page.goto(`${env.server.url}?sw=off`);
  await page.waitForFunction(() => window.starts > 0);
  // The notice comes once the start has failed: a second start would have run by then.
  await page.locator('.notice').waitFor();
  assert.equal(await page.evaluate(() => window.starts), 1);
  assert.equal(await page.locator('.notice').count(), 1);
  assert.match(await page.locator('.notice').innerText(), /ვერ ჩაირთო/);
  assert.equal(await page.evaluate(() => window.surati.framesDrawn()), 0);
  await context.close();
});

test('blocked storage gives one notice, and play goes on; with IndexedDB alone nothing is lost', async () => {
  const block = (all) => {
    Object.defineProperty(window, 'localStorage', {
      get() {
        throw new DOMException('blocked', 'SecurityError');
      },
    });
    if (all)
      IDBFactory.prototype.open = () => {
        throw new DOMException('blocked', 'SecurityError');
      };
  };
  for (const [all, notices] of [
    [true, 1],
    [false, 0],
  ]) {
    const context = await phone(env.browser);
    await context.addInitScript(block, all);
    const page = await open(context, env.server.url);
    await solveLevel(page);
    const s = await snap(page);
    assert.equal(textOf(s, 'NumberQ'), 'Lv. 2');
    assert.equal(await page.locator('.notice').count(), notices);
    if (notices) assert.match(await page.locator('.notice').innerText(), /პროგრესი/);
    await page.reload();
    await page.evaluate(() => window.surati.ready);
    assert.equal((await snap(page)).prefs.NumberQ, notices ? undefined : 1);
    assert.deepEqual(page.errors, []);
    await context.close();
  }
});

// The window's notice, as its source has it: the text, and the plate and ink colours.
function windowNotice() {
  const read = (file) => fs.readFileSync(path.join(root, file), 'utf8');
  const theme = read('src/app/Theme.h');
  const bytes = (name) => theme.match(new RegExp(`${name} = Color::bytes\\((\\d+), (\\d+), (\\d+)\\)`)).slice(1);
  const alpha = theme.match(/kNoticeAlpha = ([\d.]+)f/)[1];
  return {
    text: read('src/app/front/Notice.h').match(/kProgressNotKept =\s*"([^"]+)"/)[1],
    plate: `rgba(${bytes('kNotice').join(', ')}, ${alpha})`,
    ink: `rgb(${bytes('kText').join(', ')})`,
  };
}

test("the page's notice that progress is not kept is the window's, in its text and its colours", async () => {
  const context = await phone(env.browser);
  await context.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', {
      get() {
        throw new DOMException('blocked', 'SecurityError');
      },
    });
    IDBFactory.prototype.open = () => {
      throw new DOMException('blocked', 'SecurityError');
    };
  });
  const page = await open(context, env.server.url);
  const shown = await page.locator('.notice').evaluate((el) => {
    const style = getComputedStyle(el);
    return { text: el.innerText, plate: style.backgroundColor, ink: style.color };
  });
  assert.deepEqual(shown, windowNotice());
  await context.close();
});

// Quota: the write after a refused one is tried again at the next step, with one notice.
test('a refused write gives one notice, and once storage takes writes again the next step stores everything', async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  await solveLevel(page); // level 2 stored
  await page.evaluate(() => window.surati.stored?.());
  // Refused twice: at once (a full disk), and by the transaction later.
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    const setItem = Storage.prototype.setItem;
    window.restorePut = () => {
      IDBObjectStore.prototype.put = put;
      Storage.prototype.setItem = setItem;
    };
    let n = 0;
    IDBObjectStore.prototype.put = function (...args) {
      if (n++ % 2 === 0) throw new DOMException('full', 'QuotaExceededError');
      const r = put.apply(this, args);
      this.transaction.abort();
      return r;
    };
    Storage.prototype.setItem = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
  });
  await solveLevel(page, { fromMenu: false }); // level 3, refused
  assert.equal(textOf(await snap(page), 'NumberQ'), 'Lv. 3');
  assert.equal(await page.locator('.notice').count(), 1);
  await touchObject(page, 'Kletka3'); // refused again: still one notice
  assert.equal(await page.locator('.notice').count(), 1);
  await page.evaluate(() => window.restorePut());
  await touchObject(page, 'Kletka4'); // room again: everything lands
  await page.evaluate(() => window.surati.stored?.());
  await page.reload();
  await page.evaluate(() => window.surati.ready);
  const s = await snap(page);
  assert.equal(s.prefs.NumberQ, 2);
  assert.equal(s.prefs.Almaz, 104);
  assert.equal(s.prefs.Kletka3, 0);
  assert.equal(s.prefs.Kletka4, 0);
  await context.close();
});

test('a second tab plays from memory and never rolls the first one back', async () => {
  const context = await phone(env.browser);
  const first = await open(context, env.server.url);
  const second = await open(context, env.server.url);
  assert.equal(await first.locator('.notice').count(), 0);
  assert.equal(await second.locator('.notice').count(), 1);
  // Only the tab in front draws, as on a phone.
  await first.bringToFront();
  await solveLevel(first);
  await second.bringToFront();
  await solveLevel(second); // level 2, in memory only
  await solveLevel(second, { fromMenu: false }); // level 3, in memory only
  await first.bringToFront();
  await solveLevel(first, { fromMenu: false }); // level 3, stored
  await second.close();
  await first.reload();
  await first.evaluate(() => window.surati.ready);
  await settle(first);
  const s = await snap(first);
  assert.equal(s.prefs.NumberQ, 2, 'the first tab kept level 3');
  assert.equal(s.prefs.Almaz, 104);
  await context.close();
});

test('damaged and impossible stored values meet the same guards as on the desktop', async () => {
  const cases = [
    { name: 'not JSON', raw: '{"rev":1,"prefs":', level: 'Lv. 1', almaz: 100 },
    // A damaged level index is set aside and never makes the player new: the balance stays.
    {
      name: 'a level beyond int',
      raw: '{"rev":1,"prefs":{"NumberQ":1099511627776,"Almaz":30}}',
      level: 'Lv. 1',
      almaz: 30,
    },
    {
      name: 'a level as a whole real',
      raw: '{"rev":1,"prefs":{"NumberQ":4.0,"Almaz":108}}',
      level: 'Lv. 5',
      almaz: 108,
    },
    { name: 'a negative balance', raw: '{"rev":1,"prefs":{"NumberQ":5,"Almaz":-5}}', level: 'Lv. 6', almaz: 0 },
    { name: 'a level past the last', raw: '{"rev":1,"prefs":{"NumberQ":415,"Almaz":7}}', level: 'Lv. 415', almaz: 7 },
    {
      name: 'a level as text, a fraction',
      raw: '{"rev":1,"prefs":{"NumberQ":"12","Almaz":2.5}}',
      level: 'Lv. 1',
      almaz: 0,
    },
    // Documents the module cannot take: kept aside with one notice, and afresh.
    {
      name: 'an unpaired surrogate',
      raw: '{"rev":1,"prefs":{"NumberQ":3,"Almaz":9,"Note":"\\ud800"}}',
      level: 'Lv. 1',
      almaz: 100,
      damaged: true,
    },
    {
      name: 'a list 5,000 deep',
      raw: `{"rev":1,"prefs":{"NumberQ":4,"Almaz":50,"Deep":${'['.repeat(5000)}${']'.repeat(5000)}}}`,
      level: 'Lv. 1',
      almaz: 100,
      damaged: true,
    },
    // Long, not damaged: it reaches the module through its heap, not its stack.
    {
      name: 'a document of 4 MB',
      raw: `{"rev":1,"prefs":{"NumberQ":4,"Almaz":50,"Note":"${'ა'.repeat(1_400_000)}"}}`,
      level: 'Lv. 5',
      almaz: 50,
    },
  ];
  cases[0].damaged = true;
  for (const c of cases) {
    const context = await phone(env.browser);
    await context.addInitScript((raw) => {
      if (!sessionStorage.getItem('seeded')) {
        localStorage.setItem('surati.progress', raw);
        sessionStorage.setItem('seeded', '1');
      }
    }, c.raw);
    const page = await open(context, env.server.url);
    await touchButton(page, 'Play');
    const s = await snap(page);
    assert.equal(textOf(s, 'NumberQ'), c.level, c.name);
    assert.equal(s.prefs.Almaz ?? 0, c.almaz, c.name);
    assert.equal(await page.locator('.notice').count(), c.damaged ? 1 : 0, c.name);
    if (c.damaged) {
      assert.ok(await page.evaluate((raw) => localStorage.getItem('surati.progress.damaged') === raw, c.raw), c.name);
      // Met once: the next start plays on from the fresh progress.
      await touchObject(page, 'Kletka2');
      await page.reload();
      await page.evaluate(() => window.surati.ready);
      assert.equal(await page.locator('.notice').count(), 0, c.name);
      assert.equal((await snap(page)).prefs.Kletka2, 0, c.name);
    }
    assert.deepEqual(page.errors, [], c.name);
    await context.close();
  }
});

test('one level picture is kept with the next one fetched ahead, and none after the last', async () => {
  const held = async (page) =>
    (await page.evaluate(() => window.surati.picturesHeld())).filter((r) => r.startsWith('Sprites/Teams/')).sort();
  for (const [level, next] of [
    [0, 'Sprites/Teams/1'],
    [414, null],
  ]) {
    const context = await phone(env.browser);
    await context.addInitScript(
      (raw) => localStorage.setItem('surati.progress', raw),
      `{"rev":1,"prefs":{"NumberQ":${level}}}`,
    );
    const page = await open(context, env.server.url);
    await touchButton(page, 'Play');
    assert.deepEqual(await held(page), [`Sprites/Teams/${level}`, ...(next ? [next] : [])].sort(), `level ${level}`);
    if (level === 0) {
      // The next level's picture replaces the one played, as in the window.
      await solveLevel(page, { fromMenu: false });
      await settle(page);
      assert.deepEqual(await held(page), ['Sprites/Teams/1', 'Sprites/Teams/2']);
    }
    assert.deepEqual(page.errors, []);
    await context.close();
  }
});

test('the simulated adverts work as in the window: a watched video pays its reward', async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  await touchButton(page, 'Play');
  await touchButton(page, 'AddAlmaz');
  await page.waitForFunction(() => JSON.parse(window.surati.run('dump -')).ads.first.loaded, null, { timeout: 10000 });
  const o = (await snap(page)).objects.find((x) => x.button?.operation === 'AlmazMenuAds' && x.visible);
  const box = await page.evaluate(() => document.getElementById('game').getBoundingClientRect().toJSON());
  const k = Math.min(box.width / 1080, box.height / 1920);
  await page.touchscreen.tap(
    box.x + (box.width - 1080 * k) / 2 + (o.cx + 540) * k,
    box.y + (box.height - 1920 * k) / 2 + (960 - o.cy) * k,
  );
  await page.waitForFunction(() => JSON.parse(window.surati.run('dump -')).ads.showing !== null, null, {
    timeout: 30000,
  });
  assert.equal((await snap(page)).ads.showing, 'second', 'the card covers the screen');
  await settle(page); // the card counts down and ends as watched
  const s = await snap(page);
  assert.equal(s.ads.showing, null);
  assert.equal(s.prefs.Almaz, 120);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a letter on its way redraws only around it, and the canvas is what a whole redraw gives', async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  await touchButton(page, 'Play');
  const s = await snap(page);
  const wrong = [...Array(14).keys()].find((t) => !s.game.tar.includes(t));
  await touchObject(page, `SymbolObj${s.game.tar[0]}`);
  const area = await page.evaluate(() => window.surati.drawnArea());
  const size = await page.evaluate(() => [
    document.getElementById('game').width,
    document.getElementById('game').height,
  ]);
  assert.ok(Array.isArray(area) && area[2] * area[3] < (size[0] * size[1]) / 4, `drew ${area}`);
  await touchObject(page, `SymbolObj${wrong}`);
  await touchObject(page, 'Kletka7');
  const pixels = () => page.evaluate(() => document.getElementById('game').toDataURL());
  const partly = await pixels();
  await page.evaluate(() => window.surati.drawWhole());
  await settle(page);
  assert.equal(await page.evaluate(() => window.surati.drawnArea()), 'all');
  assert.ok((await pixels()) === partly, 'the canvas drawn in parts differs from the same frame drawn whole');
  await context.close();
});

test('sounds start with the first touch, the audio rests between sounds, and sound off stays silent', async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  await touchButton(page, 'Play');
  assert.deepEqual(await page.evaluate(() => window.surati.played()), ['Click']);
  assert.equal(await page.evaluate(() => window.surati.audioState()), 'running');
  // Quiet: suspended, so the browser's audio service rests; the next sound wakes it.
  await page.waitForFunction(() => window.surati.audioState() === 'suspended', null, { timeout: 10000 });
  await touchObject(page, 'Kletka3');
  assert.deepEqual(await page.evaluate(() => window.surati.played()), ['Click', 'Bacelvandak']);
  assert.equal(await page.evaluate(() => window.surati.audioState()), 'running');
  await touchButton(page, 'BackToMenu');
  await touchButton(page, 'Mute'); // sound off
  const before = (await page.evaluate(() => window.surati.played())).length;
  await touchButton(page, 'Play');
  await touchObject(page, 'Kletka4');
  assert.equal((await page.evaluate(() => window.surati.played())).length, before);
  await context.close();
});

test('the rate button opens the store page in a new tab; the exit button closes the game', async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  // Nothing is fetched from outside: the new tab's address is what counts.
  await context.route(/^https:/, (route) => route.fulfill({ status: 200, body: '' }));
  const [tab] = await Promise.all([context.waitForEvent('page'), touchButton(page, 'Rating')]);
  assert.match(tab.url(), /^https:\/\/[^/]+\/store\/apps\/details\?id=/);
  await tab.close();
  await touchButton(page, 'ExitButton');
  await page.waitForSelector('#closed');
  await context.close();
});

test("the system's reduced-motion setting draws a letter's flight as a fade, as it changes", async () => {
  const page = await open(await phone(env.browser), `${env.server.url}?runner&seed=5`);
  const run = async (script) =>
    (await page.evaluate((s) => window.surati.run(s), script))
      .split('\n')
      .filter(Boolean)
      .map((l) => JSON.parse(l))
      .pop();
  const start = await run('frames 1\nclick Play\nwait 1\ndump -\n');
  const [first, second] = start.game.tar;
  const flight = (s) => ({
    flyer: s.objects.find((o) => o.name === 'FlyingLetter' && o.visible)?.drawnAlpha,
    landing: s.objects.find((o) => o.path.endsWith('CurrSymbols/CurrSymbolsObj0/Text'))?.drawnAlpha,
  });
  const moving = flight(await run(`tap SymbolObj${first}\nframes 3\ndump -\n`));
  assert.ok(moving.flyer > 0, 'the letter flies on its tile');
  assert.equal(moving.landing, 0);
  await run('wait 1\ntap CurrSymbolsObj0\nwait 1\n');
  // The page hears of the change as an event of its own; lists made earlier hear it first.
  const heard = page.evaluate(
    () =>
      new Promise((done) =>
        window.matchMedia('(prefers-reduced-motion: reduce)').addEventListener('change', done, { once: true }),
      ),
  );
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await heard;
  const fading = flight(await run(`tap SymbolObj${second}\nframes 3\ndump -\n`));
  assert.equal(fading.flyer, 0, 'nothing flies');
  assert.ok(fading.landing > 0 && fading.landing < 1, 'the letter fades in where it lands');
});

// IndexedDB is the record, localStorage the older releases' store: at start
// the copy with the higher revision wins, and a damaged one is kept aside.
test('at start the stored copy with the higher revision wins; a damaged one is kept aside', async () => {
  const record = (rev, level) => `{"rev":${rev},"prefs":{"NumberQ":${level},"Almaz":${40 + level}}}`;
  const cases = [
    { idb: record(5, 3), local: record(4, 2), level: 3 },
    { idb: record(4, 3), local: record(5, 2), level: 2 },
    { idb: '{"rev":9,"prefs":[', local: record(5, 2), level: 2, aside: true },
    // Read, but refused by the module: a new game, and the older copy stays behind it.
    { idb: '{"rev":9,"prefs":{"NumberQ":3,"Note":"\\ud800"}}', local: record(5, 2), almaz: 100, aside: true },
  ];
  for (const c of cases) {
    const context = await phone(env.browser);
    const page = await open(context, `${env.server.url}?sw=off`);
    await page.evaluate(async ({ idb, local }) => {
      localStorage.setItem('surati.progress', local);
      const db = await new Promise((r) => (indexedDB.open('surati', 1).onsuccess = (e) => r(e.target.result)));
      const t = db.transaction('progress', 'readwrite');
      t.objectStore('progress').put(idb, 'surati.progress');
      await new Promise((r) => (t.oncomplete = r));
    }, c);
    await page.reload();
    await page.evaluate(() => window.surati.ready);
    const s = await snap(page);
    assert.equal(s.prefs.NumberQ, c.level, JSON.stringify(c));
    assert.equal(s.prefs.Almaz, c.almaz ?? 40 + c.level);
    const aside = await page.evaluate(async () => {
      const db = await new Promise((r) => (indexedDB.open('surati', 1).onsuccess = (e) => r(e.target.result)));
      const table = db.transaction('progress').objectStore('progress');
      return new Promise((r) => (table.get('surati.progress.damaged').onsuccess = (e) => r(e.target.result ?? null)));
    });
    assert.equal(aside, c.aside ? c.idb : null);
    assert.equal(await page.locator('.notice').count(), c.aside ? 1 : 0);
    await page.evaluate(() => window.surati.stored());
    await page.reload();
    await page.evaluate(() => window.surati.ready);
    assert.equal((await snap(page)).prefs.NumberQ, c.level, 'the same again');
    assert.equal(await page.locator('.notice').count(), 0);
    await context.close();
  }
});

// Without Web Locks (plain http to another machine) the revision tells
// another tab's writes; it never runs out of exact numbers.
test('without Web Locks a lone tab at revision 2^53 - 1 goes on storing, and a second tab stops with one notice', async () => {
  const context = await phone(env.browser);
  await context.addInitScript(() => {
    Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined });
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('surati.progress', `{"rev":${Number.MAX_SAFE_INTEGER},"prefs":{"NumberQ":2,"Almaz":40}}`);
      sessionStorage.setItem('seeded', '1');
    }
  });
  const page = await open(context, env.server.url);
  await touchButton(page, 'Play');
  await touchObject(page, 'Kletka1');
  await touchObject(page, 'Kletka2');
  assert.equal(await page.locator('.notice').count(), 0);
  await page.reload();
  await page.evaluate(() => window.surati.ready);
  let s = await snap(page);
  assert.equal(s.prefs.Kletka1, 0);
  assert.equal(s.prefs.Kletka2, 0);
  assert.equal(s.prefs.NumberQ, 2);

  const second = await open(context, env.server.url);
  await page.bringToFront();
  await touchButton(page, 'Play');
  await touchObject(page, 'Kletka3'); // the first tab writes
  await second.bringToFront();
  await touchButton(second, 'Play');
  await touchObject(second, 'Kletka9'); // the second finds another tab's record
  await second.locator('.notice').waitFor({ timeout: 30000 });
  assert.equal(await second.locator('.notice').count(), 1);
  assert.match(await second.locator('.notice').innerText(), /ჩანართ/);
  await second.close();
  await page.reload();
  await page.evaluate(() => window.surati.ready);
  s = await snap(page);
  assert.equal(s.prefs.Kletka3, 0);
  assert.equal(s.prefs.Kletka9, undefined);
  await context.close();
});

test('the page asks the browser to keep its storage', async () => {
  const context = await phone(env.browser);
  await context.addInitScript(() => {
    window.asked = 0;
    navigator.storage.persisted = () => Promise.resolve(false);
    navigator.storage.persist = () => Promise.resolve(++window.asked > 0);
  });
  const page = await open(context, env.server.url);
  await page.waitForFunction(() => window.asked === 1);
  await context.close();
});

test('a keyboard alone starts the game, opens a cell and solves level 1; the live region says each step', async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  const said = () => page.evaluate(() => window.surati.said());
  assert.equal(await said(), 'მთავარი მენიუ');
  assert.equal(await page.getAttribute('#said', 'aria-live'), 'polite');
  await page.keyboard.press('Enter');
  await settle(page);
  // The first level's words on how to play, told until the first touch.
  assert.equal(await said(), 'Lv. 1. გახსენი უჯრა და ნახე სურათი. დონეზე 5 გახსნაა. შეეხე ასოებს და ააწყვე სიტყვა');
  // Back, +, then the first cover cell; Space opens it.
  for (let i = 0; i < 3; i++) await page.keyboard.press('Tab');
  await settle(page);
  assert.equal(await said(), 'Lv. 1. უჯრა 1');
  await page.keyboard.press('Space');
  await settle(page);
  assert.equal((await snap(page)).game.clickVandak, 4);
  for (const key of 'iroweulb') await page.keyboard.press(key);
  await settle(page);
  // The focus went on from the opened cell to the next one.
  assert.equal(await said(), 'Lv. 1. არასწორია. უჯრა 2');
  for (let i = 0; i < 8; i++) await page.keyboard.press('Backspace');
  for (const key of 'broweuli') await page.keyboard.press(key);
  await settle(page);
  assert.equal(await said(), 'Lv. 1. სწორია!');
  await page.keyboard.press('Enter');
  await settle(page);
  assert.equal((await snap(page)).prefs.NumberQ, 1);
  assert.match(await said(), /^Lv\. 2/);
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The table the window's session plays too (tests/KeyboardTest.cpp): on
// each screen, each key as a keyboard sends it, and what the live region says
// once nothing moves. "*" at the end stands for anything.
test('every screen answers its keys, and the live region says each control with its state', async () => {
  const table = JSON.parse(fs.readFileSync(path.join(root, 'tests/keys.json'), 'utf8'));
  for (const screen of table) {
    const context = await phone(env.browser);
    // The window's table runs on seed 5: the same deal of letters, so a
    // letter given back returns to the same tile, as the table expects.
    const page = await open(context, `${env.server.url}?seed=5`);
    for (const [n, step] of screen.steps.entries()) {
      const keys = step.type ? [...step.type] : Array(step.times ?? 1).fill(step.key);
      for (const key of keys) {
        await page.keyboard.press(key);
        await settle(page);
      }
      const said = await page.textContent('#said');
      const want = step.said;
      const ok = want.endsWith('*') ? said.startsWith(want.slice(0, -1)) : said === want;
      assert.ok(ok, `${screen.screen}, step ${n + 1} (${JSON.stringify(step)}): said ${JSON.stringify(said)}`);
    }
    assert.deepEqual(page.errors, []);
    await context.close();
  }
});

test("Tab past the game's last control leaves the focus to the page's licences link", async () => {
  const context = await phone(env.browser);
  const page = await open(context, env.server.url);
  // The menu: the progress and sound buttons and four buttons, then the link.
  for (let i = 0; i < 7; i++) await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('href')), 'licenses.txt');
  const text = await (await page.request.get(new URL('licenses.txt', env.server.url).href)).text();
  assert.match(text, /^Format: https:\/\/www\.debian\.org\/doc\/packaging-manuals\/copyright-format\/1\.0\//);
  assert.match(text, /License: OFL-1\.1/);
  await context.close();
});
