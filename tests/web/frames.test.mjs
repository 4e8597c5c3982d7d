// Motion in the page, frame by frame, through the browser's own animation
// frames: where each frame drew a moving text is read off the canvas's text
// calls, and every animation frame is counted, so a motion that starts in its
// middle, skips frames or runs ahead of the clock shows as a player sees it.
// SURATI_WEB_DIR runs it against another build of the page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { open, phone, settle, snap, useBrowser } from './lib.mjs';

const env = useBrowser();
const FRAME = 1 / 60;

// Before the page's own script: the time of every animation frame is kept,
// and each text drawn on the game's canvas with the time of the animation
// frame it was drawn in.
function recorder() {
  const raf = window.requestAnimationFrame.bind(window);
  const seen = { frames: [], now: null, texts: [], recording: false };
  window.__frames = seen;
  const count = (now) => {
    if (seen.recording) seen.frames.push(now);
    raf(count);
  };
  raf(count);
  window.requestAnimationFrame = (callback) =>
    raf((now) => {
      seen.now = now;
      try {
        callback(now);
      } finally {
        seen.now = null;
      }
    });
  // Outside an animation frame, a frame is what one task draws.
  let task = null;
  const moment = () => {
    if (task === null) {
      task = performance.now();
      queueMicrotask(() => (task = null));
    }
    return task;
  };
  const fillText = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (text, x, ...rest) {
    if (seen.recording && this.canvas.id === 'game')
      seen.texts.push({ text, centre: x + this.measureText(text).width / 2, t: seen.now ?? moment() });
    return fillText.call(this, text, x, ...rest);
  };
}

// A tap at a canvas point, recorded from just before it until the page
// rests: each drawn text with its centre's x in canvas units.
async function tapAndRecord(page, cx, cy) {
  const r = await page.evaluate(() => {
    const c = document.getElementById('game');
    const b = c.getBoundingClientRect();
    return { x: b.x, y: b.y, w: b.width, h: b.height, pw: c.width, ph: c.height };
  });
  const s = Math.min(r.w / 1080, r.h / 1920);
  await page.evaluate(() => {
    Object.assign(window.__frames, { frames: [], texts: [], recording: true, tapped: performance.now() });
  });
  await page.touchscreen.tap(r.x + (r.w - 1080 * s) / 2 + (cx + 540) * s, r.y + (r.h - 1920 * s) / 2 + (960 - cy) * s);
  await settle(page);
  const seen = await page.evaluate(() => {
    window.__frames.recording = false;
    return window.__frames;
  });
  const unit = Math.min(r.pw / 1080, r.ph / 1920),
    left = (r.pw - 1080 * unit) / 2;
  for (const t of seen.texts) t.x = (t.centre - left) / unit - 540;
  return seen;
}

// One text's way across the frames drawn: where each frame drew it, the
// copy farthest from where it started (what stays there is not what moves).
function path(seen, text, from) {
  const frames = new Map();
  for (const t of seen.texts) if (t.text === text) (frames.get(t.t) ?? frames.set(t.t, []).get(t.t)).push(t);
  return [...frames]
    .sort((a, b) => a[0] - b[0])
    .map(([t, ts]) => ({ t, x: ts.reduce((a, b) => (Math.abs(b.x - from) > Math.abs(a.x - from) ? b : a)).x }));
}

const easeOutQuad = (p) => 1 - Math.sqrt(1 - p); // the time fraction a drawn fraction shows
const easeOutCubic = (p) => 1 - Math.cbrt(1 - p);

// The motion's own time on each frame that drew it, from where it was drawn
// between `from` and `to` over `seconds`, eased; its frames end where it lands.
function timeline(way, { from, to, seconds, ease }) {
  const out = [];
  for (const f of way) {
    const p = Math.min(1, Math.max(0, (f.x - from) / (to - from)));
    out.push({ ...f, p, time: ease(p) * seconds });
    if (p >= 0.995) break;
  }
  return out;
}

// The checks on a motion's frames (its timeline): the first frame drawn
// after the tap that moves it shows it at most a frame in (when `first` is
// asked), and from there on every animation frame draws it (at most one lost in between, as on
// a loaded machine) and it is never further on than the time between frames.
function check(name, seen, frames, { first }) {
  const report = frames.map((f) => `${(f.t - seen.tapped).toFixed(0)} ms: ${(f.p * 100).toFixed(0)}%`).join(', ');
  assert.ok(frames.length >= 2, `${name}: drawn in ${frames.length} frames (${report})`);
  assert.ok(frames.at(-1).p >= 0.995, `${name}: never drawn where it lands (${report})`);
  const moved = frames.find((f) => f.p > 0);
  if (first)
    assert.ok(
      moved.time <= 1.5 * FRAME,
      `${name}: the first frame that moves it is ${(moved.time * 1000).toFixed(0)} ms into it (${report})`,
    );
  for (let i = 1; i < frames.length; i++) {
    const [a, b] = [frames[i - 1], frames[i]];
    const lost = seen.frames.filter((t) => t > a.t && t < b.t).length;
    assert.ok(lost <= 1, `${name}: ${lost} animation frames not drawn (${report})`);
    const ahead = b.time - a.time - (b.t - a.t) / 1000;
    assert.ok(
      ahead <= FRAME,
      `${name}: ${(ahead * 1000).toFixed(0)} ms further on than the ${(b.t - a.t).toFixed(0)} ms between frames (${report})`,
    );
  }
}

const byPath = (s, end) => s.objects.find((o) => o.path.endsWith(end));

test('a motion a tap starts draws its first frame and every frame after it: the slide into the game on a fresh page, then on the level a letter and a panel', async () => {
  const context = await phone(env.browser);
  await context.addInitScript(recorder);
  const page = await open(context, `${env.server.url}?seed=3`);
  // A player looks at the menu a moment before the first tap: the idle
  // moments after the first frame, which decode the other screens' pictures,
  // have passed (a page that decodes none ahead is tapped after 30 s).
  await page
    .waitForFunction(() => window.surati.picturesHeld?.()?.includes('ui/panel'), null, { timeout: 30000 })
    .catch(() => {});
  await settle(page);

  // The slide: the menu's title leaves as the level's number comes in.
  let before = await snap(page);
  const play = before.objects.find((o) => o.button?.operation === 'Play' && o.visible);
  const title = byPath(before, 'BgMenu/Title'),
    level = before.objects.find((o) => o.name === 'NumberQ');
  let seen = await tapAndRecord(page, play.cx, play.cy);
  let after = await snap(page);
  const slide = { seconds: 0.25, ease: easeOutQuad };
  const out = { ...slide, from: title.cx, to: byPath(after, 'BgMenu/Title').cx };
  const into = { ...slide, from: level.cx, to: after.objects.find((o) => o.name === 'NumberQ').cx };
  // The two move as one: the title while it is on the canvas, then the number.
  const frames = [
    ...timeline(path(seen, title.text.text, title.cx), out),
    ...timeline(path(seen, level.text.text, level.cx), into).filter((f) => f.p > 0),
  ]
    .sort((a, b) => a.t - b.t)
    .filter((f, i, all) => !i || f.t !== all[i - 1].t);
  check('the slide into the game', seen, frames, { first: true });

  // A letter's flight, once the level rests: from the tile farthest from the
  // first slot whose letter no other tile has.
  before = await snap(page);
  const slotAt = byPath(before, 'CurrSymbolsObj0/Text').cx;
  const tiles = before.objects
    .filter((o) => /\/SymbolObj\d+$/.test(o.path) && o.visible)
    .map((o) => ({ tile: o, letter: byPath(before, `${o.path.split('/').at(-1)}/Text`) }));
  const { tile, letter } = tiles
    .filter((a) => tiles.filter((b) => b.letter.text.text === a.letter.text.text).length === 1)
    .reduce((a, b) => (Math.abs(b.tile.cx - slotAt) > Math.abs(a.tile.cx - slotAt) ? b : a));
  seen = await tapAndRecord(page, tile.cx, tile.cy);
  after = await snap(page);
  assert.equal(
    byPath(after, 'CurrSymbolsObj0/Text').text.text,
    letter.text.text,
    'the letter landed in the first slot',
  );
  const flight = { from: letter.cx, to: slotAt, seconds: 0.18, ease: easeOutCubic };
  check("a letter's flight", seen, timeline(path(seen, letter.text.text, letter.cx), flight), { first: true });

  // The hint menu slides in; its first frames are left of the canvas, so
  // only its frames on the canvas are seen.
  before = await snap(page);
  const advice = before.objects.find((o) => o.button?.operation === 'Advice' && o.visible);
  const heading = byPath(before, 'HushumMenu/Title');
  seen = await tapAndRecord(page, advice.cx, advice.cy);
  after = await snap(page);
  const panel = { ...slide, from: heading.cx, to: byPath(after, 'HushumMenu/Title').cx };
  check('the hint menu', seen, timeline(path(seen, heading.text.text, heading.cx), panel), { first: false });

  assert.deepEqual(page.errors, []);
  await context.close();
});
