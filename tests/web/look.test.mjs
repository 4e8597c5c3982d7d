// The page draws what the window draws: the menu, a level and a panel, each
// compared with the native runner's screenshot of the same moment.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { open, phone, root, runNative, settle, useBrowser } from './lib.mjs';

const env = useBrowser();

const shots = path.join(root, 'build/web-test');

function nativeShot(script, seed) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'surati-look-'));
  const file = path.join(dir, 'shot.png');
  const r = runNative(`${script}screenshot ${file}\n`, seed);
  assert.equal(r.status, 0, r.err);
  const png = fs.readFileSync(file);
  fs.rmSync(dir, { recursive: true, force: true });
  return png;
}

// Both pictures at 108 x 192 (the canvas region of the page's drawable):
// the mean difference per channel, and how far the page's picture is from flat.
async function compare(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const W = 108,
      H = 192;
    const pixels = (draw) => {
      const c = document.createElement('canvas');
      c.width = W;
      c.height = H;
      const g = c.getContext('2d');
      g.imageSmoothingQuality = 'high';
      draw(g);
      return g.getImageData(0, 0, W, H).data;
    };
    const game = document.getElementById('game');
    const s = Math.min(game.width / 1080, game.height / 1920);
    const vw = 1080 * s,
      vh = 1920 * s,
      vx = (game.width - vw) / 2,
      vy = (game.height - vh) / 2;
    const a = pixels((g) => g.drawImage(img, 0, 0, W, H));
    const b = pixels((g) => g.drawImage(game, vx, vy, vw, vh, 0, 0, W, H));
    let diff = 0,
      mean = [0, 0, 0],
      spread = 0;
    for (let i = 0; i < a.length; i += 4)
      for (let k = 0; k < 3; k++) {
        diff += Math.abs(a[i + k] - b[i + k]);
        mean[k] += b[i + k];
      }
    const n = W * H;
    mean = mean.map((m) => m / n);
    for (let i = 0; i < b.length; i += 4) for (let k = 0; k < 3; k++) spread += Math.abs(b[i + k] - mean[k]);
    return { diff: diff / (n * 3), spread: spread / (n * 3) };
  }, png.toString('base64'));
}

test('the menu, a level and a panel look as the window draws them', async () => {
  fs.mkdirSync(shots, { recursive: true });
  const seed = 3;
  const cases = [
    { name: 'menu', script: 'frames 60\n' },
    { name: 'level', script: 'frames 1\nclick Play\nwait 1.5\ntap Kletka6\nwait 1\n' },
    { name: 'panel', script: 'frames 1\nclick Play\nwait 1.5\nclick Advice\nwait 1\n' },
  ];
  for (const c of cases) {
    const page = await open(await phone(env.browser), `${env.server.url}?runner&seed=${seed}`);
    await page.evaluate((s) => window.surati.run(s), c.script);
    await settle(page);
    await page.screenshot({ path: path.join(shots, `${c.name}.png`) });
    const r = await compare(page, nativeShot(c.script, seed));
    // Fonts are rasterised by different engines: small differences only.
    assert.ok(r.diff < 6, `${c.name}: differs from the window's picture by ${r.diff.toFixed(2)} a channel`);
    assert.ok(r.spread > 20, `${c.name}: nearly flat (${r.spread.toFixed(2)})`);
    await page.context().close();
  }
});

// A phone taller than the canvas (19.5:9): the backgrounds reach its top and
// bottom, on the menu and while the game slides in; no pixel is left black.
test('the backgrounds reach every edge of a tall phone', async () => {
  const cases = [
    { name: 'menu', script: 'frames 60\n' },
    { name: 'sliding to the game', script: 'frames 30\nclick Play\nframes 6\n' },
  ];
  for (const c of cases) {
    const page = await open(await phone(env.browser), `${env.server.url}?runner&seed=3`);
    await page.evaluate((s) => window.surati.run(s), c.script);
    await settle(page);
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, `tall-${c.name.replaceAll(' ', '-')}.png`) });
    const r = await page.evaluate(() => {
      const canvas = document.getElementById('game');
      const ctx = canvas.getContext('2d');
      const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
      let black = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] === 0) black++;
      return { black, w: canvas.width, h: canvas.height };
    });
    assert.ok(r.h / r.w > 1920 / 1080 + 0.1, `${c.name}: the phone is not taller than the canvas (${r.w} x ${r.h})`);
    assert.equal(r.black, 0, `${c.name}: ${r.black} black pixels on ${r.w} x ${r.h}`);
    await page.context().close();
  }
});
