// Fonts as the module measures them, and the page's marks and figures for
// tests and profiles.
import { FACE } from './page.js';

const measuring = document.createElement('canvas').getContext('2d');
export const face = (px, bold) => `${bold ? 700 : 400} ${px}px ${FACE}`;
const lines = new Map();

export const metrics = {
  line(px, bold) {
    const key = `${px}${bold}`;
    let m = lines.get(key);
    if (!m) {
      measuring.font = face(px, bold);
      const t = measuring.measureText('Hგ');
      m = { ascent: t.fontBoundingBoxAscent, height: t.fontBoundingBoxAscent + t.fontBoundingBoxDescent };
      lines.set(key, m);
    }
    return m;
  },
  textWidth(text, px, bold) {
    measuring.font = face(px, bold);
    return measuring.measureText(text).width;
  },
  ink(text, px, bold) {
    measuring.font = face(px, bold);
    const t = measuring.measureText(text);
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
