// Haptics in the page, after real taps: a stubbed navigator.vibrate keeps
// every pattern the page asks for.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { open, phone, snap, touchButton, touchObject, useBrowser } from './lib.mjs';

const env = useBrowser();

function stubVibrate() {
  window.__buzzed = [];
  Object.defineProperty(Navigator.prototype, 'vibrate', {
    configurable: true,
    value: (pattern) => {
      window.__buzzed.push(pattern);
      return true;
    },
  });
}

test('a cell opening ticks, a wrong answer buzzes twice, a solve plays a pattern; none with the sound off', async () => {
  const context = await phone(env.browser);
  await context.addInitScript(stubVibrate);
  const page = await open(context, `${env.server.url}?seed=4&first-ads=nofill&second-ads=nofill`);
  const buzzed = () => page.evaluate(() => window.__buzzed.splice(0));
  await touchButton(page, 'Play');
  assert.deepEqual(await buzzed(), [], 'a press is not felt');

  await touchObject(page, 'Kletka3');
  const [tick] = await buzzed();
  assert.ok(tick && tick.reduce((a, b) => a + b, 0) <= 20, `a short tick: ${JSON.stringify(tick)}`);

  // The answer's tiles last letter first: wrong (a word that reads the same
  // both ways is not among the first levels).
  const { tar } = (await snap(page)).game;
  for (const t of [...tar].reverse()) await touchObject(page, `SymbolObj${t}`);
  assert.equal((await snap(page)).game.lose, true);
  const wrong = await buzzed();
  assert.equal(wrong.length, 1);
  assert.equal(wrong[0].filter((_, i) => i % 2 === 0).length, 2, `two buzzes: ${JSON.stringify(wrong)}`);

  // Every letter given back, then the word spelled.
  for (let j = tar.length - 1; j >= 0; j--) await touchObject(page, `CurrSymbolsObj${j}`);
  assert.deepEqual(await buzzed(), []);
  for (const t of tar) await touchObject(page, `SymbolObj${t}`);
  assert.equal((await snap(page)).game.win, true);
  const solve = await buzzed();
  assert.equal(solve.length, 1);
  assert.ok(solve[0].length >= 5, `a pattern: ${JSON.stringify(solve)}`);
  assert.notDeepEqual(solve[0], wrong[0]);

  // The sound off: nothing is felt either.
  await touchButton(page, 'NextTeam');
  await touchButton(page, 'BackToMenu');
  await touchButton(page, 'Mute');
  await touchButton(page, 'Play');
  await touchObject(page, 'Kletka4');
  assert.equal((await snap(page)).game.clickVandak, 4, 'the cell opened');
  assert.deepEqual(await buzzed(), []);
  assert.deepEqual(page.errors, []);
  await context.close();
});
