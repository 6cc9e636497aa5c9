#!/usr/bin/env node
// Benchmark (not a test): the pure render (plan, layout, audit, bytes) of this
// tree against another tree's, both loaded in one Node process and run in
// turn, case by case, so that both see the same machine load. Prints both
// medians and their ratio per case, then the minimums and theirs.
//   - 4 lines with a logo, a signature image and notes on Letter, every drawn template;
//   - 30 lines with a logo on A4 in the long-table templates;
//   - classic on A4, plain, 1/6/8/10 lines;
//   - a 3,000-character note without spaces, 3 lines on A4, every drawn template (and classic with the note spaced);
//   - cobalt-stripe's short invoices (1 and 3 lines) with long supplier contacts, on A4 and Letter, and
//     slate-band's (1 line) with those and with four numbers beside a short e-mail in its contact strip;
//   - the note and the contacts again with new texts each run (as while typing), whose measures no run before kept;
//   - a note of Kannada, Devanagari and Latin words, new each run (as while typing), 3 lines on A4, every drawn template;
//   - 25 lines with long HSN/SAC cells (lists, a code with its words, a long token) on A4, every drawn template;
//   - 8 lines with a SAC and its words in every line on LETTER, every drawn template;
//   - 9 lines with a SAC's whole wording in lines 1, 5 and 9 on A4, every drawn template.
// Usage: node scripts/bench-render-pair.mjs --old <other ui dir> [--runs N] [--only short|long|classic|note|contacts|scripts|codes] [--templates a,b] [--cpu]
import { performance } from 'node:perf_hooks';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { FOUR_NUMBER_CONTACTS, loadTree, LONG_CODES, LONG_CONTACTS, LONG_SAC, NOTES, SPACED_NOTE, UNBROKEN_NOTE, WORDED_CODE } from './benchTrees.mjs';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const arg = (name) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
};
const oldDir = arg('--old') ? resolve(arg('--old')) : null;
if (!oldDir) {
  console.error('usage: node scripts/bench-render-pair.mjs --old <other ui dir> [--runs N] [--only short|long|classic|note|contacts|scripts|codes] [--templates a,b] [--cpu]');
  process.exit(2);
}
const runs = Number(arg('--runs') ?? 7);
// Wall time, or with --cpu the process's processor time (user and system), which waiting for a loaded machine does not add to.
const clock = process.argv.includes('--cpu') ? () => { const u = process.cpuUsage(); return (u.user + u.system) / 1000; } : () => performance.now();
const only = arg('--only');
const templatesOnly = arg('--templates')?.split(',');
const WARMUP = 1;
const LONG_TEMPLATES = ['tangerine-ledger', 'monolith', 'crimson-grid', 'cobalt-stripe'];
const CLASSIC_LINES = [1, 6, 8, 10];

process.env.NODE_ENV = 'production';
/** A text of the same shape for each run: its letters and digits shifted along by the run's number. */
const freshText = (text, run) => text.replace(/[a-z]/g, (c) => String.fromCharCode(97 + ((c.charCodeAt(0) - 97 + run) % 26))).replace(/[0-9]/g, (d) => String((Number(d) + run) % 10));
/** The same words in another order for each run: a note of the same length and scripts whose lines no run before measured. */
const freshWords = (text, run) => {
  const words = text.split(' ');
  const k = run % words.length;
  return [...words.slice(k), ...words.slice(0, k)].join(' ');
};
const SCRIPTS_NOTE = Array.from({ length: 4 }, () => 'ದಯವಿಟ್ಟು ಪಾವತಿಯನ್ನು 30 ದಿನಗಳ ಒಳಗೆ ಮಾಡಿ कृपया भुगतान समय पर करें धन्यवाद Payment by NEFT to the account below ಶ್ರೀ ಕೃಷ್ಣ ಎಂಟರ್‌ಪ್ರೈಸಸ್ श्री गणेश ट्रेडर्स').join(' ');
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const [now, before] = [await loadTree(uiDir, { render: true }), await loadTree(oldDir, { render: true })];
try {
  const cases = [];
  const add = (group, label, build) => cases.push({ group, label, jobs: [now, before].map((t) => build(t, 0)) });
  // A case whose texts change from run to run (as while typing), so that no measure of them is kept from the run before.
  const addFresh = (group, label, build) => cases.push({ group, label, build: (k, run) => build([now, before][k], run + 1) });
  const templates = now.templates.filter((id) => !templatesOnly || templatesOnly.includes(id));
  if (!only || only === 'short') {
    for (const id of templates)
      add('short', `4 lines, logo, signature, notes, Letter: ${id}`, (t) => ({ model: t.model(4, { logo: true, signature: true, notes: NOTES }), prefs: t.prefs(id, 'LETTER', true) }));
  }
  if (!only || only === 'long') {
    for (const id of LONG_TEMPLATES) add('long', `30 lines, logo, A4: ${id}`, (t) => ({ model: t.model(30, { logo: true }), prefs: t.prefs(id, 'A4', true) }));
  }
  if (!only || only === 'classic') {
    for (const n of CLASSIC_LINES) add('classic', `classic, A4, ${n} line${n > 1 ? 's' : ''}`, (t) => ({ model: t.model(n), prefs: t.prefs('classic', 'A4', false) }));
  }
  if (!only || only === 'note') {
    for (const id of templates) add('note', `3,000-char note, no space, A4: ${id}`, (t) => ({ model: t.model(3, { notes: UNBROKEN_NOTE }), prefs: t.prefs(id, 'A4', false) }));
    add('spaced note', '3,000-char note, spaced, A4: classic', (t) => ({ model: t.model(3, { notes: SPACED_NOTE }), prefs: t.prefs('classic', 'A4', false) }));
    for (const id of templates) {
      addFresh('new note', `new 3,000-char note each run, A4: ${id}`, (t, run) => ({ model: t.model(3, { notes: freshText(UNBROKEN_NOTE, run) }), prefs: t.prefs(id, 'A4', false) }));
    }
  }
  if (!only || only === 'scripts') {
    for (const id of templates) {
      addFresh('new scripts note', `new Kannada and Devanagari note each run, A4: ${id}`, (t, run) => ({ model: t.model(3, { notes: freshWords(SCRIPTS_NOTE, run) }), prefs: t.prefs(id, 'A4', false) }));
    }
  }
  if (!only || only === 'codes') {
    for (const id of templates) add('codes', `25 lines, long HSN/SAC cells, A4: ${id}`, (t) => ({ model: t.model(25, { codes: LONG_CODES }), prefs: t.prefs(id, 'A4', false) }));
    for (const id of templates) add('codes', `8 lines, a SAC with its words in every line, LETTER: ${id}`, (t) => ({ model: t.model(8, { codes: [WORDED_CODE] }), prefs: t.prefs(id, 'LETTER', false) }));
    for (const id of templates) add('codes', `9 lines, a SAC's whole wording in lines 1, 5 and 9, A4: ${id}`, (t) => ({ model: t.model(9, { codes: [LONG_SAC, '998719', '998719', '998719'] }), prefs: t.prefs(id, 'A4', false) }));
  }
  if (!only || only === 'contacts') {
    for (const contacts of LONG_CONTACTS) {
      for (const paper of ['A4', 'LETTER']) {
        for (const n of [1, 3]) {
          add('contacts', `cobalt-stripe, ${n} line${n > 1 ? 's' : ''}, ${paper}, ${contacts.label}`, (t) => ({ model: t.model(n, { notes: NOTES, contacts }), prefs: t.prefs('cobalt-stripe', paper, false) }));
          addFresh('new contacts', `cobalt-stripe, new contacts each run, ${n} line${n > 1 ? 's' : ''}, ${paper}, ${contacts.label}`, (t, run) => ({
            model: t.model(n, { notes: NOTES, contacts: { address: freshText(contacts.address, run), phone: freshText(contacts.phone, run), email: freshText(contacts.email, run) } }),
            prefs: t.prefs('cobalt-stripe', paper, false),
          }));
        }
      }
    }
    for (const contacts of [...LONG_CONTACTS, ...FOUR_NUMBER_CONTACTS]) {
      for (const paper of ['A4', 'LETTER']) {
        add('strip contacts', `slate-band, 1 line, ${paper}, ${contacts.label}`, (t) => ({ model: t.model(1, { notes: NOTES, contacts }), prefs: t.prefs('slate-band', paper, false) }));
      }
    }
  }

  console.log(`node ${process.version}; this tree against ${oldDir}; ${WARMUP} warm-up, median of ${runs}, runs alternated${process.argv.includes('--cpu') ? '; processor time' : ''}`);
  console.log(`${'case'.padEnd(52)} ${'pages'.padStart(7)} ${'now ms'.padStart(9)} ${'before ms'.padStart(10)} ${'ratio'.padStart(6)}`);
  const sums = new Map();
  for (const c of cases) {
    const samples = [[], []];
    let pages = ['', ''];
    for (let i = 0; i < WARMUP + runs; i += 1) {
      // Alternate which tree goes first, so neither always follows the other.
      const order = i % 2 ? [1, 0] : [0, 1];
      for (const k of order) {
        const tree = k === 0 ? now : before;
        const job = c.build ? c.build(k, i) : c.jobs[k];
        const t0 = clock();
        const r = await tree.renderInvoicePdf(job);
        const dt = clock() - t0;
        pages[k] = r.pages;
        if (i >= WARMUP) samples[k].push(dt);
      }
    }
    const [a, b] = samples.map(median);
    const [am, bm] = samples.map((xs) => Math.min(...xs));
    const s = sums.get(c.group) ?? [0, 0, 0, 0];
    sums.set(c.group, [s[0] + a, s[1] + b, s[2] + am, s[3] + bm]);
    console.log(`${c.label.padEnd(52)} ${`${pages[0]}/${pages[1]}`.padStart(7)} ${a.toFixed(1).padStart(9)} ${b.toFixed(1).padStart(10)} ${(a / b).toFixed(2).padStart(6)}   min ${am.toFixed(1)} / ${bm.toFixed(1)} ${(am / bm).toFixed(2)}`);
  }
  for (const [group, [a, b, am, bm]] of sums) {
    console.log(`${`sum of ${group}`.padEnd(52)} ${''.padStart(7)} ${a.toFixed(1).padStart(9)} ${b.toFixed(1).padStart(10)} ${(a / b).toFixed(2).padStart(6)}   min ${am.toFixed(1)} / ${bm.toFixed(1)} ${(am / bm).toFixed(2)}`);
  }
} finally {
  await now.server.close();
  await before.server.close();
}
