// The static server behind tools/serve-web: serve-web.cjs DIR HOST PORT SHOWN.
// Says where the game is only once it listens; a port it cannot have is one
// line and status 1, not a stack trace.
'use strict';
const path = require('node:path');
const [dir, host, port, shown] = process.argv.slice(2);
const httpServer = require(path.join(__dirname, '../build/npm-web/node_modules/http-server'));

// Compressed copies (brotli, else gzip) when the browser takes them; no cache
// headers, so a rebuilt page is fetched (the service worker keeps the offline copy).
const server = httpServer.createServer({ root: dir, cache: -1, brotli: true, gzip: true });
server.server.on('error', (err) => {
  const why = {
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
