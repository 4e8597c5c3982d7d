// A step the page has taken survives the whole browser killed right after it
// (every process at once, as a phone's system ends an app), in Chromium and
// in Firefox. The steps run through the page's runner, which stores through
// the same store as a player's taps.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { killable, serve } from './lib.mjs';

let server;
before(async () => (server = await serve()));
after(() => server?.close());

const snapOf = async (page) => JSON.parse(await page.evaluate(() => window.surati.run('dump -')));

for (const kind of ['chromium', 'firefox']) {
  // IndexedDB commits in a few milliseconds here (Chromium 3 to 56, Firefox 4 to 9):
  // no store the page can write without waiting holds a kill at 0 ms.
  test(`${kind}: a step killed 100 ms after it returned is found stored`, async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), `surati-kill-${kind}-`));
    const url = `${server.url}?runner&seed=3&sw=off`;
    let b;
    try {
      // Each trial: a step, the kill after `delay` ms, a new browser on the same profile.
      const trials = [
        {
          delay: 100,
          step: (s) =>
            `click Play\nwait 1.5\n${s.game.tar.map((t) => `tap SymbolObj${t}`).join('\n')}\nwait 2\nclick NextTeam\nwait 2\n`,
          want: (s) => s.prefs.NumberQ === 1 && s.prefs.Almaz === 102,
        },
        {
          delay: 100,
          step: () => 'click Play\nwait 1.5\ntap Kletka7\nwait 0.5\n',
          want: (s) => s.prefs.Kletka7 === 0 && s.prefs.ClickVandak === 4,
        },
        {
          delay: 100,
          step: () => 'click Play\nwait 1.5\nclick Advice\nwait 0.5\nclick HelpAddLetter\nwait 1\n',
          want: (s) => s.prefs.Almaz < 102 && s.prefs.Kletka7 === 0,
        },
      ];
      b = await killable(kind, profile, url);
      const gaps = [];
      for (const trial of trials) {
        const s = JSON.parse(await b.page.evaluate(() => window.surati.run('frames 1\nclick Play\nwait 1.5\ndump -')));
        const script = trial.step(s);
        b.prepare();
        await b.page.evaluate((sc) => window.surati.run(sc), script);
        const returned = performance.now();
        if (trial.delay) await new Promise((r) => setTimeout(r, trial.delay));
        const at = await b.kill();
        gaps.push(at - returned);
        b = await killable(kind, profile, url);
        const got = await snapOf(b.page);
        assert.ok(
          trial.want(got),
          `after a kill ${Math.round(at - returned)} ms after the step: ${JSON.stringify(got.prefs)}`,
        );
        assert.deepEqual(b.errors, []);
      }
      // Never before the 100 ms; a busy machine may deliver the kill later
      // (up to 175 ms seen beside a full ./check), which proves as much of
      // a store that commits in a few milliseconds, so only a kill so late
      // that the trial says nothing fails here.
      for (const g of gaps) assert.ok(g >= 95 && g < 1000, `the kill came ${g} ms after the step`);

      // A kill inside a step (a tap, then frames that run for a second or
      // more): the progress is as before it or as after it, never torn.
      const before = (await snapOf(b.page)).prefs;
      b.prepare();
      const running = b.page
        .evaluate(() => window.surati.run('click Play\nwait 1.5\ntap Kletka8\nframes 200000\n'))
        .catch(() => {});
      await new Promise((r) => setTimeout(r, 150));
      await b.kill();
      await running;
      b = await killable(kind, profile, url);
      const got = (await snapOf(b.page)).prefs;
      const after = { ...before, Kletka8: 0, ClickVandak: before.ClickVandak - 1 };
      assert.ok(
        [before, after].some(
          (want) => JSON.stringify(got) === JSON.stringify(Object.fromEntries(Object.entries(want).sort())),
        ),
        `killed inside a step: ${JSON.stringify(got)}`,
      );
      assert.equal(await b.page.evaluate(() => window.surati.noticeShown()), false);
    } finally {
      await b?.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  });
}
