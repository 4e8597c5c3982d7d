// The ten-fold prize's own fanfare in the page: motion's clip, heard once
// beside the game's sounds while the sound is on, and never with it off.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { open, phone, settle, snap, touchButton, touchObject, useBrowser } from './lib.mjs';

const env = useBrowser();

test('the ten-fold prize plays its fanfare once with the sound on, and not with it off', async () => {
  for (const sound of [true, false]) {
    const context = await phone(env.browser);
    const page = await open(context, `${env.server.url}?second-ads=fill`);
    if (!sound) await touchButton(page, 'Mute');
    await touchButton(page, 'Play');
    for (const t of (await snap(page)).game.tar) await touchObject(page, `SymbolObj${t}`);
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
