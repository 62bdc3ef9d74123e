// The page in headless Chromium (Debian's, driven by playwright-core): served
// from a local static server, given generated files by the file picker and
// by a drop, its table held to zembra-dump and its picture to zembra-draw.
// A screenshot is kept outside the repository.
//
//   ZEMBRA_WEB_SITE      the built page (default: build-wasm/web)
//   ZEMBRA_NATIVE_BUILD  the native build with the tools (default: build)
//   ZEMBRA_SCREENSHOTS   where the screenshots go (default: build-wasm/screenshots)
//   ZEMBRA_CHROMIUM      the browser (default: /usr/bin/chromium)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { startServer } from '../serve.mjs';

const repository = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const site = resolve(repository, process.env.ZEMBRA_WEB_SITE ?? 'build-wasm/web');
const nativeBuild = resolve(repository, process.env.ZEMBRA_NATIVE_BUILD ?? 'build');
const screenshots = resolve(repository, process.env.ZEMBRA_SCREENSHOTS ?? 'build-wasm/screenshots');

// The flags a root session needs on this kind of machine, and none that
// reach the network.
const CHROMIUM_FLAGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

const tool = (name, args, cwd) => execFileSync(join(nativeBuild, name), args, { cwd, encoding: 'utf8', maxBuffer: 1 << 28 });

const dir = mkdtempSync(join(tmpdir(), 'zembra-page-test-'));
// Files the project's other tests do not use: another seed, a 1 MB map, a
// title that is markup, and noise that is no map at all.
const maps = [1, 2, 3].map((index) => {
  const path = join(dir, `seed13-${index}.txt`);
  writeFileSync(path, tool('zembra-corpus', ['--stdout', '--seed', '13', '--size', '24k', '--index', String(index)]));
  return path;
});
const bigMap = join(dir, 'one-megabyte.txt');
writeFileSync(bigMap, tool('zembra-corpus', ['--stdout', '--seed', '13', '--size', '1m', '--index', '9']));
const markupTitle = join(dir, 'markup-title.txt');
writeFileSync(markupTitle, 'osu file format v14\n[Metadata]\nTitle:<img src=x onerror=alert(1)><b>bold</b>\n'
  + 'Version:&amp;\n[HitObjects]\n256,192,1000,1,0\n');
const noise = join(dir, 'noise.txt');
writeFileSync(noise, Buffer.from(Array.from({ length: 5000 }, (_, i) => (i * 7919 + 13) % 256)));

let server;
let browser;
let url;

before(async () => {
  server = await startServer(site);
  url = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: process.env.ZEMBRA_CHROMIUM ?? '/usr/bin/chromium', headless: true, args: CHROMIUM_FLAGS,
  });
  mkdirSync(screenshots, { recursive: true });
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(dir, { recursive: true, force: true });
});

// A new page, ready to take files; every error it logs fails the test.
async function openPage(t) {
  const page = await browser.newPage({ viewport: { width: 1200, height: 1500 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('dialog', (dialog) => { errors.push(`a dialog opened: ${dialog.message()}`); dialog.dismiss(); });
  t.after(async () => {
    await page.close();
    assert.deepEqual(errors, []);
  });
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Ready'));
  return page;
}

// The row zembra-dump's JSON gives for a file: the page's columns.
function expectedRow(path) {
  const json = JSON.parse(tool('zembra-dump', [path]));
  const name = json.Title ? json.Title : '(no title)';
  return [basename(path), json.format_header ? 'yes' : 'no', json.Version ? `${name} [${json.Version}]` : name,
    ...[json.FormatVersion, json.Mode, json.HitObjects.length, json.Sliders.length, json.TimingPoints.length,
      json.Breaks.length, json.RejectedLines, json.SkippedEventLines].map(String)];
}

const tableRows = (page) => page.$$eval('#summary tbody tr', (rows) => rows.map((row) =>
  [...row.cells].map((cell) => cell.textContent)));

// The SVG the picture shows, and the window it was drawn for.
async function shownPicture(page, previous) {
  await page.waitForFunction((old) => {
    const img = document.getElementById('picture');
    return img.dataset.drawn && img.dataset.drawn !== old && img.complete && img.naturalWidth > 0;
  }, previous);
  return page.$eval('#picture', async (img) => ({
    drawn: img.dataset.drawn,
    width: img.naturalWidth,
    svg: await (await fetch(img.src)).text(),
  }));
}

test('files picked: a row each with what the engine read, and the first map drawn as zembra-draw draws it', async (t) => {
  const page = await openPage(t);
  const files = [...maps, markupTitle, noise];
  await page.setInputFiles('#files', files);
  await page.waitForFunction((n) => document.querySelectorAll('#summary tbody tr').length === n, files.length);
  const rows = await tableRows(page);
  files.forEach((path, i) => assert.deepEqual(rows[i].slice(0, 11), expectedRow(path), basename(path)));
  // The markup is text: no element was made of it.
  assert.equal(await page.$$eval('#summary tbody img, #summary tbody b', (found) => found.length), 0);

  const first = await shownPicture(page, undefined);
  assert.ok(first.width > 500);
  const [from, to] = first.drawn.split(':');
  assert.equal(first.svg, tool('zembra-draw', ['--from', from, '--to', to, basename(maps[0])], dir));
  await page.screenshot({ path: join(screenshots, 'page.png'), fullPage: true });
});

test('the window moves by the slider and the buttons; another row draws its own map', async (t) => {
  const page = await openPage(t);
  await page.setInputFiles('#files', maps);
  let shown = await shownPicture(page, undefined);

  const from = await page.$eval('#window-from', (slider) => {
    slider.value = String(Math.round((Number(slider.min) + Number(slider.max)) / 2));
    slider.dispatchEvent(new Event('input'));
    return Number(slider.value);
  });
  shown = await shownPicture(page, shown.drawn);
  assert.equal(shown.drawn, `${from}:${from + 10000}`);
  // The picture writes times as a clock: m:ss.cc below an hour.
  const clock = (ms) => `${Math.floor(ms / 60000)}:${((ms % 60000) / 1000).toFixed(2).padStart(5, '0')}`;
  assert.match(shown.svg, new RegExp(`playfield from ${clock(from)} to ${clock(from + 10000)}`));
  assert.equal(await page.$eval('#window-text', (text) => text.textContent), `${clock(from)} to ${clock(from + 10000)}`,
    'the page writes the window as the picture does');

  await page.selectOption('#window-width', '5000');
  shown = await shownPicture(page, shown.drawn);
  await page.click('#window-on');
  shown = await shownPicture(page, shown.drawn);
  assert.equal(shown.drawn, `${from + 5000}:${from + 10000}`);
  assert.equal(shown.svg, tool('zembra-draw', ['--from', String(from + 5000), '--to', String(from + 10000),
    basename(maps[0])], dir));

  await page.click('#summary tbody tr:nth-child(3)');
  shown = await shownPicture(page, shown.drawn);
  const [title] = expectedRow(maps[2]).slice(2, 3);
  assert.ok(shown.svg.includes(title.replace(/&/g, '&amp;').replace(/</g, '&lt;')), 'the third map is drawn');
  assert.equal(await page.$eval('#summary tbody tr:nth-child(3)', (row) => row.getAttribute('aria-selected')), 'true');

  await page.click('#clear');
  assert.equal((await tableRows(page)).length, 0);
  assert.equal(await page.$eval('#picture-section', (section) => section.hidden), true);
});

test('a dropped 1 MB map: its row, and the time to the first result', async (t) => {
  const page = await openPage(t);
  const bytes = [...readFileSync(bigMap)];
  await page.evaluate(({ name, bytes: content }) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(content)], name, { type: 'text/plain' }));
    document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  }, { name: basename(bigMap), bytes });
  await page.waitForFunction(() => document.querySelectorAll('#summary tbody tr').length === 1);
  assert.deepEqual((await tableRows(page))[0].slice(0, 11), expectedRow(bigMap));
  await shownPicture(page, undefined);
  const firstResult = await page.evaluate(() => document.body.dataset.firstResultMs);
  t.diagnostic(`time to the first result for a ${(bytes.length / 1e6).toFixed(2)} MB map: ${firstResult} ms`);
  await page.screenshot({ path: join(screenshots, 'page-one-megabyte.png'), fullPage: true });
});
