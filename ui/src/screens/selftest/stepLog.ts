// The self-test's step records and small helpers.

export interface StepRecord {
  name: string;
  ok: boolean;
  ms: number;
  detail: string;
}

export type StepOutcome = string | { ok: boolean; detail: string };

export interface StepLog {
  steps: StepRecord[];
  run(name: string, work: () => Promise<StepOutcome> | StepOutcome): Promise<StepRecord>;
}

export function thrownText(e: unknown): string {
  return e instanceof Error ? `${e.name}: ${e.message}` : String(e);
}

export function createStepLog(now: () => number = () => performance.now()): StepLog {
  const steps: StepRecord[] = [];
  return {
    steps,
    async run(name, work) {
      const t0 = now();
      let ok: boolean;
      let detail: string;
      try {
        const out = await work();
        if (typeof out === 'string') {
          ok = true;
          detail = out;
        } else {
          ok = out.ok;
          detail = out.detail;
        }
      } catch (e) {
        ok = false;
        detail = thrownText(e);
      }
      const record = { name, ok, ms: Math.round(now() - t0), detail };
      steps.push(record);
      return record;
    },
  };
}

export function bytesEqual(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) if (a[i] !== b[i]) return false;
  return true;
}

/** The report folder: the path up to its last "/" or "\"; that character alone when it is the first; "" without one. */
export function dirOf(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  if (cut < 0) return '';
  if (cut === 0) return path[0];
  return path.slice(0, cut);
}
