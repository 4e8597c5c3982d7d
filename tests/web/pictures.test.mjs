// Level pictures over a network that comes and goes: fetched again when the
// network is back and when a frame needs them, one line while missing; and
// in Firefox, kept for offline play from the first visit on.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { controlled, killable, open, phone, touchButton, touchObject, useBrowser } from './lib.mjs';

const env = useBrowser();

const missing = (page) => page.evaluate(() => window.surati.missingPictures());
const line = (page) => page.locator('#missing').count();

test('a level picture that failed is fetched again when the network is back, with one line while it is missing', async () => {
  const context = await phone(env.browser, { serviceWorkers: 'block' });
  const cut = (route) => route.abort('internetdisconnected');
  await context.route('**/pictures/Sprites/Teams/**', cut);
  const page = await open(context, env.server.url);
  await touchButton(page, 'Play');
  assert.ok((await missing(page)).includes('Sprites/Teams/0'));
  assert.equal(await line(page), 1, 'one line says the picture needs the network');
  assert.match(await page.locator('#missing').innerText(), /ინტერნეტი/);

  // The network is back: the picture comes without a reload or a tap.
  await context.unroute('**/pictures/Sprites/Teams/**', cut);
  await context.setOffline(true);
  await context.setOffline(false);
  await page.waitForFunction(() => !window.surati.missingPictures().includes('Sprites/Teams/0'));
  assert.equal(await line(page), 0);

  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a picture missing while the network is silent is fetched again by a later frame', async () => {
  const context = await phone(env.browser, { serviceWorkers: 'block' });
  const cut = (route) => route.abort('internetdisconnected');
  await context.route('**/pictures/Sprites/Teams/0.webp', cut);
  const page = await open(context, env.server.url);
  await touchButton(page, 'Play');
  assert.ok((await missing(page)).includes('Sprites/Teams/0'));
  await context.unroute('**/pictures/Sprites/Teams/0.webp', cut);
  await page.waitForTimeout(3200); // no retry more often than every 3 s
  await touchObject(page, 'Kletka6'); // a frame that shows it
  await page.waitForFunction(() => window.surati.missingPictures().length === 0);
  assert.equal(await line(page), 0);
  await context.close();
});

test('firefox: the first visit keeps the level pictures it shows for offline play', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'surati-firefox-'));
  let b;
  try {
    b = await killable('firefox', profile, `${env.server.url}?runner&seed=2`);
    await controlled(b.page);
    await b.page.evaluate(() => window.surati.run('frames 1\nclick Play\nwait 1.5\n'));
    const want = ['pictures/Sprites/Teams/0.webp', 'pictures/Sprites/Teams/1.webp'];
    const cached = async () =>
      b.page.evaluate(async () => {
        const names = await caches.keys();
        const urls = [];
        for (const n of names)
          for (const r of await (await caches.open(n)).keys()) urls.push(new URL(r.url).pathname.slice(1));
        return urls;
      });
    let urls = [];
    for (let i = 0; i < 50 && !want.every((w) => urls.includes(w)); i++) {
      await new Promise((r) => setTimeout(r, 100));
      urls = await cached();
    }
    for (const w of want) assert.ok(urls.includes(w), `${w} is cached`);
    assert.deepEqual(b.errors, []);
  } finally {
    await b?.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

// The copies at drawn sizes, driven frame by frame in the page's own module:
// a pop's passing sizes leave nothing behind, a size held for two frames is
// kept, and what no frame has drawn for a while is let go, so a long session
// holds no more than its last screens drew.
test('the scaled copies keep only the sizes frames go on drawing, and let go of the rest', async () => {
  const context = await phone(env.browser, { serviceWorkers: 'block' });
  const page = await open(context, env.server.url);
  const held = await page.evaluate(async () => {
    const { atSize, heldPixels } = await import('./page/pictures.js');
    const { measured } = await import('./page/measure.js');
    const image = await createImageBitmap(new ImageData(64, 64));
    const drawn = measured.framesDrawn;
    const at = (frame, key, w, h) => {
      measured.framesDrawn = drawn + frame;
      return atSize(key, image, w, h);
    };
    const out = { start: heldPixels() };
    // A pop: a new size each frame.
    for (let f = 1; f <= 40; f++) at(f, 'test/pop', 20 + f, 20 + f);
    out.pop = heldPixels();
    // A size drawn in two frames: the second draws the copy.
    const first = at(41, 'test/still', 100, 50);
    const second = at(42, 'test/still', 100, 50);
    out.still = heldPixels();
    out.copied = first === image && second !== image && second.width === 100;
    // Some 20 s of motion elsewhere: the still size is let go.
    for (let f = 43; f <= 1400; f += 30) at(f, 'test/other', 30, 30);
    out.later = heldPixels();
    out.released = second.width === 0;
    measured.framesDrawn = drawn;
    return out;
  });
  assert.equal(held.pop, held.start, "a pop's passing sizes are not kept");
  assert.ok(held.copied, 'the first frame at a size draws the picture scaled, the second a copy');
  assert.equal(held.still, held.start + 100 * 50);
  assert.ok(held.released, 'a copy no frame draws gives its pixels back');
  assert.ok(held.later <= held.start + 30 * 30, `${held.later} pixels held after, ${held.start} before`);
  assert.deepEqual(page.errors, []);
  await context.close();
});
