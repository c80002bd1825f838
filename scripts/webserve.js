// Serves the browser build's files on 127.0.0.1 with the two headers that let a page share
// memory with its workers (the pair pass's threads): the page is isolated from other origins.
// `/` is the sandbox's page. Prints its address once it listens.
//   node scripts/webserve.js DIR [PORT]
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const root = path.resolve(process.argv[2] || 'build-web');
const port = Number(process.argv[3] || 8000);
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  const file = path.join(root, name === '/' ? 'drovna.html' : name);
  const headers = {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
    'Cache-Control': 'no-cache',
  };
  if (!file.startsWith(root + path.sep) || !types[path.extname(file)]) {
    response.writeHead(404, headers).end('Not found\n');
    return;
  }
  fs.stat(file, (error, stat) => {
    if (error || !stat.isFile()) {
      response.writeHead(404, headers).end('Not found\n');
      return;
    }
    headers['Content-Type'] = types[path.extname(file)];
    headers['Content-Length'] = stat.size;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') response.end();
    else fs.createReadStream(file).pipe(response);
  });
});
server.on('error', (error) => {
  console.error(`webserve: ${error.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`The sandbox is served at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
});
