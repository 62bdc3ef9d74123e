// The package as a user gets it: packed with npm, installed from the
// tarball into a new project, imported by name; its TypeScript types
// compile against a use of everything it exports (with ZEMBRA_TSC, the
// path of a TypeScript compiler).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { dumpJson, examplePath, packageDir, scratch } from './support.mjs';

const npm = (args, cwd) => execFileSync('npm', [...args, '--no-audit', '--no-fund', '--loglevel=error'],
  { cwd, encoding: 'utf8' });

const project = join(scratch, 'consumer');
mkdirSync(project);

test('npm pack gives a tarball that installs and imports by name in a new project', () => {
  npm(['pack', packageDir, '--pack-destination', scratch], scratch);
  const tarball = readdirSync(scratch).find((name) => /^zembra-.*\.tgz$/.test(name));
  assert.ok(tarball, 'npm pack wrote zembra-VERSION.tgz');
  writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'consumer', private: true, type: 'module' }));
  npm(['install', '--offline', join(scratch, tarball)], project);
  writeFileSync(join(project, 'use.mjs'), `
    import { readFileSync } from 'node:fs';
    import { load } from 'zembra';
    const zembra = await load();
    const map = zembra.parse(readFileSync(process.argv[2]));
    process.stdout.write(map.jsonText());
    map.free();
  `);
  assert.equal(execFileSync(process.execPath, ['use.mjs', examplePath], { cwd: project, encoding: 'utf8' }),
    dumpJson(examplePath));
});

test('the TypeScript declarations compile against a use of every export',
  { skip: !process.env.ZEMBRA_TSC && 'set ZEMBRA_TSC to a TypeScript compiler' }, () => {
    writeFileSync(join(project, 'use.ts'), `
      import { load, parse, Engine, Beatmap, ZembraError, type HitObjectRow, type TextMemberName } from 'zembra';
      async function main(bytes: Uint8Array): Promise<number> {
        const engine: Engine = await load({ wasmUrl: new URL('file:///x.wasm') });
        const map: Beatmap = engine.parse(bytes, { sections: ['Metadata', 'HitObjects'] });
        const again: Beatmap = parse(bytes.buffer, { sections: 'all' });
        const title: string | null = map.title;
        const name: TextMemberName = 'title';
        const raw: Uint8Array | null = map.bytes[name];
        const x: Float32Array = map.hitObjects.x;
        const samples: readonly (string | null)[] = map.hitObjects.hitSample;
        const first: HitObjectRow | undefined = map.hitObjects.row(0);
        for (const row of map.sliders) void row.curveType;
        const curve: readonly string[] = map.sliders.curveType;
        const colours: Uint32Array = map.comboColours;
        const svg: string = map.svg({ from: 0, to: 10000, source: 'a.txt' });
        const span: [number, number] = map.timeRanges().span;
        const json: Record<string, unknown> = map.toJSON();
        const text: string = map.jsonText({ indent: false });
        const found: boolean = map.headerFound;
        const names: readonly string[] = engine.sectionNames;
        const bytesBack: readonly (Uint8Array | null)[] = map.sliders.bytes.edgeSets;
        map.free();
        again.free();
        try { engine.parse(bytes); } catch (e) { if (e instanceof ZembraError) return e.code.length; }
        return [title, raw, x, samples, first, curve, colours, svg, span, json, text, bytesBack, found, names, map.freed,
                engine.allocatedBytes, engine.memoryBytes, map.hitObjects.count].length;
      }
      void main;
    `);
    execFileSync(process.env.ZEMBRA_TSC, ['--noEmit', '--strict', '--target', 'es2022', '--module', 'nodenext',
      '--moduleResolution', 'nodenext', 'use.ts'], { cwd: project, encoding: 'utf8' });
  });
