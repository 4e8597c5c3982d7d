// What the browser keeps for the page over a long session, read from its own
// accounting of the renderer's objects (sizes of live objects, not resident
// pages, so a busy machine does not move them).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { open, phone, useBrowser } from './lib.mjs';

const env = useBrowser();

// MB of the renderers' live objects whose type name includes `kind`, after a
// collection, summed over the browser's renderer processes.
async function liveObjects(browser, page, kind) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.detach();
  const s = await browser.newBrowserCDPSession();
  const events = [];
  s.on('Tracing.dataCollected', (e) => events.push(...e.value));
  const complete = new Promise((r) => s.once('Tracing.tracingComplete', r));
  await s.send('Tracing.start', {
    traceConfig: { includedCategories: ['disabled-by-default-memory-infra'], memoryDumpConfig: { triggers: [] } },
    transferMode: 'ReportEvents',
  });
  const { success } = await s.send('Tracing.requestMemoryDump', { deterministic: true, levelOfDetail: 'detailed' });
  await s.send('Tracing.end');
  await complete;
  await s.detach();
  assert.ok(success, 'the browser made its memory dump');
  let bytes = 0;
  for (const e of events)
    for (const [name, a] of Object.entries(e.ph === 'v' ? (e.args?.dumps?.allocators ?? {}) : {}))
      if (name.startsWith('blink_objects/blink_gc/main/') && name.includes(kind) && a.attrs?.size)
        bytes += parseInt(a.attrs.size.value, 16);
  return bytes / 2 ** 20;
}

test('the texts the module measures are let go frame by frame, however many a session measures', async () => {
  const context = await phone(env.browser, { serviceWorkers: 'block' });
  const page = await open(context, env.server.url);
  const shaped = () => liveObjects(env.browser, page, 'PlainTextNode');
  const before = await shaped();
  // A long session's worth of labels and counts, a few hundred a frame, as
  // the module measures them; then one frame more that measures one.
  await page.evaluate(async () => {
    const { metrics } = await import('./page/measure.js');
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    for (let f = 0; f < 20; f++) {
      for (let i = 0; i < 200; i++) metrics.textWidth(`ქულა ${f * 200 + i}`, 40 + (i % 3), i % 2 === 1);
      await frame();
    }
    metrics.textWidth('ბოლო', 40, false);
    await frame();
    await frame();
  });
  const after = await shaped();
  // 4,000 texts kept would be some 5 MB.
  assert.ok(after - before < 1, `shaped texts held: ${before.toFixed(2)} MB before, ${after.toFixed(2)} MB after`);
  assert.deepEqual(page.errors, []);
  await context.close();
});
