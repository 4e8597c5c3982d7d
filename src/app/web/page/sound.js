// The game's sounds through Web Audio. Browsers start sound only from a
// touch. The audio context is made after the first frame, in an idle moment
// (making it starts the browser's audio service, which takes tens of
// milliseconds), and the clips are synthesised by the module one per idle
// moment after it; a touch only resumes the context. Between sounds it is
// suspended, since a running one keeps the audio service busy.
import { measured } from './measure.js';
import { idle, page } from './page.js';

const CLIP_RATE = 48000;
const QUIET_MS = 1500; // silence before the context is suspended
export let audio = null;
const clips = new Map(); // name -> samples at CLIP_RATE (null: the game has none)
const buffers = new Map(); // name -> AudioBuffer
let sounding = 0;
let quiet = 0;
let noAudio = !window.AudioContext;
export let audioRan = false; // the context has run once

function synthesise(name) {
  const game = page.game;
  const count = game._malloc(4);
  const at = game.ccall('surati_clip', 'number', ['string', 'number', 'number'], [name, CLIP_RATE, count]);
  const n = game.getValue(count, 'i32');
  game._free(count);
  const samples = n ? game.HEAPF32.slice(at >> 2, (at >> 2) + n) : null;
  clips.set(name, samples);
  return samples;
}

export function synthesiseLater() {
  const names = page.game.UTF8ToString(page.game._surati_clips()).split('\n').filter(Boolean);
  const next = () => {
    if (!audio) makeAudio();
    const name = names.find((n) => !clips.has(n));
    if (name === undefined) return;
    synthesise(name);
    idle(next, { timeout: 2000 });
  };
  idle(next, { timeout: 2000 });
}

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

export function startAudio() {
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

// The audio rests a quiet while after the page does, not in its motion.
export function restAfterMotion() {
  if (audio?.state === 'running' && !sounding) rest();
}

export function play(name) {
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
