// The sandbox's page in headless Chromium, driven over the DevTools protocol (puppeteer-core):
// it starts isolated with its threads, shows the native program's screen, shows the overlay and
// hides it on F1, adds a star where the pointer is with the mass of the number key held, follows
// the mouse through the pointer lock while F is held and rests when the mouse rests, and ends on
// ESC, which the page then says.
//   node tests/web/page_test.js URL CHROMIUM
// Uses node's own test runner.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [url, chromium] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Waits until the program has drawn `count` more frames.
async function frames(count) {
  const from = await page.evaluate(() => Drovna.frames);
  await page.waitForFunction((until) => Drovna.frames >= until, { timeout: 60000 }, from + count);
}

let browser;
let page;

// The canvas's pixels as 16-bit screen values' channels: red, green, blue of each pixel.
async function screen() {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, height: canvas.height, data: Array.from(data) };
  });
}

// Pixels that are not black within a box of the screen.
function lit(shot, left, top, width, height) {
  let count = 0;
  for (let y = top; y < top + height; ++y)
    for (let x = left; x < left + width; ++x) {
      const i = 4 * (y * shot.width + x);
      if (shot.data[i] + shot.data[i + 1] + shot.data[i + 2] > 0) ++count;
    }
  return count;
}

// The overlay's line n, right of where the pointer's image rests at the start.
function line(shot, n) {
  return { shot, left: 40, top: 5 + 14 * (n - 1), width: 400, height: 14 };
}
async function overlayLine(n) {
  const box = line(await screen(), n);
  return lit(box.shot, box.left, box.top, box.width, box.height);
}
// The left edge of what is lit in a band of the screen below the overlay, where the star added
// at (700, 500) is the only thing drawn while F is held: it moves as the view does, by whole
// pixels.
function starLeft(shot) {
  for (let x = 0; x < shot.width; ++x)
    if (lit(shot, x, 440, 1, 120) > 0) return x;
  return -1;
}

test.before(async () => {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--window-size=1024,768'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: chromium, headless: true, args,
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'drovna-chromium-')),
  });
  page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('status').textContent === '',
    { timeout: 60000 });
  // The view glides onto the origin and zoom 1 over its first frames.
  await sleep(2000);
});

test.after(async () => {
  if (browser) await browser.close();
});

test('the page is isolated, so that its workers share its memory', async () => {
  assert.strictEqual(await page.evaluate(() => crossOriginIsolated), true);
});

// The first screen once the view has come to rest, the mouse never moved, is the native
// program's: every pixel as tests/app/golden/start.png holds it (the 16-bit screen's values with
// each channel's bits repeated to 8, as the page puts them into its canvas), which the browser
// decodes here as it is, without managing its colours.
test('the screen at rest after the start is the native one, pixel for pixel', async () => {
  const golden = fs.readFileSync(path.join(__dirname, '..', 'app', 'golden', 'start.png'));
  const differing = await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const decoded = new OffscreenCanvas(image.width, image.height).getContext('2d');
    decoded.drawImage(image, 0, 0);
    const canvas = document.getElementById('canvas');
    if (image.width !== canvas.width || image.height !== canvas.height)
      return [`the golden is ${image.width} x ${image.height}`];
    const want = decoded.getImageData(0, 0, image.width, image.height).data;
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const found = [];
    for (let i = 0; i < want.length; i += 4)
      if (want[i] !== shown[i] || want[i + 1] !== shown[i + 1] || want[i + 2] !== shown[i + 2])
        found.push(`(${(i / 4) % canvas.width}, ${Math.floor(i / 4 / canvas.width)})`);
    return found;
  }, golden.toString('base64'));
  assert.deepStrictEqual(differing.slice(0, 10), [], `${differing.length} pixels differ`);
});

test('the overlay is shown and F1 hides it', async () => {
  for (let line = 1; line <= 10; ++line) assert.ok(await overlayLine(line) > 0, `line ${line}`);
  await page.keyboard.down('F1');
  await sleep(300);
  await page.keyboard.up('F1');
  await sleep(300);
  assert.strictEqual(await overlayLine(1), 0);
  await page.keyboard.down('F1');
  await sleep(300);
  await page.keyboard.up('F1');
  await sleep(300);
  assert.ok(await overlayLine(1) > 0);
});

test('a star is added where the pointer is, with the number key held', async () => {
  await page.mouse.move(700, 500);
  await sleep(1500);
  const before = await screen();
  await page.keyboard.down('Digit0');
  await page.mouse.down();
  await sleep(300);
  await page.mouse.up();
  await page.keyboard.up('Digit0');
  // The pointer's image moves away, so that only the star is left there.
  await page.mouse.move(900, 700);
  await sleep(1500);
  const after = await screen();
  // Mass 512: drawn at 512^(1/4) / 5 of the star image's size, about 0.95 of it.
  assert.ok(lit(after, 680, 480, 40, 40) > lit(before, 680, 480, 40, 40) + 200);
});

// At rest the view stands still, as on the desktop: the smoothed pointer comes back to the centre
// and takes it once a float can no longer tell its step. A pointer left off the centre would take
// the view away by a pixel or more every frame.
test('F follows the mouse through the pointer lock and rests when it rests', async () => {
  await page.keyboard.down('KeyF');
  await page.waitForFunction(
    () => document.pointerLockElement === document.getElementById('canvas'), { timeout: 5000 });
  await frames(10);
  const before = starLeft(await screen());
  assert.ok(before > 600 && before < 720, `the star is at ${before}`);
  // The mouse moves to the right, then rests: the view heads right, the star to the left.
  for (let i = 1; i <= 10; ++i) {
    await page.mouse.move(900 + 20 * i, 700);
    await sleep(30);
  }
  await frames(300);
  const moved = starLeft(await screen());
  await frames(200);
  const rested = starLeft(await screen());
  await page.keyboard.up('KeyF');
  await page.waitForFunction(() => document.pointerLockElement === null, { timeout: 5000 });
  assert.ok(moved < before - 50, `the view did not follow the mouse: ${before} to ${moved}`);
  assert.strictEqual(rested, moved, `the view did not rest: ${moved} to ${rested}`);
});

test('ESC ends the program and the page says so', async () => {
  // Held across a step: a key pressed and let go between two of the program's event pumps is
  // never seen held.
  await page.keyboard.down('Escape');
  await sleep(300);
  await page.keyboard.up('Escape');
  await page.waitForFunction(() => /has ended/.test(document.getElementById('status').textContent),
    { timeout: 10000 });
  assert.strictEqual(await page.evaluate(() => Drovna.status), 0);
});
