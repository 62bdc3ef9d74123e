// The page: files picked or dropped are parsed here by the engine compiled
// to WebAssembly; a table shows what it read, and the selected map is drawn
// by the same code as zembra-draw, with a time window the user moves.
//
// Only the selected map's result stays in the module's memory: every other
// file is parsed for its row and freed at once, and parsed again when it is
// selected (a parse is a few milliseconds per megabyte).
import { load } from './zembra/index.js';

const $ = (id) => document.getElementById(id);
const status = $('status');
const rows = $('summary').tBodies[0];
const picture = $('picture');
const windowFrom = $('window-from');
const windowWidth = $('window-width');

const entries = []; // { file, row, summary | null }
let selected = null; // { entry, map, span }
let selecting = 0; // the latest selection: an earlier one still reading gives way
let pictureUrl = null;
let drawPending = false;

function say(text, isError = false) {
  status.textContent = text;
  status.classList.toggle('error', isError);
}

let engine;
try {
  engine = await load();
  say('Ready. The files you give are read in this page only.');
} catch (error) {
  say(`The engine cannot be loaded (${error.message}). Serve the page over HTTP: see docs/web.md.`, true);
}

function summarize(map) {
  const title = map.title ?? '';
  const name = title === '' ? '(no title)' : title;
  return {
    // Any bytes parse: a file without the header line is read as an empty
    // map, and this column says so.
    headerFound: map.headerFound,
    title: map.version ? `${name} [${map.version}]` : name,
    numbers: [
      map.formatVersion, map.mode, map.hitObjects.count, map.sliders.count, map.timingPoints.count,
      map.breaks.count, map.rejectedLines, map.skippedEventLines,
    ],
  };
}

// A time in ms as the picture writes it: m:ss.cc, or h:mm:ss.cc from an hour.
function clock(ms) {
  const sign = ms < 0 ? '-' : '';
  const centis = Math.round(Math.abs(ms) / 10);
  const seconds = ((centis % 6000) / 100).toFixed(2).padStart(5, '0');
  const minutes = Math.floor(centis / 6000);
  if (minutes < 60) return `${sign}${minutes}:${seconds}`;
  return `${sign}${Math.floor(minutes / 60)}:${String(minutes % 60).padStart(2, '0')}:${seconds}`;
}

function cell(row, text, className) {
  const td = row.insertCell();
  td.textContent = text;
  if (className) td.className = className;
  return td;
}

function addRow(entry, ms, error) {
  const row = rows.insertRow();
  row.tabIndex = 0;
  row.setAttribute('aria-selected', 'false');
  cell(row, entry.file.name, 'name').title = entry.file.name;
  if (error) {
    row.classList.add('failed');
    const td = cell(row, `cannot read: ${error}`, 'title');
    td.colSpan = 10;
  } else {
    cell(row, entry.summary.headerFound ? 'yes' : 'no', 'flag');
    if (!entry.summary.headerFound) row.classList.add('no-header');
    cell(row, entry.summary.title, 'title').title = entry.summary.title;
    for (const n of entry.summary.numbers) cell(row, String(n), 'number');
  }
  cell(row, (entry.file.size / 1024).toFixed(1), 'number');
  cell(row, error ? '' : ms.toFixed(1), 'number');
  const choose = () => select(entry);
  row.addEventListener('click', choose);
  row.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      choose();
    }
  });
  entry.row = row;
}

async function addFiles(files) {
  if (!engine || files.length === 0) return;
  const started = performance.now();
  let first = null;
  for (const file of files) {
    const entry = { file, row: null, summary: null };
    let ms = 0;
    let error = null;
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const t0 = performance.now();
      const map = engine.parse(bytes);
      try {
        entry.summary = summarize(map);
      } finally {
        map.free();
      }
      ms = performance.now() - t0;
    } catch (e) {
      error = e.message;
    }
    entries.push(entry);
    addRow(entry, ms, error);
    if (first === null) {
      // From the files' arrival to the first row on screen.
      first = performance.now() - started;
      document.body.dataset.firstResultMs = first.toFixed(1);
    }
  }
  const total = performance.now() - started;
  say(`${files.length} file${files.length === 1 ? '' : 's'} read in ${total.toFixed(0)} ms `
    + `(first row after ${first.toFixed(0)} ms). ${entries.length} in the list.`);
  $('clear').disabled = false;
  if (!selected) {
    const firstReadable = entries.find((e) => e.summary);
    if (firstReadable) await select(firstReadable);
  }
}

async function select(entry) {
  if (!entry.summary || selected?.entry === entry) return;
  const mine = ++selecting;
  if (selected) {
    selected.map.free();
    selected.entry.row.setAttribute('aria-selected', 'false');
  }
  selected = null;
  let map;
  try {
    const bytes = new Uint8Array(await entry.file.arrayBuffer());
    if (mine !== selecting) return;
    map = engine.parse(bytes);
  } catch (error) {
    say(`${entry.file.name} cannot be read again: ${error.message}`, true);
    return;
  }
  const { span, window } = map.timeRanges();
  selected = { entry, map, span };
  entry.row.setAttribute('aria-selected', 'true');
  windowFrom.min = String(Math.floor(span[0]));
  windowFrom.max = String(Math.ceil(span[1]));
  windowFrom.value = String(window[0]);
  $('picture-section').hidden = false;
  draw();
}

function currentWindow() {
  const width = Number(windowWidth.value);
  if (width === 0) return selected.span;
  const from = Number(windowFrom.value);
  return [from, from + width];
}

function draw() {
  if (!selected) return;
  const [from, to] = currentWindow();
  windowFrom.disabled = Number(windowWidth.value) === 0;
  $('window-text').textContent = `${clock(from)} to ${clock(to)}`;
  let svg;
  try {
    svg = selected.map.svg({ from, to, source: selected.entry.file.name });
  } catch (error) {
    say(`The picture of ${selected.entry.file.name} cannot be drawn: ${error.message}`, true);
    return;
  }
  const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
  picture.onload = () => {
    if (pictureUrl && pictureUrl !== url) URL.revokeObjectURL(pictureUrl);
    pictureUrl = url;
    picture.dataset.drawn = `${from}:${to}`;
  };
  picture.alt = `The map ${selected.entry.summary.title}: the playfield from ${clock(from)} `
    + `to ${clock(to)} and a timeline of the whole map`;
  picture.src = url;
}

// Dragging the window redraws at most once a frame.
function drawSoon() {
  if (drawPending) return;
  drawPending = true;
  requestAnimationFrame(() => {
    drawPending = false;
    draw();
  });
}

function step(direction) {
  const width = Number(windowWidth.value);
  if (!selected || width === 0) return;
  const from = Math.min(Math.max(Number(windowFrom.value) + direction * width, Number(windowFrom.min)),
    Number(windowFrom.max));
  windowFrom.value = String(from);
  draw();
}

function clear() {
  if (selected) selected.map.free();
  selected = null;
  ++selecting;
  entries.length = 0;
  rows.replaceChildren();
  $('picture-section').hidden = true;
  if (pictureUrl) URL.revokeObjectURL(pictureUrl);
  pictureUrl = null;
  picture.removeAttribute('src');
  $('clear').disabled = true;
  say('The list is empty.');
}

$('files').addEventListener('change', async (event) => {
  await addFiles([...event.target.files]);
  event.target.value = '';
});
const drop = $('drop');
drop.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  addFiles([...event.dataTransfer.files]);
});
windowFrom.addEventListener('input', drawSoon);
windowWidth.addEventListener('change', draw);
$('window-back').addEventListener('click', () => step(-1));
$('window-on').addEventListener('click', () => step(1));
$('clear').addEventListener('click', clear);
