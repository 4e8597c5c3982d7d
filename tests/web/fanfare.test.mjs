// Motion's own clips in the page: the ten-fold prize's fanfare, heard once,
// and each letter's landing a step higher than the last, beside the game's
// sounds while the sound is on, and never with it off.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { open, phone, settle, snap, touchButton, touchObject, useBrowser } from './lib.mjs';

const env = useBrowser();

test('the letters land rising and the ten-fold prize plays its fanfare, with the sound on only', async () => {
  for (const sound of [true, false]) {
    const context = await phone(env.browser);
    const page = await open(context, `${env.server.url}?second-ads=fill`);
    if (!sound) await touchButton(page, 'Mute');
    await touchButton(page, 'Play');
    const tar = (await snap(page)).game.tar;
    for (const t of tar) await touchObject(page, `SymbolObj${t}`);
    await settle(page);
    const landed = (await page.evaluate(() => window.surati.played())).filter((c) => c.startsWith('Land'));
    const rising = sound ? tar.map((_, j) => `Land${Math.min(j + 1, 9)}`) : [];
    assert.deepEqual(landed, rising, 'one landing a letter, each a step higher');
    await touchButton(page, 'DubleTenAds');
    await settle(page); // the card counts down and ends as watched
    assert.equal((await snap(page)).game.prizeBool, true, 'the prize is ten-fold');
    const played = await page.evaluate(() => window.surati.played());
    assert.equal(played.filter((c) => c === 'Tenfold').length, sound ? 1 : 0, `sound ${sound}: ${played.join(', ')}`);
    if (sound) assert.ok(played.includes('Right'), 'the game played its own sounds too');
    assert.deepEqual(page.errors, []);
    await context.close();
  }
});
