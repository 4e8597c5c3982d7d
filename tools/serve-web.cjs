// The static server behind tools/serve-web: serve-web.cjs DIR HOST PORT SHOWN.
// Says where the game is only once it listens; a port it cannot have is one
// line and status 1, not a stack trace.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const [dir, host, port, shown] = process.argv.slice(2);
const modules = path.join(__dirname, '../build/npm-web/node_modules');
const httpServer = require(path.join(modules, 'http-server'));

// Only the game's own pages may frame it.
const headers = { 'Content-Security-Policy': "frame-ancestors 'self'" };

// With --host 0.0.0.0 the network sees the folder: only regular files inside
// it are served (no link out of it, no dot-file, no listing), and no answer
// names a path of this machine.
const root = fs.realpathSync(dir);
const statuses = require(path.join(modules, 'http-server/lib/core/status-handlers.js'));
function answer(res, code, text) {
  res.statusCode = code;
  for (const [k, v] of Object.entries(headers)) res.setHeader(k, v);
  res.setHeader('Content-Type', 'text/plain; charset=utf-8');
  res.end(`${text}\n`);
}
statuses['500'] = (res) => answer(res, 500, 'the server could not read this file');
statuses['400'] = (res) => answer(res, 400, 'not an address of this server');

// The file a path names, as a regular file inside the folder, or null.
function inside(relative) {
  try {
    const real = fs.realpathSync(path.join(root, relative));
    if (real !== root && !real.startsWith(root + path.sep)) return null;
    return fs.statSync(real).isFile() ? real : null;
  } catch {
    return null;
  }
}
const present = (file) => {
  try {
    fs.lstatSync(file);
    return true;
  } catch {
    return false;
  }
};

function screen(req, res) {
  let pieces;
  try {
    pieces = new URL(req.url, 'http://h').pathname.split('/').map(decodeURIComponent);
  } catch {
    return answer(res, 400, 'not an address of this server');
  }
  // An encoded slash would hide a dot-file or a step up inside one piece.
  const bad = pieces.some((p) => p.startsWith('.') || /[\0/\\]/.test(p));
  let relative = pieces.join('/');
  if (relative.endsWith('/')) relative += 'index.html';
  // The compressed twins the server may send instead must pass too.
  const ok = (r) => !present(path.join(root, r)) || inside(r);
  if (bad || !inside(relative) || !ok(`${relative}.br`) || !ok(`${relative}.gz`)) return answer(res, 404, 'not found');
  res.emit('next');
}

// Compressed copies (brotli, else gzip) when the browser takes them; no cache
// headers, so a rebuilt page is fetched (the service worker keeps the offline copy).
const server = httpServer.createServer({
  root,
  cache: -1,
  brotli: true,
  gzip: true,
  showDir: 'false',
  showDotfiles: false,
  headers,
  before: [screen],
});
server.server.on('error', (err) => {
  const why =
    {
      EADDRINUSE: `port ${port} on ${shown} is in use; stop what holds it, or choose another port with --port P`,
      EACCES: `may not listen on port ${port}; choose a port above 1023 with --port P`,
      EADDRNOTAVAIL: `${shown} is not an address of this machine; give one of its addresses with --host H`,
    }[err.code] || `cannot listen on ${shown}:${port}: ${err.message}`;
  process.stderr.write(`serve-web: ${why}\n`);
  process.exit(1);
});
server.listen(Number(port), host, () => {
  process.stderr.write(`serve-web: the game is at http://${shown}:${port}/ (Ctrl-C stops)\n`);
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(0));
