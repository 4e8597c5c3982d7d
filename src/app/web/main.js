// The page around the game: it hands the game input and time, draws the
// game's frame list on the canvas, plays the game's sounds through Web Audio
// and keeps its progress in browser storage. Every rule of the game lives in
// the module (Bridge.cpp and the C++ below it); nothing here decides a look.
// Its parts, each its concern, are in page/; this is the start and the
// page's handle for scripts and tests.
import { draw, drawing, lastArea } from './page/draw.js';
import { listen } from './page/input.js';
import { drawWhole, end, idleNow, tick, wake } from './page/loop.js';
import { measured, metrics } from './page/measure.js';
import { FACE, notice, page } from './page/page.js';
import { decodeLater, heldPixels, isMissing, pictures, recachePictures } from './page/pictures.js';
import { copy, followEntry, hintHomeScreen, install, listenProgress, persistedNow, share } from './page/progress.js';
import { showText, tell, textUp } from './page/reader.js';
import { audio, play, synthesiseLater } from './page/sound.js';

const { params, scripted, store } = page;
measured.onFirstShown = () => afterFirstFrame();

// ---- The exit button ------------------------------------------------------------------------

// A page cannot close a tab it did not open. The game's progress is already
// stored: the loop stops, an installed app is asked to close, and otherwise
// the page says the game is closed and offers to open it again.
function quit() {
  end();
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
function afterFirstFrame() {
  if (textUp()) return;
  showText();
  document.querySelector('.licenses').hidden = false;
  if (page.game) tell();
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
  store.onLost = () => page.game?._surati_unsaved();
  // The notice that progress vanished offers the code's entry.
  store.onEnterCode = () => {
    page.game?._surati_enter_code();
    wake();
  };
  // What the page ships, resource -> [w, h]; the module asks for one size at a time.
  let shipped = {};
  const module = createSurati({
    // The module index.html began compiling as it arrived.
    instantiateWasm(imports, receive) {
      early.module
        .then((m) =>
          WebAssembly.instantiate(m, imports).then((instance) => {
            page.memory = Object.values(instance.exports).find((e) => e instanceof WebAssembly.Memory);
            receive(instance, m);
          }),
        )
        .catch((e) => {
          console.error('surati: the module could not start:', e);
          notice(NOTICE_NO_START);
        });
      return {};
    },
    hooks: {
      store: (doc) => store.write(doc),
      draw(frame) {
        draw(frame);
        followEntry();
        hintHomeScreen();
      },
      copy,
      share,
      install,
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
  const game = await module;
  page.game = game;
  page.levelPictures = game.UTF8ToString(game._surati_level_pictures());
  page.frameSeconds = game._surati_frame_seconds();
  // The notice that progress is not kept is the window's: its text, and the
  // colours every notice of the page wears.
  const notKept = JSON.parse(game.UTF8ToString(game._surati_notice()));
  store.notKept = notKept.text;
  document.documentElement.style.setProperty('--notice-plate', notKept.plate);
  document.documentElement.style.setProperty('--notice-ink', notKept.ink);
  measured.mark('module');
  const config = {
    progress: await store.read(),
    network: navigator.onLine,
    scripted,
  };
  if (page.seed !== undefined) config.seed = page.seed;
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
  store.persist().then((kept) => kept !== null && persistedNow(kept));
  measured.mark('started');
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
    listenProgress(); // a code the link carried, read on the game's screen
    synthesiseLater();
    decodeLater();
  }
  keepOffline();
}

// A text handed to the module through its heap: the glue's own string
// arguments go on the module's stack (5 MB), which a long document or script
// overruns.
function withText(text, call) {
  const game = page.game;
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
    const game = page.game;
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
  // The pixels kept in tinted and scaled copies of pictures.
  heldPixels,
  // The bytes of the module's memory (it grows and never shrinks).
  moduleBytes: () => page.memory?.buffer.byteLength ?? 0,
  // The part of the canvas the last frame drew ('all', or x, y, w, h), and a
  // way to have the next one drawn whole.
  drawnArea: () => lastArea,
  drawWhole,
  tickTimes: () => measured.tickTimes.slice(),
  played: () => measured.played.slice(),
  audioState: () => audio?.state ?? 'none',
  // Nothing moves, every picture on screen is drawn and the page's text is up.
  resting: () => textUp() && idleNow() && !drawing,
  noticeShown: () => store.noticeShown(),
  said: () => document.getElementById('said').textContent,
  // Resolves true once every step so far is on disk, false when one is not.
  stored: () => store.stored(),
  // The pictures on screen that could not be fetched.
  missingPictures: () => [...pictures].filter(([, p]) => isMissing(p)).map(([r]) => r),
};
