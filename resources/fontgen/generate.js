#!/usr/bin/env node
// Builds the stroke font korvex.fnt from single-stroke glyph data:
//   ASCII 32-126   the Hershey roman simplex face (Debian's hershey-fonts-data, rowmans.jhf)
//   GB2312 hanzi   the stroke medians of the npm package hanzi-writer-data
//
// File layout (little-endian, no header): an index of 4-byte entries, entry e at offset 4e:
// glyph data offset bits 0-15, bits 16-23, then the number of (x, y) byte pairs. Entry
// 0-127 is ASCII; the GB2312 character (lead L, trail T) is entry 128 + (L-0xB0)*94 +
// (T-0xA1). Glyph data are unsigned byte pairs on a 128 x 128 grid, y up; (0, 0) separates
// strokes.
//
// Usage: node generate.js [output file] [hershey .jhf file]
'use strict';

const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const GRID = 128;
const MAX_PAIRS = 255;
const FIRST_LEAD = 0xb0;
const LAST_LEAD = 0xf7;
const ROW = 94;
const ENTRIES = 128 + (LAST_LEAD - FIRST_LEAD + 1) * ROW;

const outFile = process.argv[2] || path.join(__dirname, '..', 'data', 'korvex.fnt');
const jhfFile = process.argv[3] || '/usr/share/hershey-fonts/rowmans.jhf';
const hanziDir = path.dirname(require.resolve('hanzi-writer-data/package.json'));

// --- Strokes: arrays of [x, y] grid points --------------------------------------------------

function clampByte(v, hi) {
  return Math.max(0, Math.min(hi, Math.round(v)));
}

// Drops repeated points; a real point (0, 0) would read as a stroke end, so it moves to (1, 0).
function cleanStroke(stroke) {
  const out = [];
  for (const [x, y] of stroke) {
    const p = x === 0 && y === 0 ? [1, 0] : [x, y];
    const last = out[out.length - 1];
    if (!last || last[0] !== p[0] || last[1] !== p[1]) out.push(p);
  }
  if (out.length === 1) {
    // A stroke shorter than one grid step stays visible as the smallest tick.
    const [x, y] = out[0];
    out.push([x < 255 ? x + 1 : x - 1, y]);
  }
  return out;
}

function pointSegmentDistance(p, a, b) {
  const dx = b[0] - a[0], dy = b[1] - a[1];
  const len2 = dx * dx + dy * dy;
  let t = len2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2 : 0;
  t = Math.max(0, Math.min(1, t));
  const ex = a[0] + t * dx - p[0], ey = a[1] + t * dy - p[1];
  return Math.sqrt(ex * ex + ey * ey);
}

// Douglas-Peucker: keeps the end points and every point farther than tol from the chord.
function simplify(stroke, tol) {
  if (stroke.length <= 2) return stroke;
  const keep = new Array(stroke.length).fill(false);
  keep[0] = keep[stroke.length - 1] = true;
  const stack = [[0, stroke.length - 1]];
  while (stack.length) {
    const [i, j] = stack.pop();
    let best = -1, far = i;
    for (let k = i + 1; k < j; k++) {
      const d = pointSegmentDistance(stroke[k], stroke[i], stroke[j]);
      if (d > best) { best = d; far = k; }
    }
    if (best > tol) {
      keep[far] = true;
      stack.push([i, far], [far, j]);
    }
  }
  return stroke.filter((_, k) => keep[k]);
}

function pairCount(strokes) {
  return strokes.reduce((n, s) => n + s.length, 0) + Math.max(0, strokes.length - 1);
}

// Simplifies a glyph with a growing tolerance until its pairs fit in one count byte.
function fitGlyph(strokes) {
  let tol = 0.5;
  let out = strokes;
  while (pairCount(out) > MAX_PAIRS) {
    // Past the grid size every stroke is down to its two ends; more cannot be removed.
    if (tol > GRID * 2) throw new Error(`a glyph of ${strokes.length} strokes does not fit ${MAX_PAIRS} pairs`);
    out = strokes.map((s) => simplify(s, tol));
    tol *= 1.5;
  }
  return out;
}

function encodeGlyph(strokes) {
  const bytes = [];
  strokes.forEach((s, i) => {
    if (i > 0) bytes.push(0, 0);
    for (const [x, y] of s) bytes.push(x, y);
  });
  return bytes;
}

// --- ASCII from the Hershey font ------------------------------------------------------------

// One glyph per line: number (5), vertex count (3), then count coordinate pairs as letters
// offset from 'R'; the first pair is the left and right bound, " R" lifts the pen.
function readHershey(file) {
  const glyphs = [];
  for (const line of fs.readFileSync(file, 'latin1').split(/\r?\n/)) {
    if (!/^\s*\d+/.test(line)) continue;
    const count = parseInt(line.slice(5, 8), 10);
    const body = line.slice(8);
    const coord = (k) => body.charCodeAt(k) - 'R'.charCodeAt(0);
    const left = coord(0), right = coord(1);
    const strokes = [];
    let cur = [];
    for (let i = 1; i < count; i++) {
      if (body[2 * i] === ' ' && body[2 * i + 1] === 'R') {
        if (cur.length) strokes.push(cur);
        cur = [];
      } else {
        cur.push([coord(2 * i), coord(2 * i + 1)]);
      }
    }
    if (cur.length) strokes.push(cur);
    glyphs.push({ left, right, strokes });
  }
  return glyphs;
}

// Hershey units (y down, baseline 9, capitals from -12, descenders to 16) onto the grid: the
// baseline at 24, 3.5 grid steps a unit upwards; across, the ASCII box is half as wide as it
// is high (w/2 by 0.9 h), so x gets 1.8 times the y scale to keep the letter shapes, reduced
// for the widest letters so every glyph fits the box, and every glyph is centred in it.
const HERSHEY_BASELINE = 9;
const GRID_BASELINE = 24;
const Y_SCALE = 3.5;

function asciiGlyphs(file) {
  const hershey = readHershey(file);
  if (hershey.length < 95) throw new Error(`${file}: ${hershey.length} glyphs, want 95`);
  let halfInk = 0;
  for (const g of hershey) {
    const centre = (g.left + g.right) / 2;
    for (const s of g.strokes) for (const [x] of s) halfInk = Math.max(halfInk, Math.abs(x - centre));
  }
  const xScale = Math.min(Y_SCALE * 1.8, (GRID / 2 - 2) / halfInk);
  const glyphs = new Map();
  hershey.slice(0, 95).forEach((g, i) => {
    const centre = (g.left + g.right) / 2;
    const strokes = g.strokes.map((s) =>
      cleanStroke(s.map(([x, y]) => [
        clampByte(GRID / 2 + (x - centre) * xScale, 255),
        clampByte(GRID_BASELINE + (HERSHEY_BASELINE - y) * Y_SCALE, 255),
      ])));
    glyphs.set(32 + i, fitGlyph(strokes));
  });
  return glyphs;
}

// --- GB2312 hanzi from the stroke medians ---------------------------------------------------

// All hanzi codes of GB2312 (rows 0xB0-0xF7) with their characters, decoded by iconv. Codes
// that are not assigned (the end of row 0xD7) come back empty.
function gb2312Hanzi() {
  const codes = [];
  const bytes = [];
  for (let lead = FIRST_LEAD; lead <= LAST_LEAD; lead++) {
    for (let trail = 0xa1; trail <= 0xfe; trail++) {
      codes.push([lead, trail]);
      bytes.push(lead, trail, 0x0a);
    }
  }
  // -c drops the unassigned codes and keeps one line per code; iconv then exits with 1.
  const run = spawnSync('iconv', ['-c', '-f', 'GB2312', '-t', 'UTF-8'], { input: Buffer.from(bytes) });
  if (run.error || !run.stdout) throw new Error(`iconv failed: ${run.error || run.stderr}`);
  const text = run.stdout;
  const lines = text.toString('utf8').split('\n');
  if (lines.length !== codes.length + 1) throw new Error(`iconv gave ${lines.length - 1} lines for ${codes.length} codes`);
  const out = [];
  codes.forEach(([lead, trail], i) => {
    const ch = lines[i];
    if (ch) out.push({ lead, trail, ch });
  });
  return out;
}

// Medians live on a 1024 grid with y up from -124 to 900; they are scaled by 1/8 onto the
// 128 grid with the bottom at 0.
function hanziGlyph(ch) {
  const file = path.join(hanziDir, `${ch}.json`);
  if (!fs.existsSync(file)) return null;
  const data = JSON.parse(fs.readFileSync(file, 'utf8'));
  const strokes = data.medians.map((m) =>
    cleanStroke(m.map(([x, y]) => [clampByte(x / 8, GRID), clampByte((y + 124) / 8, GRID)])));
  return fitGlyph(strokes);
}

// --- The file --------------------------------------------------------------------------------

function build() {
  const glyphs = asciiGlyphs(jhfFile);
  const hanzi = gb2312Hanzi();
  const missing = [];
  for (const { lead, trail, ch } of hanzi) {
    const g = hanziGlyph(ch);
    if (!g) { missing.push(ch); continue; }
    glyphs.set(128 + (lead - FIRST_LEAD) * ROW + (trail - 0xa1), g);
  }
  if (hanzi.length !== 6763) throw new Error(`iconv gave ${hanzi.length} GB2312 hanzi, want 6763`);
  if (missing.length) throw new Error(`no stroke data for: ${missing.join('')}`);

  const index = Buffer.alloc(ENTRIES * 4);
  const data = [];
  let offset = index.length;
  for (let e = 0; e < ENTRIES; e++) {
    const bytes = glyphs.has(e) ? encodeGlyph(glyphs.get(e)) : [];
    const pairs = bytes.length / 2;
    if (pairs > MAX_PAIRS || offset >= 1 << 24) throw new Error(`entry ${e} does not fit`);
    index.writeUInt16LE(offset & 0xffff, 4 * e);
    index.writeUInt8((offset >> 16) & 0xff, 4 * e + 2);
    index.writeUInt8(pairs, 4 * e + 3);
    data.push(Buffer.from(bytes));
    offset += bytes.length;
  }
  const file = Buffer.concat([index, ...data]);
  fs.mkdirSync(path.dirname(outFile), { recursive: true });
  fs.writeFileSync(outFile, file);
  console.log(`${outFile}: ${file.length} bytes, ${glyphs.size} glyphs (${hanzi.length} hanzi)`);
}

build();
