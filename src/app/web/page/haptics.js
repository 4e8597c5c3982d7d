// Haptics, where the device has them: felt with the game's own sounds, as
// the session hands them over. A tick as a cell opens, a double buzz on a
// wrong answer, a pattern on a solve. Only the page has a vibrator, so the
// rule is the page's; the game sends no sound while its sound is off, so
// nothing buzzes then either.
const PATTERNS = {
  Bacelvandak: [12],
  Wrong: [40, 70, 40],
  Right: [20, 40, 20, 40, 70],
};

export function buzz(clip) {
  const pattern = PATTERNS[clip];
  if (!pattern || typeof navigator.vibrate !== 'function') return;
  // Refused (no user activation yet, a hidden tab): nothing to feel.
  try {
    navigator.vibrate(pattern);
  } catch {}
}
