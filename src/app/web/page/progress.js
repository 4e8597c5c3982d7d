// What the progress screen needs of the browser: the clipboard, share and
// install, whether the site's data is kept for good, a real input element
// over the code's entry (the phone's own keyboard, paste), a code carried by
// a link after #, and the hint on adding the game to an iPhone's home screen.
// The screen itself, and every rule of it, is the module's.
import { wake } from './loop.js';
import { page } from './page.js';
import { tell } from './reader.js';

let prompt = null; // a beforeinstallprompt kept for the install button
let persisted = -1;

// The shape of a code: the module reads it and says what is wrong.
const CODE = /^#([2-9A-Za-z][2-9A-Za-z -]{3,199})$/;

function offers() {
  const game = page.game;
  if (!game) return;
  game._surati_offers(typeof navigator.share === 'function' ? 1 : 0, prompt ? 1 : 0, persisted);
  wake();
}

export function copy(text) {
  const fallback = () => {
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.opacity = '0';
    document.body.append(area);
    area.select();
    try {
      document.execCommand('copy');
    } catch {}
    area.remove();
  };
  if (navigator.clipboard?.writeText) navigator.clipboard.writeText(text).catch(fallback);
  else fallback();
}

// A link to this page that carries the code.
export const linkFor = (code) => `${location.origin}${location.pathname}#${code}`;

export function share(code) {
  if (typeof navigator.share !== 'function') return;
  navigator.share({ title: 'სურათი', text: 'ჩემი პროგრესი', url: linkFor(code) }).catch(() => {});
}

export async function install() {
  const p = prompt;
  if (!p) return;
  prompt = null;
  try {
    await p.prompt();
  } catch {}
  offers();
}

// ---- The code's entry: the page's own input element over the drawn field -----------------------

let input = null;
function entryInput() {
  if (input) return input;
  input = document.createElement('input');
  input.id = 'code-entry';
  input.className = 'code-entry';
  input.setAttribute('aria-label', 'პროგრესის კოდი');
  input.autocomplete = 'off';
  input.autocapitalize = 'characters';
  input.spellcheck = false;
  input.maxLength = 200;
  input.placeholder = 'აკრიფე ან ჩასვი კოდი';
  input.hidden = true;
  input.addEventListener('input', () => {
    page.game.ccall('surati_entry_text', null, ['string'], [input.value]);
    wake();
    tell();
  });
  input.addEventListener('keydown', (e) => {
    // Enter reads the code and the back key closes the entry, as on the canvas.
    if (e.key !== 'Enter' && e.key !== 'Escape') return;
    e.preventDefault();
    e.stopPropagation();
    page.game.ccall('surati_key', 'number', ['string', 'number'], [e.key, 0]);
    wake();
    tell();
  });
  document.body.append(input);
  return input;
}

// After each frame drawn: the input element lies over the entry while it is open.
export function followEntry() {
  const game = page.game;
  if (!game) return;
  const box = game.UTF8ToString(game._surati_entry_box());
  const el = input;
  if (!box) {
    if (el && !el.hidden) {
      el.hidden = true;
      el.blur();
    }
    return;
  }
  const [x, y, w, h, text] = JSON.parse(box);
  const entry = entryInput();
  const r = page.canvas.getBoundingClientRect();
  const k = r.width / page.canvas.width; // CSS pixels per drawable pixel
  Object.assign(entry.style, {
    left: `${r.left + x * k}px`,
    top: `${r.top + y * k}px`,
    width: `${w * k}px`,
    height: `${h * k}px`,
    fontSize: `${Math.max(12, h * k * 0.3)}px`,
  });
  if (entry.hidden) {
    entry.value = text; // what the entry held when the question over it closed
    entry.hidden = false;
    entry.focus();
  }
}

// ---- A code after # ------------------------------------------------------------------------------

function openLinked() {
  const m = CODE.exec(decodeURIComponent(location.hash));
  if (!m || !page.game) return;
  // The code is not left in the address, where a reload would ask again.
  history.replaceState(history.state, '', location.pathname + location.search);
  page.game.ccall('surati_open_code', null, ['string'], [m[1]]);
  wake();
  tell();
}

// ---- The hint on an iPhone ------------------------------------------------------------------------

const HINT_KEY = 'surati.homeHint';
const iphoneSafari = () =>
  /iP(hone|od|ad)/.test(navigator.userAgent) &&
  /Safari/.test(navigator.userAgent) &&
  !/CriOS|FxiOS|EdgiOS/.test(navigator.userAgent) &&
  !navigator.standalone;

// Safari deletes a site's data after seven days without a visit, but not an
// app on the home screen: after the third level, once, it says how.
let hintDone = false;
export function hintHomeScreen() {
  if (hintDone || page.scripted || !page.game) return;
  if (!iphoneSafari()) {
    hintDone = true;
    return;
  }
  if (page.game._surati_solved() < 3) return;
  hintDone = true;
  try {
    if (localStorage.getItem(HINT_KEY)) return;
  } catch {
    return;
  }
  try {
    localStorage.setItem(HINT_KEY, '1');
  } catch {}
  const el = document.createElement('div');
  el.className = 'home-hint';
  el.id = 'home-hint';
  el.setAttribute('role', 'status');
  const text = document.createElement('div');
  text.textContent =
    'რომ პროგრესი არ დაიკარგოს, დაამატე თამაში მთავარ ეკრანზე: გაზიარების ღილაკი, შემდეგ „მთავარ ეკრანზე დამატება“.';
  const ok = document.createElement('button');
  ok.textContent = 'კარგი';
  ok.addEventListener('click', () => el.remove());
  el.append(text, ok);
  document.body.append(el);
}

export function listenProgress() {
  window.addEventListener('beforeinstallprompt', (e) => {
    e.preventDefault();
    prompt = e;
    offers();
  });
  window.addEventListener('appinstalled', () => {
    prompt = null;
    offers();
  });
  window.addEventListener('hashchange', openLinked);
  navigator.storage
    ?.persisted?.()
    .then((kept) => {
      persisted = kept ? 1 : 0;
      offers();
    })
    .catch(() => {});
  offers();
  openLinked();
}

// The page asked the browser to keep its data (store.persist): what it answered.
export function persistedNow(kept) {
  persisted = kept ? 1 : 0;
  offers();
}
