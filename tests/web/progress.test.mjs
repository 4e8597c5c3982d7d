// The progress screen in the page, as a player uses it: real levels played
// first, the code copied and shared as a link, the link opened in a fresh
// profile, the code typed into the page's own input element, the native
// program's screen in between, and the progress a code replaced brought back.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import {
  devices,
  killable,
  object,
  open,
  phone,
  runNative,
  settle,
  snap,
  solveLevel,
  textOf,
  touchButton,
  useBrowser,
} from './lib.mjs';

const env = useBrowser();

const codeOf = async (page) =>
  (await page.evaluate(() => window.surati.run('progress-code'))).trim().replace(/^code /, '');
const shown = (s, name) => object(s, name)?.visible === true;

// The native program takes `code`, plays its next level through, and gives its code.
function playedNatively(code, seed) {
  const board = runNative(`import-progress ${code}\nframes 3\nclick Play\nwait 1.5\ndump -\n`, seed);
  assert.equal(board.status, 0, board.err);
  const tar = JSON.parse(board.out.trim().split('\n').pop()).game.tar;
  const taps = tar.map((t) => `tap SymbolObj${t}`).join('\n');
  const played = runNative(
    `import-progress ${code}\nframes 3\nclick Play\nwait 1.5\n${taps}\nwait 2\nclick NextTeam\nwait 2\nprogress-code\n`,
    seed,
  );
  assert.equal(played.status, 0, played.err);
  return /^code (\S+)$/m.exec(played.out)[1];
}

// navigator.share where the headless browser has none: what it was given.
const withShare = () => {
  window.shared = [];
  navigator.share = (data) => {
    window.shared.push(data);
    return Promise.resolve();
  };
};

test('chromium: the code copied and shared after two levels opens as a link in a fresh profile, asks first, and the progress it replaced comes back once', async () => {
  const context = await phone(env.browser);
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await context.addInitScript(withShare);
  const page = await open(context, `${env.server.url}?sw=off`);
  await solveLevel(page);
  await solveLevel(page, { fromMenu: false });
  await touchButton(page, 'BackToMenu');
  await touchButton(page, 'OpenProgress');
  let s = await snap(page);
  assert.equal(textOf(s, 'LevelText'), 'Lv. 3');
  assert.ok(shown(s, 'Solved0') && shown(s, 'Solved1') && !shown(s, 'Solved2'));
  // Each picture solved with its word; the first level's picture on the first.
  const words = s.objects.filter((o) => o.name === 'Word' && o.visible).map((o) => o.text.text);
  assert.equal(words.length, 2);
  assert.ok(
    words.every((w) => /^\S+$/.test(w)),
    `${words}`,
  );
  assert.equal(s.objects.find((o) => o.path.endsWith('Solved0/Picture')).image.picture, 'Sprites/Teams/0');
  assert.match(s.said, /^პროგრესი\. Lv\. 3/);
  const code = await codeOf(page);
  assert.equal(textOf(s, 'CodeText'), code.replaceAll('-', ' '));

  await touchButton(page, 'CopyCode');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), code);
  await touchButton(page, 'ShareCode');
  const shared = await page.evaluate(() => window.shared);
  assert.equal(shared.length, 1);
  const link = shared[0].url;
  assert.equal(link, `${env.server.url}#${code}`);
  await context.close();

  // A fresh profile that has played a level of its own opens the link.
  const fresh = await phone(env.browser);
  const there = await open(fresh, `${env.server.url}?sw=off`);
  await solveLevel(there);
  await touchButton(there, 'BackToMenu');
  const own = (await snap(there)).prefs;
  await there.close();
  const linked = await open(fresh, `${env.server.url}?sw=off#${code}`);
  await settle(linked);
  s = await snap(linked);
  assert.ok(shown(s, 'CodeConfirm'), 'asked first');
  assert.match(textOf(s, 'ConfirmText'), /კოდში: Lv\. 3, 104 ალმასი\nახლა: Lv\. 2, 102 ალმასი/);
  assert.deepEqual(s.prefs, own, 'nothing changed before the player confirms');
  assert.equal(await linked.evaluate(() => location.hash), '', 'the code leaves the address');
  await touchButton(linked, 'ConfirmImport');
  s = await snap(linked);
  assert.equal(s.prefs.NumberQ, 2);
  assert.equal(textOf(s, 'LevelText'), 'Lv. 3');
  assert.equal(textOf(s, 'ProgressNotice'), 'პროგრესი ჩაიტვირთა');
  assert.equal(await linked.evaluate(() => window.surati.stored()), true);

  // A reload keeps it; the replaced progress comes back once.
  await linked.reload();
  await linked.evaluate(() => window.surati.ready);
  await settle(linked);
  await touchButton(linked, 'OpenProgress');
  assert.equal(textOf(await snap(linked), 'LevelText'), 'Lv. 3', 'kept');
  await touchButton(linked, 'RestoreProgress');
  s = await snap(linked);
  assert.equal(s.prefs.NumberQ, own.NumberQ);
  assert.equal(s.prefs.Almaz, own.Almaz);
  assert.equal(shown(s, 'RestoreButton'), false, 'once');
  assert.deepEqual(linked.errors, []);
  await fresh.close();
});

test('chromium: a code typed into the entry in the page and in the native program: bad ones change nothing, and progress goes to the window and back', async () => {
  const context = await phone(env.browser);
  const page = await open(context, `${env.server.url}?sw=off`);
  await solveLevel(page);
  await touchButton(page, 'BackToMenu');
  const code = await codeOf(page);

  // The native program: the code entered on its screen by keys, one more level played there.
  const native = runNative(
    [
      'frames 3',
      'click OpenProgress',
      'frames 20',
      'click EnterCode',
      `type ${code.toLowerCase()}`,
      'key Enter',
      'click ConfirmImport',
      'frames 3',
      'back',
      'frames 20',
      'click Play',
      'wait 1.5',
      'dump -',
    ].join('\n') + '\n',
    2,
  );
  assert.equal(native.status, 0, native.err);
  assert.equal(JSON.parse(native.out.trim().split('\n').pop()).prefs.NumberQ, 1);
  const back = playedNatively(code, 2);

  // Back in the page, typed into its input element: first a bad code, then the good one.
  await touchButton(page, 'OpenProgress');
  await touchButton(page, 'EnterCode');
  const entry = page.locator('#code-entry');
  await entry.waitFor({ state: 'visible' });
  const before = (await snap(page)).prefs;
  for (const bad of [`${back}2`, back.replace(/[2-9A-Z]$/, (c) => (c === 'Z' ? 'Y' : 'Z')), 'AB0O-1I', `9${back}`]) {
    await entry.fill(bad);
    await entry.press('Enter');
    await settle(page);
    const s = await snap(page);
    assert.notEqual(textOf(s, 'EntryNotice'), '', bad);
    assert.equal(shown(s, 'CodeConfirm'), false, bad);
    assert.deepEqual(s.prefs, before, bad);
  }
  await entry.fill(back);
  await entry.press('Enter');
  await settle(page);
  assert.ok(shown(await snap(page), 'CodeConfirm'));
  await touchButton(page, 'ConfirmImport');
  const s = await snap(page);
  assert.equal(s.prefs.NumberQ, 2);
  assert.equal(textOf(s, 'LevelText'), 'Lv. 3');
  assert.equal(await entry.isVisible(), false);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('chromium: staying installed: the install button where the browser offers one, the keeping of the data said, and on an iPhone the home-screen hint once after the third level', async () => {
  const context = await phone(env.browser);
  const page = await open(context, `${env.server.url}?sw=off`);
  await touchButton(page, 'OpenProgress');
  let s = await snap(page);
  assert.equal(shown(s, 'InstallButton'), false, 'no prompt yet');
  const kept = await page.evaluate(() => navigator.storage.persisted());
  assert.equal(
    textOf(s, 'StorageText'),
    kept ? 'ბრაუზერი პროგრესს მუდმივად ინახავს' : 'ბრაუზერმა შეიძლება პროგრესი წაშალოს: შეინახე კოდი',
  );
  await page.evaluate(() => {
    window.prompted = 0;
    const e = new Event('beforeinstallprompt', { cancelable: true });
    e.prompt = () => {
      window.prompted += 1;
      return Promise.resolve({ outcome: 'accepted' });
    };
    window.dispatchEvent(e);
  });
  await settle(page);
  await touchButton(page, 'ExitProgress');
  await touchButton(page, 'OpenProgress');
  assert.ok(shown(await snap(page), 'InstallButton'));
  await touchButton(page, 'InstallGame');
  assert.equal(await page.evaluate(() => window.prompted), 1);
  await touchButton(page, 'ExitProgress');
  await touchButton(page, 'OpenProgress');
  assert.equal(shown(await snap(page), 'InstallButton'), false, 'a prompt is used once');
  await context.close();

  const iphone = await env.browser.newContext({ ...devices['iPhone 13'] });
  const safari = await open(iphone, `${env.server.url}?sw=off`);
  await solveLevel(safari);
  await solveLevel(safari, { fromMenu: false });
  assert.equal(await safari.locator('#home-hint').count(), 0, 'not before the third level');
  await solveLevel(safari, { fromMenu: false });
  await safari.locator('#home-hint').waitFor();
  assert.match(await safari.locator('#home-hint').innerText(), /მთავარ ეკრანზე/);
  await safari.locator('#home-hint button').click();
  assert.equal(await safari.locator('#home-hint').count(), 0);
  await safari.reload();
  await safari.evaluate(() => window.surati.ready);
  await settle(safari);
  await solveLevel(safari);
  assert.equal(await safari.locator('#home-hint').count(), 0, 'once only');
  assert.deepEqual(safari.errors, []);
  await iphone.close();
});

test('firefox: a link with the code opens in a fresh profile and asks first, the progress stays after the browser is closed, and goes to the native program and back by the entry', async () => {
  const profiles = [0, 1].map(() => fs.mkdtempSync(path.join(os.tmpdir(), 'surati-link-firefox-')));
  let b;
  try {
    b = await killable('firefox', profiles[0], `${env.server.url}?sw=off&seed=3`);
    const run = (script) => b.page.evaluate((x) => window.surati.run(x), script);
    const board = JSON.parse(await run('frames 1\nclick Play\nwait 1.5\ndump -'));
    await run(`${board.game.tar.map((t) => `tap SymbolObj${t}`).join('\n')}\nwait 2\nclick NextTeam\nwait 2`);
    const code = (await run('progress-code')).trim().replace(/^code /, '');
    await b.close();

    b = await killable('firefox', profiles[1], `${env.server.url}?sw=off&seed=3#${code}`);
    await b.page.waitForFunction(() => window.surati.resting());
    let s = JSON.parse(await b.page.evaluate(() => window.surati.run('dump -')));
    assert.ok(shown(s, 'CodeConfirm'), 'asked first');
    assert.equal(s.prefs.NumberQ, undefined);
    s = JSON.parse(await b.page.evaluate(() => window.surati.run('click ConfirmImport\nframes 2\ndump -')));
    assert.equal(s.prefs.NumberQ, 1);
    assert.equal(await b.page.evaluate(() => window.surati.stored()), true);
    await b.close();

    b = await killable('firefox', profiles[1], `${env.server.url}?sw=off&seed=3`);
    s = JSON.parse(await b.page.evaluate(() => window.surati.run('frames 2\ndump -')));
    assert.equal(s.prefs.NumberQ, 1);
    assert.equal(s.prefs.Almaz, 102);

    // To the native program, a level played there, and back by the page's entry.
    const back = playedNatively(code, 3);
    await b.page.evaluate(() => window.surati.run('click OpenProgress\nframes 20\nclick EnterCode'));
    await b.page.waitForSelector('#code-entry', { visible: true });
    await b.page.type('#code-entry', back);
    await b.page.keyboard.press('Enter');
    await b.page.waitForFunction(() => window.surati.resting());
    s = JSON.parse(await b.page.evaluate(() => window.surati.run('dump -')));
    assert.ok(shown(s, 'CodeConfirm'), 'asked first');
    assert.equal(s.prefs.NumberQ, 1);
    s = JSON.parse(await b.page.evaluate(() => window.surati.run('click ConfirmImport\nframes 2\ndump -')));
    assert.equal(s.prefs.NumberQ, 2);
    assert.equal(s.prefs.Almaz, 104);
    assert.equal(await b.page.evaluate(() => window.surati.stored()), true);
    assert.deepEqual(b.errors, []);
  } finally {
    await b?.close();
    for (const p of profiles) fs.rmSync(p, { recursive: true, force: true });
  }
});
