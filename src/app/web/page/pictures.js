// The pictures the frames show: fetched and decoded off the main thread,
// fetched again when they failed, tinted and kept at the sizes they are
// drawn at, and let go by the module's rule for level pictures.
import { measured } from './measure.js';
import { idle, page } from './page.js';

export const pictures = new Map(); // resource -> {image, ready, failed, retried, promise, tried}
const RETRY_MS = 3000; // a missing picture is fetched again at most this often while frames need it

// Told when a picture fetched again has arrived: the frame on screen is drawn again.
let arrived = () => {};
export function onArrived(f) {
  arrived = f;
}

// Fetched here, where the service worker sees it and keeps a level picture
// for offline play (Firefox leaves the early decoder's worker outside the
// worker for the page's life), and decoded off the main thread.
function fetchPicture(resource) {
  const url = new URL(`pictures/${resource}.webp`, location.href).href;
  return fetch(url)
    .then((r) => (r.ok ? r.blob() : Promise.reject(new Error(`${r.status}`))))
    .then((blob) => createImageBitmap(blob));
}

function load(p, first) {
  p.tried = performance.now();
  p.failed = false;
  p.promise = first.then(
    (image) => {
      p.image = image;
      p.ready = true;
    },
    () => (p.failed = true),
  );
  return p.promise;
}

export function picture(resource) {
  let p = pictures.get(resource);
  if (p) return p;
  p = { image: null, ready: false, failed: false };
  // The menu's pictures were begun before this script arrived, by the
  // decoder index.html started, so drawing them never decodes them again;
  // one that failed there is tried again here.
  const early = window.suratiEarly.pictures.get(resource);
  load(p, early ? early.catch(() => fetchPicture(resource)) : fetchPicture(resource));
  pictures.set(resource, p);
  return p;
}

// A picture that failed (offline) is fetched again when a frame needs it and
// when the network is back; the frame on screen is drawn again once it arrives.
export function retry(resource, now) {
  const p = pictures.get(resource);
  if (!p?.failed || (!now && performance.now() - p.tried < RETRY_MS)) return;
  p.retried = true;
  load(p, fetchPicture(resource)).then(() => arrived());
}

export function retryPictures() {
  for (const resource of pictures.keys()) retry(resource, true);
}

// Failed, or fetched again and not there yet.
export const isMissing = (p) => p && !p.ready && (p.failed || p.retried);

// While a picture on screen is missing, one small line on it says why.
export function showMissing(frame) {
  const step = frame.steps.find(
    (st) => (st.kind === 'picture' || st.kind === 'art') && isMissing(pictures.get(st.resource)),
  );
  let el = document.getElementById('missing');
  if (!step) {
    el?.remove();
    return;
  }
  if (!el) {
    el = document.createElement('div');
    el.id = 'missing';
    el.className = 'missing';
    el.setAttribute('role', 'status');
    el.textContent = 'სურათს ინტერნეტი სჭირდება';
    document.body.append(el);
  }
  const r = page.canvas.getBoundingClientRect();
  const dpr = page.canvas.width / r.width;
  const [x, y, w, h] = step.box;
  el.style.left = `${r.left + (x + w / 2) / dpr}px`;
  el.style.top = `${r.top + (y + h / 2) / dpr}px`;
}

const isLevelPicture = (resource) => page.levelPictures !== null && resource.startsWith(page.levelPictures);

// The level pictures fetched before the service worker took the page (a
// first visit) or by the last release's worker: fetched again through the
// new one, which keeps them for offline play. One still on its way counts
// too: it was asked for outside the worker.
export function recachePictures() {
  for (const resource of pictures.keys()) if (isLevelPicture(resource)) fetchPicture(resource).catch(() => {});
}

// The pictures of the screens a tap brings in (all but the levels') are
// decoded in an idle moment after the first frame, so that a motion does not
// wait for one on its way.
export function decodeLater() {
  window.suratiEarly.assets.then((list) =>
    idle(
      () => {
        for (const r of Object.keys(list.pictures ?? {})) if (!isLevelPicture(r)) picture(r);
      },
      { timeout: 2000 },
    ),
  );
}

// The level pictures the frame still draws are kept, with the one fetched
// ahead, by the rule the window keeps too (the module's `keep`): a player
// who goes through every level would otherwise hold them all.
const levelPictures = new Set(); // every resource that has been a level's picture
export function evictLevelPictures(frame) {
  const keep = new Set(frame.keep);
  for (const r of keep) levelPictures.add(r);
  for (const r of levelPictures) {
    if (keep.has(r) || !pictures.has(r)) continue;
    pictures.get(r).image?.close?.();
    pictures.delete(r);
    forgetSized(r);
  }
}

export function css(rgb) {
  return `rgb(${rgb.map((c) => Math.round(Math.min(1, Math.max(0, c)) * 255)).join(',')})`;
}

// A canvas let go gives its pixels back at once: left to the collector, whose
// heap here is a few megabytes, they would stay for many levels.
function release(c) {
  c.width = 0;
  c.height = 0;
}

// Copies kept while frames draw them: one no frame has drawn for AGE frames
// is let go (a pop's passing sizes, a screen left behind, a level's longer
// word), and the least lately drawn past a budget of pixels. So what is held
// is what the screens of the last moments drew, however long the session.
const AGE = 1200; // frames drawn, some 20 s of motion
class Kept {
  constructor(budget) {
    this.budget = budget;
    this.map = new Map(); // key -> {c: canvas, used: the frame that last drew it}
    this.pixels = 0;
    this.swept = 0;
  }
  get(k) {
    const e = this.map.get(k);
    if (!e) return null;
    this.map.delete(k);
    this.map.set(k, e);
    e.used = measured.framesDrawn;
    return e.c;
  }
  add(k, c) {
    const now = measured.framesDrawn;
    this.map.set(k, { c, used: now });
    this.pixels += c.width * c.height;
    for (const [old, o] of this.map) {
      if (this.pixels <= this.budget || o.c === c) break;
      this.drop(old);
    }
    this.sweep(now);
  }
  sweep(now) {
    if (now - this.swept < 60) return;
    this.swept = now;
    for (const [k, e] of [...this.map]) if (now - e.used > AGE) this.drop(k);
  }
  drop(k) {
    const { c } = this.map.get(k);
    this.map.delete(k);
    this.pixels -= c.width * c.height;
    release(c);
  }
}

// UI art is white and grey, made to take a colour: multiplied, alpha kept.
const tinted = new Kept(8e6); // resource | tint -> canvas
export function tintedArt(resource, image, tint) {
  if (tint.every((c) => c >= 1)) return image; // white leaves it as it is
  const key = `${resource}|${tint.join(',')}`;
  tinted.sweep(measured.framesDrawn);
  let c = tinted.get(key);
  if (c) return c;
  c = document.createElement('canvas');
  c.width = image.width;
  c.height = image.height;
  const g = c.getContext('2d');
  g.drawImage(image, 0, 0);
  g.globalCompositeOperation = 'multiply';
  g.fillStyle = css(tint);
  g.fillRect(0, 0, c.width, c.height);
  g.globalCompositeOperation = 'destination-in';
  g.drawImage(image, 0, 0);
  tinted.add(key, c);
  return c;
}

// A picture or art at the pixel size it is drawn at, made once: copying it
// unscaled costs a fraction of scaling it on every frame, which matters most
// while the whole screen moves. A size is kept once a second frame draws it:
// a pop or a press gives each of its frames a new size, and a copy of each
// would be drawn once and then only held.
const sized = new Kept(12e6); // resource | tint | w x h -> canvas
const once = new Map(); // resource | tint | w x h -> the frame that drew it first
export function atSize(key, image, w, h) {
  // Not for the first frame, which is drawn once and soonest as it stands.
  const frame = measured.framesDrawn;
  if (!frame || (image.width === w && image.height === h) || w < 1 || h < 1 || w * h > 4e6) return image;
  const k = `${key}|${w}x${h}`;
  sized.sweep(frame);
  let c = sized.get(k);
  if (c) return c;
  const first = once.get(k);
  if (first === undefined || first === frame) {
    if (once.size > 1024) once.clear();
    if (first === undefined) once.set(k, frame);
    return image;
  }
  once.delete(k);
  c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  c.getContext('2d').drawImage(image, 0, 0, w, h);
  sized.add(k, c);
  return c;
}

// The pixels held in tinted and scaled copies, for the memory bench and tests.
export const heldPixels = () => sized.pixels + tinted.pixels;

function forgetSized(resource) {
  for (const k of [...sized.map.keys()]) if (k.startsWith(`${resource}|`)) sized.drop(k);
}
