// Fonts as the module measures them, and the page's marks and figures for
// tests and profiles.
import { FACE } from './page.js';

// The browser keeps the shaping of every text a canvas measures until that
// canvas ends a frame it drew in; one that only measures never does, and
// kept every word and number of a long session, some 1.4 kB each. So the
// measuring canvas, one pixel, draws that pixel once in each task that
// measures: at the frame's end the texts it did not measure then are let go.
const measuring = Object.assign(document.createElement('canvas'), { width: 1, height: 1 }).getContext('2d');
let drawnThisTask = false;
function measure(px, bold) {
  if (!drawnThisTask) {
    drawnThisTask = true;
    measuring.fillRect(0, 0, 1, 1);
    queueMicrotask(() => (drawnThisTask = false));
  }
  measuring.font = face(px, bold);
  return measuring;
}
export const face = (px, bold) => `${bold ? 700 : 400} ${px}px ${FACE}`;
const lines = new Map();

export const metrics = {
  line(px, bold) {
    const key = `${px}${bold}`;
    let m = lines.get(key);
    if (!m) {
      const t = measure(px, bold).measureText('Hგ');
      m = { ascent: t.fontBoundingBoxAscent, height: t.fontBoundingBoxAscent + t.fontBoundingBoxDescent };
      lines.set(key, m);
    }
    return m;
  },
  textWidth(text, px, bold) {
    return measure(px, bold).measureText(text).width;
  },
  ink(text, px, bold) {
    const t = measure(px, bold).measureText(text);
    const ascent = this.line(px, bold).ascent;
    return { top: ascent - t.actualBoundingBoxAscent, bottom: ascent + t.actualBoundingBoxDescent };
  },
};

export const measured = {
  framesDrawn: 0,
  firstPictures: [], // the first frame's
  sizesAsked: [], // the pictures whose size the module asked for, in order
  sizesAskedFirst: 0, // how many of them before the first frame
  tickTimes: [], // milliseconds each of the last frames took
  played: [], // the clips started
  inAnimationFrame: false, // a frame is being drawn inside an animation frame
  onFirstShown: () => {}, // once the first frame is on the screen

  mark(name) {
    performance.mark(`surati-${name}`);
  },

  // `shows`: whether the page holds a step's picture.
  frameDrawn(frame, shows) {
    this.framesDrawn += 1;
    if (this.framesDrawn !== 1) return;
    this.firstPictures = [...new Set(frame.steps.filter((st) => shows(st.resource)).map((st) => st.resource))];
    this.sizesAskedFirst = this.sizesAsked.length;
    this.mark('first-frame');
    window.surati.firstFrame = performance.now();
    // On the screen: the task after the animation frame that carries it there.
    const shown = () =>
      setTimeout(() => {
        window.surati.firstShown = performance.now();
        this.onFirstShown();
      });
    if (this.inAnimationFrame) shown();
    else requestAnimationFrame(shown);
  },

  ticked(ms) {
    this.tickTimes.push(ms);
    if (this.tickTimes.length > 1000) this.tickTimes.shift();
  },
};
