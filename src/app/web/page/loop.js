// The frame loop: animation frames only while something moves, and the
// canvas's size.
import { drawing, forgetPainted, latest } from './draw.js';
import { measured } from './measure.js';
import { page } from './page.js';
import { tell } from './reader.js';
import { restAfterMotion } from './sound.js';

let scheduled = false;
let request = 0; // the animation frame asked for
let last = 0;
let ended = false;

// The loop stops for good (the game was closed).
export function end() {
  ended = true;
}
// No frame is asked for: nothing moves and nothing waits.
export const idleNow = () => !scheduled;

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

export function wake() {
  if (scheduled || ended || page.scripted) return;
  scheduled = true;
  request = requestAnimationFrame(tick);
}

export function tick(now, fromAnimationFrame = true) {
  // The start's frame, run at once, is the one the start's resize asked for:
  // a second in the animation frame that shows it would only delay it.
  if (!fromAnimationFrame) cancelAnimationFrame(request);
  scheduled = false;
  if (drawing && held(now)) return;
  if (!drawing) holding = 0;
  measured.inAnimationFrame = fromAnimationFrame;
  const seconds = last ? (now - last) / 1000 : page.frameSeconds;
  const began = performance.now();
  const moving = page.game._surati_frame(seconds);
  measured.inAnimationFrame = false;
  measured.ticked(performance.now() - began);
  tell();
  if (moving && !ended) {
    last = now;
    restAfterMotion();
    wake();
  } else {
    last = 0;
  }
}

export function resize() {
  const canvas = page.canvas;
  const dpr = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
  const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  page.game._surati_resize(w, h);
  if (page.scripted && latest) page.game.ccall('surati_run', 'string', ['string'], ['']);
  wake();
}

// The canvas's pixels may go (a context lost in the background): drawn whole next time.
export function drawWhole() {
  forgetPainted();
  page.game._surati_repaint();
  wake();
}
page.canvas.addEventListener('contextrestored', drawWhole);
