#!/usr/bin/env node
// Builds the shipped font folder from the pinned @expo-google-fonts packages:
//   public/fonts/<folder>/<File>.ttf   (renamed to the catalogue's names)
//   public/fonts/<folder>/OFL.txt      (the family's licence)
//   public/fonts/manifest.json         (the catalogue, with each file's SHA-256 and metrics)
// and keeps src/pdf/fonts/fontCatalogue.json (the copy built into the renderer)
// equal to the manifest. Usage: node scripts/build-fonts.mjs [--check]
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const fontkit = require('fontkit');

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const modulesDir = join(uiDir, 'node_modules', '@expo-google-fonts');
const outDir = join(uiDir, 'public', 'fonts');
const builtInPath = join(uiDir, 'src', 'pdf', 'fonts', 'fontCatalogue.json');
const checkOnly = process.argv.includes('--check');

const STYLE_WEIGHTS = {
  Thin: 100, ExtraLight: 200, Light: 300, Regular: 400, Medium: 500,
  SemiBold: 600, Bold: 700, ExtraBold: 800, Black: 900,
};

// family, package, folder, styles (in catalogue order)
const FAMILIES = [
  ['DM Sans', 'dm-sans', ['Regular', 'Bold']],
  ['IBM Plex Mono', 'ibm-plex-mono', ['Italic', 'Regular', 'SemiBold']],
  ['IBM Plex Sans', 'ibm-plex-sans', ['Light', 'Italic', 'Regular', 'Medium', 'SemiBold', 'Bold']],
  ['Inter', 'inter', ['Regular', 'SemiBold', 'Bold']],
  ['Jost', 'jost', ['Regular', 'Bold']],
  ['Lustria', 'lustria', ['Regular']],
  ['Montserrat', 'montserrat', ['Regular', 'Medium', 'Bold', 'ExtraBold']],
  ['Noto Sans Devanagari', 'noto-sans-devanagari', ['Regular', 'Bold']],
  ['Noto Sans Kannada', 'noto-sans-kannada', ['Regular', 'Bold']],
  ['Noto Sans Bengali', 'noto-sans-bengali', ['Regular', 'Bold']],
  ['Noto Sans Tamil', 'noto-sans-tamil', ['Regular', 'Bold']],
  ['Noto Sans Telugu', 'noto-sans-telugu', ['Regular', 'Bold']],
  ['Noto Sans Gujarati', 'noto-sans-gujarati', ['Regular', 'Bold']],
  ['Noto Sans Gurmukhi', 'noto-sans-gurmukhi', ['Regular', 'Bold']],
  ['Noto Sans Malayalam', 'noto-sans-malayalam', ['Regular', 'Bold']],
  ['Noto Sans Oriya', 'noto-sans-oriya', ['Regular', 'Bold']],
  ['Open Sans', 'open-sans', ['Regular', 'Medium', 'Bold']],
  ['Poppins', 'poppins', ['Regular', 'Medium', 'SemiBold', 'Bold', 'ExtraBold']],
];

// Where a character no face of a text's family has goes, in this order: the sans face with the
// rupee sign, then a face for each script of India (Bengali also writes Assamese, Oriya is Odia).
const FALLBACK_FAMILIES = [
  'IBM Plex Sans', 'Noto Sans Devanagari', 'Noto Sans Kannada', 'Noto Sans Bengali', 'Noto Sans Tamil',
  'Noto Sans Telugu', 'Noto Sans Gujarati', 'Noto Sans Gurmukhi', 'Noto Sans Malayalam', 'Noto Sans Oriya',
];

/**
 * The characters every font of a family has, as ranges of hexadecimal code points ("20-7e,a0").
 * It tells which faces a text needs before any font is fetched.
 */
function coverageOf(parsedFonts) {
  const [first, ...rest] = parsedFonts.map((f) => new Set(f.characterSet));
  const common = [...first].filter((cp) => rest.every((set) => set.has(cp))).sort((a, b) => a - b);
  const ranges = [];
  for (const cp of common) {
    const last = ranges[ranges.length - 1];
    if (last && last[1] === cp - 1) last[1] = cp;
    else ranges.push([cp, cp]);
  }
  return ranges.map(([a, b]) => (a === b ? a.toString(16) : `${a.toString(16)}-${b.toString(16)}`)).join(',');
}

function styleOf(styleName) {
  if (styleName === 'Italic') return { weight: 400, style: 'italic', source: '400Regular_Italic' };
  const italic = styleName.endsWith('Italic') && styleName !== 'Italic';
  const base = italic ? styleName.slice(0, -'Italic'.length) : styleName;
  const weight = STYLE_WEIGHTS[base];
  if (!weight) throw new Error(`unknown style ${styleName}`);
  return { weight, style: italic ? 'italic' : 'normal', source: `${weight}${base}${italic ? '_Italic' : ''}` };
}

function sourceFile(pkg, family, variant) {
  const stem = `${family.replace(/ /g, '')}_${variant}.ttf`;
  for (const candidate of [join(modulesDir, pkg, variant, stem), join(modulesDir, pkg, stem)]) {
    if (existsSync(candidate)) return candidate;
  }
  throw new Error(`font file ${stem} not found in @expo-google-fonts/${pkg} (run npm install)`);
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

function metricsOf(bytes) {
  const font = fontkit.create(bytes);
  const os2 = font['OS/2'];
  return {
    font,
    fsType: os2.fsType && typeof os2.fsType === 'object' ? fsTypeValue(os2.fsType) : (os2.fsType ?? 0),
    upm: font.head.unitsPerEm,
    ascent: font.hhea.ascent,
    descent: font.hhea.descent,
    lineGap: font.hhea.lineGap,
    capHeight: os2.capHeight ?? 0,
    xHeight: os2.xHeight ?? 0,
    hasRupee: font.hasGlyphForCodePoint(0x20b9),
    hasTabularNums: font.availableFeatures.includes('tnum'),
  };
}

// fontkit decodes OS/2 fsType as a bit field object; rebuild the number.
function fsTypeValue(bits) {
  const order = ['reserved0', 'noEmbedding', 'viewOnly', 'editable', 'reserved4', 'reserved5', 'reserved6', 'reserved7', 'noSubsetting', 'bitmapOnly'];
  let value = 0;
  order.forEach((name, i) => { if (bits[name]) value |= 1 << i; });
  return value;
}

let oflBody = null;
function licenceText(pkg, font) {
  const path = join(modulesDir, pkg, 'LICENSE_FONT');
  if (existsSync(path)) {
    const text = readFileSync(path, 'utf8');
    if (!oflBody) {
      const at = text.indexOf('This Font Software is licensed');
      if (at >= 0) oflBody = text.slice(at);
    }
    return text;
  }
  // A package without its licence file: the font's own copyright notice
  // followed by the licence body every other family ships.
  const notice = font.getName('copyright') ?? '';
  if (!oflBody) throw new Error(`no licence text available for ${pkg}`);
  return `${notice}\n\n${oflBody}`;
}

const families = [];
const outputs = [];
for (const [family, pkg, styles] of FAMILIES) {
  const folder = pkg;
  const fonts = [];
  const parsed = [];
  let licence = null;
  for (const styleName of styles) {
    const { weight, style, source } = styleOf(styleName);
    const bytes = readFileSync(sourceFile(pkg, family, source));
    const m = metricsOf(bytes);
    const file = `${family.replace(/ /g, '')}-${styleName}.ttf`;
    fonts.push({
      file, weight, style, sha256: sha256(bytes), fsType: m.fsType, upm: m.upm,
      ascent: m.ascent, descent: m.descent, lineGap: m.lineGap,
      capHeight: m.capHeight, xHeight: m.xHeight, hasRupee: m.hasRupee, hasTabularNums: m.hasTabularNums,
    });
    outputs.push([join(outDir, folder, file), bytes]);
    parsed.push(m.font);
    licence ??= m.font;
  }
  families.push({ family, folder, license: 'OFL-1.1', licenseFile: 'OFL.txt', fonts, coverage: coverageOf(parsed) });
  outputs.push([join(outDir, folder, 'OFL.txt'), null, pkg, licence]);
}
// Licence bodies: resolve after every package was seen once, so a family
// without its own file can borrow the common licence body.
for (const [, , pkg] of outputs.filter((o) => o[2])) {
  const path = join(modulesDir, pkg, 'LICENSE_FONT');
  if (existsSync(path) && !oflBody) licenceText(pkg, null);
}

for (const name of FALLBACK_FAMILIES) {
  if (!families.some((f) => f.family === name)) throw new Error(`fallback family ${name} is not in the catalogue`);
}
const catalogue = { version: 1, fallbackFamilies: FALLBACK_FAMILIES, families };
const manifest = JSON.stringify(catalogue, null, 2) + '\n';

if (checkOnly) {
  const current = existsSync(builtInPath) ? readFileSync(builtInPath, 'utf8') : '';
  if (current !== manifest) {
    console.error('fonts: src/pdf/fonts/fontCatalogue.json differs from the font packages; run npm run fonts');
    process.exit(1);
  }
  console.log('fonts: catalogue matches the font packages');
  process.exit(0);
}

for (const [path, bytes, pkg, font] of outputs) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, bytes ?? licenceText(pkg, font));
}
writeFileSync(join(outDir, 'manifest.json'), manifest);
const current = existsSync(builtInPath) ? readFileSync(builtInPath, 'utf8') : '';
if (current !== manifest) {
  mkdirSync(dirname(builtInPath), { recursive: true });
  writeFileSync(builtInPath, manifest);
  console.log('fonts: updated src/pdf/fonts/fontCatalogue.json');
}
const count = families.reduce((n, f) => n + f.fonts.length, 0);
console.log(`fonts: ${families.length} families, ${count} files in public/fonts`);
