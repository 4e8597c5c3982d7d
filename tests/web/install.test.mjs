// What installing and hosting the page rests on: the manifest, the icons,
// and two copies of the game under two paths of one host, each keeping its
// own offline copy.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { controlled, open, phone, serve, touchButton, useBrowser, webDir } from './lib.mjs';

const env = useBrowser();

test('the manifest has an id and a screenshot, and the maskable icon fills its square with the drawing inside the safe circle', async () => {
  const manifest = await (await fetch(new URL('manifest.webmanifest', env.server.url))).json();
  assert.equal(typeof manifest.id, 'string');
  assert.ok(manifest.screenshots.length >= 1);
  for (const shot of manifest.screenshots) {
    const r = await fetch(new URL(shot.src, env.server.url));
    assert.equal(r.status, 200, shot.src);
    assert.match(shot.sizes, /^\d+x\d+$/);
  }
  const maskable = manifest.icons.find((i) => i.purpose.split(' ').includes('maskable'));
  const plain = manifest.icons.filter((i) => i.purpose.split(' ').includes('any')).map((i) => i.src);
  assert.ok(!plain.includes(maskable.src), 'the maskable icon is its own drawing');

  const context = await phone(env.browser, { serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.goto(new URL('manifest.webmanifest', env.server.url).href);
  const r = await page.evaluate(async (src) => {
    const bitmap = await createImageBitmap(await (await fetch(src)).blob());
    const n = bitmap.width;
    const c = new OffscreenCanvas(n, n);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const px = g.getImageData(0, 0, n, n).data;
    let transparent = 0;
    let outsideDrawing = 0;
    for (let y = 0; y < n; y++)
      for (let x = 0; x < n; x++) {
        const i = (y * n + x) * 4;
        if (px[i + 3] < 255) transparent++;
        // Outside 40 % of the size from the centre only the sky shows, which
        // changes from top to bottom only: the row's first pixel.
        const d = Math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2);
        const j = y * n * 4;
        if (d > 0.4 * n && [0, 1, 2].some((k) => Math.abs(px[i + k] - px[j + k]) > 6)) outsideDrawing++;
      }
    return { n, transparent, outsideDrawing };
  }, new URL(maskable.src, env.server.url).href);
  assert.equal(r.transparent, 0, 'no transparent pixel');
  assert.equal(r.outsideDrawing, 0, 'nothing but the sky outside the safe circle');
  await context.close();
});

test('two copies under two paths of one host keep their own offline copies', async () => {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'surati-scopes-'));
  try {
    // /games/surati/ is the build; /games/surati-beta/ the same files with another release's worker.
    const stable = path.join(top, 'games/surati');
    const beta = path.join(top, 'games/surati-beta');
    // Copies: the server serves no link that leads out of its folder.
    fs.mkdirSync(path.dirname(stable), { recursive: true });
    fs.cpSync(webDir, stable, { recursive: true });
    fs.cpSync(webDir, beta, { recursive: true, filter: (f) => !/sw\.js(\.br|\.gz)?$/.test(f) });
    const sw = fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8');
    fs.writeFileSync(
      path.join(beta, 'sw.js'),
      sw.replace(/const VERSION = '([0-9a-f]+)'/, `const VERSION = '${'e'.repeat(16)}'`),
    );
    fs.writeFileSync(path.join(top, 'index.html'), '<!doctype html><title>games</title>');
    const server = await serve(top);
    try {
      const context = await phone(env.browser);
      const first = await open(context, `${server.url}games/surati/`);
      await controlled(first);
      await touchButton(first, 'Play');
      const second = await open(context, `${server.url}games/surati-beta/`);
      await controlled(second);
      assert.equal((await first.evaluate(() => caches.keys())).length, 2);
      await second.close();
      await context.setOffline(true);
      await first.reload();
      await first.evaluate(() => window.surati.ready);
      await first.waitForFunction(() => window.surati.framesDrawn() > 0);
      assert.deepEqual(first.errors, []);
      await context.close();
    } finally {
      server.close();
    }
  } finally {
    fs.rmSync(top, { recursive: true, force: true });
  }
});
