// The page's frames per second in headless Chromium (puppeteer-core, as the page's tests drive
// it): with the overlay over an empty sky, then with stars added by clicks, 1 of mass 1 at each
// point of a grid over the screen. Prints one record a case, as drovna-bench --figures prints
// its own: "pageframes", then the stars, the frames and the milliseconds they took.
//   node scripts/webfps.js URL CHROMIUM STARS...
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [url, chromium, ...counts] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Waits until the program has drawn `count` more frames.
async function frames(page, count) {
  const from = await page.evaluate(() => Drovna.frames);
  await page.waitForFunction((until) => Drovna.frames >= until, { timeout: 60000 }, from + count);
}

async function measure(page, stars) {
  const start = await page.evaluate(() => [Drovna.frames, performance.now()]);
  await sleep(5000);
  const end = await page.evaluate(() => [Drovna.frames, performance.now()]);
  console.log(`pageframes\tstars=${stars}\tframes=${end[0] - start[0]}\tms=${end[1] - start[1]}`);
}

(async () => {
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--window-size=1024,768'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, args,
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'drovna-chromium-')),
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    await page.goto(url);
    await page.waitForFunction(() => Drovna.frames > 0, { timeout: 60000 });
    let added = 0;
    for (const stars of counts.map(Number)) {
      // The stars stand 24 pixels apart on a grid of 40 columns below the overlay, each added
      // once the smoothed pointer has come most of the way to its point.
      await page.keyboard.down('Digit1');
      for (; added < stars; ++added) {
        await page.mouse.move(32 + 24 * (added % 40), 240 + 24 * Math.floor(added / 40));
        await frames(page, 40);
        await page.mouse.down();
        await frames(page, 2);
        await page.mouse.up();
        await frames(page, 2);
      }
      await page.keyboard.up('Digit1');
      await page.mouse.move(1000, 740);
      await measure(page, stars);
    }
  } finally {
    await browser.close();
  }
})().catch((error) => {
  console.error(`webfps: ${error.message}`);
  process.exit(1);
});
