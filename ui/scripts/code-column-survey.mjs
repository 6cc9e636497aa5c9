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
// A second family of cases (--forms) holds the other ways a code is typed: in
// the digits of a script of India (alone, in lists, with words of that
// script), with brackets or an "HSN"/"SAC" prefix, joined by "/" or "-"
// without spaces, parted by ";", "|", "&" or "and", dotted codes in lists, a
// code with its rate ("998314 @18%"), lists of 12 and 30 codes, a code with a
// 150-character wording or a 30-letter word, words only, a run of 26 digits,
// no code on some lines, Latin words with a code in another script's digits
// and the other way round. Each form is drawn in invoices of 1, 3 and 8 lines
// ("deva-list-3"), its texts taken in turn, beside ordinary descriptions of 1
// to 3 lines (two of 80 characters, one with a word of 25 letters).
//
// Counted per template and paper, the new tree against the old:
//   split    a code split between its groups ("5007 20" / "90,", "8544-" / "11-10") or inside
//            its digits ("9983" / "14"), judged on the typed text, in any script's digits;
//   sep      an HSN/SAC line after the first that starts with a separator (- , / | ; . &);
//   word     a word (letters only) of the HSN/SAC text broken across lines: with the width the
//            word takes at 90 % of the size of an ordinary code there and the room of its column
//            as drawn, and whether it would fit ("fits 90 %: yes/no"), alone and with the marks
//            typed on to it ("stabilised," …);
//   token    any other run without spaces broken where no separator ends the line ("@" / "18%",
//            "n." / "e.c.", a run of more digits than a code has);
//   taller   a header cell, or a rate, quantity or amount cell, on more lines in new than in old;
//   pages    more pages in new than in old;
//   fails    new throws where old drew;
//   small    HSN/SAC drawn under 90 % of the size of an ordinary code in the same table;
//   desc     a description word broken in new where old kept it whole;
//   missing  text of the HSN/SAC missing from its drawn lines (spaces aside).
// split, sep, word, token, small and missing hold for one tree: they are shown as new/old.
// A line without an HSN/SAC (a template draws a dash there) is judged on its other cells only.
// Texts are compared in one Unicode form (NFD) and without regard to case.
//
// Usage: node scripts/code-column-survey.mjs --old <ui dir> [--new <ui dir, default this one>]
//          [--forms] [--only template,ids] [--cases name,...] [--out file.json] [--list] [--jobs N]
// Without --forms or --cases the first family is drawn; --cases names cases of either family.
// Each tree's ui needs its node_modules and public/fonts (a link to this tree's will do).
import { fork } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { invoiceModules, treeServer } from './benchTrees.mjs';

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
/** The descriptions the forms' invoices take in turn: 1 to 3 lines, two of 80 characters, one with a word of 25 letters. */
const FORM_DESCRIPTIONS = [
  'Website maintenance, March',
  'Copper cable, 4 core\nArmoured, 10 m coils',
  'Annual maintenance contract\nServer room, 2 racks\nQuarterly visits',
  'Supply, installation, testing and commissioning of the 40 kW rooftop solar plant',
  'Hydroxypropylmethacrylate, 25 kg drums\nLot 2291',
  'IT design services\nModule 3 of 5',
  'Medicines, assorted\nStrips of 10',
  'Onsite support for migrating the accounts server and 14 desktops at Pune offices',
];
const LIST_12 = '8544 11 10, 8544 11 90, 8544 19 00, 8544 20 10, 8544 42 20, 8544 49 91, 8536 90 90, 8536 50 90, 8538 90 00, 3917 23 90, 7326 90 99, 8547 20 00';
const LIST_30 = [
  '85441110', '85441190', '85441900', '85442010', '85442090', '85444220', '85444290', '85444991', '85444999', '85446010',
  '85446090', '85447010', '85447090', '85369010', '85369090', '85365090', '85366990', '85389000', '85472000', '39172390',
  '39173290', '73269099', '74130000', '76141000', '85381010', '85381090', '85371000', '85359090', '85444920', '85446020',
].join(', ');
const WORDING_150 = '998314 - Information technology design and development services for networks and systems, including the design of web pages, databases and applications, n.e.c.';
const HINDI_IT = '९९८३१४ - सूचना प्रौद्योगिकी सेवाएँ';

/** The other forms of an HSN/SAC text, each with the texts its lines take in turn. */
const FORMS = {
  'deva-code': ['९९८३१४', '८५४४ ११ १०', '३००४.९०.९९'],
  'deva-list': ['९९८३१४, ९९८३१५, ९९८३१६', '८५४४ ११ १० / ८५४४ ११ ९०', '८४७१ ३० १०, ४२०२ १२ ९०, ८४७१ ६० ६०'],
  'deva-words': [HINDI_IT, '९९८३१३ - सूचना प्रौद्योगिकी परामर्श सेवाएँ', '९९७३११ - मशीनरी किराया सेवाएँ'],
  tamil: ['௯௯௮௩௧௪', '௮௫௪௪ ௧௧ ௧௦', '௯௯௮௩௧௪, ௯௯௮௩௧௫, ௯௯௮௩௧௬'],
  'tamil-words': ['௯௯௮௩௧௪ - தகவல் தொழில்நுட்ப சேவைகள்', '௯௯௮௭௧௯ - இயந்திரப் பழுதுபார்ப்பு சேவைகள்'],
  bengali: ['৯৯৮৩১৪', '৮৫৪৪ ১১ ১০, ৮৫৪৪ ১১ ৯০', '৩০০৪.৯০.৯৯'],
  gujarati: ['૯૯૮૩૧૪', '૮૫૪૪ ૧૧ ૧૦ / ૮૫૩૬ ૯૦ ૯૦', '૩૦૦૪.૯૦.૯૯, ૩૦૦૪.૯૦.૧૧'],
  brackets: ['998314 (IT design)', '(Chapter 85) 8544 11 10', '8471 30 10 (laptops), 8471 60 60 (docking stations)'],
  prefixed: ['HSN 8544', 'SAC: 998314', 'HSN: 8544 11 10, 8544 11 90', 'SAC 998314 / SAC 998315'],
  joined: ['8471/8473/8517', '8544-11-10', '998314-998315-998316', '8544-11-10/8544-11-90/8536-90-90'],
  marks: ['998314; 998315; 998316', '8471 | 8473 | 8517', '8544 & 8536', '998314 and 998315', '998314;998315|998316&998317'],
  dotted: ['3004.90.99, 3004.90.11', '3004.90.99,3004.90.11,3004.20.19', '8544.11.10 / 8544.11.90'],
  rate: ['998314 @18%', '8544 11 10 @ 18%', '3004.90.99 @12%, 3004.90.11 @5%'],
  'list-12': [LIST_12],
  'list-30': [LIST_30],
  'wording-150': [WORDING_150],
  'word-30': ['2922 19 90 - Dimethylaminoethylmethacrylate, stabilised'],
  'words-only': ['Exempt supply', 'Not applicable', 'Nil rated supply under notification 2/2017'],
  'token-26': ['99831499831599831699831712'],
  'empty-some': ['998314', '', '8544 11 10', ''],
  'latin-words': ['Software services ९९८३१४', 'SAC ௯௯௮௩௧௪ - IT design', 'HSN ৮৫৪৪ ১১ ১০ copper cable', 'Repairs ૯૯૮૭૧૯'],
  'indic-words': [HINDI_IT, '8544 11 10 - செப்பு கம்பி', '998719 - মেশিন মেরামত পরিষেবা', '3004.90.99 - દવાઓ'],
};
const FORM_LINES = [1, 3, 8];
/** The forms' cases: each form in invoices of 1, 3 and 8 lines ("deva-list-3"). */
const FORM_CASES = Object.fromEntries(Object.entries(FORMS).flatMap(([name, texts], k) => FORM_LINES.map((n) => [
  `${name}-${n}`,
  Array.from({ length: n }, (_, i) => [FORM_DESCRIPTIONS[(n === 8 ? i : k + i) % FORM_DESCRIPTIONS.length], texts[i % texts.length]]),
])));
const ALL_CASES = { ...CASES, ...FORM_CASES };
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

/**
 * The lines of some text nodes as drawn (text, advance width, size), for measuring their words
 * again, and the room they had: a node's width less its padding, read as the distance of its
 * leftmost line from its left edge taken on both sides (exact for text set from the left; a
 * little under the room for centred or right-set text).
 */
function drawnOf(nodes) {
  const drawn = nodes.flatMap((n) => n.lines.filter((l) => l.text.trim() !== '').map((l) => ({ text: l.text.trim(), w: l.w, size: n.size ?? 0 })));
  const room = Math.max(0, ...nodes.map((n) => n.box.w - 2 * Math.max(0, Math.min(...n.lines.map((l) => l.x)) - n.box.x)));
  return { drawn, room };
}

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
    if (col.length) hsn = { where: 'column', ...flat(col), ...drawnOf(col) };
    else if (at >= 0) {
      const cell = columnOf(texts[at]);
      const nodes = texts.slice(at).filter((n) => columnOf(n) === cell);
      const f = flat(nodes);
      f.lines[0] = f.lines[0].replace(LABEL, '');
      if (f.lines[0] === '') {
        f.lines.shift();
        f.sizes.shift();
      }
      hsn = { where: 'line', ...f, ...drawnOf(nodes) };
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
    header: cells.map(({ label, role, lines, x0, x1 }) => ({ label, role, lines, w: Math.round((x1 - x0) * 10) / 10 })),
    rows,
  };
}

// ---------------------------------------------------------------------------
// A worker: one tree, some of the renders.

async function worker() {
  // The share of renders comes as a message: a long list is more than an environment variable holds.
  const { root, jobs } = await new Promise((ok) => process.once('message', ok));
  const server = await treeServer(root);
  try {
    const load = (p) => server.ssrLoadModule(p);
    const { fixtureInvoice, sampleSupplier, buildInvoiceDocModel, defaultRenderPrefs, computeTotals, amountInWords } = await invoiceModules(load);
    const { initNodeRendering } = await load('/src/pdf/fonts/nodeFonts.ts');
    const { renderInvoiceLaidOut } = await load('/src/pdf/assembly/renderInvoicePdf.tsx');
    const { lookupTemplate } = await load('/src/pdf/templates/registry.ts');
    const { measureRole } = await load('/src/pdf/kit/measure.ts');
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
      const lines = ALL_CASES[job.case];
      const drawn = await render(model(lines), prefs);
      const twin = await render(model(lines, ORDINARY), prefs);
      const twinSizes = twin.error ? null : twin.rows.map((row) => (row.hsn?.sizes.length ? Math.min(...row.hsn.sizes) : null));
      if (!drawn.error) measureBrokenWords(drawn, lines.map(([, code]) => code), twinSizes, Object.values(lookupTemplate(job.template).roles), measureRole);
      results.push({ key: job.key, drawn, twinSizes, twinError: twin.error ?? null });
      process.send({ progress: 1 });
    }
    process.send({ results });
  } finally {
    await server.close();
  }
}

/**
 * The role of the template that draws some lines: the one whose measure of the lines at their
 * size comes nearest their drawn widths (with that mean difference, in points).
 */
function drawnRole(drawn, roles, measureRole) {
  let best = null;
  for (const role of roles) {
    try {
      const error = drawn.reduce((e, l) => e + Math.abs(measureRole(role, l.text, { size: l.size }) - l.w), 0) / drawn.length;
      if (!best || error < best.error) best = { role, error };
    } catch {
      // A role whose face the render did not load is not the one that drew these lines.
    }
  }
  return best;
}

/**
 * Each HSN/SAC word broken across lines, measured at 90 % of the size an ordinary code is drawn
 * at in that row (the twin's; the drawn size without one), against the room its lines had.
 */
function measureBrokenWords(drawn, typedCodes, twinSizes, roles, measureRole) {
  for (const row of drawn.rows) {
    const h = row.hsn;
    const typed = typedCodes[row.row];
    if (!h || !typed || !h.drawn?.length) continue;
    const words = brokenWords(comparable(h.lines), comparable(typed));
    if (!words.length) continue;
    const found = drawnRole(h.drawn, roles, measureRole);
    const size = 0.9 * (twinSizes?.[row.row] ?? Math.max(...h.sizes));
    h.wordFits = {};
    for (const { word, token } of words) {
      const w90 = found ? measureRole(found.role, word.normalize('NFC'), { size }) : null;
      const token90 = found ? measureRole(found.role, token.normalize('NFC'), { size }) : null;
      const fits = (w) => (w === null ? null : w <= h.room + 0.01);
      h.wordFits[word] = { size, token, w90, token90, room: h.room, fits: fits(w90), tokenFits: fits(token90), roleError: found?.error ?? null };
    }
  }
}

// ---------------------------------------------------------------------------
// Judging the drawn lines against the typed text (in the parent, and the workers for broken words).

/** Texts as they are compared: in one Unicode form (the kit may draw a letter with its marks apart). */
const comparable = (t) => (Array.isArray(t) ? t.map((x) => x.normalize('NFD')) : t.normalize('NFD'));
const sameChar = (a, b) => a === b || (a !== undefined && b !== undefined && a.toUpperCase() === b.toUpperCase());

const isSpace = (c) => /\s/.test(c ?? '');
const isLetter = (c) => /[\p{L}\p{M}]/u.test(c ?? '');
const SEPARATOR = /^[-–—,/|;.&]/;
/** The characters a list of codes is typed with, after which a run without spaces may break. */
const LIST_MARKS = ',;|/&-–—';
const isDigitChar = (c) => /\p{Nd}/u.test(c ?? '');
/** The most digits of one code (an HSN code has eight). */
const CODE_DIGITS = 8;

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
      if (sameChar(typed[p], s[k])) p += 1;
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
      if (word) found.push({ word, token: tokenAt(typed, a.end), lines: [lines[i], lines[i + 1]] });
    } else {
      // Unplaced (text missing): judged on the lines, against the typed words.
      const tail = /[\p{L}\p{M}]+-?$/u.exec(lines[i])?.[0]?.replace(/-$/, '');
      const head = /^[\p{L}\p{M}]+/u.exec(lines[i + 1])?.[0];
      if (tail && head && typed.split(/\s+/).some((t) => letterWord(t) === tail + head)) found.push({ word: tail + head, token: tail + head, lines: [lines[i], lines[i + 1]] });
    }
  }
  return found;
}

/** The run of digits around position `at` (its first digit at or before it). */
function digitRun(typed, at) {
  let a = at;
  let b = at;
  while (a > 0 && isDigitChar(typed[a - 1])) a -= 1;
  while (b < typed.length && isDigitChar(typed[b])) b += 1;
  return typed.slice(a, b);
}

/**
 * A code parted between its groups: a line ends with a digit group (and a point or a hyphen), the
 * next starts with a 2-digit group, and the text joins the two with a space, a point or a hyphen;
 * or a code broken inside its run of digits (of at most eight). Digits of any script.
 */
function splitCodes(lines, typed) {
  const at = place(lines, typed);
  const found = [];
  for (let i = 0; i + 1 < lines.length; i += 1) {
    if (at[i] && at[i + 1] && !at[i].hyphen && at[i].end === at[i + 1].start && isDigitChar(typed[at[i].end - 1]) && isDigitChar(typed[at[i].end])) {
      if (digitRun(typed, at[i].end).length <= CODE_DIGITS) found.push({ lines: [lines[i], lines[i + 1]] });
      continue;
    }
    const a = /(\p{Nd}+)([.-]?)$/u.exec(lines[i]);
    const b = /^(\p{Nd}{2})(?!\p{Nd})/u.exec(lines[i + 1]);
    if (!a || !b) continue;
    let joined;
    if (at[i] && at[i + 1]) {
      const gap = typed.slice(at[i].end, at[i + 1].start);
      joined = (gap !== '' && /^\s+$/.test(gap)) || (gap === '' && a[2] !== '');
    } else {
      const text = typed.replace(/\s+/g, ' ');
      joined = [' ', '.', '-'].some((j) => text.includes(`${a[1]}${j}${b[1]}`));
    }
    if (joined) found.push({ lines: [lines[i], lines[i + 1]] });
  }
  return found;
}

/**
 * Other runs without spaces broken across lines: the line ends inside a run of the typed text,
 * not after a mark a list is typed with (LIST_MARKS), nor between two letters (a broken word) nor
 * inside a code's digits (a split); a run of more digits than a code has is one of these.
 */
function brokenTokens(lines, typed) {
  const at = place(lines, typed);
  const found = [];
  for (let i = 0; i + 1 < lines.length; i += 1) {
    const [a, b] = [at[i], at[i + 1]];
    if (!a || !b || a.hyphen || a.end !== b.start || a.end === 0) continue;
    const [before, after] = [typed[a.end - 1], typed[a.end]];
    if (LIST_MARKS.includes(before) || (isLetter(before) && isLetter(after))) continue;
    if (isDigitChar(before) && isDigitChar(after) && digitRun(typed, a.end).length <= CODE_DIGITS) continue;
    // A dotted code's groups ("3004." / "90.99") are a split.
    if (before === '.' && isDigitChar(typed[a.end - 2]) && /^\p{Nd}{2}(?!\p{Nd})/u.test(typed.slice(a.end))) continue;
    found.push({ token: tokenAt(typed, a.end), lines: [lines[i], lines[i + 1]] });
  }
  return found;
}

/** One tree's findings in one render (those that need no other tree). */
function ownFindings(drawn, twinSizes, typedCodes) {
  const out = [];
  if (!drawn || drawn.error) return out;
  for (const row of drawn.rows) {
    const h = row.hsn;
    if (!h || !typedCodes[row.row]) continue;
    const typed = comparable(typedCodes[row.row]);
    const lines = comparable(h.lines);
    for (const f of splitCodes(lines, typed)) out.push({ kind: 'split', row: row.row, detail: f.lines.join(' / '), lines: h.lines });
    lines.forEach((l, i) => {
      if (i > 0 && SEPARATOR.test(l)) out.push({ kind: 'sep', row: row.row, detail: `${lines[i - 1]} / ${l}`, lines: h.lines });
    });
    for (const f of brokenWords(lines, typed)) {
      const fit = h.wordFits?.[f.word];
      const yes = (v) => (v === null ? '?' : v ? 'yes' : 'no');
      const marks = fit && fit.token !== f.word ? `; with "${fit.token}" ${fit.token90?.toFixed(1) ?? '?'} pt, ${yes(fit.tokenFits)}` : '';
      const told = fit ? ` (at 90 %, ${fit.size.toFixed(2)} pt: ${fit.w90?.toFixed(1) ?? '?'} pt in ${fit.room.toFixed(1)} pt, fits 90 %: ${yes(fit.fits)}${marks})` : '';
      out.push({ kind: 'word', row: row.row, word: f.word, fit: fit ?? null, detail: `${f.word}: ${f.lines.join(' / ')}${told}`, lines: h.lines });
    }
    for (const f of brokenTokens(lines, typed)) out.push({ kind: 'token', row: row.row, detail: `${f.token}: ${f.lines.join(' / ')}`, lines: h.lines });
    const role = twinSizes?.[row.row];
    const least = h.sizes.length ? Math.min(...h.sizes) : null;
    if (role && least !== null && least < 0.9 * role) out.push({ kind: 'small', row: row.row, detail: `${least} pt against ${role} pt`, lines: h.lines });
    if (lines.join('').replace(/\s/g, '').toUpperCase() !== typed.replace(/\s/g, '').toUpperCase()) out.push({ kind: 'missing', row: row.row, detail: `drawn "${h.lines.join(' ')}"`, lines: h.lines });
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
    if (o && c.lines > o.lines) out.push({ kind: 'taller', detail: `header "${c.label}" ${o.lines} → ${c.lines} lines (column ${o.w} → ${c.w} pt)` });
  }
  for (const row of now.rows) {
    const o = before.rows.find((r) => r.row === row.row);
    if (!o) continue;
    for (const cell of ['rate', 'qty', 'amount']) {
      if (row[cell].lines.length > o[cell].lines.length) {
        const [was, is] = [before.header.find((c) => c.role === cell)?.w, now.header.find((c) => c.role === cell)?.w];
        out.push({ kind: 'taller', row: row.row, detail: `${cell} ${o[cell].lines.length} → ${row[cell].lines.length} lines: ${row[cell].lines.join(' / ')} (column ${was} → ${is} pt)`, lines: row[cell].lines });
      }
    }
    const broken = (r) => r.description.flatMap((d) => brokenWords(comparable(d.lines), comparable(d.text)).map((f) => f.word));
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
    console.error('usage: node scripts/code-column-survey.mjs --old <ui dir> [--new <ui dir>] [--forms] [--only template,ids] [--cases name,...] [--out file.json] [--list] [--jobs N]');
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
  // A form's name stands for its three invoices.
  const caseNames = (arg('--cases')?.split(',') ?? Object.keys(process.argv.includes('--forms') ? FORM_CASES : CASES))
    .flatMap((c) => (FORMS[c] && !ALL_CASES[c] ? FORM_LINES.map((n) => `${c}-${n}`) : [c]));
  const unknown = caseNames.filter((c) => !ALL_CASES[c]);
  if (unknown.length) {
    console.error(`unknown case ${unknown.join(', ')}; cases: ${Object.keys(CASES).join(', ')}; forms (each as name-1, name-3, name-8): ${Object.keys(FORMS).join(', ')}`);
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
    const child = fork(SELF, ['--worker'], { stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
    child.send({ root, jobs: share });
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

  const KINDS = ['split', 'sep', 'word', 'token', 'taller', 'pages', 'fails', 'small', 'desc', 'missing'];
  const OWN = new Set(['split', 'sep', 'word', 'token', 'small', 'missing']);
  const findings = [];
  const records = [];
  const summary = new Map();
  for (const job of jobs) {
    const [n, o] = [now.get(job.key), before.get(job.key)];
    const typed = ALL_CASES[job.case].map(([, code]) => code);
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
  const head = ['template', 'paper', 'renders', 'split n/o', 'sep n/o', 'word n/o', 'token n/o', 'taller', 'pages+', 'new fails', 'small n/o', 'desc', 'missing n/o', 'errors n/o'];
  const table = [...summary.values()].map((s) => [s.template, s.paper, s.renders, ...KINDS.map((k) => s[k]), s.errors].map(cell));
  const totals = ['all', '', 0, ...KINDS.map((k) => (OWN.has(k) ? [0, 0] : 0)), [0, 0]];
  for (const s of summary.values()) {
    totals[2] += s.renders;
    KINDS.forEach((k, i) => {
      if (OWN.has(k)) totals[3 + i] = [totals[3 + i][0] + s[k][0], totals[3 + i][1] + s[k][1]];
      else totals[3 + i] += s[k];
    });
    const e = totals.length - 1;
    totals[e] = [totals[e][0] + s.errors[0], totals[e][1] + s.errors[1]];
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
  if (out) writeFileSync(out, `${JSON.stringify({ new: newDir, old: oldDir, seconds, cases: Object.fromEntries(caseNames.map((c) => [c, ALL_CASES[c]])), summary: [...summary.values()], findings, records }, null, 1)}\n`);
}

if (process.argv.includes('--worker')) await worker();
else await main();
