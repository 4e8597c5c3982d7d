// The page around the game: it hands the game input and time, draws the
// game's frame list on the canvas, plays the game's sounds through Web Audio
// and keeps its progress in browser storage. Every rule of the game lives in
// the module (Bridge.cpp and the C++ below it); nothing here decides a look.

const params = new URLSearchParams(location.search);
// ?runner: a script drives the frames through window.surati.run, as
// `--headless --script` does; ?seed=N makes a run repeatable.
const scripted = params.has('runner');
const seed = /^\d{1,19}$/.test(params.get('seed') ?? '') ? Number(params.get('seed')) : undefined;

const FACE = '"Noto Sans Georgian"';
// The progress in browser storage (store.js, begun in the page's head), and its notices.
const store = window.suratiStore;
const notice = (text) => store.notice(text);

const canvas = document.getElementById('game');
// Opaque: the bars are painted, and an opaque canvas composites faster.
const ctx = canvas.getContext('2d', { alpha: false });

// ---- Pictures -------------------------------------------------------------------------------

const pictures = new Map(); // resource -> {image, ready, failed, retried, promise, tried}
const tinted = new Map(); // resource + tint -> canvas
const RETRY_MS = 3000; // a missing picture is fetched again at most this often while frames need it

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

function picture(resource) {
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
function retry(resource, now) {
  const p = pictures.get(resource);
  if (!p?.failed || (!now && performance.now() - p.tried < RETRY_MS)) return;
  p.retried = true;
  load(p, fetchPicture(resource)).then(() => {
    if (!latest || drawing) return;
    painted = null; // the frame is the same; its picture is new
    drawFrame(latest);
  });
}

function retryPictures() {
  for (const resource of pictures.keys()) retry(resource, true);
}

// Failed, or fetched again and not there yet.
const isMissing = (p) => p && !p.ready && (p.failed || p.retried);

// While a picture on screen is missing, one small line on it says why.
function showMissing(frame) {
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
  const r = canvas.getBoundingClientRect();
  const dpr = canvas.width / r.width;
  const [x, y, w, h] = step.box;
  el.style.left = `${r.left + (x + w / 2) / dpr}px`;
  el.style.top = `${r.top + (y + h / 2) / dpr}px`;
}

// The level pictures fetched before the service worker took the page (a
// first visit) or by the last release's worker: fetched again through the
// new one, which keeps them for offline play.
function recachePictures() {
  for (const [resource, p] of pictures)
    if (p.ready && resource.startsWith('Sprites/Teams/')) fetchPicture(resource).catch(() => {});
}

// One level's picture is kept, with the next level's fetched ahead, as the
// window keeps one: a player who goes through every level would otherwise
// hold them all. The module names the level's picture in each frame; one
// still drawn (the solved board's, as the advance carries it out) stays
// until it is gone from the screen.
const levelPictures = new Set(); // every resource that has been a level's picture
function evictLevelPictures(frame) {
  if (!frame.level) return;
  const keep = new Set([frame.level, ...frame.ahead]);
  for (const r of keep) levelPictures.add(r);
  for (const step of frame.steps) if (levelPictures.has(step.resource)) keep.add(step.resource);
  for (const r of levelPictures) {
    if (keep.has(r) || !pictures.has(r)) continue;
    pictures.get(r).image?.close?.();
    pictures.delete(r);
    forgetSized(r);
  }
}

function css(rgb) {
  return `rgb(${rgb.map((c) => Math.round(Math.min(1, Math.max(0, c)) * 255)).join(',')})`;
}

// UI art is white and grey, made to take a colour: multiplied, alpha kept.
function tintedArt(resource, image, tint) {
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
function atSize(key, image, w, h) {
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

// ---- Fonts, as the module measures them ----------------------------------------------------

const measure = document.createElement('canvas').getContext('2d');
const face = (px, bold) => `${bold ? 700 : 400} ${px}px ${FACE}`;
const lines = new Map();

const metrics = {
  line(px, bold) {
    const key = `${px}${bold}`;
    let m = lines.get(key);
    if (!m) {
      measure.font = face(px, bold);
      const t = measure.measureText('Hგ');
      m = { ascent: t.fontBoundingBoxAscent, height: t.fontBoundingBoxAscent + t.fontBoundingBoxDescent };
      lines.set(key, m);
    }
    return m;
  },
  textWidth(text, px, bold) {
    measure.font = face(px, bold);
    return measure.measureText(text).width;
  },
  ink(text, px, bold) {
    measure.font = face(px, bold);
    const t = measure.measureText(text);
    const ascent = this.line(px, bold).ascent;
    return { top: ascent - t.actualBoundingBoxAscent, bottom: ascent + t.actualBoundingBoxDescent };
  },
};

// ---- Measuring: the page's marks and figures, for tests and profiles ---------------------

const measured = {
  framesDrawn: 0,
  firstPictures: [], // the first frame's
  sizesAsked: [], // the pictures whose size the module asked for, in order
  sizesAskedFirst: 0, // how many of them before the first frame
  tickTimes: [], // milliseconds each of the last frames took
  played: [], // the clips started
  inAnimationFrame: false, // a frame is being drawn inside an animation frame

  mark(name) {
    performance.mark(`surati-${name}`);
  },

  frameDrawn(frame) {
    this.framesDrawn += 1;
    if (this.framesDrawn !== 1) return;
    this.firstPictures = [...new Set(frame.steps.filter((st) => pictures.has(st.resource)).map((st) => st.resource))];
    this.sizesAskedFirst = this.sizesAsked.length;
    this.mark('first-frame');
    window.surati.firstFrame = performance.now();
    // On the screen: the task after the animation frame that carries it there.
    const shown = () =>
      setTimeout(() => {
        window.surati.firstShown = performance.now();
        afterFirstFrame();
      });
    if (this.inAnimationFrame) shown();
    else requestAnimationFrame(shown);
  },

  ticked(ms) {
    this.tickTimes.push(ms);
    if (this.tickTimes.length > 1000) this.tickTimes.shift();
  },
};

// ---- Drawing the frame list ----------------------------------------------------------------

let latest = null; // the newest frame the game handed over
let drawing = null; // a promise while its pictures load

// Every box comes in whole drawable pixels, as the module placed it.
function drawStep(step) {
  ctx.globalAlpha = step.alpha;
  const [x, y, w, h] = step.box;
  const p = step.resource && (step.kind === 'picture' || step.kind === 'art') ? picture(step.resource) : null;
  if (step.kind === 'text') {
    ctx.font = face(step.px, step.bold);
    ctx.fillStyle = css(step.tint);
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    for (const [text, lx, baseline] of step.lines) ctx.fillText(text, lx, baseline);
  } else if (step.kind === 'picture' && p.ready && step.source) {
    // A part of the picture, mirrored about the box's middle.
    const iw = p.image.naturalWidth ?? p.image.width,
      ih = p.image.naturalHeight ?? p.image.height;
    const [fx, fy, fw, fh] = step.source;
    const [flipX, flipY] = step.flip;
    ctx.save();
    ctx.translate(x + (flipX ? w : 0), y + (flipY ? h : 0));
    ctx.scale(flipX ? -1 : 1, flipY ? -1 : 1);
    ctx.drawImage(p.image, fx * iw, fy * ih, Math.max(1, fw * iw), Math.max(1, fh * ih), 0, 0, w, h);
    ctx.restore();
  } else if (step.kind === 'picture' && p.ready) {
    ctx.drawImage(atSize(step.resource, p.image, w, h), x, y, w, h);
  } else if (step.kind === 'art' && p.ready) {
    const art = tintedArt(step.resource, p.image, step.tint);
    const artW = art.width,
      artH = art.height;
    if (!step.slice) {
      ctx.drawImage(atSize(`${step.resource}|${step.tint}`, art, w, h), x, y, w, h);
    } else {
      const [cut, d] = step.slice;
      const sx = [0, cut, artW - cut, artW],
        sy = [0, cut, artH - cut, artH];
      const dx = [x, Math.round(x + d), Math.round(x + w - d), x + w];
      const dy = [y, Math.round(y + d), Math.round(y + h - d), y + h];
      for (let j = 0; j < 3; j++)
        for (let i = 0; i < 3; i++) {
          const sw = sx[i + 1] - sx[i],
            sh = sy[j + 1] - sy[j],
            dw = dx[i + 1] - dx[i],
            dh = dy[j + 1] - dy[j];
          if (sw > 0 && sh > 0 && dw > 0 && dh > 0) ctx.drawImage(art, sx[i], sy[j], sw, sh, dx[i], dy[j], dw, dh);
        }
    }
  } else {
    // A flat rectangle, a shape with no art, or a picture's stand-in.
    ctx.fillStyle = css(step.tint);
    ctx.fillRect(x, y, w, h);
  }
}

// What is on the canvas: the frame last drawn, each step's text as its key.
let painted = null; // {width, height, head, keys: Map(key -> {box, count})}
let lastArea = null; // the part of the canvas the last frame drew, for tests

// Where a step may leave pixels: its box, and for letters a margin, since
// they may reach a little past it.
function reach(step) {
  const m = step.kind === 'text' ? Math.ceil(step.px / 2) : 1;
  const [x, y, w, h] = step.box;
  return [x - m, y - m, w + 2 * m, h + 2 * m];
}

// The smallest rectangle of drawable pixels that holds every step of the
// frame on the canvas that the new frame does not have, and every step of the
// new frame that it does not: only there can the two frames differ. Null when
// they are the same, 'all' when the whole canvas is to be drawn.
function changed(keys, boxes, head) {
  if (!painted || painted.width !== canvas.width || painted.height !== canvas.height || painted.head !== head)
    return 'all';
  let x0 = Infinity,
    y0 = Infinity,
    x1 = -Infinity,
    y1 = -Infinity;
  const add = ([x, y, w, h]) => {
    x0 = Math.min(x0, x);
    y0 = Math.min(y0, y);
    x1 = Math.max(x1, x + w);
    y1 = Math.max(y1, y + h);
  };
  const count = new Map();
  for (const [k, v] of painted.keys) count.set(k, v.count);
  keys.forEach((k, i) => {
    const n = count.get(k) ?? 0;
    if (n > 0) count.set(k, n - 1);
    else add(boxes[i]);
  });
  for (const [k, n] of count) if (n > 0) add(painted.keys.get(k).box);
  if (x0 === Infinity) return null;
  x0 = Math.max(0, Math.floor(x0));
  y0 = Math.max(0, Math.floor(y0));
  x1 = Math.min(canvas.width, Math.ceil(x1));
  y1 = Math.min(canvas.height, Math.ceil(y1));
  if (x1 <= x0 || y1 <= y0) return null;
  // Most of the canvas: drawing it whole costs no more.
  if ((x1 - x0) * (y1 - y0) > 0.6 * canvas.width * canvas.height) return 'all';
  return [x0, y0, x1 - x0, y1 - y0];
}

const overlaps = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];

// Draws the frame where it differs from the one on the canvas: a letter on
// its way redraws the few steps around it, not the whole screen.
function drawFrame(frame) {
  const [vx, vy, vw, vh] = frame.viewport;
  const head = JSON.stringify([frame.viewport, frame.bars]);
  const keys = frame.steps.map((st) => JSON.stringify(st));
  const boxes = frame.steps.map(reach);
  const area = changed(keys, boxes, head);
  if (area !== null) {
    const whole = area === 'all' ? [0, 0, canvas.width, canvas.height] : area;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    if (area !== 'all') {
      ctx.beginPath();
      ctx.rect(...whole);
      ctx.clip();
    }
    ctx.fillStyle = css(frame.bars);
    ctx.fillRect(...whole);
    // Backgrounds reach the whole screen (step.bleeds); everything else is
    // clipped to the canvas.
    let clipped = false;
    frame.steps.forEach((step, i) => {
      if (area !== 'all' && !overlaps(boxes[i], whole)) return;
      if (!step.bleeds !== clipped) {
        if (clipped) ctx.restore();
        clipped = !step.bleeds;
        if (clipped) {
          ctx.save();
          ctx.beginPath();
          ctx.rect(vx, vy, vw, vh);
          ctx.clip();
        }
      }
      drawStep(step);
    });
    if (clipped) ctx.restore();
    ctx.restore();
    const painting = new Map();
    keys.forEach((k, i) => {
      const e = painting.get(k);
      if (e) e.count += 1;
      else painting.set(k, { box: boxes[i], count: 1 });
    });
    painted = { width: canvas.width, height: canvas.height, head, keys: painting };
    lastArea = area;
  }
  showMissing(frame);
  measured.frameDrawn(frame);
}

// The canvas's pixels may go (a context lost in the background): drawn whole next time.
function drawWhole() {
  painted = null;
  game._surati_repaint();
  wake();
}
canvas.addEventListener('contextrestored', drawWhole);

// A frame is drawn once the pictures it shows have arrived, so nothing
// flashes in as a flat rectangle; the next level's picture is fetched ahead.
function draw(json) {
  if (!measured.framesDrawn) measured.mark('frame-list');
  latest = JSON.parse(json);
  evictLevelPictures(latest);
  for (const r of latest.ahead) {
    picture(r);
    retry(r);
  }
  if (drawing) return;
  const shown = latest.steps.filter((st) => st.resource && (st.kind === 'picture' || st.kind === 'art'));
  for (const st of shown) {
    picture(st.resource);
    retry(st.resource);
  }
  // A picture fetched again is not waited for: the frame shows its stand-in.
  const waiting = shown.map((st) => pictures.get(st.resource)).filter((p) => !p.ready && !p.failed && !p.retried);
  if (!waiting.length) {
    drawFrame(latest);
    return;
  }
  drawing = Promise.all(waiting.map((p) => p.promise)).then(() => {
    drawing = null;
    draw(JSON.stringify(latest));
  });
}

// ---- Sound ----------------------------------------------------------------------------------

// Browsers start sound only from a touch. The audio context is made after the
// first frame, in an idle moment (making it starts the browser's audio
// service, which takes tens of milliseconds), and the clips are synthesised
// one per idle moment after it; a touch only resumes the context. Between
// sounds it is suspended, since a running one keeps the audio service busy.
const CLIP_RATE = 48000;
const QUIET_MS = 1500; // silence before the context is suspended
let audio = null;
const clips = new Map(); // name -> samples at CLIP_RATE (null: the game has none)
const buffers = new Map(); // name -> AudioBuffer
let sounding = 0;
let quiet = 0;

function synthesise(name) {
  const count = game._malloc(4);
  const at = game.ccall('surati_clip', 'number', ['string', 'number', 'number'], [name, CLIP_RATE, count]);
  const n = game.getValue(count, 'i32');
  game._free(count);
  const samples = n ? game.HEAPF32.slice(at >> 2, (at >> 2) + n) : null;
  clips.set(name, samples);
  return samples;
}

function synthesiseLater() {
  const names = game.UTF8ToString(game._surati_clips()).split('\n').filter(Boolean);
  const idle = window.requestIdleCallback ?? ((f) => setTimeout(f, 50));
  const next = () => {
    if (!audio) makeAudio();
    const name = names.find((n) => !clips.has(n));
    if (name === undefined) return;
    synthesise(name);
    idle(next, { timeout: 2000 });
  };
  idle(next, { timeout: 2000 });
}

// The pictures of the screens a tap brings in (all but the levels') are
// decoded in an idle moment after the first frame, so that a motion does not
// wait for one on its way.
function decodeLater() {
  const idle = window.requestIdleCallback ?? ((f) => setTimeout(f, 50));
  window.suratiEarly.assets.then((list) =>
    idle(
      () => {
        for (const r of Object.keys(list.pictures ?? {})) if (!r.startsWith('Sprites/Teams/')) picture(r);
      },
      { timeout: 2000 },
    ),
  );
}

let noAudio = !window.AudioContext;
let audioRan = false;
function makeAudio() {
  if (noAudio) return;
  try {
    audio = new AudioContext();
    audio.addEventListener('statechange', () => (audioRan ||= audio.state === 'running'));
  } catch (e) {
    // Refused (too many contexts, no device): play on in silence.
    console.warn('surati: no sound:', e);
    noAudio = true;
    return;
  }
  // Some browsers let it run before any touch.
  if (audio.state === 'running') rest();
}

function startAudio() {
  if (!audio) makeAudio();
  if (audio?.state === 'suspended') {
    // Inside the touch, where every browser lets it start; rest() suspends
    // it again if the touch makes no sound.
    audio.resume();
    rest();
  }
}

// Suspends the context once nothing has sounded for a while.
function rest() {
  clearTimeout(quiet);
  quiet = setTimeout(() => {
    if (!sounding && audio.state === 'running') audio.suspend();
  }, QUIET_MS);
}

function play(name) {
  if (!audio) return;
  let buffer = buffers.get(name);
  if (!buffer) {
    // A clip wanted before its idle moment is made at once.
    const samples = clips.has(name) ? clips.get(name) : synthesise(name);
    if (!samples) return;
    buffer = audio.createBuffer(1, samples.length, CLIP_RATE);
    buffer.copyToChannel(samples, 0);
    buffers.set(name, buffer);
  }
  measured.played.push(name);
  clearTimeout(quiet);
  if (audio.state === 'suspended') audio.resume();
  const source = audio.createBufferSource();
  source.buffer = buffer;
  source.connect(audio.destination);
  sounding += 1;
  source.onended = () => {
    sounding -= 1;
    if (!sounding) rest();
  };
  source.start();
}

// ---- The frame loop: animation frames only while something moves -------------------------

let game = null;
let scheduled = false;
let request = 0; // the animation frame asked for
let last = 0;
let ended = false;

// A frame waits for the pictures it shows, and the game waits with it: a
// motion that named them (the game sliding in on a first visit) starts at
// its first frame once they are here, not in its middle. Until the first
// frame the main thread stays free to take them from the decoder; later, a
// picture slower than HOLD_MS lets the game run on while it comes.
const HOLD_MS = 500;
let holding = 0; // since when the game waits
function held(now) {
  holding ||= now;
  if (measured.framesDrawn && now - holding >= HOLD_MS) return false;
  let done = false;
  const resume = () => {
    if (done) return;
    done = true;
    scheduled = false;
    last = 0; // the wait is not played: the next frame is a first one
    wake();
  };
  scheduled = true;
  drawing.then(resume);
  if (measured.framesDrawn) setTimeout(resume, HOLD_MS - (now - holding));
  return true;
}

function wake() {
  if (scheduled || ended || scripted) return;
  scheduled = true;
  request = requestAnimationFrame(tick);
}

function tick(now, fromAnimationFrame = true) {
  // The start's frame, run at once, is the one the start's resize asked for:
  // a second in the animation frame that shows it would only delay it.
  if (!fromAnimationFrame) cancelAnimationFrame(request);
  scheduled = false;
  if (drawing && held(now)) return;
  if (!drawing) holding = 0;
  measured.inAnimationFrame = fromAnimationFrame;
  const seconds = last ? (now - last) / 1000 : 1 / 60;
  const began = performance.now();
  const moving = game._surati_frame(seconds);
  measured.inAnimationFrame = false;
  measured.ticked(performance.now() - began);
  tell();
  if (moving && !ended) {
    last = now;
    // The audio rests a quiet while after the page does, not in its motion.
    if (audio?.state === 'running' && !sounding) rest();
    wake();
  } else {
    last = 0;
  }
}

function resize() {
  const dpr = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
  const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  game._surati_resize(w, h);
  if (scripted && latest) game.ccall('surati_run', 'string', ['string'], ['']);
  wake();
}

// ---- What a screen reader is told -------------------------------------------------------------

// The game's own words for the screen, the level, the verdict and the
// focused control, in a live region whenever they change.
let said = '';
function tell() {
  if (!textShown) return;
  const now = game.ccall('surati_said', 'string', [], []);
  if (now === said) return;
  said = now;
  document.getElementById('said').textContent = now;
}

// ---- Input ----------------------------------------------------------------------------------

function pointer(down, e) {
  if (!e.isPrimary || (e.pointerType === 'mouse' && e.button !== 0)) return;
  e.preventDefault();
  // Some browsers let sound start only at a touch's end: until it has run
  // once, the release asks too.
  if (down || !audioRan) startAudio();
  const r = canvas.getBoundingClientRect();
  const px = ((e.clientX - r.left) * canvas.width) / r.width;
  const py = ((e.clientY - r.top) * canvas.height) / r.height;
  game._surati_pointer(down ? 1 : 0, px, py);
  if (!down) guardBack();
  wake();
}

// A key by its name; true when the game took it.
function key(name, repeat = false) {
  const taken = game.ccall('surati_key', 'number', ['string', 'number'], [name, repeat ? 1 : 0]);
  wake();
  tell();
  return taken !== 0;
}

// The browser's back (button or gesture) lands on our own history entry and
// becomes the back key, so it never leaves the page by accident. Browsers
// may skip an entry made without a touch: one more is made on the first.
let guards = 0;
function guardBack() {
  if (guards >= 2) return;
  history.pushState({ surati: 'back' }, '');
  guards += 1;
}

// ---- The exit button ------------------------------------------------------------------------

// A page cannot close a tab it did not open. The game's progress is already
// stored: the loop stops, an installed app is asked to close, and otherwise
// the page says the game is closed and offers to open it again.
function quit() {
  ended = true;
  window.close();
  const el = document.createElement('div');
  el.className = 'closed';
  el.id = 'closed';
  const text = document.createElement('div');
  text.textContent = 'თამაში დახურულია';
  const again = document.createElement('button');
  again.textContent = 'თავიდან გახსნა';
  again.addEventListener('click', () => location.reload());
  el.append(text, again);
  document.body.append(el);
}

// ---- Start ----------------------------------------------------------------------------------

// What waits until the first frame is on the screen: the page's own text
// (the live region's, the licences link), which laid out in the font just
// loaded would hold that frame back, and the tab's icon, whose bytes would
// share a slow link with the module's.
let textShown = false;
function afterFirstFrame() {
  if (textShown) return;
  textShown = true;
  document.querySelector('.licenses').hidden = false;
  if (game) tell();
  document.querySelector('link[rel="icon"]').href = 'icons/icon-192.png';
}

const NOTICE_NO_START = 'თამაში ამ ბრაუზერში ვერ ჩაირთო. სცადეთ გვერდის განახლება ან სხვა ბრაუზერი.';

// The module, compiled by index.html as it arrived, started with the stored
// progress once the fonts it measures with and the list of pictures are here.
async function startModule() {
  const early = window.suratiEarly;
  const fonts = Promise.all([
    document.fonts.load(`400 32px ${FACE}`, 'ქართული Lv. 0123'),
    document.fonts.load(`700 32px ${FACE}`, 'ქართული Lv. 0123'),
  ]);
  const claimed = store.claim();
  store.onLost = () => game?._surati_unsaved();
  // What the page ships, resource -> [w, h]; the module asks for one size at a time.
  let shipped = {};
  const module = createSurati({
    // The module index.html began compiling as it arrived.
    instantiateWasm(imports, receive) {
      early.module
        .then((m) => WebAssembly.instantiate(m, imports).then((instance) => receive(instance, m)))
        .catch((e) => {
          console.error('surati: the module could not start:', e);
          notice(NOTICE_NO_START);
        });
      return {};
    },
    hooks: {
      store: (doc) => store.write(doc),
      draw,
      play,
      open: (url) => window.open(url, '_blank', 'noopener,noreferrer'),
      quit,
      textWidth: (t, px, bold) => metrics.textWidth(t, px, bold),
      line: (px, bold) => metrics.line(px, bold),
      ink: (t, px, bold) => metrics.ink(t, px, bold),
      pictureSize(resource) {
        measured.sizesAsked.push(resource);
        return Object.hasOwn(shipped, resource) ? shipped[resource] : null;
      },
    },
  });
  const [list] = await Promise.all([early.assets, fonts, claimed]);
  shipped = list.pictures ?? {};
  game = await module;
  measured.mark('module');
  const config = {
    progress: await store.read(),
    network: navigator.onLine,
    scripted,
  };
  if (seed !== undefined) config.seed = seed;
  for (const service of ['first', 'second']) {
    const v = params.get(`${service}-ads`);
    if (v === 'fill' || v === 'nofill') config[`${service}Ads`] = v === 'fill';
  }
  // The module reads the document itself too: one it cannot take (text it
  // refuses, nesting that would run it out of stack) is kept aside, and the
  // game starts afresh. A start that throws has left the module in a state
  // no second start can be trusted with: start() says the game cannot start.
  const refused = withText(JSON.stringify(config), (at) => game._surati_start(at)) !== 0;
  if (refused) await store.refused();
  store.persist();
  measured.mark('started');
}

// The canvas's size, and the player's input; a script's page takes none.
function listen() {
  new ResizeObserver(resize).observe(canvas);
  resize();
  // The system's reduced-motion setting, followed as it changes.
  const lessMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  const motion = () => {
    game._surati_reduced_motion(lessMotion.matches ? 1 : 0);
    wake();
  };
  lessMotion.addEventListener('change', motion);
  game._surati_reduced_motion(lessMotion.matches ? 1 : 0);
  if (scripted) {
    game.ccall('surati_run', 'string', ['string'], ['']);
  } else {
    canvas.addEventListener('pointerdown', (e) => pointer(true, e));
    canvas.addEventListener('pointerup', (e) => pointer(false, e));
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    window.addEventListener('keydown', (e) => {
      // A shortcut or a key being composed is the browser's, not typing.
      if (e.ctrlKey || e.metaKey || e.altKey || e.isComposing) return;
      // Shift+Tab moves the game's focus back; Tab past its last control
      // is the browser's again (the licences link).
      const name = e.key === 'Tab' && e.shiftKey ? 'Shift+Tab' : e.key;
      if (key(name, e.repeat)) e.preventDefault();
    });
    window.addEventListener('popstate', () => {
      guards = Math.max(0, guards - 1);
      guardBack();
      key('BrowserBack');
    });
    guardBack();
  }
  const network = () => {
    game._surati_network(navigator.onLine ? 1 : 0);
    if (navigator.onLine) retryPictures();
    wake();
  };
  window.addEventListener('online', network);
  window.addEventListener('offline', network);
  document.addEventListener('visibilitychange', wake);
}

// The offline copy (?sw=off: none, for tests that change the files served).
function keepOffline() {
  if ('serviceWorker' in navigator && params.get('sw') !== 'off') {
    navigator.serviceWorker.addEventListener('controllerchange', recachePictures);
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('surati: no offline copy:', e));
  }
}

async function start() {
  try {
    await startModule();
  } catch (e) {
    console.error('surati: the module could not start:', e);
    notice(NOTICE_NO_START);
    afterFirstFrame();
    throw e;
  }
  listen();
  // The first frame at once, not an animation frame later; the sounds after it.
  if (!scripted) {
    tick(performance.now(), false);
    synthesiseLater();
    decodeLater();
  }
  keepOffline();
}

// A text handed to the module through its heap: the glue's own string
// arguments go on the module's stack (5 MB), which a long document or script
// overruns.
function withText(text, call) {
  const size = game.lengthBytesUTF8(text) + 1;
  const at = game._malloc(size);
  if (!at) throw new Error(`no memory for ${size} bytes`);
  try {
    game.stringToUTF8(text, at, size);
    return call(at);
  } finally {
    game._free(at);
  }
}

const MAX_SCRIPT = 16 << 20; // bytes of UTF-8

// The page's handle for scripts and tests.
window.surati = {
  ready: start(),
  // Runner commands, one a line (docs/automation.md); returns what the
  // native runner prints on standard output, or throws its error.
  run(script) {
    const text = String(script);
    const size = game.lengthBytesUTF8(text);
    if (size > MAX_SCRIPT)
      throw new Error(`the script is ${size} bytes; the page's runner takes at most ${MAX_SCRIPT} (16 MiB)`);
    const r = JSON.parse(game.UTF8ToString(withText(text, (at) => game._surati_run(at))));
    if (r.status !== 0) throw new Error(r.err.trim() || `runner status ${r.status}`);
    return r.out;
  },
  framesDrawn: () => measured.framesDrawn,
  firstPictures: () => measured.firstPictures.slice(),
  // The picture sizes the module asked for before the first frame, and since.
  sizesAsked: () => ({
    first: measured.sizesAsked.slice(0, measured.sizesAskedFirst),
    later: measured.sizesAsked.slice(measured.sizesAskedFirst),
  }),
  picturesHeld: () => [...pictures.keys()],
  // The part of the canvas the last frame drew ('all', or x, y, w, h), and a
  // way to have the next one drawn whole.
  drawnArea: () => lastArea,
  drawWhole,
  tickTimes: () => measured.tickTimes.slice(),
  played: () => measured.played.slice(),
  audioState: () => audio?.state ?? 'none',
  // Nothing moves, every picture on screen is drawn and the page's text is up.
  resting: () => textShown && !scheduled && !drawing,
  noticeShown: () => store.noticeShown(),
  said: () => document.getElementById('said').textContent,
  // Resolves true once every step so far is on disk, false when one is not.
  stored: () => store.stored(),
  // The pictures on screen that could not be fetched.
  missingPictures: () => [...pictures].filter(([, p]) => isMissing(p)).map(([r]) => r),
};
