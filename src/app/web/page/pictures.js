// The pictures the frames show: fetched and decoded off the main thread,
// fetched again when they failed, tinted and kept at the sizes they are
// drawn at, and let go by the module's rule for level pictures.
import { measured } from './measure.js';
import { idle, page } from './page.js';

export const pictures = new Map(); // resource -> {image, ready, failed, retried, promise, tried}
const tinted = new Map(); // resource + tint -> canvas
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

// UI art is white and grey, made to take a colour: multiplied, alpha kept.
export function tintedArt(resource, image, tint) {
  if (tint.every((c) => c >= 1)) return image; // white leaves it as it is
  const key = `${resource}|${tint.join(',')}`;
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
  if (tinted.size > 256) tinted.clear();
  tinted.set(key, c);
  return c;
}

// A picture or art at the pixel size it is drawn at, made once: copying it
// unscaled costs a fraction of scaling it on every frame, which matters most
// while the whole screen moves. Kept by last use, up to a budget of pixels.
const sized = new Map(); // resource | tint | w x h -> canvas
const SIZED_PIXELS = 24e6;
let sizedPixels = 0;
export function atSize(key, image, w, h) {
  // Not for the first frame, which is drawn once and soonest as it stands.
  if (!measured.framesDrawn || (image.width === w && image.height === h) || w < 1 || h < 1 || w * h > 4e6) return image;
  const k = `${key}|${w}x${h}`;
  let c = sized.get(k);
  if (c) {
    sized.delete(k);
    sized.set(k, c);
    return c;
  }
  c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  c.getContext('2d').drawImage(image, 0, 0, w, h);
  sized.set(k, c);
  sizedPixels += w * h;
  for (const [old, o] of sized) {
    if (sizedPixels <= SIZED_PIXELS) break;
    sized.delete(old);
    sizedPixels -= o.width * o.height;
  }
  return c;
}

function forgetSized(resource) {
  for (const [k, c] of sized)
    if (k.startsWith(`${resource}|`)) {
      sized.delete(k);
      sizedPixels -= c.width * c.height;
    }
}
