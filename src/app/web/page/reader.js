// What a screen reader is told: the game's own words for the screen, the
// level, the verdict and the focused control, in a live region whenever they
// change, once the page's own text is up.
import { page } from './page.js';

let said = '';
let textShown = false;

export const textUp = () => textShown;

// The page's text may be laid out now (after the first frame).
export function showText() {
  textShown = true;
}

export function tell() {
  if (!textShown) return;
  const now = page.game.ccall('surati_said', 'string', [], []);
  if (now === said) return;
  said = now;
  document.getElementById('said').textContent = now;
}
