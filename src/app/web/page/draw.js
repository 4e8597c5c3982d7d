// The frame list on the canvas: each step rasterised in the pixels the
// module placed it at, only where the frame differs from the one on the
// canvas, once the pictures it shows have arrived.
import { face, measured } from './measure.js';
import { page } from './page.js';
import {
  atSize,
  css,
  evictLevelPictures,
  onArrived,
  picture,
  pictures,
  retry,
  showMissing,
  tintedArt,
} from './pictures.js';

export let latest = null; // the newest frame the game handed over
export let drawing = null; // a promise while its pictures load

// Every box comes in whole drawable pixels, as the module placed it.
function drawStep(step) {
  const ctx = page.ctx;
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
    // Whole pixels of the picture, each edge rounded on its own, as the window takes them.
    const sx = Math.round(fx * iw),
      sy = Math.round(fy * ih);
    const sw = Math.max(1, Math.round((fx + fw) * iw) - sx),
      sh = Math.max(1, Math.round((fy + fh) * ih) - sy);
    ctx.save();
    ctx.translate(x + (flipX ? w : 0), y + (flipY ? h : 0));
    ctx.scale(flipX ? -1 : 1, flipY ? -1 : 1);
    ctx.drawImage(p.image, sx, sy, sw, sh, 0, 0, w, h);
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
export let lastArea = null; // the part of the canvas the last frame drew, for tests

// The canvas's pixels may go (a context lost in the background): drawn whole next time.
export function forgetPainted() {
  painted = null;
}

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
  const canvas = page.canvas;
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
  const { canvas, ctx } = page;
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
  measured.frameDrawn(frame, (resource) => pictures.has(resource));
}

// A picture fetched again has arrived: the frame is the same, its picture is new.
onArrived(() => {
  if (!latest || drawing) return;
  painted = null;
  drawFrame(latest);
});

// A frame is drawn once the pictures it shows have arrived, so nothing
// flashes in as a flat rectangle; the next level's picture is fetched ahead.
export function draw(json) {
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
