// Lighthouse's accessibility and best-practices audits of the page, in the
// system Chromium against the local server, held at a full score. Its
// performance score needs a largest contentful paint, which a page that is
// one canvas has not, so that one is measured elsewhere (tools/web-bench).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { root, serve } from './lib.mjs';

const cli = path.join(root, 'build/npm-web/node_modules/lighthouse/cli/index.js');
let server;
before(async () => {
  server = await serve();
});
after(() => server?.close());

test('Lighthouse scores accessibility, best practices and SEO at 1.0, with every failing audit named', () => {
  const run = spawnSync(
    process.execPath,
    [
      cli,
      server.url,
      '--only-categories=accessibility,best-practices,seo',
      '--output=json',
      '--output-path=stdout',
      '--quiet',
      '--chrome-flags=--headless=new --no-sandbox',
    ],
    {
      env: { ...process.env, CHROME_PATH: '/usr/bin/chromium' },
      encoding: 'utf8',
      maxBuffer: 64 * 1024 * 1024,
      timeout: 180_000,
    },
  );
  assert.equal(run.status, 0, run.stderr);
  const report = JSON.parse(run.stdout);
  const failing = [];
  for (const [name, category] of Object.entries(report.categories)) {
    for (const ref of category.auditRefs) {
      const audit = report.audits[ref.id];
      if (ref.weight > 0 && audit.score !== null && audit.score < 1)
        failing.push(`${name}: ${ref.id} (${audit.title})`);
    }
  }
  assert.deepEqual(failing, []);
  for (const name of ['accessibility', 'best-practices', 'seo']) assert.equal(report.categories[name].score, 1, name);
});
