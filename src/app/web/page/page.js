// What the page's parts share: how it was opened, its canvas, the progress in
// browser storage (store.js, begun in the page's head) and the module once
// it has started, with the rules the page asks of it rather than restates.

const params = new URLSearchParams(location.search);
const canvas = document.getElementById('game');

export const page = {
  params,
  // ?runner: a script drives the frames through window.surati.run, as
  // `--headless --script` does; ?seed=N makes a run repeatable.
  scripted: params.has('runner'),
  seed: /^\d{1,19}$/.test(params.get('seed') ?? '') ? Number(params.get('seed')) : undefined,
  canvas,
  // Opaque: the bars are painted, and an opaque canvas composites faster.
  ctx: canvas.getContext('2d', { alpha: false }),
  store: window.suratiStore,
  game: null, // the module, once started
  memory: null, // its memory
  levelPictures: null, // the folder of the level pictures, as the module names it
  frameSeconds: 1 / 60, // a first frame's game time, as the module has it once started
};

export const FACE = '"Noto Sans Georgian"';
export const notice = (text) => page.store.notice(text);
export const idle = window.requestIdleCallback ?? ((f) => setTimeout(f, 50));
