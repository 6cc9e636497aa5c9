#!/usr/bin/env node
// Survey (not a test): how two source trees of the ui draw the HSN/SAC text of
// an item line, to check a change of the table's layout against an older
// commit. Invoices with the HSN/SAC texts businesses type (codes in groups,
// lists, a SAC with its words, a very long SAC) are rendered in both trees in
// every drawn template, on A4 and LETTER, with each of the three margins; each
// tree renders in worker processes of its own (its own modules, font store and
// kept layouts). Read from the laid-out pages, per item row: the HSN/SAC
// text's lines and sizes (in its column or as the "HSN/SAC: …" line under the
// description), the rate, quantity and amount cells' lines and sizes, the
// description's lines; per render the header cells' line counts, the pages,
// the error. A twin of each invoice with every HSN/SAC set to "998314" tells
// the size an ordinary code is drawn at in that table.
//
// Counted per template and paper, the new tree against the old:
//   split    a code split between its groups ("5007 20" / "90,"), judged on the typed text;
//   sep      an HSN/SAC line after the first that starts with a separator (- , / | ; .);
//   word     a word (letters only) of the HSN/SAC text broken across lines;
//   taller   a header cell, or a rate, quantity or amount cell, on more lines in new than in old;
//   pages    more pages in new than in old;
//   fails    new throws where old drew;
//   small    HSN/SAC drawn under 90 % of the size of an ordinary code in the same table;
//   desc     a description word broken in new where old kept it whole;
//   missing  text of the HSN/SAC missing from its drawn lines (spaces aside).
// split, sep, word, small and missing hold for one tree: they are shown as new/old.
//
// Usage: node scripts/code-column-survey.mjs --old <ui dir> [--new <ui dir, default this one>]
//          [--only template,ids] [--cases name,...] [--out file.json] [--list] [--jobs N]
// Each tree's ui needs its node_modules and public/fonts (a link to this tree's will do).
import { fork } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

const SELF = fileURLToPath(import.meta.url);
const UI_DIR = join(dirname(SELF), '..');

const arg = (name) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
};

// ---------------------------------------------------------------------------
// The invoices.

const LONG_SAC = '998719 - Maintenance and repair services of other machinery and equipment n.e.c., including repair and maintenance of commercial and industrial machinery, electrical equipment, electromechanical turbochargers, pumps, compressors, boilers and other plant, on a fee or contract basis';
const TURBO = '998717 Reconditioning of electromechanical turbochargers';
const VISITS = [
  'Servicing visit, 2 mechanics', 'Spare parts and consumables', 'Breakdown call, air compressor', 'Servicing visit, 3 mechanics',
  'Boiler inspection and tube cleaning', 'Pump overhaul at site', 'Servicing visit, 1 mechanic', 'Gasket and seal kit', 'Annual maintenance, March',
];

/** Each case's lines: [description, HSN/SAC]. */
const CASES = {
  groups: [
    ['Woven silk fabric\nDyed in the piece, 110 cm wide\nRolls of 40 m', '5007 20 90, 5407 92 00'],
    ['Synthetic filament fabric\nEmbroidered in the piece\nBatch 14 of 20', '5407.61.90 / 5810.92.90'],
    ['Dining chairs, teak frame\nCushioned seat, fabric cover\nSet of 6', '9401 69 00 - Other seats with wooden frames'],
  ],
  'sac-words': [
    ['Type testing of LT switchgear panels', '998346 - Technical testing and analysis services'],
    ['Statutory audit, FY 2025-26', '998221 - Financial auditing services'],
    ['Wiring of the new office floor\nDistribution boards and earthing', '995461 - Electrical installation services including electrical wiring and fitting'],
  ],
  turbo: [
    ['Turbocharger overhaul', TURBO],
    ['Turbocharger inspection', TURBO],
  ],
  travel: [
    ['Kerala tour, 5 nights', '998552 - Tour operator services'],
    ['Train and flight bookings', '996425 - Reservation services for transportation'],
    ['Hampi guide, 2 days', '998555 - Tourist guide services'],
  ],
  'long-sac': VISITS.map((d, i) => [d, i === 0 || i === 4 || i === 8 ? LONG_SAC : '998719']),
  'long-sac-every': VISITS.slice(0, 4).map((d) => [d, LONG_SAC]),
  lists: [
    ['Copper cable, 4 core', '85441110 85441190 39172390'],
    ['Laptops, bags and docking stations', '8471 30 10 / 4202 12 90 / 8471 60 60'],
    ['Cleaning agents, bulk', '3402 13 00, 3402 42 00'],
    ['IT design services, 3 modules', '998314,998315,998316'],
    ['Copper cable, 2 core', '85441110 85441190 39172390'],
  ],
  ordinary: [
    ['Website maintenance', '998314'],
    ['Copper cable, 4 core, 10 m', '8544 11 10'],
    ['Medicines, assorted', '3004.90.99'],
    ['Hosting, annual', '998314'],
    ['Copper cable, 2 core', '8544 11 10'],
  ],
};
/** The HSN/SAC the twin of each invoice gives every line: a single ordinary code. */
const ORDINARY = '998314';
const PAPERS = ['A4', 'LETTER'];
const MARGINS = ['template', 'narrow', 'normal'];
const FALLBACK_TEMPLATES = [
  'classic', 'linea', 'monogram', 'serenity', 'purple-pop', 'citrus-split',
  'crimson-grid', 'tangerine-ledger', 'slate-band', 'teal-swoosh', 'cobalt-stripe', 'highlighter', 'marble', 'monolith',
];

/** The drawn templates as a tree lists them (scripts/templateIds.ts). */
function templateIds(uiDir) {
  try {
    const text = readFileSync(join(uiDir, 'scripts/templateIds.ts'), 'utf8');
    const ids = [...(/DRAWN_TEMPLATE_IDS[^=]*=\s*\[([\s\S]*?)\]/.exec(text)?.[1] ?? '').matchAll(/'([^']+)'/g)].map((m) => m[1]);
    return ids.length ? ids : FALLBACK_TEMPLATES;
  } catch {
    return FALLBACK_TEMPLATES;
  }
}

// ---------------------------------------------------------------------------
// Reading the laid-out pages (in the workers).

const LABEL = /^\s*(HSN\/SAC|HSN|SAC)\s*:\s*/i;
const ROLES = [
  ['hsn', /HSN|SAC/i], ['description', /DESCRIPTION|SERVICE|ITEM|PARTICULARS/i], ['rate', /PRICE|RATE/i],
  ['qty', /QTY|QUANTITY|HOURS|HRS/i], ['amount', /AMOUNT|TOTAL/i], ['sno', /^(S\.?\s*NO\.?|NO\.?|#|SR\.?)$/i],
];
const roleOf = (label) => ROLES.find(([, re]) => re.test(label))?.[0] ?? null;

function findNode(nodes, test) {
  for (const n of nodes) {
    if (test(n)) return n;
    const c = findNode(n.children, test);
    if (c) return c;
  }
  return null;
}

/** The nodes that draw lines, in drawing order (a text's own parts not again). */
function textNodes(n, out = []) {
  if (n.decor) return out;
  if (n.lines?.length) out.push(n);
  else n.children.forEach((c) => textNodes(c, out));
  return out;
}

const lineTexts = (n) => n.lines.map((l) => l.text.trim()).filter((t) => t !== '');
const flat = (nodes) => {
  const lines = [];
  const sizes = [];
  for (const n of nodes) {
    for (const t of lineTexts(n)) {
      lines.push(t);
      sizes.push(n.size ?? 0);
    }
  }
  return { lines, sizes };
};

/** A render's facts: pages, error issues, header cells' line counts, and per item row its cells' lines and sizes. */
function readLayout(r) {
  const { layout } = r;
  const head = layout.map((p) => findNode(p.nodes, (n) => n.id === 'tbl-head')).find(Boolean) ?? null;
  let cells = [];
  if (head) {
    const live = (n) => n.children.filter((c) => !c.decor && !c.abs);
    const row = findNode([head], (n) => n.type === 'view' && live(n).length >= 3 && live(n).every((c) => c.box.h > 0)) ?? head;
    cells = live(row).filter((c) => textNodes(c).length > 0).map((c) => {
      const { lines } = flat(textNodes(c));
      const label = lines.join(' ');
      return { label, role: roleOf(label), lines: lines.length, x0: c.box.x, x1: c.box.x + c.box.w };
    });
  }
  const columnOf = (n) => {
    const mid = n.box.x + n.box.w / 2;
    let best = null;
    let dist = Infinity;
    for (const c of cells) {
      const d = mid < c.x0 ? c.x0 - mid : mid > c.x1 ? mid - c.x1 : 0;
      if (d < dist) [best, dist] = [c, d];
    }
    return best;
  };
  const rowsById = new Map();
  for (const page of layout) {
    const visit = (n) => {
      const m = /^tbl-row-(\d+)$/.exec(n.id ?? '');
      if (m && !n.fixed) {
        const k = Number(m[1]);
        rowsById.set(k, [...(rowsById.get(k) ?? []), ...textNodes(n)]);
        return;
      }
      n.children.forEach(visit);
    };
    page.nodes.forEach(visit);
  }
  const rows = [...rowsById.keys()].sort((a, b) => a - b).map((k) => {
    const texts = rowsById.get(k);
    const byRole = (role) => texts.filter((n) => columnOf(n)?.role === role);
    // The HSN/SAC as a column, or as the labelled line (and what follows it in its cell) under the description.
    let hsn = null;
    const col = byRole('hsn');
    const at = texts.findIndex((n) => LABEL.test(n.text ?? lineTexts(n)[0] ?? ''));
    if (col.length) hsn = { where: 'column', ...flat(col) };
    else if (at >= 0) {
      const cell = columnOf(texts[at]);
      const f = flat(texts.slice(at).filter((n) => columnOf(n) === cell));
      f.lines[0] = f.lines[0].replace(LABEL, '');
      if (f.lines[0] === '') {
        f.lines.shift();
        f.sizes.shift();
      }
      hsn = { where: 'line', ...f };
    }
    const sub = at >= 0 ? texts[at] : null;
    const descCell = byRole('description');
    const description = descCell.slice(0, sub && descCell.includes(sub) ? descCell.indexOf(sub) : descCell.length)
      .map((n) => ({ text: n.text ?? lineTexts(n).join(' '), lines: lineTexts(n) }));
    return { row: k, hsn, rate: flat(byRole('rate')), qty: flat(byRole('qty')), amount: flat(byRole('amount')), description };
  });
  return {
    pages: r.pages,
    errors: r.issues.filter((i) => i.severity === 'error').map((i) => i.code),
    header: cells.map(({ label, role, lines }) => ({ label, role, lines })),
    rows,
  };
}

// ---------------------------------------------------------------------------
// A worker: one tree, some of the renders.

async function worker() {
  const { root, jobs } = JSON.parse(process.env.CODE_COLUMN_SURVEY_JOB);
  process.env.NODE_ENV = 'production';
  const { createServer } = await import('vite');
  const server = await createServer({
    root, mode: 'production', logLevel: 'error', server: { middlewareMode: true, hmr: false, ws: false }, appType: 'custom', optimizeDeps: { noDiscovery: true },
  });
  try {
    const load = (p) => server.ssrLoadModule(p);
    const { fixtureInvoice, sampleSupplier } = await load('/src/pdf/fixtures/selftestFixtures.ts');
    const { buildInvoiceDocModel } = await load('/src/pdf/model/docModel.ts');
    const { defaultRenderPrefs } = await load('/src/pdf/model/renderPrefs.ts');
    const { computeTotals } = await load('/src/invoice/money.ts');
    const { amountInWords } = await load('/src/invoice/words.ts');
    const { initNodeRendering } = await load('/src/pdf/fonts/nodeFonts.ts');
    const { renderInvoiceLaidOut } = await load('/src/pdf/assembly/renderInvoicePdf.tsx');
    await initNodeRendering();

    // Rate lines (₹8,935.31 a month) and fixed lines in turn, each with its description and HSN/SAC.
    const model = (lines, code) => {
      const base = fixtureInvoice('INV/2026-27/0042', lines.length, true);
      const items = base.items.map((it, i) => {
        const [description, hsnSac] = lines[i];
        const byRate = i % 2 === 0;
        return {
          ...it, description, hsnSac: code ?? hsnSac, mode: byRate ? 'rate' : 'fixed', rate: byRate ? 8935.31 : 0, unit: byRate ? 'month' : '',
          quantity: byRate ? [3, 12, 1][Math.floor(i / 2) % 3] : 1, amount: byRate ? 0 : 12500 + 1250.5 * i,
        };
      });
      const t = computeTotals(items, 0, base.taxType, base.taxRate);
      const invoice = {
        ...base, items, subtotal: t.subtotal, discount: t.discount, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total, amountInWords: amountInWords(t.total),
      };
      return buildInvoiceDocModel({ invoice, vendor: sampleSupplier(true), appVersion: '0.0.0-survey' });
    };
    // The item rows only: a template may fill its table with empty rows after them.
    const render = async (m, prefs) => {
      const t0 = performance.now();
      try {
        const r = await renderInvoiceLaidOut({ model: m, prefs });
        const facts = readLayout(r);
        return { ms: performance.now() - t0, ...facts, rows: facts.rows.filter((row) => row.row < m.items.length) };
      } catch (e) {
        return { ms: performance.now() - t0, error: String(e?.message ?? e).split('\n')[0] };
      }
    };
    const results = [];
    for (const job of jobs) {
      const prefs = { ...defaultRenderPrefs(), templateId: job.template, pageSize: job.paper, margins: job.margins };
      const lines = CASES[job.case];
      const drawn = await render(model(lines), prefs);
      const twin = await render(model(lines, ORDINARY), prefs);
      const twinSizes = twin.error ? null : twin.rows.map((row) => (row.hsn?.sizes.length ? Math.min(...row.hsn.sizes) : null));
      results.push({ key: job.key, drawn, twinSizes, twinError: twin.error ?? null });
      process.send({ progress: 1 });
    }
    process.send({ results });
  } finally {
    await server.close();
  }
}

// ---------------------------------------------------------------------------
// Judging the drawn lines against the typed text (in the parent).

const isSpace = (c) => /\s/.test(c ?? '');
const isLetter = (c) => /[\p{L}\p{M}]/u.test(c ?? '');
const SEPARATOR = /^[-–—,/|;.]/;

/**
 * Where each drawn line sits in the typed text: [start, end), found by following its characters
 * (spaces aside). A line ending in a hyphen the text does not have was hyphenated. The lines
 * after one that does not follow the text stay unplaced.
 */
function place(lines, typed) {
  const out = [];
  let p = 0;
  for (const line of lines) {
    const s = line.replace(/\s+/g, '');
    while (isSpace(typed[p])) p += 1;
    const start = p;
    let hyphen = false;
    let ok = true;
    for (let k = 0; k < s.length; k += 1) {
      while (isSpace(typed[p])) p += 1;
      if (typed[p] === s[k]) p += 1;
      else if (k === s.length - 1 && /[-\u00ad\u2010]/.test(s[k])) hyphen = true;
      else {
        ok = false;
        break;
      }
    }
    if (!ok) break;
    out.push({ start, end: p, hyphen });
  }
  return out;
}

/** The whitespace-free run of the typed text around position `at`. */
function tokenAt(typed, at) {
  let a = at;
  let b = at;
  while (a > 0 && !isSpace(typed[a - 1])) a -= 1;
  while (b < typed.length && !isSpace(typed[b])) b += 1;
  return typed.slice(a, b);
}
const letterWord = (token) => {
  const core = token.replace(/^[^\p{L}\p{M}\p{N}]+|[^\p{L}\p{M}\p{N}]+$/gu, '');
  return /^[\p{L}\p{M}]+$/u.test(core) ? core : null;
};

/** Words (letters only) broken across two lines: the break falls between two letters of one word. */
function brokenWords(lines, typed) {
  const at = place(lines, typed);
  const found = [];
  for (let i = 0; i + 1 < lines.length; i += 1) {
    const [a, b] = [at[i], at[i + 1]];
    if (a && b) {
      if (a.end !== b.start && !a.hyphen) continue;
      if (!isLetter(typed[a.end - 1]) || !isLetter(typed[b.start])) continue;
      const word = letterWord(tokenAt(typed, a.end));
      if (word) found.push({ word, lines: [lines[i], lines[i + 1]] });
    } else {
      // Unplaced (text missing): judged on the lines, against the typed words.
      const tail = /[\p{L}\p{M}]+-?$/u.exec(lines[i])?.[0]?.replace(/-$/, '');
      const head = /^[\p{L}\p{M}]+/u.exec(lines[i + 1])?.[0];
      if (tail && head && typed.split(/\s+/).some((t) => letterWord(t) === tail + head)) found.push({ word: tail + head, lines: [lines[i], lines[i + 1]] });
    }
  }
  return found;
}

/** A code parted between its groups: a line ends with a digit group, the next starts with a 2-digit group, and the text joins the two with a space or a point. */
function splitCodes(lines, typed) {
  const at = place(lines, typed);
  const found = [];
  for (let i = 0; i + 1 < lines.length; i += 1) {
    const a = /(\d+)(\.?)$/.exec(lines[i]);
    const b = /^(\d{2})(?!\d)/.exec(lines[i + 1]);
    if (!a || !b) continue;
    let joined;
    if (at[i] && at[i + 1]) {
      const gap = typed.slice(at[i].end, at[i + 1].start);
      joined = (gap !== '' && /^\s+$/.test(gap)) || (gap === '' && a[2] === '.');
    } else {
      const text = typed.replace(/\s+/g, ' ');
      joined = text.includes(`${a[1]} ${b[1]}`) || text.includes(`${a[1]}.${b[1]}`);
    }
    if (joined) found.push({ lines: [lines[i], lines[i + 1]] });
  }
  return found;
}

/** One tree's findings in one render (those that need no other tree). */
function ownFindings(drawn, twinSizes, typedCodes) {
  const out = [];
  if (!drawn || drawn.error) return out;
  for (const row of drawn.rows) {
    const typed = typedCodes[row.row];
    const h = row.hsn;
    if (!h || typed === undefined) continue;
    for (const f of splitCodes(h.lines, typed)) out.push({ kind: 'split', row: row.row, detail: f.lines.join(' / '), lines: h.lines });
    h.lines.forEach((l, i) => {
      if (i > 0 && SEPARATOR.test(l)) out.push({ kind: 'sep', row: row.row, detail: `${h.lines[i - 1]} / ${l}`, lines: h.lines });
    });
    for (const f of brokenWords(h.lines, typed)) out.push({ kind: 'word', row: row.row, word: f.word, detail: `${f.word}: ${f.lines.join(' / ')}`, lines: h.lines });
    const role = twinSizes?.[row.row];
    const least = h.sizes.length ? Math.min(...h.sizes) : null;
    if (role && least !== null && least < 0.9 * role) out.push({ kind: 'small', row: row.row, detail: `${least} pt against ${role} pt`, lines: h.lines });
    if (h.lines.join('').replace(/\s/g, '') !== typed.replace(/\s/g, '')) out.push({ kind: 'missing', row: row.row, detail: `drawn "${h.lines.join(' ')}"`, lines: h.lines });
  }
  return out;
}

/** The findings of the new tree against the old one in one render. */
function pairFindings(now, before) {
  const out = [];
  if (now.error) {
    if (!before.error) out.push({ kind: 'fails', detail: now.error });
    return out;
  }
  if (before.error) return out;
  if (now.pages > before.pages) out.push({ kind: 'pages', detail: `${before.pages} → ${now.pages} pages` });
  const key = (c) => c.role ?? c.label;
  for (const c of now.header) {
    const o = before.header.find((d) => key(d) === key(c));
    if (o && c.lines > o.lines) out.push({ kind: 'taller', detail: `header "${c.label}" ${o.lines} → ${c.lines} lines` });
  }
  for (const row of now.rows) {
    const o = before.rows.find((r) => r.row === row.row);
    if (!o) continue;
    for (const cell of ['rate', 'qty', 'amount']) {
      if (row[cell].lines.length > o[cell].lines.length) {
        out.push({ kind: 'taller', row: row.row, detail: `${cell} ${o[cell].lines.length} → ${row[cell].lines.length} lines: ${row[cell].lines.join(' / ')}`, lines: row[cell].lines });
      }
    }
    const broken = (r) => r.description.flatMap((d) => brokenWords(d.lines, d.text).map((f) => f.word));
    const was = new Set(broken(o));
    for (const w of broken(row)) {
      if (!was.has(w)) out.push({ kind: 'desc', row: row.row, detail: w, lines: row.description.flatMap((d) => d.lines) });
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// The parent: share the renders among workers, judge, print.

async function main() {
  const oldDir = arg('--old') ? resolve(arg('--old')) : null;
  const newDir = resolve(arg('--new') ?? UI_DIR);
  if (!oldDir) {
    console.error('usage: node scripts/code-column-survey.mjs --old <ui dir> [--new <ui dir>] [--only template,ids] [--cases name,...] [--out file.json] [--list] [--jobs N]');
    process.exit(2);
  }
  for (const dir of [oldDir, newDir]) {
    for (const need of ['node_modules', 'public/fonts/manifest.json', 'src/pdf/assembly/renderInvoicePdf.tsx']) {
      if (!existsSync(join(dir, need))) {
        console.error(`${dir} has no ${need}`);
        process.exit(2);
      }
    }
  }
  const only = arg('--only')?.split(',');
  const caseNames = arg('--cases')?.split(',') ?? Object.keys(CASES);
  const unknown = caseNames.filter((c) => !CASES[c]);
  if (unknown.length) {
    console.error(`unknown case ${unknown.join(', ')}; cases: ${Object.keys(CASES).join(', ')}`);
    process.exit(2);
  }
  const templates = templateIds(newDir).filter((id) => !only || only.includes(id));
  const list = process.argv.includes('--list');
  const out = arg('--out');
  const perTree = Math.max(1, Math.floor(Number(arg('--jobs') ?? Math.min(8, cpus().length)) / 2));

  const jobs = [];
  for (const template of templates) {
    for (const paper of PAPERS) {
      for (const margins of MARGINS) {
        for (const name of caseNames) jobs.push({ key: `${template}|${paper}|${margins}|${name}`, template, paper, margins, case: name });
      }
    }
  }
  const t0 = performance.now();
  let done = 0;
  const total = jobs.length * 2;
  const runTree = (root) => Promise.all(Array.from({ length: perTree }, (_, w) => new Promise((ok, fail) => {
    const share = jobs.filter((_, i) => i % perTree === w);
    if (!share.length) return ok([]);
    const env = { ...process.env, CODE_COLUMN_SURVEY_JOB: JSON.stringify({ root, jobs: share }) };
    const child = fork(SELF, ['--worker'], { env, stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
    let results = null;
    child.on('message', (m) => {
      if (m.progress) {
        done += m.progress;
        if (process.stderr.isTTY) process.stderr.write(`\r${done}/${total} renders (each with its twin)`);
      } else if (m.results) results = m.results;
    });
    child.on('exit', (code) => (results ? ok(results) : fail(new Error(`a worker for ${root} stopped (${code})`))));
  }))).then((parts) => new Map(parts.flat().map((r) => [r.key, r])));
  const [now, before] = await Promise.all([runTree(newDir), runTree(oldDir)]);
  if (process.stderr.isTTY) process.stderr.write('\n');
  const seconds = (performance.now() - t0) / 1000;

  const KINDS = ['split', 'sep', 'word', 'taller', 'pages', 'fails', 'small', 'desc', 'missing'];
  const OWN = new Set(['split', 'sep', 'word', 'small', 'missing']);
  const findings = [];
  const records = [];
  const summary = new Map();
  for (const job of jobs) {
    const [n, o] = [now.get(job.key), before.get(job.key)];
    const typed = CASES[job.case].map(([, code]) => code);
    const where = { template: job.template, paper: job.paper, margins: job.margins, case: job.case };
    records.push({ ...where, new: { ...n.drawn, twinSizes: n.twinSizes, twinError: n.twinError }, old: { ...o.drawn, twinSizes: o.twinSizes, twinError: o.twinError } });
    const sKey = `${job.template}|${job.paper}`;
    if (!summary.has(sKey)) summary.set(sKey, { template: job.template, paper: job.paper, renders: 0, errors: [0, 0], ...Object.fromEntries(KINDS.map((k) => [k, OWN.has(k) ? [0, 0] : 0])) });
    const s = summary.get(sKey);
    s.renders += 1;
    if (n.drawn.error) s.errors[0] += 1;
    if (o.drawn.error) s.errors[1] += 1;
    const mine = ownFindings(n.drawn, n.twinSizes, typed);
    const theirs = ownFindings(o.drawn, o.twinSizes, typed);
    // The same finding in both trees: the same row, and the same lines (a split or a separator), the same word, or any (a size, missing text).
    const same = (a, b) => a.kind === b.kind && a.row === b.row && (a.kind === 'small' || a.kind === 'missing' || (a.word ?? a.detail) === (b.word ?? b.detail));
    for (const f of mine) {
      s[f.kind][0] += 1;
      findings.push({ ...where, ...f, tree: theirs.some((g) => same(f, g)) ? 'both' : 'new only' });
    }
    for (const f of theirs) {
      s[f.kind][1] += 1;
      if (!mine.some((g) => same(f, g))) findings.push({ ...where, ...f, tree: 'old only' });
    }
    for (const f of pairFindings(n.drawn, o.drawn)) {
      s[f.kind] += 1;
      findings.push({ ...where, ...f, tree: 'new against old' });
    }
  }

  const cell = (v) => (Array.isArray(v) ? `${v[0]}/${v[1]}` : String(v));
  const head = ['template', 'paper', 'renders', 'split n/o', 'sep n/o', 'word n/o', 'taller', 'pages+', 'new fails', 'small n/o', 'desc', 'missing n/o', 'errors n/o'];
  const table = [...summary.values()].map((s) => [s.template, s.paper, s.renders, ...KINDS.map((k) => s[k]), s.errors].map(cell));
  const totals = ['all', '', 0, ...KINDS.map((k) => (OWN.has(k) ? [0, 0] : 0)), [0, 0]];
  for (const s of summary.values()) {
    totals[2] += s.renders;
    KINDS.forEach((k, i) => {
      if (OWN.has(k)) totals[3 + i] = [totals[3 + i][0] + s[k][0], totals[3 + i][1] + s[k][1]];
      else totals[3 + i] += s[k];
    });
    totals[12] = [totals[12][0] + s.errors[0], totals[12][1] + s.errors[1]];
  }
  table.push(totals.map(cell));
  const widths = head.map((h, i) => Math.max(h.length, ...table.map((r) => r[i].length)));
  const fmt = (r) => `| ${r.map((c, i) => (i < 2 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join(' | ')} |`;
  const text = [
    `new ${newDir} against old ${oldDir}; cases ${caseNames.join(', ')}; margins ${MARGINS.join(', ')}; ${jobs.length} invoices per tree, each with its twin; ${seconds.toFixed(0)} s`,
    fmt(head), `|${widths.map((w, i) => (i < 2 ? '-'.repeat(w + 2) : `${'-'.repeat(w + 1)}:`)).join('|')}|`, ...table.map(fmt),
  ].join('\n');
  console.log(text);
  if (list) {
    const order = (f) => KINDS.indexOf(f.kind);
    for (const f of [...findings].sort((a, b) => order(a) - order(b))) {
      const lines = f.lines ? `  [${f.lines.join(' ¦ ')}]` : '';
      console.log(`${f.kind} (${f.tree}) ${f.template} ${f.paper} ${f.margins} ${f.case}${f.row !== undefined ? ` row ${f.row + 1}` : ''}: ${f.detail}${lines}`);
    }
  }
  if (out) writeFileSync(out, `${JSON.stringify({ new: newDir, old: oldDir, seconds, cases: CASES, summary: [...summary.values()], findings, records }, null, 1)}\n`);
}

if (process.argv.includes('--worker')) await worker();
else await main();
