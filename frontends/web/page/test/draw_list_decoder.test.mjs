// The browser's reader of the draw list's bytes: the layout the core writes
// (pinned byte for byte in the core's own test) read back field by field,
// real screens' lists read whole, and bytes that are not a list refused
// with the same words and the same place as the core's reader.
//   node --test draw_list_decoder.test.mjs [CASES_DIR]

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { decodeDrawList, fitStage, toStage } from '../painter.js';

const header = (count) => [0x54, 0x44, 0x4c, 1, count, 0, 0, 0];
const list = (...items) => new Uint8Array([...header(items.length), ...items.flat()]);
const f32 = (v) => [...new Uint8Array(new Float32Array([v]).buffer)];
const str = (s) => {
  const b = [...new TextEncoder().encode(s)];
  return [b.length & 0xff, b.length >> 8, ...b];
};
const rect = (x, y, w, h) => [...f32(x), ...f32(y), ...f32(w), ...f32(h)];

test('every kind is read field by field', () => {
  const items = decodeDrawList(
    list(
      [7, ...str('MainMenu')],
      [1, ...rect(1, 2, 0.5, -2), ...f32(8), 1, 2, 3, 4],
      [2, ...rect(0, 0, 10, 10), ...f32(2), ...f32(1.5), 9, 8, 7, 6],
      [3, 3, 0, ...f32(1), ...f32(0), ...f32(0), ...f32(1), ...f32(0), ...f32(0), 5, 5, 5, 255],
      [4, ...str('icon_back'), ...rect(12, 12, 56, 56), 128],
      [5, ...str('Kata é…'), ...rect(0, 0, 300, 100), 0x2c, 1, 1 | 2 | (1 << 3), 1, 1, 1, 1],
      [5, ...str('3500'), ...rect(600, 10, 90, 40), 40, 0, 4 | (2 << 3), 251, 241, 220, 255],
      [6, ...rect(0, 15, 800, 450)],
      [8],
      [9, ...str('bg_level'), 31, 36, 82, 255],
    ),
  );
  assert.deepEqual(items, [
    { kind: 'layerBegin', key: 'MainMenu' },
    { kind: 'fill', box: { x: 1, y: 2, w: 0.5, h: -2 }, radius: 8, colour: [1, 2, 3, 4] },
    { kind: 'band', box: { x: 0, y: 0, w: 10, h: 10 }, radius: 2, thickness: 1.5, colour: [9, 8, 7, 6] },
    { kind: 'polygon', corners: [[1, 0], [0, 1], [0, 0]], colour: [5, 5, 5, 255] },
    { kind: 'picture', asset: 'icon_back', box: { x: 12, y: 12, w: 56, h: 56 }, alpha: 128 },
    { kind: 'text', text: 'Kata é…', box: { x: 0, y: 0, w: 300, h: 100 }, pointSize: 300, bold: true, wrap: true, fitWidth: false, align: 'centre', colour: [1, 1, 1, 1] },
    { kind: 'text', text: '3500', box: { x: 600, y: 10, w: 90, h: 40 }, pointSize: 40, bold: false, wrap: false, fitWidth: true, align: 'right', colour: [251, 241, 220, 255] },
    { kind: 'video', box: { x: 0, y: 15, w: 800, h: 450 } },
    { kind: 'layerEnd' },
    { kind: 'ground', asset: 'bg_level', colour: [31, 36, 82, 255] },
  ]);
  assert.deepEqual(decodeDrawList(new Uint8Array(header(0))), []);
});

test('bytes that are not a list are refused with the place named', () => {
  const textWith = (flags) => list([5, 1, 0, 0x78, ...rect(0, 0, 0, 0), 1, 0, flags, 1, 1, 1, 1]);
  const good = list([7, ...str('k')], [8]);
  const cases = [
    ['no bytes', new Uint8Array([]), 'not a draw list: no header at byte 0'],
    ['a short header', new Uint8Array([0x54, 0x44, 0x4c, 1, 0, 0, 0]), 'no header at byte 0'],
    ['another format', new Uint8Array([0x58, 0x44, 0x4c, 1, 0, 0, 0, 0]), 'no header at byte 0'],
    ['a later version', new Uint8Array([0x54, 0x44, 0x4c, 2, 0, 0, 0, 0]), 'an unknown version 2 at byte 3'],
    ['a count beyond the bytes', new Uint8Array([0x54, 0x44, 0x4c, 1, 0xff, 0xff, 0xff, 0xff]), 'an item count of 4294967295 beyond the bytes at byte 4'],
    ['an unknown kind', list([10]), 'an unknown item kind 10 at byte 8'],
    ['kind zero', list([0]), 'an unknown item kind 0 at byte 8'],
    ['an unknown flag', textWith(1 << 5), 'a text with unknown flags 32 at byte 30'],
    ['alignment three', textWith(3 << 3), 'a text with unknown flags 24 at byte 30'],
    ['a string that is not UTF-8', list([7, 2, 0, 0xc3, 0x28]), 'a string that is not UTF-8 at byte 11'],
    ['an overlong form', list([7, 2, 0, 0xc0, 0xaf]), 'a string that is not UTF-8 at byte 11'],
    ['a surrogate', list([7, 3, 0, 0xed, 0xa0, 0x80]), 'a string that is not UTF-8 at byte 11'],
    ['a cut-off sequence', list([7, 1, 0, 0xe2]), 'a string that is not UTF-8 at byte 11'],
    ['a string longer than the bytes', list([7, 9, 0, 0x61]), 'the bytes end inside an item at byte 12'],
    ['not a number', list([6, 0, 0, 0xc0, 0x7f]), 'a number that is not finite at byte 9'],
    ['an infinity', list([6, 0, 0, 0, 0, 0, 0, 0x80, 0x7f]), 'a number that is not finite at byte 13'],
    ['bytes left over', new Uint8Array([...good, 8]), 'bytes left over after the last item'],
  ];
  for (const [name, bytes, error] of cases) assert.throws(() => decodeDrawList(bytes), (e) => e.message.includes(error), name);
  for (let n = 0; n < good.length; ++n) assert.throws(() => decodeDrawList(good.subarray(0, n)), /not a draw list/, `cut at ${n}`);
});

test('the stage is fitted as the desktop fits it', () => {
  const cases = [
    [800, 480, { scale: 1, offsetX: 0, offsetY: 0 }],
    [1600, 960, { scale: 2, offsetX: 0, offsetY: 0 }],
    [915, 412, { scale: 412 / 480, offsetX: (915 - 800 * (412 / 480)) / 2, offsetY: 0 }],
    [1180, 820, { scale: 1180 / 800, offsetX: 0, offsetY: (820 - 480 * (1180 / 800)) / 2 }],
    [0, 0, { scale: 1e-3, offsetX: -0.4, offsetY: -0.24 }],
  ];
  for (const [w, h, want] of cases) {
    const vp = fitStage(w, h);
    for (const k of ['scale', 'offsetX', 'offsetY']) assert.ok(Math.abs(vp[k] - want[k]) < 1e-9, `${w} x ${h}: ${k} ${vp[k]}`);
    const p = toStage(vp, vp.offsetX + 400 * vp.scale, vp.offsetY + 240 * vp.scale);
    assert.ok(Math.abs(p.x - 400) < 1e-6 && Math.abs(p.y - 240) < 1e-6, `${w} x ${h}: the centre`);
  }
});

const casesDir = process.argv.slice(2).find((a) => !a.startsWith('-')) || process.env.TABUH_PAINT_CASES;
test('real screens are read whole, every kind among them', { skip: !casesDir || !existsSync(join(casesDir, 'cases.txt')) }, () => {
  const kinds = new Set();
  for (const name of readFileSync(join(casesDir, 'cases.txt'), 'utf8').split('\n').filter(Boolean)) {
    const bytes = new Uint8Array(readFileSync(join(casesDir, `${name}.bin`)));
    const items = decodeDrawList(bytes);
    assert.equal(items.length, new DataView(bytes.buffer, bytes.byteOffset).getUint32(4, true), name);
    assert.ok(items.some((i) => i.kind === 'picture'), `${name}: pictures`);
    for (const i of items) kinds.add(i.kind);
  }
  assert.deepEqual([...kinds].sort(), ['band', 'fill', 'ground', 'layerBegin', 'layerEnd', 'picture', 'polygon', 'text', 'video']);
});
