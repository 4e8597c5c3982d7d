// What the browser tests share: the static server, a phone in headless
// Chromium, and the moves a player makes on the canvas. The game's state is
// read through the page's runner (`dump -`), the same snapshot the native
// runner prints.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(path.join(root, 'build/npm-web/'));
export const { chromium, devices } = require('playwright-core');
const puppeteer = require('puppeteer-core');

// The page tested: build/web, or another build of it to compare (SURATI_WEB_DIR).
export const webDir = process.env.SURATI_WEB_DIR || path.join(root, 'build/web');

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
    s.on('error', reject);
  });
}

// tools/serve-web on a free port (serving `dir`, build/web by default);
// resolves once it answers.
export async function serve(dir) {
  const port = await freePort();
  dir ??= webDir;
  const args = ['--port', String(port), ...(dir ? ['--dir', dir] : [])];
  const child = spawn(path.join(root, 'tools/serve-web'), args, {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let log = '';
  child.stderr.on('data', (d) => (log += d));
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(url)).ok) return { url, close: () => child.kill(), log: () => log };
    } catch {}
    await new Promise((r) => setTimeout(r, 100));
  }
  child.kill();
  throw new Error(`the server did not start: ${log}`);
}

export function launch() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
}

// The server and the browser a test file shares, started before its tests and
// stopped after them; read `env.server` and `env.browser` inside a test.
export function useBrowser() {
  const env = {};
  before(async () => {
    env.server = await serve();
    env.browser = await launch();
  });
  after(async () => {
    await env.browser?.close();
    env.server?.close();
  });
  return env;
}

// The native program headless on a script, in a new data folder of its own.
export function runNative(script, seed) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'surati-web-'));
  try {
    const r = spawnSync(
      path.join(root, 'build/release/surati'),
      ['--headless', '--script', '-', '--seed', String(seed), '--data-dir', dir],
      { input: script, encoding: 'utf8' },
    );
    return { status: r.status, out: r.stdout, err: r.stderr };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

export function phone(browser, options = {}) {
  return browser.newContext({ ...devices['Pixel 7'], ...options });
}

// The page at `url`, once its first frame is drawn.
export async function open(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(url);
  await page.evaluate(() => window.surati.ready);
  await page.waitForFunction(() => window.surati.framesDrawn() > 0 && window.surati.resting());
  return page;
}

// Resolves once the service worker controls the page (Playwright's or Puppeteer's).
export function controlled(page) {
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
  });
}

export async function snap(page) {
  return JSON.parse(await page.evaluate(() => window.surati.run('dump -')));
}

export function object(s, name) {
  return s.objects.find((o) => o.name === name);
}

export function textOf(s, name) {
  return object(s, name)?.text?.text;
}

export async function settle(page) {
  await page.waitForFunction(() => window.surati.resting(), null, { timeout: 20000 });
}

// A touch at a canvas point (origin at the centre, y up), through the phone's touch screen.
export async function touch(page, cx, cy) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('game').getBoundingClientRect();
    return { x: b.left, y: b.top, w: b.width, h: b.height };
  });
  const s = Math.min(r.w / 1080, r.h / 1920);
  const left = r.x + (r.w - 1080 * s) / 2,
    top = r.y + (r.h - 1920 * s) / 2;
  await page.touchscreen.tap(left + (cx + 540) * s, top + (960 - cy) * s);
  await settle(page);
}

export async function touchObject(page, name) {
  const o = object(await snap(page), name);
  if (!o) throw new Error(`no object named ${name}`);
  await touch(page, o.cx, o.cy);
}

export async function touchButton(page, operation) {
  const o = (await snap(page)).objects.find((x) => x.button?.operation === operation && x.visible);
  if (!o) throw new Error(`no shown button for ${operation}`);
  await touch(page, o.cx, o.cy);
}

// From the menu: the board, the current level solved by its tiles, the next level.
export async function solveLevel(page, { fromMenu = true } = {}) {
  if (fromMenu) await touchButton(page, 'Play');
  const s = await snap(page);
  for (const t of s.game.tar) await touchObject(page, `SymbolObj${t}`);
  await touchButton(page, 'NextTeam');
}

// ---- A browser killed whole, as a phone's system ends an app ----------------------------------

// Every process of the machine whose parent chain leads to `pid`, or whose
// command line names the profile (helpers that left their parent).
function processesOf(pid, profile) {
  const parent = new Map();
  const found = new Set([pid]);
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      if (fs.readFileSync(`/proc/${name}/cmdline`, 'utf8').includes(profile)) found.add(Number(name));
    } catch {}
  }
  for (let grew = true; grew;) {
    grew = false;
    for (const [child, p] of parent)
      if (found.has(p) && !found.has(child)) {
        found.add(child);
        grew = true;
      }
  }
  return [...found];
}

const alive = (pid) => {
  try {
    return !/^\S+ \(.*\) [ZX]/.test(fs.readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
};

// A browser on a profile folder of its own, with `page` at `url` once the
// game has started there. prepare() lists its processes ahead, so that
// kill() sends SIGKILL to every one of them at once, right after a step;
// it resolves once none is left. kind: 'chromium' or 'firefox'.
export async function killable(kind, profile, url) {
  let pid, page, close;
  if (kind === 'chromium') {
    const child = spawn(
      '/usr/bin/chromium',
      [
        '--headless=new',
        '--no-sandbox',
        `--user-data-dir=${profile}`,
        '--remote-debugging-port=0',
        '--no-first-run',
        '--no-default-browser-check',
        'about:blank',
      ],
      { detached: true, stdio: ['ignore', 'ignore', 'pipe'] },
    );
    const ws = await new Promise((resolve, reject) => {
      let log = '';
      child.stderr.on('data', (d) => {
        log += d;
        const m = /DevTools listening on (ws:\S+)/.exec(log);
        if (m) resolve(m[1]);
      });
      child.on('exit', () => reject(new Error(`chromium ended: ${log}`)));
    });
    const browser = await chromium.connectOverCDP(ws);
    const context = browser.contexts()[0];
    page = context.pages()[0] ?? (await context.newPage());
    pid = child.pid;
    close = null; // a browser connected to is only left by close(): killed instead
  } else {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: '/usr/bin/firefox-esr',
      headless: true,
      userDataDir: profile,
    });
    page = await browser.newPage();
    pid = browser.process().pid;
    close = () => browser.close();
  }
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await page.evaluate(() => window.surati.ready);
  let listed = [];
  const b = {
    page,
    errors,
    close: () => (close ? close() : b.kill()),
    prepare() {
      listed = processesOf(pid, profile);
    },
    async kill() {
      const at = performance.now();
      const killed = new Set(listed);
      const signal = (ids) => {
        for (const p of ids) {
          killed.add(p);
          try {
            process.kill(p, 'SIGKILL');
          } catch {}
        }
      };
      signal(listed);
      signal(processesOf(pid, profile)); // any started since prepare()
      for (let i = 0; i < 200 && [...killed].some(alive); i++) await new Promise((r) => setTimeout(r, 25));
      const left = [...killed].filter(alive);
      if (left.length) throw new Error(`processes left after the kill: ${left}`);
      return at;
    },
  };
  return b;
}
