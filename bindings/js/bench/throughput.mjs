// Parse throughput of the WebAssembly build in Node.js: every file of a
// corpus parsed and freed, round after round; the best round is reported
// (MB/s over the files' bytes), beside the same with every number column of
// the hit objects read out. Each figure is given by the clock and by the
// process's processor time, which a machine busy with other work inflates
// far less.
//
//   node bench/throughput.mjs PACKAGE_DIR FILE_OR_DIR... [--rounds N] [--min-time SEC]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const args = process.argv.slice(2);
let rounds = 7;
let minTime = 0.5;
const paths = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--rounds') rounds = Number(args[++i]);
  else if (args[i] === '--min-time') minTime = Number(args[++i]);
  else paths.push(args[i]);
}
if (paths.length < 2 || !(rounds >= 1) || !(minTime >= 0)) {
  console.error('usage: node throughput.mjs PACKAGE_DIR FILE_OR_DIR... [--rounds N] [--min-time SEC]');
  process.exit(2);
}
const { load } = await import(pathToFileURL(join(resolve(paths.shift()), 'index.js')).href);

const files = [];
for (const path of paths) {
  if (statSync(path).isDirectory()) {
    for (const name of readdirSync(path).sort()) {
      const full = join(path, name);
      if (statSync(full).isFile()) files.push(readFileSync(full));
    }
  } else {
    files.push(readFileSync(path));
  }
}
const bytes = files.reduce((sum, f) => sum + f.length, 0);
const engine = await load();

function cpuSeconds() {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1e6;
}

// MB/s of the best round by the clock, and by processor time.
function measure(work) {
  let best = Infinity;
  let bestCpu = Infinity;
  for (let r = 0; r < rounds; ++r) {
    let passes = 0;
    const start = process.hrtime.bigint();
    const startCpu = cpuSeconds();
    let elapsed = 0;
    do {
      for (const f of files) work(f);
      ++passes;
      elapsed = Number(process.hrtime.bigint() - start) / 1e9;
    } while (elapsed < minTime);
    best = Math.min(best, elapsed / passes);
    bestCpu = Math.min(bestCpu, (cpuSeconds() - startCpu) / passes);
  }
  return `${(bytes / best / 1e6).toFixed(1)} MB/s (processor time: ${(bytes / bestCpu / 1e6).toFixed(1)} MB/s)`;
}

const parseOnly = measure((f) => engine.parse(f).free());
const withColumns = measure((f) => {
  const map = engine.parse(f);
  const objects = map.hitObjects;
  for (const name of ['x', 'y', 'type', 'hitSound', 'time', 'endTime', 'sliderIndex', 'newCombo', 'comboSkip']) {
    void objects[name];
  }
  map.free();
});
console.log(`files ${files.length}, ${(bytes / 1e6).toFixed(2)} MB; best of ${rounds} rounds`);
console.log(`parse and free: ${parseOnly}`);
console.log(`parse, read the hit objects' number columns, free: ${withColumns}`);
console.log(`module memory ${(engine.memoryBytes / 1048576).toFixed(1)} MiB, allocated after the runs ${engine.allocatedBytes} bytes`);
