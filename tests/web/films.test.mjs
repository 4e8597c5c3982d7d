// Real sessions in the page filmed frame by frame (tests/web/film.mjs): on
// every animation frame's canvas, no notice without a store fault, no level
// picture where a closed cell is, no flat fill where a screen should be, no
// count that goes backwards and nothing drawn over a control that takes taps.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';

import { faults, markedPage, MARKERS, recorder } from './film.mjs';
import { devices, launch, open, snap, touchButton, touchObject } from './lib.mjs';

let site, browser;
before(async () => {
  site = await markedPage();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  site?.close();
});

const SHAPES = {
  'tall phone': devices['Pixel 7'],
  'wide window': { viewport: { width: 1280, height: 720 }, hasTouch: true },
  'square window': { viewport: { width: 700, height: 700 }, hasTouch: true },
};

// A session on a page of `shape`, started at `level` (1 for a new player),
// filmed from the first frame of `play` to its end.
async function film(shape, level, play) {
  const context = await browser.newContext(SHAPES[shape]);
  await context.addInitScript(recorder, MARKERS);
  if (level > 1)
    await context.addInitScript(
      (n) =>
        localStorage.getItem('surati.progress') ??
        localStorage.setItem('surati.progress', JSON.stringify({ rev: 1, prefs: { NumberQ: n } })),
      level - 1,
    );
  const page = await open(context, `${site.url}?seed=7&first-ads=nofill&second-ads=nofill`);
  await page.evaluate(() => (window.__film.on = true));
  await play(page);
  const frames = await page.evaluate(() => {
    window.__film.on = false;
    return window.__film.frames;
  });
  assert.deepEqual(page.errors, []);
  await context.close();
  // FILM_OUT=PREFIX keeps each film's frames, summed up, as PREFIX-LEVEL.json to look into.
  if (process.env.FILM_OUT) fs.writeFileSync(`${process.env.FILM_OUT}-${level}.json`, JSON.stringify(frames));
  return frames;
}

const spell = async (page, tiles) => {
  for (const t of tiles) await touchObject(page, `SymbolObj${t}`);
};

test('level 1 by taps on a tall phone: a cell opened, a wrong answer given back, the solve, the advance, menu and back', async () => {
  const frames = await film('tall phone', 1, async (page) => {
    await touchButton(page, 'Play');
    await touchObject(page, 'Kletka7');
    const { tar } = (await snap(page)).game;
    await spell(page, [...tar].reverse());
    for (let j = tar.length - 1; j >= 0; j--) await touchObject(page, `CurrSymbolsObj${j}`);
    await spell(page, tar);
    await touchButton(page, 'NextTeam');
    await touchButton(page, 'BackToMenu');
    await touchButton(page, 'Play');
  });
  assert.ok(frames.length > 100, `${frames.length} frames`);
  assert.deepEqual(faults(frames), []);
});

test('level 30 to 31 in a wide window: the grid grows as the next board comes in; menu and back', async () => {
  const frames = await film('wide window', 30, async (page) => {
    await touchButton(page, 'Play');
    await touchObject(page, 'Kletka0');
    await spell(page, (await snap(page)).game.tar);
    await touchButton(page, 'NextTeam');
    assert.equal((await snap(page)).game.numberQuestion, 31);
    await touchButton(page, 'BackToMenu');
    await touchButton(page, 'Play');
  });
  assert.ok(
    frames.some((f) => f.state.level === 31 && f.state.cells > 25),
    'the bigger grid was filmed',
  );
  assert.deepEqual(faults(frames), []);
});

test('level 415 to the victory in a square window, and on to the menu', async () => {
  const frames = await film('square window', 415, async (page) => {
    await touchButton(page, 'Play');
    await spell(page, (await snap(page)).game.tar);
    await touchButton(page, 'NextTeam');
    await touchButton(page, 'BackToMenu');
  });
  assert.ok(
    frames.some((f) => f.state.victory),
    'the victory was filmed',
  );
  assert.deepEqual(faults(frames), []);
});
