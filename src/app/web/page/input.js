// The player's input and the page's events, handed to the module: the
// pointer in drawable pixels, keys by name, the browser's back, the
// canvas's size, the reduced-motion setting and the network.
import { resize, wake } from './loop.js';
import { page } from './page.js';
import { retryPictures } from './pictures.js';
import { tell } from './reader.js';
import { audioRan, startAudio } from './sound.js';

function pointer(down, e) {
  if (!e.isPrimary || (e.pointerType === 'mouse' && e.button !== 0)) return;
  e.preventDefault();
  // Some browsers let sound start only at a touch's end: until it has run
  // once, the release asks too.
  if (down || !audioRan) startAudio();
  const canvas = page.canvas;
  const r = canvas.getBoundingClientRect();
  const px = ((e.clientX - r.left) * canvas.width) / r.width;
  const py = ((e.clientY - r.top) * canvas.height) / r.height;
  page.game._surati_pointer(down ? 1 : 0, px, py);
  if (!down) guardBack();
  wake();
}

// A key by its name; true when the game took it.
function key(name, repeat = false) {
  const taken = page.game.ccall('surati_key', 'number', ['string', 'number'], [name, repeat ? 1 : 0]);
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

// The canvas's size, and the player's input; a script's page takes none.
export function listen() {
  const { canvas, game } = page;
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
  if (page.scripted) {
    game.ccall('surati_run', 'string', ['string'], ['']);
  } else {
    canvas.addEventListener('pointerdown', (e) => pointer(true, e));
    canvas.addEventListener('pointerup', (e) => pointer(false, e));
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    window.addEventListener('keydown', (e) => {
      // A shortcut or a key being composed is the browser's, not typing.
      if (e.ctrlKey || e.metaKey || e.altKey || e.isComposing) return;
      // The progress code's own input element takes its keys itself.
      if (e.target instanceof HTMLInputElement) return;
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
