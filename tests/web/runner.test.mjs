// The runner in the page speaks the native runner's language and gives the
// same snapshots for the same script and seed.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { open, phone, runNative, useBrowser } from './lib.mjs';

const env = useBrowser();

const lines = (out) =>
  out
    .split('\n')
    .filter(Boolean)
    .map((l) => JSON.parse(l));

test('the same script and seed give the same snapshots in the page as natively', async () => {
  const seed = 7;
  // A level played: tiles, a wrong letter taken back, a letter typed and
  // taken back by its key, a cover cell, a hint panel, the back key, the
  // sound switched off, and the next level by the Enter key.
  const first = runNative('frames 1\nclick Play\nwait 1.5\ndump -\n', seed);
  const start = lines(first.out)[0];
  const tar = start.game.tar;
  const letter = start.objects.find((o) => o.path.endsWith(`/SymbolObj${tar[1]}/Text`)).text.text;
  const script =
    [
      'network on',
      'frames 1',
      'dump -',
      'click Play',
      'wait 1.5',
      `tap SymbolObj${tar[0]}`,
      `tap SymbolObj${tar[1]}`,
      'tap CurrSymbolsObj1',
      `type ${letter}`,
      'dump -',
      'key Backspace',
      'tap Kletka7',
      'wait 0.5',
      'dump -',
      'click Advice',
      'wait 0.5',
      'back',
      'wait 1',
      'click Mute',
      'dump -',
      'click Play',
      'wait 1.5',
      ...tar.map((t) => `tap SymbolObj${t}`),
      'wait 2',
      'key Enter',
      'wait 2',
      'dump -',
    ].join('\n') + '\n';
  const want = runNative(script, seed);
  assert.equal(want.status, 0, want.err);

  const page = await open(await phone(env.browser), `${env.server.url}?runner&seed=${seed}`);
  const got = await page.evaluate((s) => window.surati.run(s), script);
  assert.equal(lines(got).length, 5);
  assert.deepEqual(lines(got), lines(want.out));
  assert.equal(lines(got)[1].game.lettersPressed, 2);
  assert.equal(lines(got)[4].prefs.NumberQ, 1);
});

// The error a script ends with in the page, or null.
const failure = (page, script) =>
  page.evaluate((s) => {
    try {
      window.surati.run(s);
      return null;
    } catch (e) {
      return e.message;
    }
  }, script);

test('a malformed line fails in the page as it does natively; a screenshot is left to the browser, and a file to dump -', async () => {
  const page = await open(await phone(env.browser), `${env.server.url}?runner&seed=1`);
  const native = runNative('frames 1\nfly away\n', 1);
  assert.equal(native.status, 2);
  assert.equal(await failure(page, 'frames 1\nfly away\n'), native.err.trim());
  assert.equal(
    await failure(page, 'frames 1\nscreenshot shot.png\n'),
    'script line 2: screenshot is not available in the page',
  );
  assert.equal(
    await failure(page, 'frames 1\ndump snapshot.json\n'),
    "script line 2: cannot write 'snapshot.json': the page has no files",
  );
});

// A long script reaches the module through its heap; one past the bound is
// refused whole, with a line that says why, and the page plays on.
test('a script of 6 MB runs in the page, and one past 16 MiB gets a clear error', async () => {
  const page = await open(await phone(env.browser), `${env.server.url}?runner&seed=1`);
  const r = await page.evaluate(() => {
    const comments = (bytes) => '# a comment line that the runner skips\n'.repeat(Math.ceil(bytes / 39));
    const long = JSON.parse(window.surati.run(`frames 1\n${comments(6e6)}click Play\nwait 1\ndump -\n`)).frame;
    let message = null;
    try {
      window.surati.run(comments(17 * 2 ** 20));
    } catch (e) {
      message = e.message;
    }
    return { long, message, after: JSON.parse(window.surati.run('dump -')).frame };
  });
  assert.ok(r.long > 60);
  assert.equal(r.after, r.long, 'the refused script ran nothing');
  assert.match(r.message, /^the script is \d+ bytes; the page's runner takes at most 16777216 \(16 MiB\)$/);
  assert.deepEqual(page.errors, []);
});
